#include "LApplication.h"

#include "EventLoopTimers.h"
#include "LPeriodical.h"
#include "LThreadEvent.h"
#include "ThreadManager.h"
#include "TickClock.h"

#include <deque>
#include <mutex>

LApplication* LApplication::sApplication = nullptr;

namespace
{
// Work posted to the main thread. Never destroyed, since POSIX threads may post
// while the process exits.
struct MainThreadQueue
{
    std::mutex mMutex;
    std::deque<std::function<void()>> mWork;
    LThreadEvent mWake;
};

MainThreadQueue& Queue()
{
    static MainThreadQueue* queue = new MainThreadQueue;
    return *queue;
}
} // namespace

LApplication::LApplication()
{
    sApplication = this;
}

LApplication::~LApplication()
{
    if (sApplication == this)
        sApplication = nullptr;
}

void LApplication::Run()
{
    if (mState == EState::kStarting)
    {
        StartUp();
        if (mState == EState::kStarting)
            mState = EState::kRunning;
    }
    while (mState != EState::kQuitting)
        ProcessNextEvent();
}

void LApplication::ProcessNextEvent()
{
    // Cleared before the work is taken, so work posted from now on ends the wait below.
    Queue().mWake.Reset();

    EventRecord event;
    event.when = TickCount();
    ExecuteAttachments(msg_Event, &event);
    RunPostedWork();
    FireDueEventLoopTimers();
    LPeriodical::DevoteTimeToRepeaters(event);
    LPeriodical::DevoteTimeToIdlers(event);
    if (mState != EState::kQuitting)
        WaitForNextPass();
}

void LApplication::AttemptQuit()
{
    if (mState != EState::kQuitting && AttemptQuitSelf())
        mState = EState::kQuitting;
}

void LApplication::PostToMainThread(std::function<void()> inWork)
{
    MainThreadQueue& q = Queue();
    {
        std::lock_guard lock(q.mMutex);
        q.mWork.push_back(std::move(inWork));
    }
    q.mWake.Signal();
}

void LApplication::WakeEventLoop()
{
    Queue().mWake.Signal();
}

void LApplication::RunPostedWork()
{
    MainThreadQueue& q = Queue();
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(q.mMutex);
        work.swap(q.mWork);
    }
    for (auto& item : work)
        item();
}

void LApplication::WaitForNextPass()
{
    // A ready thread gets its turn from the idle pump at once: no sleep.
    if (AnyThreadReady())
        return;
    auto wakeAt = MonotonicClock::now() + TicksToDuration(mSleepTicks);
    if (auto timer = NextEventLoopTimerFireTime(); timer && *timer < wakeAt)
        wakeAt = *timer;
    // Without the run token: a thread whose wait ends meanwhile runs at once.
    Queue().mWake.WaitUntil(wakeAt);
}
