/*
 * Keeps a value within its range and turns clicks into HotSpotResult, which subclasses override.
 * SetValue calls Changed first and broadcasts second, and does neither when the clamped value is
 * the same. A press is tracked by BeginHotSpotTracking, TrackHotSpot and EndHotSpotTracking in
 * that order, which share mTrackingPart (0 when nothing is pressed) and mTrackingInside.
 */
#include "LControl.h"

#include "LStream.h"

#include <algorithm>

LControl::LControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
                   SInt32 inMaxValue)
    : LPane(inPaneInfo), mValueMessage(inValueMessage), mMinValue(inMinValue), mMaxValue(inMaxValue)
{
    // std::clamp needs a low bound no higher than the high one, so a range of 5 to 0 is treated as
    // 5 to 5.
    mValue = std::clamp(inValue, mMinValue, std::max(mMinValue, mMaxValue));
}

LControl::LControl(LStream* inStream) : LPane(inStream)
{
    *inStream >> mValueMessage >> mValue >> mMinValue >> mMaxValue;
    // A description without a range (0 to 0) leaves the value to the class that
    // knows its range (a popup's is its items).
    if (mMinValue != 0 || mMaxValue != 0)
        mValue = std::clamp(mValue, mMinValue, std::max(mMinValue, mMaxValue));
}

void LControl::SetValue(SInt32 inValue)
{
    const SInt32 value = std::clamp(inValue, mMinValue, std::max(mMinValue, mMaxValue));
    if (value == mValue)
        return;
    mValue = value;
    Changed(kPaneValueChanged);
    BroadcastValueMessage();
}

void LControl::SetMinValue(SInt32 inMinValue)
{
    mMinValue = inMinValue;
    if (mValue < mMinValue)
        SetValue(mMinValue);
    // Announced even if the value stayed, because the range itself was set.
    Changed(kPaneValueChanged);
}

void LControl::SetMaxValue(SInt32 inMaxValue)
{
    mMaxValue = inMaxValue;
    if (mValue > std::max(mMinValue, mMaxValue))
        SetValue(mMaxValue);
    Changed(kPaneValueChanged);
}

void LControl::BroadcastValueMessage()
{
    if (mValueMessage == msg_Nothing)
        return;
    // Listeners get the address of this local, which is gone once the broadcast returns.
    SInt32 value = mValue;
    BroadcastMessage(mValueMessage, &value);
}

void LControl::SimulateHotSpotClick(SInt16 inHotSpot)
{
    if (IsVisible() && IsEnabled())
        HotSpotResult(inHotSpot);
}

void LControl::ClickSelf(const SMouseDownEvent&)
{
    SimulateHotSpotClick(kControlButtonPart);
}

void LControl::BeginHotSpotTracking(SInt16 inHotSpot)
{
    if (!IsVisible() || !IsEnabled() || inHotSpot == 0)
        return;
    mTrackingPart = inHotSpot;
    mTrackingInside = true;
    HotSpotAction(inHotSpot, true, false);
}

void LControl::TrackHotSpot(Boolean inInside)
{
    if (!mTrackingPart || inInside == mTrackingInside)
        return;
    const bool wasInside = mTrackingInside;
    mTrackingInside = inInside;
    HotSpotAction(mTrackingPart, inInside, wasInside);
}

void LControl::EndHotSpotTracking(Boolean inInside)
{
    if (!mTrackingPart)
        return;
    // Reports a last crossing, so mTrackingInside matches the release before it decides the click.
    TrackHotSpot(inInside);
    const SInt16 part = mTrackingPart;
    mTrackingPart = 0;
    if (!mTrackingInside)
        return;
    // Released inside: drawn released again, then the click counts.
    HotSpotAction(part, false, true);
    mTrackingInside = false;
    // Asked again, since HotSpotAction may have hidden or disabled the control.
    if (IsVisible() && IsEnabled())
        HotSpotResult(part);
}
