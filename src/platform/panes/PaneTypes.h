#pragma once
// The plain types the pane layer shares: rectangles and points (16-bit, as the
// code computes them), 32-bit image points and sizes, IDs, tri-state flags and
// the mouse-down record, with a few helpers for them and for length-prefixed
// strings.
//
// Coordinates. Port coordinates have their origin at the top-left of the window's
// content. Each view has an image (its scrollable contents) with 32-bit image
// coordinates; a view's local coordinates are its image coordinates shifted so
// that they fit 16 bits (no shift for images of less than 16,384 pixels). A pane
// that is not a view uses the local coordinates of its superview. Global
// coordinates are the screen's: port coordinates plus the window's position.

#include "Events.h"
#include "MacTypes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using PaneIDT = SInt32;
using ClassIDT = FourCharCode;
using ResIDT = SInt16;

inline constexpr PaneIDT PaneIDT_Undefined = -1;
inline constexpr PaneIDT PaneIDT_Unspecified = 0;

struct Point
{
    SInt16 v = 0;
    SInt16 h = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect
{
    SInt16 top = 0;
    SInt16 left = 0;
    SInt16 bottom = 0;
    SInt16 right = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct SPoint32
{
    SInt32 h = 0;
    SInt32 v = 0;
    friend bool operator==(const SPoint32&, const SPoint32&) = default;
};

struct SDimension16
{
    SInt16 width = 0;
    SInt16 height = 0;
    friend bool operator==(const SDimension16&, const SDimension16&) = default;
};

struct SDimension32
{
    SInt32 width = 0;
    SInt32 height = 0;
    friend bool operator==(const SDimension32&, const SDimension32&) = default;
};

// Which sides of a pane follow the sides of its superview when that is resized.
struct SBooleanRect
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    friend bool operator==(const SBooleanRect&, const SBooleanRect&) = default;
};

// Visible, enabled and active are tri-states: on, off, or latent (on by itself
// but off because its superview is).
enum class ETriState : UInt8
{
    Off,
    Latent,
    On
};

// Cursors the panes ask for (the platform's theme cursor numbers).
enum : SInt16
{
    kThemeArrowCursor = 0,
    kThemeIBeamCursor = 4,
    kThemePointingHandCursor = 10,
};

// A click as the panes receive it.
struct SMouseDownEvent
{
    EventRecord macEvent;
    Point wherePort;
    Point whereLocal; // filled by each pane before its attachments and ClickSelf run
    UInt16 clickCount = 1;
    bool delaySelect = false;
    // The mouse moved before it was released (the toolkit saw a drag begin):
    // what the platform's wait for a mouse movement answers.
    bool movedBeforeRelease = false;
};

inline bool PtInRect(Point inPoint, const Rect& inRect)
{
    return inPoint.h >= inRect.left && inPoint.h < inRect.right && inPoint.v >= inRect.top &&
           inPoint.v < inRect.bottom;
}

inline bool EmptyRect(const Rect& inRect)
{
    return inRect.bottom <= inRect.top || inRect.right <= inRect.left;
}

inline Rect MakeRect(SInt32 inLeft, SInt32 inTop, SInt32 inRight, SInt32 inBottom)
{
    return Rect{SInt16(inTop), SInt16(inLeft), SInt16(inBottom), SInt16(inRight)};
}

inline SInt16 RectWidth(const Rect& inRect)
{
    return SInt16(inRect.right - inRect.left);
}

inline SInt16 RectHeight(const Rect& inRect)
{
    return SInt16(inRect.bottom - inRect.top);
}

inline bool FitsSInt16(SInt32 inValue)
{
    return inValue >= -32768 && inValue <= 32767;
}

// ---- length-prefixed strings (at most 255 bytes)

inline std::string PStringToText(ConstStr255Param inString)
{
    return inString ? std::string(reinterpret_cast<const char*>(inString + 1), inString[0]) : std::string();
}

// Copies at most 255 bytes of inText into outString (256 bytes).
inline void TextToPString(std::string_view inText, StringPtr outString)
{
    const std::size_t length = std::min<std::size_t>(inText.size(), 255);
    outString[0] = UInt8(length);
    if (length)
        std::memcpy(outString + 1, inText.data(), length);
}
