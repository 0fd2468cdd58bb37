#pragma once
// A column heading's button: a bevel button of the small kind that stays pressed
// once pressed (value 1) and draws its title flush left at its text offset. A
// heading makes one per column and one filler right of the columns; a click
// presses it and broadcasts its value message with its value (a heading's radio
// group lets the others up again).

#include "LCanvas.h"
#include "LControl.h"

#include <string>

class CHeadingButton : public LControl, public LDrawable
{
public:
    // Text alignments (the platform's values); titles are drawn flush left.
    static constexpr SInt16 kAlignFlushLeft = -2;
    static constexpr SInt16 kAlignSysDirection = -1;

    CHeadingButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt16 inTextTraitsID);

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param inDescriptor) override;
    SInt16 GetTextAlignment() const { return mTextAlignment; }
    void SetTextAlignment(SInt16 inAlignment);
    SInt16 GetTextOffset() const { return mTextOffset; }
    void SetTextOffset(SInt16 inOffset);
    SInt16 GetTextTraitsID() const { return mTextTraitsID; }

    void Draw(LCanvas& inCanvas) override;
    EAccessibleRole GetAccessibleRole() const override { return EAccessibleRole::kColumnHeader; }

protected:
    // Sticky: a click presses a button that is up; one that is down stays down.
    void HotSpotResult(SInt16 inHotSpot) override;

private:
    std::string mTitle;
    SInt16 mTextTraitsID;
    SInt16 mTextAlignment = kAlignFlushLeft;
    SInt16 mTextOffset = 0;
};
