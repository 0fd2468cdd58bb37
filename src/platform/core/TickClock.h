#pragma once
// The tick clock: ticks of 1/60 s on the monotonic clock, counted from the
// program's first use of the clock, so the 32-bit count wraps only after about
// 828 days of running rather than days after the machine booted.

#include "MacTypes.h"

#include <chrono>

using MonotonicClock = std::chrono::steady_clock;

inline constexpr SInt64 kTicksPerSecond = 60;

// Ticks since the clock's origin; 32-bit as the class library's callers store it.
UInt32 TickCount();
// The same count without wrapping.
SInt64 TickCount64();
// The moment at which TickCount64() reaches inTick.
MonotonicClock::time_point TickTime(SInt64 inTick);
// A count of ticks as a duration.
constexpr MonotonicClock::duration TicksToDuration(SInt64 inTicks)
{
    return std::chrono::duration_cast<MonotonicClock::duration>(
        std::chrono::duration<SInt64, std::ratio<1, kTicksPerSecond>>(inTicks));
}
