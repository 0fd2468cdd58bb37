#pragma once
// The window events that handlers can be installed for (LWindowEventHandler),
// with the platform's kind numbers and bounds-change attributes, and the help-tag
// request a window answers.

#include "MacTypes.h"
#include "PaneTypes.h"

#include <string>

inline constexpr OSStatus eventNotHandledErr = -9874;

// Event kinds of class 'wind'.
enum : UInt32
{
    kEventWindowBoundsChanged = 27,
    kEventWindowClosed = 73,
};

// What changed in a bounds-changed event.
enum : UInt32
{
    kWindowBoundsChangeUserDrag = 1u << 0,
    kWindowBoundsChangeUserResize = 1u << 1,
    kWindowBoundsChangeSizeChanged = 1u << 2,
    kWindowBoundsChangeOriginChanged = 1u << 3,
};

struct SWindowEvent
{
    UInt32 kind = 0;
    UInt32 attributes = 0;
    Rect previousBounds; // global content bounds
    Rect currentBounds;
};

// ---- help tags

// Requests to a help-content callback.
enum : SInt16
{
    kHMSupplyContent = 0,
    kHMDisposeContent = 1,
};

// What a callback says it did.
enum : SInt16
{
    kHMContentProvided = 0,
    kHMContentNotProvided = 1,
    kHMContentNotProvidedDontPropagate = 2,
};

// The tag a callback provides: the text (program text, at most 255 bytes), the
// rectangle (global coordinates) in which the mouse keeps the tag up, and the
// side it shows on (0: the default).
struct SHelpContent
{
    Rect hotRect;
    SInt16 tagSide = 0;
    std::string text;
};

class LWindow;
using HelpContentProcPtr = OSStatus (*)(LWindow* inWindow, Point inGlobalMouse, SInt16 inRequest,
                                        SInt16& outContentProvided, SHelpContent& ioContent);

// The delay before a tag shows, in milliseconds, for every window (the start-up
// sets it from the preferences); 500 until set.
void HMSetTagDelay(SInt32 inMilliseconds);
SInt32 HMGetTagDelay();
