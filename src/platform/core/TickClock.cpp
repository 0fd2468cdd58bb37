/*
 * Counts ticks from a monotonic time fixed at first use, and turns a tick back into a time point
 * from that same origin.
 */
#include "TickClock.h"

namespace
{
MonotonicClock::time_point Origin()
{
    static const MonotonicClock::time_point origin = MonotonicClock::now();
    return origin;
}
} // namespace

SInt64 TickCount64()
{
    const auto elapsed = MonotonicClock::now() - Origin();
    return std::chrono::duration_cast<std::chrono::duration<SInt64, std::ratio<1, kTicksPerSecond>>>(elapsed)
        .count();
}

UInt32 TickCount()
{
    // Keeps the low 32 bits, so the count wraps.
    return UInt32(TickCount64());
}

MonotonicClock::time_point TickTime(SInt64 inTick)
{
    return Origin() + TicksToDuration(inTick);
}
