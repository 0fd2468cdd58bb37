#pragma once
// The class library's little arrows: a pair of up and down arrows that step the
// value by an increment within the minimum and maximum (the up arrow stops at the
// maximum, the down arrow at the minimum); each change is broadcast.

#include "LControl.h"

class LLittleArrows : public LControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("larr");

    LLittleArrows(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
                  SInt32 inMaxValue, SInt32 inIncrement = 1);
    // The control's fields, then the increment (32; 0 counts as 1).
    explicit LLittleArrows(LStream* inStream);

    SInt32 GetIncrement() const { return mIncrement; }
    void SetIncrement(SInt32 inIncrement) { mIncrement = inIncrement > 0 ? inIncrement : 1; }

protected:
    // kControlUpButtonPart steps up, kControlDownButtonPart down.
    void HotSpotResult(SInt16 inHotSpot) override;

private:
    SInt32 mIncrement = 1;
};
