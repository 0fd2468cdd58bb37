#include "CQuickerGrabber.h"
#include "CConfiguration.h"
#include "CLogFile.h"
#include "CQuickerGrabberList.h"
#include "CSiteIterator.h"
#include "CURL.h"
#include "Preferences.h"
#include "ThreadManager.h"
#include "TransferProgressText.h"

#include "CrawlFixture.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(TransferProgressText, ReadsAsTheWindowsShowIt)
{
    struct Case
    {
        SInt64 received, expected, rate;
        const char* text;
    };
    const Case cases[] = {
        {1500, 3000, 2500, "(50%, 1 KB, 2 KB/sec)"},
        {999, 0, 0, "(999 bytes)"},
        {0, 0, 0, "(0 bytes)"},
        {-1, 100, 5, "Ooops, an error occurred."},
        {1000, 0, 0, "(1 KB)"},
        {10, 0, 999, "(10 bytes, 999 bytes/sec)"},
        {1, 3, -4, "(33%, 1 bytes)"},
        {6000000000, 12000000000, 1000, "(50%, 6000000 KB, 1 KB/sec)"}, // past 32 bits
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TransferProgressText(c.received, c.expected, c.rate), c.text);
    }
}

TEST(CQuickerGrabber, WindowsEnterAndLeaveTheGlobalList)
{
    const int before = gQuickerGrabbers.Count();
    auto* first = new CQuickerGrabber;
    {
        CQuickerGrabber second(false);
        EXPECT_EQ(gQuickerGrabbers.Count(), before + 2);
        EXPECT_EQ(gQuickerGrabbers.Tail()->mValue, &second);
    }
    EXPECT_EQ(gQuickerGrabbers.Count(), before + 1);
    EXPECT_EQ(gQuickerGrabbers.Tail()->mValue, first);
    delete first;
    EXPECT_EQ(gQuickerGrabbers.Count(), before);
}

namespace
{
class DrainTest : public testing_support::CrawlFixture
{
protected:
    std::string mLogPath = (mSandbox.Home() / "Quillfin.log").string();
    CLogFile mLog;

    void SetUp() override
    {
        ASSERT_EQ(mLog.Open(mLogPath.c_str()), noErr);
        mSettings->mLogFile = &mLog;
    }
    void TearDown() override { mSettings->mLogFile = nullptr; }
    std::string ProgramLog() const
    {
        std::ifstream in(mLogPath, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};
} // namespace

TEST_F(DrainTest, ResponsesGoToTheLogsAndProgressToTheTransferCaption)
{
    CQuickerGrabber window;
    window.PostProgress(1500, 3000, 2500);
    window.PostServerResponse("http://joe:secret@example.com:8080/a@b?q", "HTTP/1.1 200 OK\nServer: test\n");
    window.PostProgress(999, 0, 0);
    EXPECT_STREQ(window.GetTransferCaption(), "") << "nothing is shown before the drain";

    CQuickerGrabber::DrainMessages(&window);
    EXPECT_STREQ(window.GetTransferCaption(), "(999 bytes)");
    const std::string& view = window.GetLogViewText();
    EXPECT_EQ(view.rfind("\rURL: http://example.com:8080/a@b?q\rDate-Time: ", 0), 0u) << view;
    EXPECT_NE(view.find(" +0000\rServer Response: \rHTTP/1.1 200 OK\rServer: test\r\r\r"), std::string::npos)
        << view;
    EXPECT_EQ(view.find("progress"), std::string::npos);
    EXPECT_EQ(view.find("bytes"), std::string::npos) << "a progress text never reaches the log view";
    EXPECT_EQ(view.find('\n'), std::string::npos);
    EXPECT_EQ(view.find("secret"), std::string::npos);

    const std::string log = ProgramLog();
    EXPECT_NE(log.find("\rURL: http://example.com:8080/a@b?q\r"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("bytes)"), std::string::npos);

    // The queue was emptied: a second drain changes nothing.
    CQuickerGrabber::DrainMessages(&window);
    EXPECT_EQ(window.GetLogViewText(), view);
}

TEST_F(DrainTest, AWindowWithoutALogViewKeepsOnlyTheProgramLogLine)
{
    CQuickerGrabber window(false);
    window.PostServerResponse("http://example.com/", "HTTP/1.1 404 Not Found");
    CQuickerGrabber::DrainMessages(&window);
    EXPECT_TRUE(window.GetLogViewText().empty());
    EXPECT_STREQ(window.GetTransferCaption(), "");
    EXPECT_NE(ProgramLog().find("404 Not Found"), std::string::npos);
}

TEST_F(DrainTest, TextsFromManyPosixThreadsAllArriveInTheirOrder)
{
    CQuickerGrabber window;
    constexpr int kThreads = 4;
    constexpr int kPosts = 200;
    std::vector<std::thread> fetchers;
    for (int t = 0; t < kThreads; ++t)
        fetchers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPosts; ++i)
                    window.PostServerResponse(
                        ("http://h" + std::to_string(t) + "/" + std::to_string(i)).c_str(), "x");
            });
    // Drains while the fetchers still post.
    for (int i = 0; i < 50; ++i)
        CQuickerGrabber::DrainMessages(&window);
    for (auto& fetcher : fetchers)
        fetcher.join();
    CQuickerGrabber::DrainMessages(&window);

    const std::string& view = window.GetLogViewText();
    for (int t = 0; t < kThreads; ++t)
    {
        std::size_t at = 0;
        for (int i = 0; i < kPosts; ++i)
        {
            const std::string url = "URL: http://h" + std::to_string(t) + "/" + std::to_string(i) + "\r";
            const std::size_t found = view.find(url, at);
            ASSERT_NE(found, std::string::npos) << url;
            at = found + url.size();
        }
    }
}

TEST_F(DrainTest, TheWindowObservesTheFetchesItStarts)
{
    CQuickerGrabber window;
    CURL url(URL("/trickle?chunks=5&size=100&pause=0.3").c_str());
    bool networkError = true;
    ASSERT_TRUE(url.GetForQuickGrabber(&window, 10, &networkError));
    EXPECT_FALSE(networkError);
    EXPECT_EQ(url.mObserver, &window);

    CQuickerGrabber::DrainMessages(&window);
    EXPECT_EQ(std::string(window.GetTransferCaption()).rfind("(100%, 500 bytes, ", 0), 0u)
        << window.GetTransferCaption();
    const std::string& view = window.GetLogViewText();
    EXPECT_NE(view.find("\rURL: " + URL("/trickle")), std::string::npos) << view;
    EXPECT_NE(view.find("Server Response: \rHTTP/1.1 200 OK\rServer: "), std::string::npos) << view;
    EXPECT_EQ(view.find("\r\r\r\r"), std::string::npos) << view;
}

TEST(CQuickerGrabberAsCrawlWindow, ItsChoicesStartFromThePreferences)
{
    testing_support::Sandbox sandbox;
    struct Case
    {
        const char* stay;
        const char* levels;
        const char* kind;
        const char* flatten;
        bool media;
        bool expectStay;
        SInt32 expectLevels, expectKind;
        bool expectFlatten;
    };
    const Case kCases[] = {
        {"true", "3", "2", "false", true, true, 3, 2, false},
        {"false", "2", "3", "true", true, false, 2, 3, true},
        // Only the media window has the kind, levels and flatten controls.
        {"true", "3", "2", "true", false, true, 1, 1, false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(std::string(test.stay) + " " + test.levels + " " + test.kind + " " + test.flatten);
        SetPreference(test.stay, kPrefStayInFolder);
        SetPreference(test.levels, kPrefMediaGrabberLevels);
        SetPreference(test.kind, kPrefImageGrabberType);
        SetPreference(test.flatten, kPrefFlattenWhenSaving);
        CQuickerGrabber window(false, test.media);
        EXPECT_EQ(window.IsMediaGrabber(), test.media);
        EXPECT_EQ(window.StaysInFolder(), test.expectStay);
        EXPECT_EQ(window.GetMediaLevels(), test.expectLevels);
        EXPECT_EQ(window.GetMediaKind(), test.expectKind);
        EXPECT_EQ(window.FlattenWhenSaving(), test.expectFlatten);
        EXPECT_FALSE(window.IsDownloadOnePage());
        EXPECT_FALSE(window.WasAbortedByUser());

        // The crawl gets the choices in its request, with a copy of the configuration.
        CConfiguration configuration;
        configuration.linkDepth = 7;
        const CCrawlRequest request = window.CrawlRequest(configuration, CURL("http://h/a/"));
        EXPECT_EQ(request.mKind, ECrawlKind::kQuickerGrabber);
        EXPECT_EQ(request.mMode, test.media ? ECrawlMode::kMedia : ECrawlMode::kSite);
        EXPECT_EQ(request.mStayInFolder, test.expectStay);
        EXPECT_EQ(request.mMediaLevels, test.expectLevels);
        EXPECT_EQ(request.mMediaKind, test.expectKind);
        EXPECT_EQ(request.mFlatten, test.expectFlatten);
        EXPECT_EQ(request.mConfiguration.linkDepth, 7);
        EXPECT_STREQ(request.mStartURL.mURLText.c_str(), "http://h/a/");
    }
    CQuickerGrabber window(false, false);
    window.SetDownloadOnePage(true);
    EXPECT_EQ(window.CrawlRequest(CConfiguration(), CURL("http://h/")).mMode, ECrawlMode::kOnePage);
}

TEST(CQuickerGrabberAsCrawlWindow, LevelProgressShowsTheLevelCaptionOutsideOnePageMode)
{
    for (const bool onePage : {false, true})
    {
        SCOPED_TRACE(onePage ? "one page" : "whole site");
        CQuickerGrabber window(false);
        window.SetDownloadOnePage(onePage);
        window.SetLevelCaption("before");
        window.HideLevelProgress();
        window.ShowLevelProgress();
        window.SetProgressRange(0, 40);
        window.SetLevelProgress(2, 17);
        const CQuickerGrabber::Shown& shown = window.GetShown();
        EXPECT_TRUE(shown.mLevelProgressVisible);
        EXPECT_EQ(shown.mLevelCaptionVisible, !onePage);
        EXPECT_EQ(shown.mLevelCaption, onePage ? "before" : "Level: 2");
        EXPECT_EQ(shown.mProgressMinimum, 0);
        EXPECT_EQ(shown.mProgressMaximum, 40);
        EXPECT_EQ(shown.mProgressValue, 17);

        window.SetActivity("Saving url");
        window.HideActivityCaptions();
        window.HideByteCaption();
        EXPECT_EQ(window.GetShown().mActivity, "Saving url");
        EXPECT_FALSE(window.GetShown().mActivityVisible);
        EXPECT_FALSE(window.GetShown().mLevelCaptionVisible);
        EXPECT_FALSE(window.GetShown().mByteCaptionVisible);
    }
}

TEST_F(DrainTest, StatusGoesToTheCaptionTheProgramLogAndTheLogView)
{
    CQuickerGrabber window;
    const std::string longText(300, 'x');
    window.SetStatus(longText.c_str());
    EXPECT_EQ(window.GetShown().mStatus, std::string(255, 'x'));
    EXPECT_EQ(window.GetLogViewText(), longText + "\r") << "only the caption is cut";
    EXPECT_NE(ProgramLog().find(longText), std::string::npos);
    window.SetActivity("Grab content");
    EXPECT_EQ(ProgramLog().find("Grab content"), std::string::npos) << "activity is not logged";

    window.SetStatus("Redirected to: http://joe:secret@example.com/a@b");
    EXPECT_EQ(window.GetShown().mStatus, "Redirected to: http://example.com/a@b");
    EXPECT_EQ(window.GetLogViewText().find("secret"), std::string::npos);
    EXPECT_EQ(ProgramLog().find("secret"), std::string::npos);
}

TEST(CQuickerGrabberAsCrawlWindow, FirstSaveAndTheCrawlsEnd)
{
    struct Case
    {
        const char* name;
        bool saved;
        bool siteMap;
        bool onePage;
    };
    const Case kCases[] = {
        {"saved with a site map", true, true, false},
        {"saved without", true, false, false},
        {"nothing saved", false, false, false},
        {"one page", true, false, true},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        CQuickerGrabber window(false);
        window.SetTitle("Quick Grab");
        window.SetDownloadOnePage(test.onePage);
        if (test.saved)
            window.StartPageSaved(FSRef{"/downloads/127.0.0.1-8080/Index.html"}, "127.0.0.1:8080",
                                  test.siteMap);
        const CQuickerGrabber::Shown& shown = window.GetShown();
        EXPECT_EQ(window.HasSavedFile(), test.saved);
        EXPECT_EQ(shown.mTitle, test.saved ? "Quick Grab: 127.0.0.1:8080" : "Quick Grab");
        EXPECT_EQ(shown.mProxyFile.mPath, test.saved ? "/downloads/127.0.0.1-8080/Index.html" : "");
        EXPECT_EQ(shown.mBrowseEnabled, test.saved);
        EXPECT_EQ(shown.mSiteMapEnabled, test.siteMap);

        window.ShowCrawlEnded();
        EXPECT_EQ(window.GetState(), CQuickerGrabber::kDone);
        EXPECT_EQ(shown.mBrowseEnabled, test.saved);
        EXPECT_EQ(shown.mSearchEnabled, test.saved);
        EXPECT_FALSE(shown.mSiteMapEnabled);
        EXPECT_EQ(shown.mSiteMapVisible, !test.saved);
        EXPECT_EQ(shown.mRevealEnabled, test.onePage);
        EXPECT_EQ(shown.mStartButtonMessage, FOUR_CHAR_CODE("DONE"));
        EXPECT_EQ(shown.mStartButtonTitle, "Done");
    }
}

TEST(CQuickerGrabberAsCrawlWindow, ANetworkErrorPausesTheCrawlThreadUntilResumedOrStopped)
{
    for (const bool stop : {false, true})
    {
        SCOPED_TRACE(stop ? "stopped while paused" : "resumed");
        CQuickerGrabber window(false);
        std::atomic<bool> pastPause = false;
        std::atomic<int> deleted = 0;
        (new testing_support::FunctionThread(
             [&]
             {
                 window.PauseForNetworkError();
                 pastPause = true;
             },
             &deleted))
            ->Resume();
        ASSERT_TRUE(YieldUntil([&] { return window.GetState() == CQuickerGrabber::kPaused; }, 5s));
        // The thread stays suspended while the main thread goes on.
        for (int i = 0; i < 20; ++i)
            YieldToAnyThread();
        EXPECT_FALSE(pastPause);

        if (stop)
            window.Stop(false);
        else
            window.Resume();
        EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
        EXPECT_TRUE(pastPause);
        EXPECT_EQ(window.WasAbortedByUser(), stop);
        EXPECT_EQ(window.GetShown().mPauseVisible, !stop);
    }
}

TEST_F(DrainTest, StopStopsTheCrawlTheWindowRunsAndItsFetchesUseTheCrawlsSession)
{
    Serve({{"/", "<html></html>"}});
    CConfiguration configuration;
    CQuickerGrabber window;
    {
        CSiteIterator crawl(window, window.CrawlRequest(configuration, CURL(URL("/").c_str())));
        EXPECT_EQ(window.GetCrawlSession(), &crawl.mSession);
        window.Stop(true);
        EXPECT_TRUE(crawl.mStopRequested);
        EXPECT_TRUE(crawl.mStoppedOnError);
        EXPECT_TRUE(window.WasAbortedByUser());
        EXPECT_EQ(window.GetState(), CQuickerGrabber::kDone);
    }
    EXPECT_EQ(window.GetCrawlSession(), nullptr);
    // Without a crawl there is nothing to stop: the state stays.
    CQuickerGrabber idle(false);
    idle.Stop(false);
    EXPECT_EQ(idle.GetState(), CQuickerGrabber::kIdle);
    EXPECT_TRUE(idle.WasAbortedByUser());
}
