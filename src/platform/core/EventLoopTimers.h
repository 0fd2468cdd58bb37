#pragma once
// Event-loop timers: callbacks the main event loop runs when they are due, once or
// repeating. Installed, changed and removed from the main thread or a cooperative
// thread; the callbacks run on the main thread during a pass of the loop.

#include "MacTypes.h"
#include "TickClock.h"

#include <optional>

// Seconds.
using EventTimerInterval = double;
inline constexpr EventTimerInterval kEventDurationNoWait = 0.0;
inline constexpr EventTimerInterval kEventDurationForever = -1.0;

struct OpaqueEventLoopRef;
using EventLoopRef = OpaqueEventLoopRef*;
struct OpaqueEventLoopTimerRef;
using EventLoopTimerRef = OpaqueEventLoopTimerRef*;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef inTimer, void* inUserData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;

inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr inProc)
{
    return inProc;
}
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

// The one loop that runs timers.
EventLoopRef GetMainEventLoop();

// Fires first after inFireDelay seconds, then every inInterval seconds (0 or
// forever: once). paramErr for another loop, a null procedure or a null output.
OSStatus InstallEventLoopTimer(EventLoopRef inLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inProc, void* inUserData,
                               EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
// The next firing inNextFire seconds from now; kEventDurationForever: never.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire);

// For the event loop: runs every timer that is due; a timer removed or changed by
// another's callback is seen as it is then.
void FireDueEventLoopTimers();
// When the earliest timer is due; none when no timer will fire.
std::optional<MonotonicClock::time_point> NextEventLoopTimerFireTime();
