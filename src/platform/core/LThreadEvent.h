#pragma once
// An event a cooperative thread waits on without holding the run token, set from
// any OS thread. The HTTP fetcher's POSIX thread signals one when its transfer
// ends; the thread that started the fetch waits on it and runs again as soon as
// it is signalled, not at the next tick. The event stays signalled until Reset.

#include "ThreadManager.h"

#include <chrono>

class LThreadEvent
{
public:
    LThreadEvent() = default;
    ~LThreadEvent() = default; // no participant may still be waiting on it
    LThreadEvent(const LThreadEvent&) = delete;
    LThreadEvent& operator=(const LThreadEvent&) = delete;

    // Safe from any OS thread; wakes every waiter.
    void Signal() { thread_manager::Signal(mState); }
    void Reset() { thread_manager::Reset(mState); }
    bool IsSignalled() const { return thread_manager::IsSignalled(mState); }

    // Returns at once when already signalled; otherwise gives the run token up and
    // blocks until the event is signalled (true) or the time-out passes (false).
    bool Wait() { return thread_manager::Wait(&mState, std::nullopt); }
    bool Wait(std::chrono::milliseconds inTimeout)
    {
        return thread_manager::Wait(&mState, MonotonicClock::now() + inTimeout);
    }
    bool WaitUntil(MonotonicClock::time_point inDeadline)
    {
        return thread_manager::Wait(&mState, inDeadline);
    }

private:
    thread_manager::EventState mState;
};
