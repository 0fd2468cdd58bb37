/*
 * Checks how a CThread is stopped, counted and deleted, using a subclass whose body is a lambda
 * and whose destructor bumps a counter. A test makes the thread on the heap, starts it with Resume
 * and then gives it turns through YieldUntil until the counter shows that it has been deleted. The
 * counters and flags are locals that the threads hold by reference or pointer, so each test waits
 * for its threads to end before it returns.
 */
#include "CThread.h"
#include "ThreadManager.h"

#include "CThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using testing_support::StubbornThread;

namespace
{
// A CThread whose body is a function given the thread, so it can call Yield.
class TestThread : public CThread
{
public:
    TestThread(std::function<void(TestThread&)> inBody, std::atomic<int>* outDeleted = nullptr)
        : mBody(std::move(inBody)), mDeleted(outDeleted)
    {
    }
    ~TestThread() override
    {
        // A null pointer means that the deletion is not counted.
        if (mDeleted)
            ++*mDeleted;
    }

protected:
    void* Run() override
    {
        mBody(*this);
        return nullptr;
    }

private:
    std::function<void(TestThread&)> mBody;
    std::atomic<int>* mDeleted;
};

} // namespace

TEST(CThread, AStopRaisesAtTheNextYieldAndAtNoLaterOne)
{
    std::atomic<int> passes = 0;
    std::atomic<int> passesAtThrow = -1;
    std::atomic<int> stopsRaised = 0;
    std::atomic<int> cleanUpYields = 0;
    std::atomic<int> deleted = 0;
    auto* thread = new TestThread(
        [&](TestThread& self)
        {
            try
            {
                for (;;)
                {
                    ++passes;
                    self.Yield();
                }
            }
            catch (const CThread::CStopException& e)
            {
                ++stopsRaised;
                passesAtThrow = passes.load();
                EXPECT_EQ(e.GetErrorCode(), -1);
                EXPECT_NE(std::string(e.what()).find("CStopException"), std::string::npos);
            }
            // Clean-up code may yield again without being stopped a second time.
            for (int i = 0; i < 5; ++i)
            {
                self.Yield();
                ++cleanUpYields;
            }
        },
        &deleted);
    thread->Resume();
    // Waiting for a fourth pass shows that Yield returns normally until Stop is called.
    ASSERT_TRUE(YieldUntil([&] { return passes > 3; }, 5s));
    const int passesAtStop = passes;
    thread->Stop();
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
    EXPECT_EQ(stopsRaised, 1);
    // If the thread was waiting in Yield after pass 4, Stop must make that same Yield throw, so
    // the count is still 4 in the handler; a fifth pass would mean the stop came one turn late.
    EXPECT_EQ(passesAtThrow, passesAtStop) << "raised by the Yield the thread was in";
    EXPECT_EQ(cleanUpYields, 5);
}

TEST(CThread, AStopBeforeTheThreadRunsWaitsForItsFirstYield)
{
    std::atomic<bool> bodyStarted = false;
    std::atomic<bool> raised = false;
    std::atomic<int> deleted = 0;
    auto* thread = new TestThread(
        [&](TestThread& self)
        {
            bodyStarted = true;
            try
            {
                self.Yield();
            }
            catch (const CThread::CStopException&)
            {
                raised = true;
            }
        },
        &deleted);
    thread->Stop();
    // Gives the suspended thread a chance to run, so the next check would catch a Stop that woke
    // it.
    YieldToAnyThread();
    EXPECT_FALSE(bodyStarted) << "a stop does not start or wake a suspended thread";
    EXPECT_TRUE(thread->IsStopRequested());
    thread->Resume();
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
    EXPECT_TRUE(bodyStarted);
    EXPECT_TRUE(raised);
}

TEST(CThread, AStopThatLeavesRunStillEndsTheThread)
{
    std::atomic<int> deleted = 0;
    auto* thread = new TestThread(
        [](TestThread& self)
        {
            // Nothing here catches the exception, so it leaves Run, and the deletion count shows
            // that the thread is still cleaned up.
            for (;;)
                self.Yield();
        },
        &deleted);
    thread->Resume();
    YieldToAnyThread();
    thread->Stop();
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
}

TEST(CThread, TheRegistryCountsLiveThreads)
{
    // Later counts are compared with this one, so threads that are already registered don't upset
    // the test.
    const int before = CThread::sThreadList.Count();
    std::atomic<int> deleted = 0;
    auto* first = new TestThread([](TestThread&) {}, &deleted);
    auto* second = new TestThread([](TestThread&) {}, &deleted);
    EXPECT_EQ(CThread::sThreadList.Count(), before + 2);
    delete first; // never started, so it may be deleted by its creator
    EXPECT_EQ(CThread::sThreadList.Count(), before + 1);
    second->Resume();
    // One deletion comes from the explicit delete and the other from the second thread ending by
    // itself.
    EXPECT_TRUE(YieldUntil([&] { return deleted == 2; }, 5s));
    EXPECT_EQ(CThread::sThreadList.Count(), before);
}

TEST(CThread, StopAllEndsTheThreadsAndNamesThoseLeftAtTheTimeOut)
{
    std::atomic<bool> release = false;
    std::atomic<int> deleted = 0;
    for (int i = 0; i < 3; ++i)
        (new TestThread(
             [](TestThread& self)
             {
                 for (;;)
                     self.Yield();
             },
             &deleted))
            ->Resume();
    (new StubbornThread(release))->Resume();

    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> left = CThread::StopAll(200ms);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(deleted, 3);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find("StubbornThread"), std::string::npos) << left[0];
    // The stubborn thread outlasts the limit, so StopAll has to use the whole 200 ms before it
    // gives up and returns the name.
    EXPECT_GE(elapsed, 200ms);
    EXPECT_LT(elapsed, 2s);

    // The thread refers to this local flag, so it must be gone before the test returns and the
    // flag is destroyed.
    release = true;
    EXPECT_TRUE(YieldUntil([] { return CThread::sThreadList.IsEmpty(); }, 5s));
    EXPECT_TRUE(CThread::StopAll(1s).empty());
}
