// The notice mails of a whole crawl through the application's services: with a
// recipient set, the crawl's progress timer fires in the middle of a level and
// its picture mail, then the completion mail, reach a real SMTP server on
// 127.0.0.1 with the numbers of the crawl that sent them.

#include "CrawlNotices.h"

#include "CConfiguration.h"
#include "CSMTPSendMsgThread.h"
#include "CSiteIterator.h"
#include "Preferences.h"
#include "ThreadManager.h"

#include "EndToEndFixture.h"
#include "SmtpTestServer.h"
#include "SystemLibraryLeaks.h" // the progress picture draws text

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The application's answers to the crawl, as CQuillfinApp gives them, with the
// main loop's timer kept for the test to fire.
class AppMailServices : public testing_support::RecordingCrawlServices
{
public:
    struct Timer
    {
        double mFirstDelay = 0;
        double mInterval = 0;
        std::function<void()> mAction;
        bool mRemoved = false;
    };
    TimerID InstallTimer(double inFirstDelay, double inInterval, std::function<void()> inAction) override
    {
        mTimers.push_back({inFirstDelay, inInterval, std::move(inAction), false});
        return TimerID(mTimers.size());
    }
    void RemoveTimer(TimerID inTimer) override
    {
        if (inTimer > 0 && inTimer <= mTimers.size())
            mTimers[inTimer - 1].mRemoved = true;
    }
    std::vector<unsigned char> RenderProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal) override
    {
        return RenderCrawlProgressJPEG(inLevel, inDone, inTotal);
    }
    void SendNotice(const CCrawlNotice& inNotice) override { EXPECT_TRUE(SendCrawlNotice(inNotice)); }

    std::vector<Timer> mTimers;
};

// A window that fires the crawl's timer, as the main loop would once its time
// has come, when the crawl reports the URL it is told of.
class TimerFiringWindow : public testing_support::RecordingCrawlWindow
{
public:
    void UpdateProgressImage(SInt32 inLevel, SInt64 inIndex, SInt64 inCount) override
    {
        RecordingCrawlWindow::UpdateProgressImage(inLevel, inIndex, inCount);
        if (mFired || inIndex != mFireIndex || inCount != mFireCount || mServices->mTimers.empty() ||
            mServices->mTimers.back().mRemoved)
            return;
        mFired = true;
        mFiredLevel = inLevel;
        mServices->mTimers.back().mAction();
    }

    AppMailServices* mServices = nullptr;
    SInt64 mFireIndex = 0;
    SInt64 mFireCount = 0;
    bool mFired = false;
    SInt32 mFiredLevel = 0;
};

class EndToEndMailTest : public testing_support::EndToEndFixture
{
protected:
    void TearDown() override
    {
        // No sending thread may outlive the settings object it reads.
        EXPECT_TRUE(
            YieldUntil([] { return CSMTPSendMsgThread::CountRunning() == 0; }, std::chrono::seconds(30)));
    }

    AppMailServices mMailServices; // installed over the fixture's
};
} // namespace

TEST_F(EndToEndMailTest, ProgressAndCompletionMailsOfAWholeCrawlArrive)
{
    testing_support::SmtpTestServer smtp(mSandbox.Root(), {});
    SetPreference("127.0.0.1", kPrefMailServer);
    SetPreference(std::to_string(smtp.Port()).c_str(), kPrefMailServerPort);
    SetPreference("ann@example.com", kPrefMailRecipient);
    // A level of four pages after the start page.
    Serve({{"/",
            "<a href=\"1.html\">1</a> <a href=\"2.html\">2</a> <a href=\"3.html\">3</a> <a "
            "href=\"4.html\">4</a>",
            200,
            {{"Content-Type", "text/html"}}},
           {"/1.html", "1"},
           {"/2.html", "2"},
           {"/3.html", "3"},
           {"/4.html", "4"}});

    TimerFiringWindow window;
    window.mServices = &mMailServices;
    window.mFireIndex = 3;
    window.mFireCount = 4;
    {
        CSiteIterator crawl(window, window.Request(mConfiguration, CURL(URL("/").c_str())));
        crawl.Crawl();
        EXPECT_EQ(crawl.mFilesGrabbed, 5);
        EXPECT_EQ(crawl.mErrorCount, 0);
    }
    // One timer, at the preferences' period, gone with the crawl.
    ASSERT_EQ(mMailServices.mTimers.size(), 1u);
    EXPECT_EQ(mMailServices.mTimers[0].mFirstDelay, 10.0);
    EXPECT_EQ(mMailServices.mTimers[0].mInterval, 1200.0);
    EXPECT_TRUE(mMailServices.mTimers[0].mRemoved);
    ASSERT_TRUE(window.mFired);
    EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"1.html", "2.html", "3.html", "4.html", "Index.html"}));

    // The senders are cooperative threads: they run while this one yields.
    ASSERT_TRUE(YieldUntil([] { return CSMTPSendMsgThread::CountRunning() == 0; }, std::chrono::seconds(30)));
    ASSERT_NE(smtp.WaitForSummary(1), "");
    ASSERT_NE(smtp.WaitForSummary(2), "");
    EXPECT_EQ(smtp.MessageCount(), 2);
    // Each notice has its own thread: they may arrive in either order.
    const int progressNumber = smtp.WaitForSummary(1).find("part 2 ") != std::string::npos ? 1 : 2;
    const int doneNumber = 3 - progressNumber;

    const std::string progress = smtp.WaitForSummary(progressNumber);
    EXPECT_NE(progress.find("rcpt_to ann@example.com\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("header Subject: Quillfin: Level " + std::to_string(window.mFiredLevel) +
                            ", 75% complete\n"),
              std::string::npos)
        << progress;
    EXPECT_NE(progress.find("part 2 image/jpeg Progress.jpg"), std::string::npos) << progress;
    EXPECT_NE(progress.find("defects 0\n"), std::string::npos) << progress;
    EXPECT_EQ(smtp.PartBytes(progressNumber, 1).rfind("Crawling \"" + URL("/") + "\". Elapsed time: ", 0), 0u)
        << smtp.PartBytes(progressNumber, 1);
    const std::vector<unsigned char> picture = RenderCrawlProgressJPEG(window.mFiredLevel, 3, 4);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(smtp.PartBytes(progressNumber, 2), std::string(picture.begin(), picture.end()));

    const std::string done = smtp.WaitForSummary(doneNumber);
    EXPECT_NE(done.find("rcpt_to ann@example.com\n"), std::string::npos) << done;
    EXPECT_NE(done.find("header Subject: Quillfin: download complete.\n"), std::string::npos) << done;
    EXPECT_EQ(done.find("part 2"), std::string::npos) << done;
    EXPECT_EQ(
        smtp.PartBytes(doneNumber, 1).rfind("Crawl of \"" + URL("/") + "\" completed. Elapsed time: ", 0), 0u)
        << smtp.PartBytes(doneNumber, 1);
}
