/*
 * Drives an idle pump one pass at a time and checks how much time a pass gives to the threads and
 * what it does afterwards. RunPass sends the pump one event message, TurnTaker counts its turns
 * between yields, and RecordingClient writes what the pump asks of it into a log that the thread
 * can share, so the log shows the order of the work. The interval given to the constructor chooses
 * the behaviour: negative, positive in ticks, or one of two slice constants.
 */
#include "CYieldAttachment.h"
#include "CIdlePumpClient.h"
#include "CThread.h"
#include "ThreadManager.h"
#include "TickClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// A thread that notes each of its turns until it is stopped.
class TurnTaker : public CThread
{
public:
    TurnTaker(std::atomic<int>& ioTurns, std::vector<std::string>* ioLog = nullptr)
        : mTurns(ioTurns), mLog(ioLog)
    {
    }

protected:
    void* Run() override
    {
        // The stop is caught here so that the loop ends and Run returns in the ordinary way.
        try
        {
            for (;;)
            {
                ++mTurns;
                if (mLog)
                    mLog->push_back("thread");
                Yield();
            }
        }
        catch (const CStopException&)
        {
        }
        return nullptr;
    }

private:
    std::atomic<int>& mTurns;
    std::vector<std::string>* mLog;
};

class RecordingClient : public CIdlePumpClient
{
public:
    std::vector<std::string>& mLog;
    CURLStringList mQueued;
    bool mLockFails = false;

    explicit RecordingClient(std::vector<std::string>& ioLog) : mLog(ioLog) {}

    void DrainMessageQueues() override { mLog.push_back("queues"); }
    bool TakePreviewURLs(CURLStringList& outURLs) override
    {
        // A failed lock leaves both the queue and outURLs as they were, so nothing is lost.
        if (mLockFails)
            return false;
        outURLs = mQueued;
        mQueued.Clear();
        return true;
    }
    void ShowPreviewURL(const char* inURL) override { mLog.push_back(std::string("show ") + inURL); }
};

void RunPass(CYieldAttachment& ioPump)
{
    EventRecord event;
    EXPECT_TRUE(ioPump.Execute(msg_Event, &event)) << "the application's own handling goes on";
}

void StopThreads()
{
    // The threads hold references to a test's counter and log, so tests call this before those
    // locals go away.
    EXPECT_TRUE(CThread::StopAll(5s).empty());
}
} // namespace

TEST(CYieldAttachment, ANegativeIntervalYieldsOncePerPass)
{
    std::atomic<int> turns = 0;
    (new TurnTaker(turns))->Resume();
    CYieldAttachment pump(-1);
    RunPass(pump);
    EXPECT_EQ(turns, 1);
    RunPass(pump);
    EXPECT_EQ(turns, 2);
    StopThreads();
}

TEST(CYieldAttachment, APositiveIntervalGivesTheThreadsTimeUntilTheDeadline)
{
    std::atomic<int> turns = 0;
    (new TurnTaker(turns))->Resume();
    CYieldAttachment pump(6);
    // The deadline starts at 0; the first pass moves it to at most 6 ticks past the current tick.
    EXPECT_EQ(pump.GetNextDeadline(), 0u);
    RunPass(pump);
    UInt32 deadline = pump.GetNextDeadline();
    EXPECT_GE(deadline, 6u);
    EXPECT_LE(deadline, TickCount() + 6);

    const int turnsBefore = turns;
    RunPass(pump);
    const UInt32 now = TickCount();
    EXPECT_GT(now, deadline) << "the pass went on until the deadline had passed";
    EXPECT_GT(turns - turnsBefore, 1) << "the thread had many turns in one pass";
    // If the old deadline was 100 and the pass ended at tick 101, the new one may be 106 or 107
    // but not 105.
    EXPECT_GT(pump.GetNextDeadline(), deadline + 6 - 1);
    EXPECT_LE(pump.GetNextDeadline(), now + 6);
    StopThreads();
}

TEST(CYieldAttachment, ASliceRunsAReadyThreadThroughItsYieldsUntilTheNextTick)
{
    CYieldAttachment idle(CYieldAttachment::kSliceToNextTick);
    const auto start = std::chrono::steady_clock::now();
    RunPass(idle);
    // At 60 ticks a second a tick lasts about 16.7 ms, so 10 ms tells an immediate return from a
    // wait for a whole tick.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10ms) << "nothing ready: the pass goes on at once";

    std::atomic<int> turns = 0;
    (new TurnTaker(turns))->Resume();
    CYieldAttachment pump(CYieldAttachment::kSliceToNextTick);
    // The pass starts as a tick begins, so its slice is a whole tick long: one
    // started as a tick ended would leave the thread a single turn.
    for (const SInt64 before = TickCount64(); TickCount64() == before;)
        std::this_thread::yield();
    const SInt64 tick = TickCount64();
    RunPass(pump);
    EXPECT_GT(TickCount64(), tick) << "the pass lasted until the next tick";
    EXPECT_GT(turns, 1) << "the thread went on through its yields";
    StopThreads();
}

TEST(CYieldAttachment, ASliceInTheLoopWaitLeavesTheThreadsToTheLoopsWait)
{
    std::vector<std::string> log;
    std::atomic<int> turns = 0;
    (new TurnTaker(turns, &log))->Resume();
    RecordingClient client(log);
    CYieldAttachment pump(CYieldAttachment::kSliceInLoopWait, &client);
    const auto start = std::chrono::steady_clock::now();
    RunPass(pump);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10ms) << "the pass neither sleeps nor waits";
    // The thread writes to the same log, so a single turn would have added an entry.
    EXPECT_EQ(log, std::vector<std::string>{"queues"}) << "the thread had no turn in the pass";
    StopThreads();
}

TEST(CYieldAttachment, WithNoThreadReadyAPassDoesNotSpinTheProcessor)
{
    CYieldAttachment pump(12); // 200 ms
    // The first pass sets a deadline, so that the second one has a full interval to wait out.
    RunPass(pump);
    // Processor time is compared with wall time: the pass should take about 200 ms yet use less
    // than 50 ms of processor, which a busy loop would exceed.
    const std::clock_t cpuBefore = std::clock();
    const auto start = std::chrono::steady_clock::now();
    RunPass(pump);
    const auto wall = std::chrono::steady_clock::now() - start;
    const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_GE(wall, 150ms);
    EXPECT_LT(cpuSeconds, 0.05);
}

TEST(CYieldAttachment, APassRunsTheThreadsThenTheQueuesThenThePreviews)
{
    std::vector<std::string> log;
    std::atomic<int> turns = 0;
    (new TurnTaker(turns, &log))->Resume();
    RecordingClient client(log);
    client.mQueued.Append("http://one.example/");
    client.mQueued.Append("http://two.example/");
    client.mQueued.Append("http://three.example/");
    CYieldAttachment pump(-1, &client);
    RunPass(pump);
    // The single turn of a negative interval gives one thread entry, and all three previews are
    // shown in the same pass, in the order they were queued.
    EXPECT_EQ(log, (std::vector<std::string>{"thread", "queues", "show http://one.example/",
                                             "show http://two.example/", "show http://three.example/"}));
    EXPECT_TRUE(client.mQueued.IsEmpty());

    // When the preview lock cannot be taken the list waits for the next pass.
    log.clear();
    client.mQueued.Append("http://four.example/");
    client.mLockFails = true;
    RunPass(pump);
    EXPECT_EQ(log, (std::vector<std::string>{"thread", "queues"}));
    EXPECT_EQ(client.mQueued.Count(), 1);
    StopThreads();
}
