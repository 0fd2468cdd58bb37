#pragma once
// The event record the event loop hands its attachments and periodicals, and the
// messages of the class library that the loop sends.

#include "MacTypes.h"

// Event kinds (the platform's values).
enum : UInt16
{
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
};

// Modifier bits of an event (the platform's values). On Linux the command key is
// Ctrl, the option key Alt and the control key Super.
enum : UInt16
{
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// A key event's message: the character code in the low byte, the key code above it.
inline constexpr UInt32 charCodeMask = 0x000000FF;
inline constexpr UInt32 keyCodeMask = 0x0000FF00;

// Character codes of the keys the windows treat apart.
enum : UInt8
{
    char_Enter = 0x03,
    char_Backspace = 0x08,
    char_Tab = 0x09,
    char_Return = 0x0D,
    char_Escape = 0x1B,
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
// Sent to a pane's attachments when it is clicked, with the SMouseDownEvent as
// parameter; an attachment whose execute-host switch is off keeps the click from
// the pane.
inline constexpr MessageT msg_Click = 812;
// Sent to a commander's attachments with the EventRecord of a key before the
// commander handles the key.
inline constexpr MessageT msg_KeyPress = 814;
// Sent to a pane's attachments, with the pane as parameter, once the pane and
// everything described with it have been built from a description.
inline constexpr MessageT msg_FinishCreate = 817;
