#pragma once
// The class library's bevel button: a titled button that either pushes (a click
// broadcasts its value message), toggles (a click turns it on or off) or sticks
// (a click turns it on; only the program turns it off).

#include "LTitledControl.h"

class LBevelButton : public LTitledControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("bbut");

    enum : SInt16
    {
        kBehaviorPushbutton = 0,
        kBehaviorToggles = 0x0100,
        kBehaviorSticky = 0x0200,
    };

    LBevelButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, std::string inTitle,
                 SInt16 inBehavior = kBehaviorPushbutton);
    // The control's fields, title and text traits, then the behaviour (16).
    explicit LBevelButton(LStream* inStream);

    SInt16 GetBehavior() const { return mBehavior; }
    Boolean IsPushButton() const { return mBehavior == kBehaviorPushbutton; }

protected:
    void HotSpotResult(SInt16 inHotSpot) override;

private:
    SInt16 mBehavior = kBehaviorPushbutton;
};
