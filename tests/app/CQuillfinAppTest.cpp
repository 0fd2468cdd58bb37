/*
 * Drives the application object from construction to quit: the globals it fills, its timers, its
 * queue of preview addresses and the way it ends threads. Some tests call single steps directly,
 * while two enter the real loop and have a second thread post the work that quits it to the main
 * thread. Threads and callbacks report through variables local to the test, held by reference, so
 * they must be finished before those variables go.
 */
#include "CQuillfinApp.h"
#include "CAppGlobals.h"
#include "CCleanupObject.h"
#include "CLogFile.h"
#include "CQuickerGrabber.h"
#include "CQuickerGrabberList.h"
#include "CThread.h"
#include "EventLoopTimers.h"
#include "ThreadManager.h"
#include "WebWindowBinding.h"
#include "WindowResources.h"

#include "CThreadTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// Exposes the protected steps so a test can drive start-up, passes and quit.
class TestApp : public CQuillfinApp
{
public:
    using CQuillfinApp::AttemptQuitSelf;
    using CQuillfinApp::StartUp;
    using CQuillfinApp::TakePreviewURLs;
};

// A crawl-like thread that queues previews between yields until stopped.
class PreviewingThread : public CThread
{
public:
    explicit PreviewingThread(std::atomic<int>& ioQueued) : mQueued(ioQueued) {}

protected:
    void* Run() override
    {
        try
        {
            // The loop has no end of its own; a CStopException thrown by a call inside it is what
            // lets the thread return.
            for (int i = 0;; ++i)
            {
                // Only accepted addresses count, so the counter tells a waiting test how many
                // really entered the queue.
                if (gQuillfinApp->QueuePreviewURL(("http://example.com/page" + std::to_string(i)).c_str()))
                    ++mQueued;
                Yield();
            }
        }
        catch (const CStopException&)
        {
        }
        return nullptr;
    }

private:
    std::atomic<int>& mQueued;
};

// Sets the caller's flag from its destructor, so a test can see when the deferred deletion
// happened. The flag must outlive the object.
class ScheduledObject : public CCleanupObject
{
public:
    explicit ScheduledObject(bool& outDeleted) : mDeleted(outDeleted) {}
    ~ScheduledObject() override { mDeleted = true; }

private:
    bool& mDeleted;
};
} // namespace

TEST(CQuillfinApp, IsTheGlobalApplicationForItsLife)
{
    // Fails if an application from an earlier test is still alive.
    EXPECT_EQ(gQuillfinApp, nullptr);
    {
        TestApp app;
        EXPECT_EQ(gQuillfinApp, &app);
        EXPECT_EQ(LApplication::GetApplication(), &app);
        app.StartUp();
        EXPECT_EQ(app.CountAttachments(), 2u) << "the idle pump and the deferred deletion";
        EXPECT_EQ(app.GetSleepTime(), 1u);
        // The deferred deletion runs on the next pass.
        bool deleted = false;
        (new ScheduledObject(deleted))->ScheduleCleanup();
        app.ProcessNextEvent();
        EXPECT_TRUE(deleted);
    }
    EXPECT_EQ(gQuillfinApp, nullptr);
}

TEST(CQuillfinApp, IsTheCrawlsServicesForItsLifeWithTimersOnTheMainLoop)
{
    CCrawlServices* const defaults = &GetCrawlServices();
    {
        TestApp app;
        EXPECT_EQ(&GetCrawlServices(), &app);
        int once = 0, repeating = 0, removed = 0;
        // With an interval of 0 the timer fires a single time, which the count of 1 below
        // confirms; the 0.001 ones repeat.
        EXPECT_NE(app.InstallTimer(0, 0, [&] { ++once; }), 0u);
        const CCrawlServices::TimerID every = app.InstallTimer(0, 0.001, [&] { ++repeating; });
        const CCrawlServices::TimerID gone = app.InstallTimer(0, 0.001, [&] { ++removed; });
        // Removed before any timers have been fired, so its count must stay 0.
        app.RemoveTimer(gone);
        EXPECT_TRUE(testing_support::waitFor(
            [&]
            {
                FireDueEventLoopTimers();
                return repeating >= 3;
            }));
        app.RemoveTimer(every);
        // The count may have passed 3 by now, so the value at removal is kept for comparison.
        const int fired = repeating;
        // A timer of the same period fires a few times: the removed ones would have too.
        int witness = 0;
        const CCrawlServices::TimerID watching = app.InstallTimer(0, 0.001, [&] { ++witness; });
        EXPECT_TRUE(testing_support::waitFor(
            [&]
            {
                FireDueEventLoopTimers();
                return witness >= 3;
            }));
        app.RemoveTimer(watching);
        EXPECT_EQ(once, 1);
        EXPECT_EQ(repeating, fired);
        EXPECT_EQ(removed, 0);
        // A timer still installed when the application goes is removed with it.
        app.InstallTimer(0, 0.001, [&] { ++removed; });
    }
    // Had the last timer outlived the application, it could fire here into a counter whose block
    // has ended.
    FireDueEventLoopTimers();
    EXPECT_EQ(&GetCrawlServices(), defaults);
}

TEST(CQuillfinApp, PreviewsAreTakenInOrderAndTheLockIsFreeAfterwards)
{
    TestApp app;
    EXPECT_TRUE(app.QueuePreviewURL("http://one.example/"));
    EXPECT_TRUE(app.QueuePreviewURL("http://two.example/"));
    // The 19 characters of the prefix put this address over the limit by themselves, as the
    // padding already has kMaxURLLength characters.
    const std::string tooLong = "http://example.com/" + std::string(kMaxURLLength, 'a');
    EXPECT_FALSE(app.QueuePreviewURL(tooLong.c_str())) << "never queued cut";
    CURLStringList taken;
    ASSERT_TRUE(app.TakePreviewURLs(taken));
    // Three addresses were offered and the long one was refused, which leaves two.
    ASSERT_EQ(taken.Count(), 2);
    EXPECT_STREQ(taken.Head()->mValue.c_str(), "http://one.example/");
    EXPECT_STREQ(taken.Tail()->mValue.c_str(), "http://two.example/");
    EXPECT_TRUE(app.mPreviewURLs.IsEmpty());
    ASSERT_EQ(::pthread_mutex_trylock(&app.mPreviewMutex), 0) << "pages load after the lock is released";
    ::pthread_mutex_unlock(&app.mPreviewMutex);
}

TEST(CQuillfinApp, TheRunningLoopDrainsPreviewsWithoutAPlugIn)
{
    TestApp app;
    std::atomic<int> queued = 0;
    app.PostToMainThread([&] { (new PreviewingThread(queued))->Resume(); });
    // Quits once the thread has queued a few pages and the pump has had a pass since.
    std::atomic<bool> quitting = false;
    // A plain thread does the waiting because the main thread is busy in Run. It touches only the
    // atomic counter and posts the quit, so AttemptQuit runs on the main thread.
    std::thread watcher(
        [&]
        {
            while (queued < 20)
                std::this_thread::sleep_for(1ms);
            LApplication::PostToMainThread(
                [&]
                {
                    quitting = true;
                    app.AttemptQuit();
                });
        });
    app.Run();
    watcher.join();
    EXPECT_TRUE(quitting);
    EXPECT_TRUE(CThread::sThreadList.IsEmpty()) << "the quit stopped the thread";
    EXPECT_EQ(gWebWindow, nullptr);
    EXPECT_EQ(gWebView, nullptr);
    // Whatever was queued before the last pass was emptied by the pump.
    EXPECT_LE(app.mPreviewURLs.Count(), 1);
}

TEST(CQuillfinApp, TheRunningLoopShowsWhatAFetcherPostedToAWindow)
{
    TestApp app;
    // The quit closes the window.
    CQuickerGrabber* window = CreateWindowOrThrow<CQuickerGrabber>(
        PPob_QuickGrabber, nullptr, "TheRunningLoopShowsWhatAFetcherPostedToAWindow");
    LPane* transfer = window->FindPaneByID(FOUR_CHAR_CODE("Byte"));
    // A copy of the text, since the pane is gone with its window by the time the result is
    // checked.
    std::string shown;
    // Main-thread work that quits once the window shows the text.
    std::function<void()> quitWhenShown = [&]
    {
        shown = transfer->GetDescriptorText();
        // Empty text means the progress has not reached the pane yet, so the work posts itself
        // again and lets the loop go on.
        if (!shown.empty())
            app.AttemptQuit();
        else
            LApplication::PostToMainThread(quitWhenShown);
    };
    std::thread fetcher(
        [&]
        {
            window->PostProgress(1500, 3000, 2500);
            // Posted after the progress, and from the same thread.
            LApplication::PostToMainThread(quitWhenShown);
        });
    app.Run();
    fetcher.join();
    // 1500 of 3000 gives 50%; 1500 and 2500 appear in whole kilobytes as 1 and 2.
    EXPECT_EQ(shown, "(50%, 1 KB, 2 KB/sec)");
    EXPECT_TRUE(gQuickerGrabbers.IsEmpty());
}

TEST(CQuillfinApp, QuitGivesThreadsABoundedTimeAndLogsThoseLeft)
{
    testing_support::Sandbox sandbox;
    const std::string logPath = (sandbox.Home() / "Quillfin.log").string();
    TestApp app;
    gAppGlobals = new CAppGlobals; // the application deletes it
    CLogFile log;
    ASSERT_EQ(log.Open(logPath.c_str()), noErr);
    gAppGlobals->mLogFile = &log;

    std::atomic<bool> release = false;
    std::atomic<int> queued = 0;
    (new testing_support::StubbornThread(release))->Resume();
    (new PreviewingThread(queued))->Resume();
    app.SetThreadQuitTimeout(300ms);
    const auto start = std::chrono::steady_clock::now();
    // Called without a running loop, so the time measured is that of the quit step alone.
    EXPECT_TRUE(app.AttemptQuitSelf());
    const auto took = std::chrono::steady_clock::now() - start;
    // The stubborn thread ignores the stop, so the whole 300 milliseconds are used up; the upper
    // bound shows that the wait then ends.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(CThread::sThreadList.Count(), 1);
    // The log is a local declared after the application and is destroyed first, so the globals
    // must let go of it here.
    gAppGlobals->mLogFile = nullptr;
    log.Close();

    // Binary mode keeps the carriage return that ends the log line, which the search below
    // includes.
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("StubbornThread did not end within 300 milliseconds.\r"), std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().find("PreviewingThread"), std::string::npos);

    // The thread still refers to this flag, so it has to end before the test returns.
    release = true;
    EXPECT_TRUE(YieldUntil([] { return CThread::sThreadList.IsEmpty(); }, 5s));
}
