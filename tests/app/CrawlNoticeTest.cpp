// The crawl's notice mails through the application: the progress picture and
// the completion notice reach a real SMTP server on 127.0.0.1.

#include "CrawlNotices.h"

#include "CConfiguration.h"
#include "CSMTPSendMsgThread.h"
#include "CSiteIterator.h"
#include "Preferences.h"
#include "ThreadManager.h"

#include "RecordingCrawlWindow.h"
#include "ScopedAppGlobals.h"
#include "SmtpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{
// The application's answers to the crawl, as CQuillfinApp gives them.
class AppNoticeServices : public CCrawlServices
{
public:
    AppNoticeServices() : mPrevious(SetCrawlServices(this)) {}
    ~AppNoticeServices() override { SetCrawlServices(mPrevious); }
    std::vector<unsigned char> RenderProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal) override
    {
        return RenderCrawlProgressJPEG(inLevel, inDone, inTotal);
    }
    void SendNotice(const CCrawlNotice& inNotice) override { EXPECT_TRUE(SendCrawlNotice(inNotice)); }

private:
    CCrawlServices* mPrevious;
};

class CrawlNoticeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // No sending thread may outlive the settings object it reads.
        EXPECT_TRUE(
            YieldUntil([] { return CSMTPSendMsgThread::CountRunning() == 0; }, std::chrono::seconds(30)));
    }

    testing_support::Sandbox mSandbox;
    testing_support::ScopedAppGlobals mGlobals;
    AppNoticeServices mServices;
};
} // namespace

TEST_F(CrawlNoticeTest, ProgressAndCompletionMailsArriveWithTheirPicture)
{
    testing_support::SmtpTestServer server(mSandbox.Root(), {});
    SetPreference("127.0.0.1", kPrefMailServer);
    SetPreference(std::to_string(server.Port()).c_str(), kPrefMailServerPort);
    SetPreference("ann@example.com", kPrefMailRecipient);

    CConfiguration configuration;
    testing_support::RecordingCrawlWindow window;
    // Nothing listens on port 1: the start URL's HEAD fails at once.
    CSiteIterator crawl(window, window.Request(configuration, CURL("http://127.0.0.1:1/start.html")));
    crawl.mStartTime = CurrentMacTime() - 3661;
    crawl.mLevel = 2;
    crawl.mLevelIndex = 3;
    crawl.mLevelCount = 4;
    crawl.SendProgressMail();
    crawl.SendCompletionMail();
    // The senders are cooperative threads: they run while this one yields.
    ASSERT_TRUE(YieldUntil([] { return CSMTPSendMsgThread::CountRunning() == 0; }, std::chrono::seconds(30)));
    ASSERT_NE(server.WaitForSummary(1), "");
    ASSERT_NE(server.WaitForSummary(2), "");
    // Each notice has its own thread: they may arrive in either order.
    const int progressNumber = server.WaitForSummary(1).find("part 2 ") != std::string::npos ? 1 : 2;
    const int doneNumber = 3 - progressNumber;

    const std::vector<unsigned char> picture = RenderCrawlProgressJPEG(2, 3, 4);
    ASSERT_FALSE(picture.empty());
    const std::string progress = server.WaitForSummary(progressNumber);
    EXPECT_NE(progress.find("rcpt_to ann@example.com\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("header Subject: Quillfin: Level 2, 75% complete\n"), std::string::npos)
        << progress;
    EXPECT_NE(progress.find("part 2 image/jpeg Progress.jpg"), std::string::npos) << progress;
    EXPECT_NE(progress.find("defects 0\n"), std::string::npos);
    EXPECT_EQ(server.PartBytes(progressNumber, 1)
                  .rfind("Crawling \"http://127.0.0.1:1/start.html\". Elapsed time: 1 hr 1 min ", 0),
              0u)
        << server.PartBytes(progressNumber, 1);
    EXPECT_EQ(server.PartBytes(progressNumber, 2), std::string(picture.begin(), picture.end()));

    const std::string done = server.WaitForSummary(doneNumber);
    EXPECT_NE(done.find("header Subject: Quillfin: download complete.\n"), std::string::npos) << done;
    EXPECT_EQ(done.find("part 2"), std::string::npos) << done;
    EXPECT_EQ(
        server.PartBytes(doneNumber, 1)
            .rfind("Crawl of \"http://127.0.0.1:1/start.html\" completed. Elapsed time: 1 hr 1 min ", 0),
        0u)
        << server.PartBytes(doneNumber, 1);
}
