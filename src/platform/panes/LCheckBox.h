#pragma once
// The class library's check box: a titled control whose value is 0 (off), 1 (on)
// or 2 (mixed); a click turns it on from off or mixed and off from on, and the
// change is broadcast. LStdCheckBox is the same under the older class ID.

#include "LTitledControl.h"

class LCheckBox : public LTitledControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("chbx");

    LCheckBox(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, std::string inTitle);
    // The control's fields (maximum 1 unless 2 is given for mixed), then title and text traits.
    explicit LCheckBox(LStream* inStream);

protected:
    void HotSpotResult(SInt16 inHotSpot) override;
};

class LStdCheckBox : public LCheckBox
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("cbox");

    using LCheckBox::LCheckBox;
};
