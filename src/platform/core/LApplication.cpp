#include "LApplication.h"

#include "EventLoopTimers.h"
#include "LEventLoopWaiter.h"
#include "LPeriodical.h"
#include "LThreadEvent.h"
#include "ThreadManager.h"
#include "TickClock.h"

#include <atomic>
#include <condition_variable>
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
    // Ends a wait that gives the run token up.
    LThreadEvent mWake;
    // Ends a nested loop's wait, which keeps the token (guarded by mMutex).
    std::condition_variable mModalWake;
    bool mWoken = false;
};

std::atomic<LEventLoopWaiter*> sWaiter = nullptr;

MainThreadQueue& Queue()
{
    static MainThreadQueue* queue = new MainThreadQueue;
    return *queue;
}
} // namespace

LApplication::LApplication()
{
    sApplication = this;
    // Commands and keys end here while no window takes them.
    if (!GetTarget())
        SwitchTarget(this);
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
    {
        std::lock_guard lock(Queue().mMutex);
        Queue().mWoken = false;
    }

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
    {
        MainThreadQueue& q = Queue();
        std::lock_guard lock(q.mMutex);
        q.mWork.push_back(std::move(inWork));
    }
    WakeEventLoop();
}

void LApplication::WakeEventLoop()
{
    MainThreadQueue& q = Queue();
    {
        std::lock_guard lock(q.mMutex);
        q.mWoken = true;
    }
    q.mModalWake.notify_all();
    q.mWake.Signal();
    if (LEventLoopWaiter* waiter = sWaiter.load())
        waiter->Wake();
}

void LApplication::SetEventLoopWaiter(LEventLoopWaiter* inWaiter)
{
    sWaiter = inWaiter;
}

LEventLoopWaiter* LApplication::GetEventLoopWaiter()
{
    return sWaiter.load();
}

void LApplication::ProcessModalPass(std::chrono::milliseconds inMaxWait)
{
    {
        std::lock_guard lock(Queue().mMutex);
        Queue().mWoken = false;
    }
    RunPostedWork();
    FireDueEventLoopTimers();
    EventRecord event;
    event.when = TickCount();
    LPeriodical::DevoteTimeToRepeaters(event);
    LPeriodical::DevoteTimeToIdlers(event);
    auto wakeAt = MonotonicClock::now() + inMaxWait;
    if (auto timer = NextEventLoopTimerFireTime(); timer && *timer < wakeAt)
        wakeAt = *timer;
    WaitUntil(wakeAt, false);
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
    const auto now = MonotonicClock::now();
    // A ready thread has the thread slice, without the main thread taking the
    // token back at each of its yields; with no slice the next pass comes at once
    // (the toolkit still handles the events it has).
    MonotonicClock::time_point wakeAt =
        now + (AnyThreadReady() ? MonotonicClock::duration(mThreadSlice) : TicksToDuration(mSleepTicks));
    if (auto timer = NextEventLoopTimerFireTime(); timer && *timer < wakeAt)
        wakeAt = *timer;
    WaitUntil(wakeAt, true);
}

void LApplication::WaitUntil(MonotonicClock::time_point inDeadline, bool inLetThreadsRun)
{
    MainThreadQueue& q = Queue();
    if (LEventLoopWaiter* waiter = sWaiter.load())
    {
        {
            // Work posted before the wait began must not wait for the deadline.
            std::lock_guard lock(q.mMutex);
            if (q.mWoken || !q.mWork.empty())
                inDeadline = MonotonicClock::now();
        }
        waiter->WaitUntil(inDeadline, inLetThreadsRun);
        return;
    }
    if (MonotonicClock::now() >= inDeadline)
        return;
    if (inLetThreadsRun)
    {
        // Without the run token: a thread whose wait ends meanwhile runs at once.
        q.mWake.WaitUntil(inDeadline);
        return;
    }
    std::unique_lock lock(q.mMutex);
    q.mModalWake.wait_until(lock, inDeadline, [&] { return q.mWoken || !q.mWork.empty(); });
}
