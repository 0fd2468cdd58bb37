/*
 * Drives the application's event loop together with what hangs on it: attachments, periodicals,
 * timers, cooperative threads and waiters. Some tests call Run and end it with AttemptQuit from
 * inside the loop, others step the passes themselves. Sleep times are in ticks, 60 to a second,
 * and several are long on purpose, so that a missed wake-up shows as a delay far beyond the bound.
 * Threads hold references to a test's locals, so they must be joined, or told to quit and yielded
 * to until done, before the test returns.
 */
#include "LApplication.h"
#include "EventLoopTimers.h"
#include "LAttachment.h"
#include "LEventLoopWaiter.h"
#include "LPeriodical.h"
#include "LThread.h"
#include "LThreadEvent.h"
#include "ThreadManager.h"
#include "TickClock.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using testing_support::FunctionThread;

namespace
{
// Lets a test run code at start-up and veto a quit. AttemptQuit on the application reaches the
// veto through AttemptQuitSelf.
class TestApp : public LApplication
{
public:
    std::function<void()> mOnStartUp;
    bool mRefuseQuit = false;
    int mStartUps = 0;

protected:
    void StartUp() override
    {
        ++mStartUps;
        if (mOnStartUp)
            mOnStartUp();
    }
    Boolean AttemptQuitSelf() override { return !mRefuseQuit; }
};

// Appends "name:message" to a log shared by several attachments, so one vector shows both who ran
// and in what order. The log is held by reference and must outlive the attachment.
class RecordingAttachment : public LAttachment
{
public:
    RecordingAttachment(std::vector<std::string>& outLog, std::string inName, MessageT inMessage,
                        Boolean inExecuteHost = true)
        : LAttachment(inMessage, inExecuteHost), mLog(outLog), mName(std::move(inName))
    {
    }

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override
    {
        mLog.push_back(mName + ":" + std::to_string(inMessage));
        if (inMessage == msg_Event)
        {
            EXPECT_NE(ioParam, nullptr);
        }
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

// Runs a function on every pass of the loop.
class FunctionAttachment : public LAttachment
{
public:
    explicit FunctionAttachment(std::function<void()> inWork)
        : LAttachment(msg_Event), mWork(std::move(inWork))
    {
    }

protected:
    void ExecuteSelf(MessageT, void*) override { mWork(); }

private:
    std::function<void()> mWork;
};

// Counts first and calls the hook afterwards, so a hook that looks at mCalls sees the current call
// included.
class CountingPeriodical : public LPeriodical
{
public:
    int mCalls = 0;
    std::function<void()> mOnCall;
    void SpendTime(const EventRecord&) override
    {
        ++mCalls;
        if (mOnCall)
            mOnCall();
    }
};

// Runs passes of the loop until inDone() holds; false when it did not within the time.
bool RunPassesUntil(LApplication& ioApp, const std::function<bool()>& inDone,
                    std::chrono::milliseconds inTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + inTimeout;
    while (!inDone())
    {
        // The time is checked only between passes, so a pass that sleeps can overrun the limit by
        // its own length. When the condition already holds, no pass is run.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ioApp.ProcessNextEvent();
    }
    return true;
}
} // namespace

TEST(LAttachable, RunsAttachmentsInOrderForTheirMessage)
{
    std::vector<std::string> log;
    LAttachable host;
    auto* second = new RecordingAttachment(log, "second", msg_Event);
    host.AddAttachment(second);
    // Giving an existing attachment as the second argument puts the new one ahead of it, so
    // "first" runs before "second" although it was added later.
    host.AddAttachment(new RecordingAttachment(log, "first", msg_AnyMessage), second);
    host.AddAttachment(new RecordingAttachment(log, "other", 999, false));
    EventRecord event;

    EXPECT_TRUE(host.ExecuteAttachments(msg_Event, &event));
    // msg_Event is 810; "other" listens for 999 only and stays out of the log.
    EXPECT_EQ(log, (std::vector<std::string>{"first:810", "second:810"}));

    log.clear();
    // "first" takes any message and "other" takes 999, while "second" is skipped. "other" was
    // built with inExecuteHost false, and that alone turns the result false, without keeping the
    // attachments from running.
    EXPECT_FALSE(host.ExecuteAttachments(999, nullptr)) << "one attachment stopped the host's handling";
    EXPECT_EQ(log, (std::vector<std::string>{"first:999", "other:999"}));

    // Deleting an attachment takes it off the host's list, so three become two and the host keeps
    // no dangling pointer.
    delete second; // leaves its host
    EXPECT_EQ(host.CountAttachments(), 2u);
}

TEST(LApplication, RunsStartUpOnceAndEndsWhenQuitIsAllowed)
{
    TestApp app;
    app.SetSleepTime(1);
    int passes = 0;
    app.AddAttachment(new FunctionAttachment(
        [&]
        {
            // The refused quit in pass 3 must leave the loop running, so pass 4 still comes; the
            // quit in pass 5 is granted and no sixth pass follows, which is why the count ends at
            // exactly 5.
            if (++passes == 3)
            {
                app.mRefuseQuit = true;
                app.AttemptQuit(); // refused
            }
            if (passes == 5)
            {
                app.mRefuseQuit = false;
                app.AttemptQuit();
            }
        }));
    app.Run();
    EXPECT_EQ(app.mStartUps, 1);
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(app.GetState(), LApplication::EState::kQuitting);
}

TEST(LApplication, WorkPostedFromAnotherThreadWakesTheLoopAtOnce)
{
    TestApp app;
    app.SetSleepTime(60); // a whole second of sleep per idle pass
    std::chrono::steady_clock::time_point posted;
    std::chrono::steady_clock::time_point ran;
    std::thread poster(
        [&]
        {
            // Gives the loop time to fall asleep, so that the post has to wake it and is not
            // simply found on the way.
            std::this_thread::sleep_for(20ms);
            posted = std::chrono::steady_clock::now();
            LApplication::PostToMainThread(
                [&]
                {
                    ran = std::chrono::steady_clock::now();
                    app.AttemptQuit();
                });
        });
    app.Run();
    // The join also makes it valid to read the time that the other thread wrote.
    poster.join();
    // A post that did not wake the loop could wait up to the full second of sleep, far above 30
    // ms.
    EXPECT_LT(ran - posted, 30ms);
}

// The loop sleeps a deliberately long tick (a second); a thread whose wait ends
// meanwhile must run well before the next tick, which a loaded machine cannot
// delay by half a second.
TEST(LApplication, AWaitingThreadResumesBetweenTicksWhileTheLoopSleeps)
{
    TestApp app;
    app.SetSleepTime(60); // a second
    LThreadEvent done;
    std::latch firstPassDone(1); // the loop sleeps next
    std::chrono::steady_clock::time_point workEnded;
    std::chrono::steady_clock::time_point resumed;
    std::thread worker;
    // The cooperative thread is created once Run has begun; it starts a plain thread and then
    // blocks in Wait, which lets the main thread go on with its passes.
    app.mOnStartUp = [&]
    {
        (new FunctionThread(
             [&]
             {
                 worker = std::thread(
                     [&]
                     {
                         firstPassDone.wait();
                         workEnded = std::chrono::steady_clock::now();
                         done.Signal();
                     });
                 // The limit of 5 s only keeps a lost signal from hanging the test; such a resume
                 // would fail the 500 ms check below.
                 done.Wait(5s);
                 resumed = std::chrono::steady_clock::now();
                 LApplication::PostToMainThread([&] { app.AttemptQuit(); });
             }))
            ->Resume();
    };
    // Gives the threads their turn on each pass, as the idle pump does.
    bool firstPass = true;
    app.AddAttachment(new FunctionAttachment(
        [&]
        {
            // Yields before the latch opens, so the cooperative thread gets a turn to reach its
            // wait before the worker may signal.
            YieldToAnyThread();
            // The exchange makes this true on the first pass alone. The latch starts at 1, and
            // counting it down again would be undefined behaviour.
            if (std::exchange(firstPass, false))
                firstPassDone.count_down();
        }));
    app.Run();
    worker.join();
    EXPECT_LT(resumed - workEnded, 500ms);
}

TEST(LApplication, NeverSleepsWhileAThreadIsReady)
{
    TestApp app;
    app.SetSleepTime(60);
    std::atomic<int> passes = 0;
    // Atomic, as the cooperative thread reads it while the main thread sets it.
    std::atomic<bool> quit = false;
    (new FunctionThread(
         [&]
         {
             while (!quit)
                 YieldToAnyThread();
         }))
        ->Resume();
    app.AddAttachment(new FunctionAttachment([] { YieldToAnyThread(); }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunPassesUntil(
        app, [&] { return ++passes == 20; }, 5s));
    // Twenty passes with a sleep of a second each would take about 20 s; even one full sleep would
    // break the 500 ms bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    quit = true;
    // The thread refers to quit on this stack frame, so it has to leave its loop before the test
    // returns.
    EXPECT_TRUE(YieldUntil([] { return !AnyThreadReady(); }, 5s));
}

// With a thread slice the wait between passes lets a ready thread run through
// its yields for the slice, so the main thread takes the token back once a slice
// and not at each yield; work posted meanwhile still ends the wait at once.
TEST(LApplication, AThreadSliceLetsAReadyThreadRunAndPostedWorkEndsItAtOnce)
{
    TestApp app;
    app.SetSleepTime(1);
    // Much longer than the tick of about 17 ms set above, so the two possible pass rates are easy
    // to tell apart.
    app.SetThreadSlice(100ms);
    std::atomic<int> turns = 0;
    std::atomic<bool> quit = false;
    (new FunctionThread(
         [&]
         {
             while (!quit)
             {
                 ++turns;
                 YieldToAnyThread();
             }
         }))
        ->Resume();
    int passes = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 450ms)
    {
        app.ProcessNextEvent();
        ++passes;
    }
    // 450 ms hold four and a half slices of 100 ms, so about 5 passes are expected and 7 leaves
    // some slack. One pass a tick would give about 27.
    EXPECT_LE(passes, 7) << "about one pass a slice, not one a yield or a tick";
    EXPECT_GT(turns, 100) << "the thread ran through its yields meanwhile";

    std::chrono::steady_clock::time_point posted;
    std::chrono::steady_clock::time_point ran;
    std::thread poster(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            posted = std::chrono::steady_clock::now();
            LApplication::PostToMainThread([&] { ran = std::chrono::steady_clock::now(); });
        });
    // A default time point stands for "not run yet", so the wait ends with the pass that runs the
    // posted function.
    EXPECT_TRUE(RunPassesUntil(
        app, [&] { return ran != std::chrono::steady_clock::time_point(); }, 5s));
    poster.join();
    EXPECT_LT(ran - posted, 30ms) << "posted work does not wait for the slice's end";

    quit = true;
    EXPECT_TRUE(YieldUntil([] { return !AnyThreadReady(); }, 5s));
}

TEST(LPeriodical, RepeatersRunEveryPassAndMayStopDuringIt)
{
    TestApp app;
    // With no sleep, the four passes below follow each other without waiting for a tick.
    app.SetSleepTime(0);
    CountingPeriodical repeater;
    CountingPeriodical idler;
    CountingPeriodical quitter;
    repeater.StartRepeating();
    idler.StartIdling();
    quitter.StartRepeating();
    quitter.mOnCall = [&]
    {
        // Stops from inside its own call, while the pass is still going through the repeaters. The
        // second call is the last, so passes 3 and 4 skip it and the count stays 2, without
        // disturbing the other repeater.
        if (quitter.mCalls == 2)
            quitter.StopRepeating();
    };
    for (int i = 0; i < 4; ++i)
        app.ProcessNextEvent();
    EXPECT_EQ(repeater.mCalls, 4);
    EXPECT_EQ(idler.mCalls, 4);
    EXPECT_EQ(quitter.mCalls, 2);
    EXPECT_FALSE(quitter.IsRepeating());
    EXPECT_TRUE(repeater.IsRepeating());
    // Repeating and idling are separate states: starting one does not set the other.
    EXPECT_FALSE(repeater.IsIdling());
}

namespace
{
// What a timer callback records, passed as its user data. The firing count is at least 1 when it
// is compared, so mRemoveAfter at 0 means the callback does not remove its timer.
struct TimerLog
{
    int mFired = 0;
    int mRemoveAfter = 0;
    std::chrono::steady_clock::time_point mLast;
};

void CountFiring(EventLoopTimerRef inTimer, void* inLog)
{
    // The timer carries only this pointer, so the log must stay alive as long as the timer can
    // fire.
    auto* log = static_cast<TimerLog*>(inLog);
    log->mLast = std::chrono::steady_clock::now();
    if (++log->mFired == log->mRemoveAfter)
        RemoveEventLoopTimer(inTimer);
}
} // namespace

TEST(EventLoopTimers, FireOnceOrRepeatAndWakeTheLoop)
{
    TestApp app;
    app.SetSleepTime(30);
    TimerLog once;
    TimerLog repeating;
    repeating.mRemoveAfter = 3;
    EventLoopTimerRef onceTimer = nullptr;
    EventLoopTimerRef repeatingTimer = nullptr;
    const auto start = std::chrono::steady_clock::now();
    // An interval of 0 means a single firing after 0.03 s. The second timer has an interval of
    // 0.01 s and would go on until its callback removes it at the third firing.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.03, 0, NewEventLoopTimerUPP(CountFiring), &once,
                                    &onceTimer),
              noErr);
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.01, 0.01, CountFiring, &repeating, &repeatingTimer),
              noErr);
    EXPECT_TRUE(RunPassesUntil(
        app, [&] { return once.mFired == 1 && repeating.mFired == 3; }, 2s));
    // The loop sleeps 30 ticks when idle; the timers woke it much sooner.
    EXPECT_LT(once.mLast - start, 300ms);
    // Waking early is no better than waking late: the timer must not fire before its 30 ms are
    // over.
    EXPECT_GE(once.mLast - start, 30ms);
    EXPECT_EQ(RemoveEventLoopTimer(repeatingTimer), paramErr) << "it removed itself";

    // Five more passes of a tick each, over 80 ms if they sleep in full, give either timer ample
    // time for a wrong extra firing.
    app.SetSleepTime(1);
    for (int i = 0; i < 5; ++i)
        app.ProcessNextEvent();
    EXPECT_EQ(once.mFired, 1);
    EXPECT_EQ(repeating.mFired, 3);
    // A timer that fires once stays installed afterwards, so it can be set again, and it still
    // needs the removal below.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(onceTimer, 0), noErr);
    app.ProcessNextEvent();
    EXPECT_EQ(once.mFired, 2);
    EXPECT_EQ(RemoveEventLoopTimer(onceTimer), noErr);
    // A timer without a callback is refused.
    EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 1, 0, nullptr, nullptr, &onceTimer), paramErr);
}

TEST(TickClock, CountsSixtiethsOfASecond)
{
    const SInt64 before = TickCount64();
    std::this_thread::sleep_for(100ms);
    const SInt64 elapsed = TickCount64() - before;
    // 100 ms are 6 ticks; 5 allows for where in a tick the count starts, and 30 for a sleep that
    // runs late by up to about 0.4 s.
    EXPECT_GE(elapsed, 5);
    EXPECT_LE(elapsed, 30);
    EXPECT_EQ(TicksToDuration(60), std::chrono::seconds(1));
    // The time of the current tick is its beginning, so it cannot lie after now.
    EXPECT_LE(TickTime(TickCount64()), MonotonicClock::now());
}

namespace
{
// A toolkit's wait as the loop sees it: records each wait and ends it when woken.
class RecordingWaiter : public LEventLoopWaiter
{
public:
    std::atomic<int> mWaits = 0;
    std::atomic<int> mWakes = 0;
    std::atomic<bool> mKeptToken = false;
    void WaitUntil(MonotonicClock::time_point inDeadline, bool inLetThreadsRun) override
    {
        ++mWaits;
        // Holds the value of the latest wait only.
        mKeptToken = !inLetThreadsRun;
        std::unique_lock lock(mMutex);
        // The predicate covers a wake that comes before the wait: mPending is already set and the
        // call returns at once. It also puts a spurious wake-up back to sleep.
        mWoken.wait_until(lock, inDeadline, [&] { return mPending; });
        // Used up under the lock, so one wake ends one wait and the next sleeps again.
        mPending = false;
    }
    void Wake() override
    {
        // Atomic and counted outside the lock, as this may run on the thread that posts the work.
        ++mWakes;
        std::lock_guard lock(mMutex);
        mPending = true;
        mWoken.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mWoken;
    bool mPending = false;
};
} // namespace

TEST(LApplication, WaitsThroughAnInstalledWaiterThatPostedWorkWakes)
{
    TestApp app;
    app.SetSleepTime(60);
    RecordingWaiter waiter;
    LApplication::SetEventLoopWaiter(&waiter);
    std::chrono::steady_clock::time_point posted;
    std::chrono::steady_clock::time_point ran;
    std::thread poster(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            posted = std::chrono::steady_clock::now();
            LApplication::PostToMainThread(
                [&]
                {
                    ran = std::chrono::steady_clock::now();
                    app.AttemptQuit();
                });
        });
    app.Run();
    poster.join();
    // The application keeps a plain pointer to a local object, so it is taken back before the
    // waiter goes out of scope.
    LApplication::SetEventLoopWaiter(nullptr);
    EXPECT_GE(waiter.mWaits, 1);
    EXPECT_GE(waiter.mWakes, 1);
    EXPECT_FALSE(waiter.mKeptToken) << "the loop's own wait lets the threads run";
    EXPECT_LT(ran - posted, 30ms);
}

// Both calls to LApplication are static here, so the test needs no application object. The resumed
// thread is ready throughout, and its unchanged count shows that the token was not handed over.
TEST(LApplication, AModalPassRunsPostedWorkButNotTheCooperativeThreads)
{
    std::atomic<int> turns = 0;
    std::atomic<bool> quit = false;
    (new FunctionThread(
         [&]
         {
             while (!quit)
             {
                 ++turns;
                 YieldToAnyThread();
             }
         }))
        ->Resume();
    int ran = 0;
    LApplication::PostToMainThread([&] { ++ran; });
    // Read just before the passes, so any turn the thread took earlier does not count.
    const int before = turns;
    for (int i = 0; i < 3; ++i)
        LApplication::ProcessModalPass(5ms);
    // Three passes run the posted function once: it leaves the queue when it runs.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(turns, before) << "the thread waits for the nested loop to end";

    RecordingWaiter waiter;
    LApplication::SetEventLoopWaiter(&waiter);
    // The same promise has to hold with a waiter installed: the loop asks it to keep the token
    // during the wait.
    LApplication::ProcessModalPass(5ms);
    LApplication::SetEventLoopWaiter(nullptr);
    EXPECT_TRUE(waiter.mKeptToken);
    EXPECT_EQ(turns, before);

    // Outside the modal passes the thread gets its turns again, sees the flag and ends before the
    // locals it uses are gone.
    quit = true;
    EXPECT_TRUE(YieldUntil([] { return !AnyThreadReady(); }, 5s));
}
