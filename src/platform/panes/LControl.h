#pragma once
// The class library's control: a pane with a value between a minimum and a
// maximum that broadcasts its value message when the value changes or when it is
// clicked (as each kind of control decides). A click in the model is a click
// released inside the control: the toolkit's widget did the tracking.

#include "LBroadcaster.h"
#include "LPane.h"

// The part of a control a click is released in (the platform's value for buttons).
inline constexpr SInt16 kControlButtonPart = 10;

class LControl : public LPane, public LBroadcaster
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("cntl");

    LControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
             SInt32 inMaxValue);
    // The pane's fields, then value message, value, minimum and maximum (32 each).
    explicit LControl(LStream* inStream);

    SInt32 GetValue() const override { return mValue; }
    // Clamps the value into the range; a change is shown and broadcast.
    void SetValue(SInt32 inValue) override;
    SInt32 GetMinValue() const { return mMinValue; }
    SInt32 GetMaxValue() const { return mMaxValue; }
    void SetMinValue(SInt32 inMinValue);
    void SetMaxValue(SInt32 inMaxValue);
    MessageT GetValueMessage() const { return mValueMessage; }
    void SetValueMessage(MessageT inMessage) { mValueMessage = inMessage; }

    // Broadcasts the value message with a pointer to the value (nothing for msg_Nothing).
    void BroadcastValueMessage();
    // A click released inside part inHotSpot, as the user makes it; nothing for a
    // hidden or disabled control.
    void SimulateHotSpotClick(SInt16 inHotSpot);

protected:
    // What a click released inside a part does; the default nothing.
    virtual void HotSpotResult(SInt16 /*inHotSpot*/) {}
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;

    MessageT mValueMessage = msg_Nothing;
    SInt32 mValue = 0;
    SInt32 mMinValue = 0;
    SInt32 mMaxValue = 0;
};
