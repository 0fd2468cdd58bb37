/*
 * Turns a click into a value change or a bare broadcast, as the behaviour says; the behaviour also
 * fixes the range.
 */
#include "LBevelButton.h"

#include "LStream.h"

#include <algorithm>

LBevelButton::LBevelButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, std::string inTitle,
                           SInt16 inBehavior)
    : LTitledControl(inPaneInfo, inValueMessage, 0, 0, inBehavior == kBehaviorPushbutton ? 0 : 1,
                     std::move(inTitle)),
      mBehavior(inBehavior)
{
}

LBevelButton::LBevelButton(LStream* inStream) : LTitledControl(inStream)
{
    *inStream >> mBehavior;
    // The range read from the stream is overridden: a push button described with value 1 ends up
    // at 0.
    mMinValue = 0;
    mMaxValue = mBehavior == kBehaviorPushbutton ? 0 : 1;
    mValue = std::clamp(mValue, mMinValue, mMaxValue);
}

void LBevelButton::HotSpotResult(SInt16)
{
    switch (mBehavior)
    {
    case kBehaviorToggles:
        SetValue(GetValue() == 0 ? 1 : 0);
        break;
    case kBehaviorSticky:
        if (GetValue() == 0)
            SetValue(1);
        break;
    default:
        // In a range of 0 to 0 SetValue would find no change and stay silent.
        BroadcastValueMessage();
        break;
    }
}
