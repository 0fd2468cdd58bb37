#pragma once
// How the event loop waits between passes when a window toolkit is in use. The
// toolkit's layer installs one (LApplication::SetEventLoopWaiter), so the loop
// waits in the toolkit's main context and the toolkit's events, our posted work,
// timers and the cooperative threads share one loop; without one the loop keeps
// its own wait. The engine links no toolkit: this is the hole the toolkit fills.

#include "TickClock.h"

class LEventLoopWaiter
{
public:
    virtual ~LEventLoopWaiter() = default;

    // Main thread. Handles the toolkit's pending events and waits for more until
    // inDeadline (a deadline already passed: no waiting) or until Wake is called.
    // With inLetThreadsRun the wait gives the run token up, so the cooperative
    // threads run meanwhile; without it (a modal loop's pass) it keeps the token.
    virtual void WaitUntil(MonotonicClock::time_point inDeadline, bool inLetThreadsRun) = 0;
    // Any OS thread: ends the current or next wait at once.
    virtual void Wake() = 0;
};
