/*
 * Keeps the installed timers in one table behind a mutex and runs those that are due when the
 * event loop asks. Installing a timer or changing its time wakes the loop, which can then learn
 * from NextEventLoopTimerFireTime when the next one is due. Callbacks run with the mutex released,
 * so they may install, change or remove timers themselves. A timer that has fired once stays in
 * the table, idle, until it is given a new time or removed; removal deletes it and ends the life
 * of its handle.
 */
#include "EventLoopTimers.h"

#include "LApplication.h"

#include <algorithm>
#include <mutex>
#include <vector>

struct OpaqueEventLoopRef
{
};

struct OpaqueEventLoopTimerRef
{
    // Empty while the timer is idle: it stays installed but is skipped when due timers are sought.
    std::optional<MonotonicClock::time_point> mNextFire;
    MonotonicClock::duration mInterval{}; // zero: once
    EventLoopTimerUPP mProc = nullptr;
    void* mUserData = nullptr;
};

namespace
{
struct TimerTable
{
    std::mutex mMutex;
    std::vector<EventLoopTimerRef> mTimers;
};

TimerTable& Timers()
{
    static TimerTable table;
    return table;
}

std::optional<MonotonicClock::duration> Seconds(EventTimerInterval inSeconds)
{
    // Negative values, kEventDurationForever among them, mean no time at all. Zero is a real delay
    // and makes a timer due at once.
    if (inSeconds < 0)
        return std::nullopt;
    return std::chrono::duration_cast<MonotonicClock::duration>(std::chrono::duration<double>(inSeconds));
}

bool Installed(TimerTable& t, EventLoopTimerRef inTimer)
{
    // Only pointer values are compared, so the timer need not exist any more for this to be asked.
    // The caller must hold the mutex.
    return std::find(t.mTimers.begin(), t.mTimers.end(), inTimer) != t.mTimers.end();
}

EventLoopRef MainLoop()
{
    // The object is empty; its address alone tells the main loop from another.
    static OpaqueEventLoopRef loop;
    return &loop;
}
} // namespace

EventLoopRef GetMainEventLoop()
{
    return MainLoop();
}

OSStatus InstallEventLoopTimer(EventLoopRef inLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inProc, void* inUserData,
                               EventLoopTimerRef* outTimer)
{
    if (inLoop != MainLoop() || !inProc || !outTimer)
        return paramErr;
    auto* timer = new OpaqueEventLoopTimerRef;
    if (auto delay = Seconds(inFireDelay))
        timer->mNextFire = MonotonicClock::now() + *delay;
    // A negative interval leaves mInterval at zero, the same as firing once.
    if (auto interval = Seconds(inInterval))
        timer->mInterval = *interval;
    timer->mProc = inProc;
    timer->mUserData = inUserData;
    {
        // The timer is filled in before it enters the table, since others may see it as soon as
        // the mutex is free. The lock ends with this block, ahead of the wake-up call.
        TimerTable& t = Timers();
        std::lock_guard lock(t.mMutex);
        t.mTimers.push_back(timer);
    }
    *outTimer = timer;
    LApplication::WakeEventLoop(); // a sleeping loop recomputes its wake-up time
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer)
{
    TimerTable& t = Timers();
    std::lock_guard lock(t.mMutex);
    auto found = std::find(t.mTimers.begin(), t.mTimers.end(), inTimer);
    if (found == t.mTimers.end())
        return paramErr;
    t.mTimers.erase(found);
    delete inTimer;
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire)
{
    {
        TimerTable& t = Timers();
        std::lock_guard lock(t.mMutex);
        if (!Installed(t, inTimer))
            return paramErr;
        auto delay = Seconds(inNextFire);
        // A negative delay clears the time, which pauses the timer without removing it. The
        // interval is left as it was.
        inTimer->mNextFire = delay ? std::optional(MonotonicClock::now() + *delay) : std::nullopt;
    }
    LApplication::WakeEventLoop();
    return noErr;
}

void FireDueEventLoopTimers()
{
    TimerTable& t = Timers();
    // Due timers are gathered first because a callback may alter mTimers, which would invalidate a
    // loop over it. A timer installed by a callback waits for the next pass, even with a delay of
    // zero.
    std::vector<EventLoopTimerRef> due;
    {
        std::lock_guard lock(t.mMutex);
        const auto now = MonotonicClock::now();
        for (EventLoopTimerRef timer : t.mTimers)
            if (timer->mNextFire && *timer->mNextFire <= now)
                due.push_back(timer);
    }
    for (EventLoopTimerRef timer : due)
    {
        EventLoopTimerUPP proc;
        void* userData;
        {
            std::lock_guard lock(t.mMutex);
            // An earlier callback may have removed or moved this one.
            if (!Installed(t, timer) || !timer->mNextFire || *timer->mNextFire > MonotonicClock::now())
                continue;
            // Set before the call, so that the callback may change or remove it.
            if (timer->mInterval > MonotonicClock::duration::zero())
                timer->mNextFire = MonotonicClock::now() + timer->mInterval;
            else
                timer->mNextFire.reset();
            // Copied under the lock, because after its release the timer may be changed or
            // deleted.
            proc = timer->mProc;
            userData = timer->mUserData;
        }
        proc(timer, userData);
    }
}

std::optional<MonotonicClock::time_point> NextEventLoopTimerFireTime()
{
    TimerTable& t = Timers();
    std::lock_guard lock(t.mMutex);
    std::optional<MonotonicClock::time_point> earliest;
    for (EventLoopTimerRef timer : t.mTimers)
        if (timer->mNextFire && (!earliest || *timer->mNextFire < *earliest))
            earliest = timer->mNextFire;
    return earliest;
}
