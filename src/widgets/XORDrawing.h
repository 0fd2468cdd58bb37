#pragma once
// What a view drew in XOR mode (the platform's way to show a bar over its
// contents and take it off again by drawing it a second time), kept as state:
// the region shown. XORDraw shows the region the user class computes
// (CalcXORRegion), XORUpdate moves it to the newly computed one (the platform
// repainted only the difference of the two), XORErase takes it off and XORReset
// forgets it without drawing. The host paints the region shown over its contents
// (PaintXORRegion) and is told when it changes (XORChanged).

#include "LRegion.h"

class XORDrawing
{
public:
    virtual ~XORDrawing() = default;

    void XORDraw();
    void XORUpdate();
    void XORErase();
    void XORReset();

    // The region shown now.
    const LRegion& GetXORRegion() const { return mXORRegion; }
    // What the last call changed on the screen (the area it painted in XOR mode).
    const LRegion& GetLastXORPaint() const { return mLastPaint; }

protected:
    virtual void CalcXORRegion(LRegion& outRegion) = 0;
    // The region shown changed: the host redraws its overlay.
    virtual void XORChanged() {}

private:
    LRegion mXORRegion;
    LRegion mLastPaint;
};
