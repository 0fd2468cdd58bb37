/*
 * Checks cooperative threads, where a single token decides who runs and its holder gives it up by
 * yielding, by waiting on an event or by making a call without it. Most tests create a thread on
 * the heap, resume it and yield from the main thread through YieldUntil until the thread's
 * deletion counter rises. As the bodies capture the test's locals by reference, that last wait
 * also keeps those locals alive until the thread has finished with them. The events and the yield
 * call are tried from plain POSIX threads as well, which take no part in the turns.
 */
#include "LThread.h"
#include "LThreadEvent.h"
#include "ThreadManager.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using testing_support::FunctionThread;

namespace
{
// Spends a little time so that a second thread running at once would be seen.
void BusyFor(std::chrono::microseconds inTime)
{
    // Spins instead of sleeping, so the caller stays busy through its turn. The steady clock keeps
    // a change of the system time from stretching the wait.
    const auto end = std::chrono::steady_clock::now() + inTime;
    while (std::chrono::steady_clock::now() < end)
    {
    }
}
} // namespace

TEST(LThread, OnlyOneThreadRunsAtATime)
{
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::atomic<int> deleted = 0;
    constexpr int kThreads = 3;
    for (int i = 0; i < kThreads; ++i)
    {
        (new FunctionThread(
             [&]
             {
                 for (int pass = 0; pass < 200; ++pass)
                 {
                     // While turns are kept, each pass raises the count from 0 to 1, so now is 1.
                     // A second body inside the busy stretch would get 2.
                     const int now = ++running;
                     mostAtOnce = std::max(mostAtOnce.load(), now);
                     BusyFor(20us);
                     // The count must drop before the yield, or a thread merely waiting for its
                     // next turn would be taken for a running one.
                     --running;
                     YieldToAnyThread();
                 }
             },
             &deleted))
            ->Resume();
    }
    // The main thread is a participant too: while it runs, no thread may.
    bool mainSawOther = false;
    EXPECT_TRUE(YieldUntil(
        [&]
        {
            // The flag is sticky, so one bad sighting in any poll is still known at the end.
            mainSawOther = mainSawOther || running != 0;
            return deleted == kThreads;
        },
        10s));
    // Exactly 1 also shows that the bodies ran; had none of them run, the value would still be 0.
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_FALSE(mainSawOther);
}

TEST(LThread, StartsSuspendedAndRunsAfterResume)
{
    std::atomic<bool> ran = false;
    std::atomic<int> deleted = 0;
    auto* thread = new FunctionThread([&] { ran = true; }, &deleted);
    EXPECT_TRUE(thread->IsSuspended());
    // Offers the thread a turn. Without this yield the next check would hold even for a thread
    // that was ready to run.
    YieldToAnyThread();
    EXPECT_FALSE(ran);
    thread->Resume();
    EXPECT_FALSE(ran) << "a resumed thread runs only when the creator yields";
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
    EXPECT_TRUE(ran);
}

TEST(LThread, EndsAndDeletesItselfWhenRunThrows)
{
    std::atomic<int> deleted = 0;
    (new FunctionThread([] { throw std::runtime_error("body failed"); }, &deleted))->Resume();
    // The counter can reach 1 only if the exception is caught on its way out of the body, as one
    // that left a thread's entry function would end the whole program.
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
}

TEST(LThread, SuspendKeepsAThreadOffUntilResumed)
{
    std::atomic<int> passes = 0;
    std::atomic<bool> quit = false;
    std::atomic<int> deleted = 0;
    auto* worker = new FunctionThread(
        [&]
        {
            while (!quit)
            {
                ++passes;
                YieldToAnyThread();
            }
        },
        &deleted);
    worker->Resume();
    // The worker must be seen looping first; otherwise a count that stands still after Suspend
    // would prove nothing.
    ASSERT_TRUE(YieldUntil([&] { return passes > 10; }, 5s));

    worker->Suspend();
    EXPECT_TRUE(worker->IsSuspended());
    const int frozen = passes;
    // A condition that is never true turns YieldUntil into a 30 ms stretch of turns, in which a
    // worker that was not really suspended would go on counting.
    YieldUntil([] { return false; }, 30ms);
    EXPECT_EQ(passes, frozen);

    worker->Resume();
    EXPECT_TRUE(YieldUntil([&] { return passes > frozen + 10; }, 5s));
    // The worker reads quit only at the top of its loop, so it needs another turn to end, which
    // the wait below gives it.
    quit = true;
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
}

TEST(LThread, AThreadSuspendsItselfUntilAnotherResumesIt)
{
    std::atomic<int> stage = 0;
    std::atomic<int> deleted = 0;
    LThread* self = nullptr;
    auto* thread = new FunctionThread(
        [&]
        {
            stage = 1;
            // The body stops inside this call and goes on to stage 2 only after the main thread
            // resumes it.
            LThread::GetCurrentThread()->Suspend();
            stage = 2;
        },
        &deleted);
    self = thread;
    thread->Resume();
    ASSERT_TRUE(YieldUntil([&] { return stage == 1; }, 5s));
    YieldUntil([] { return false; }, 20ms);
    EXPECT_EQ(stage, 1);
    EXPECT_TRUE(self->IsSuspended());
    // Last use of the pointer: once resumed, the thread may finish and delete itself during the
    // next yield.
    self->Resume();
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
    EXPECT_EQ(stage, 2);
}

TEST(LThread, AWaitingThreadRunsAsSoonAsItsWorkIsDone)
{
    LThreadEvent fetched;
    std::chrono::steady_clock::time_point workEnded;
    std::chrono::steady_clock::time_point resumed;
    std::atomic<int> deleted = 0;
    std::thread worker; // stands for a fetch on a POSIX thread
    (new FunctionThread(
         [&]
         {
             worker = std::thread(
                 [&]
                 {
                     std::this_thread::sleep_for(50ms);
                     // Taken before the signal, so the delay measured below covers the signal, the
                     // wake-up and the wait for a turn.
                     workEnded = std::chrono::steady_clock::now();
                     fetched.Signal();
                 });
             EXPECT_TRUE(fetched.Wait(5s));
             resumed = std::chrono::steady_clock::now();
         },
         &deleted))
        ->Resume();
    // The main thread keeps taking turns meanwhile; the waiting thread holds no token.
    std::atomic<int> mainTurns = 0;
    EXPECT_TRUE(YieldUntil(
        [&]
        {
            ++mainTurns;
            return deleted == 1;
        },
        5s));
    // The join makes workEnded readable without a race, and it must come before the end of the
    // scope, since destroying a std::thread that is still joinable ends the program.
    worker.join();
    EXPECT_GT(mainTurns, 5);
    EXPECT_LT(resumed - workEnded, 10ms);
}

TEST(LThread, AThousandYieldsBetweenTwoThreadsAreQuick)
{
    std::atomic<int> yields = 0;
    LThreadEvent bothDone;
    std::atomic<int> finished = 0;
    auto body = [&]
    {
        for (int i = 0; i < 1000; ++i)
        {
            ++yields;
            YieldToAnyThread();
        }
        // The increment gives the new value, so only the body that ends second sees 2 and signals.
        if (++finished == 2)
            bothDone.Signal();
    };
    std::atomic<int> deleted = 0;
    const auto start = std::chrono::steady_clock::now();
    (new FunctionThread(body, &deleted))->Resume();
    (new FunctionThread(body, &deleted))->Resume();
    EXPECT_TRUE(bothDone.Wait(10s)); // the main thread sleeps without the token
    // Taken before the polling for deletion, so that polling does not count towards the limit.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(YieldUntil([&] { return deleted == 2; }, 5s));
    EXPECT_EQ(yields, 2000);
    // Each body yields 1000 times, so a yield that slept for just 1 ms would already take at least
    // 1 s.
    EXPECT_LT(elapsed, 500ms);
}

TEST(LThreadEvent, WaitEndsAtItsTimeOutOrAtOnceWhenSignalled)
{
    LThreadEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);

    event.Signal();
    EXPECT_TRUE(event.IsSignalled());
    EXPECT_TRUE(event.Wait(0ms)) << "a signalled event stays signalled";
    event.Reset();
    EXPECT_FALSE(event.Wait(1ms));
}

TEST(LThreadEvent, APosixThreadCanWaitOnIt)
{
    LThreadEvent event;
    std::atomic<bool> woke = false;
    std::thread waiter([&] { woke = event.Wait(5s); });
    std::this_thread::sleep_for(10ms);
    // The waiter may or may not have reached its wait by now. Both orders pass, because a signal
    // stays set until it is reset.
    event.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(ThreadManager, APosixThreadIsNoParticipant)
{
    OSErr result = noErr;
    bool mainThread = true;
    // The temporary thread is joined in the same statement, so the plain locals it writes can be
    // read afterwards without atomics.
    std::thread(
        [&]
        {
            result = YieldToAnyThread();
            mainThread = InMainThread();
        })
        .join();
    EXPECT_EQ(result, threadProtocolErr);
    EXPECT_FALSE(mainThread);
    EXPECT_TRUE(InMainThread());
    EXPECT_EQ(YieldToAnyThread(), noErr) << "with no thread ready the main thread goes on";
}

TEST(ThreadManager, ABlockingCallMadeWithoutTheTokenLetsTheOthersRun)
{
    // The call blocks until another cooperative thread has run: were the token
    // kept, that thread could not run and the wait would time out.
    std::promise<void> ran;
    std::future<void> hasRun = ran.get_future();
    std::atomic<int> deleted = 0;
    std::atomic<bool> otherRunning = false;
    (new FunctionThread(
         [&]
         {
             otherRunning = true;
             ran.set_value();
             // Keeps the token for 20 ms after the promise is set, so the caller's blocking call
             // ends while this thread is still on its turn.
             BusyFor(20ms);
             otherRunning = false;
         },
         &deleted))
        ->Resume();
    bool inTime = false;
    RunWithoutToken([&] { inTime = hasRun.wait_for(10s) == std::future_status::ready; });
    EXPECT_TRUE(inTime);
    // The caller has its turn again only once the other gave the token back.
    EXPECT_FALSE(otherRunning);
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
}

TEST(ThreadManager, YieldUntilGivesUpAtItsTimeOut)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(YieldUntil([] { return false; }, 30ms));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 30ms);
    EXPECT_LT(elapsed, 1s);
}
