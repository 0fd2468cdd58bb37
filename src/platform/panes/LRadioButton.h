#pragma once
// The class library's radio button: a titled control with the value 0 (off) or 1
// (on). A click turns it on (never off); the radio group view around it (if any)
// turns the group's other button off.

#include "LTitledControl.h"

class LRadioButton : public LTitledControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("rdbt");

    LRadioButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, std::string inTitle);
    explicit LRadioButton(LStream* inStream);
    ~LRadioButton() override;

    // Any value but 0 is on.
    void SetValue(SInt32 inValue) override;

protected:
    void HotSpotResult(SInt16 inHotSpot) override;
};
