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
    // A range of 0 to 0 leaves the value as described for the class to range.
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

    // ---- tracking a press on a control the program draws (a native widget tracks
    // by itself and reports a click released inside with SimulateHotSpotClick)
    // The mouse went down in part inHotSpot: the part is drawn pressed.
    void BeginHotSpotTracking(SInt16 inHotSpot);
    // The mouse moved, now in the part or not.
    void TrackHotSpot(Boolean inInside);
    // The mouse was released, in the part or not: the press ends, and a release
    // inside is the control's click.
    void EndHotSpotTracking(Boolean inInside);
    Boolean IsTrackingHotSpot() const { return mTrackingPart != 0; }

protected:
    // What a click released inside a part does; the default nothing.
    virtual void HotSpotResult(SInt16 /*inHotSpot*/) {}
    // The mouse came into the pressed part or left it; the default nothing.
    virtual void HotSpotAction(SInt16 /*inHotSpot*/, Boolean /*inCurrInside*/, Boolean /*inPrevInside*/) {}
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;

    MessageT mValueMessage = msg_Nothing;
    SInt32 mValue = 0;
    SInt32 mMinValue = 0;
    SInt32 mMaxValue = 0;

private:
    SInt16 mTrackingPart = 0;
    bool mTrackingInside = false;
};
