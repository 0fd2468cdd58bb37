/*
 * Turns a hit on an arrow part into a step of the control's value; other parts leave the value
 * alone.
 */
#include "LLittleArrows.h"

#include "ControlData.h"
#include "LStream.h"

#include <algorithm>

LLittleArrows::LLittleArrows(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue,
                             SInt32 inMinValue, SInt32 inMaxValue, SInt32 inIncrement)
    : LControl(inPaneInfo, inValueMessage, inValue, inMinValue, inMaxValue)
{
    SetIncrement(inIncrement);
}

LLittleArrows::LLittleArrows(LStream* inStream) : LControl(inStream)
{
    SInt32 increment = 1;
    *inStream >> increment;
    SetIncrement(increment);
}

void LLittleArrows::HotSpotResult(SInt16 inHotSpot)
{
    // In 64 bits: a step past the 32-bit range stops at the limit.
    SInt64 value = GetValue();
    if (inHotSpot == kControlUpButtonPart)
        value += mIncrement;
    else if (inHotSpot == kControlDownButtonPart)
        value -= mIncrement;
    else
        return;
    // The inner max keeps the upper bound from falling below the lower one, which clamp requires:
    // limits 10 and 5 give 10. With limits 0 and 100, 98 plus 5 becomes 100.
    SetValue(SInt32(std::clamp<SInt64>(value, GetMinValue(), std::max(GetMinValue(), GetMaxValue()))));
}
