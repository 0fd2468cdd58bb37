#pragma once
// The event record the event loop hands its attachments and periodicals, and the
// messages of the class library that the loop sends.

#include "MacTypes.h"

enum : UInt16
{
    nullEvent = 0,
};

struct EventRecord
{
    UInt16 what = nullEvent;
    UInt32 message = 0;
    UInt32 when = 0; // tick count
    UInt16 modifiers = 0;
};

// Messages for attachments.
inline constexpr MessageT msg_AnyMessage = -1;
inline constexpr MessageT msg_Nothing = 0;
// Sent to the application's attachments on every pass of the event loop, with the
// EventRecord as parameter, before the loop's own handling.
inline constexpr MessageT msg_Event = 810;
