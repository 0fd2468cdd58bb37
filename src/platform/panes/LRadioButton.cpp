/*
 * Keeps a radio button's value at 0 or 1 and tells the enclosing group about each change of it.
 */
#include "LRadioButton.h"

#include "LRadioGroupView.h"

LRadioButton::LRadioButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue,
                           std::string inTitle)
    : LTitledControl(inPaneInfo, inValueMessage, inValue != 0 ? 1 : 0, 0, 1, std::move(inTitle))
{
}

LRadioButton::LRadioButton(LStream* inStream) : LTitledControl(inStream)
{
    mMinValue = 0;
    mMaxValue = 1;
    mValue = mValue != 0 ? 1 : 0;
}

LRadioButton::~LRadioButton()
{
    // The group forgets a current button that goes.
    if (mValue != 0)
        if (LRadioGroupView* group = LRadioGroupView::GroupOf(this))
        {
            // Cleared first, because RadioChanged reads the value: only at 0 does the group drop
            // its pointer to this button.
            mValue = 0;
            group->RadioChanged(this);
        }
}

void LRadioButton::SetValue(SInt32 inValue)
{
    const SInt32 value = inValue != 0 ? 1 : 0;
    if (value == mValue)
        return;
    // Stored before the group hears of it, since RadioChanged asks for the new value.
    LControl::SetValue(value);
    if (LRadioGroupView* group = LRadioGroupView::GroupOf(this))
        group->RadioChanged(this);
}

void LRadioButton::HotSpotResult(SInt16)
{
    SetValue(1);
}
