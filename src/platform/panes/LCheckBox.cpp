#include "LCheckBox.h"

#include <algorithm>

LCheckBox::LCheckBox(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue,
                     std::string inTitle)
    : LTitledControl(inPaneInfo, inValueMessage, inValue, 0, 2, std::move(inTitle))
{
}

LCheckBox::LCheckBox(LStream* inStream) : LTitledControl(inStream)
{
    // A description that gives no range still has an off and an on state.
    mMinValue = 0;
    if (mMaxValue < 1)
        mMaxValue = 1;
    mValue = std::clamp(mValue, mMinValue, mMaxValue);
}

void LCheckBox::HotSpotResult(SInt16)
{
    SetValue(GetValue() == 1 ? 0 : 1);
}
