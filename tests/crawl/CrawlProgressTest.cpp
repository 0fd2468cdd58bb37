/*
 * Checks what a crawl tells its user while it runs: duration texts, log lines, pauses, level
 * captions and counters, and the progress mails. The tests set the crawl's level, index and counts
 * by hand, call one progress method and read the calls the recording window kept. For the mails,
 * TimerServices keeps the timer's action instead of running it, and the test calls that action
 * itself in place of the main loop. Switching mRequest.mKind to kGrabber in mid-test sends the
 * same progress to the second window class, in other calls.
 */
#include "CSiteIterator.h"

#include "CAppGlobals.h"
#include "CTextBuffer.h"
#include "CrawlOutputText.h"
#include "Preferences.h"
#include "TextEncoding.h"
#include "ThreadManager.h"

#include "CrawlOutputFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Services that draw a stand-in picture and keep the timers the crawl asks for.
class TimerServices : public testing_support::RecordingCrawlServices
{
public:
    struct Timer
    {
        double mFirstDelay;
        double mInterval;
        std::function<void()> mAction;
    };
    // The ID is the list's size after the push, so the first timer is 1 and the newest one's ID
    // equals mTimers.size(). That holds because entries are never erased, and the mail test relies
    // on it. The action is kept and not run.
    TimerID InstallTimer(double inFirstDelay, double inInterval, std::function<void()> inAction) override
    {
        mTimers.push_back({inFirstDelay, inInterval, std::move(inAction)});
        return TimerID(mTimers.size());
    }
    // Notes the ID and leaves the entry in mTimers, so IDs given out earlier keep their meaning.
    void RemoveTimer(TimerID inTimer) override { mRemoved.push_back(inTimer); }
    // Two bytes are enough for the tests to recognise the picture in a mail. An empty result means
    // that no picture could be drawn.
    std::vector<unsigned char> RenderProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal) override
    {
        mPictures.push_back(std::to_string(inLevel) + " " + std::to_string(inDone) + "/" +
                            std::to_string(inTotal));
        return mDrawn ? std::vector<unsigned char>{0xFF, 0xD8} : std::vector<unsigned char>{};
    }

    std::vector<Timer> mTimers;
    std::vector<TimerID> mRemoved;
    std::vector<std::string> mPictures;
    bool mDrawn = true;
};

class CrawlProgressTest : public testing_support::CrawlOutputFixture
{
protected:
    void SetRecipient(const char* inAddress) { SetPreference(inAddress, kPrefMailRecipient); }

    TimerServices mTimerServices; // installed over the fixture's services
};
} // namespace

TEST(AppendDurationTest, HoursMinutesAndSecondsWithTheirUnits)
{
    // A unit with the value 0 is left out and each part ends with a space: 3661 is 3600 + 60 + 1
    // and gives all three units, while 3600 gives just "1 hr ". Zero seconds add nothing at all,
    // and hours are the largest unit, so 360000 stays "100 hrs ".
    const std::pair<UInt64, const char*> kCases[] = {
        {0, ""},
        {1, "1 sec "},
        {59, "59 secs "},
        {60, "1 min "},
        {120, "2 mins "},
        {3600, "1 hr "},
        {3661, "1 hr 1 min 1 sec "},
        {7322, "2 hrs 2 mins 2 secs "},
        {360000, "100 hrs "},
    };
    for (const auto& [seconds, text] : kCases)
    {
        SCOPED_TRACE(seconds);
        // The buffer starts with text to show that the duration is appended and does not replace
        // it.
        CTextBuffer out("Elapsed: ");
        AppendDuration(seconds, out);
        EXPECT_EQ(out.View(), std::string("Elapsed: ") + text);
    }
    CTextBuffer tabs("x");
    AppendTabs(tabs, 3);
    // A negative count adds nothing, so the three tabs from before are all there is.
    AppendTabs(tabs, -1);
    EXPECT_EQ(tabs.View(), "x\t\t\t");
}

// The log line of a URL is read in one encoding whatever the URL's bytes: the
// bullet never turns a UTF-8 URL into MacRoman text.
TEST(URLLogLineTest, TheBulletTakesTheURLsEncoding)
{
    // 0xA5 is the bullet in MacRoman; a plain ASCII URL gets this one-byte form.
    EXPECT_EQ(URLLogLine("http://h/a.html"), "\r\xA5http://h/a.html");
    const char* const kURLs[] = {
        "http://h/caf\xC3\xA9.html",              // UTF-8
        "http://h/\xE6\x97\xA5\xE6\x9C\xAC.html", // UTF-8 without MacRoman bytes
        "http://h/caf\x8E.html",                  // MacRoman
    };
    for (const char* url : kURLs)
    {
        SCOPED_TRACE(url);
        // The line converted as a whole has to equal the UTF-8 bullet, E2 80 A2, before the URL
        // converted alone. A MacRoman bullet in front of a UTF-8 URL would make the line invalid
        // as UTF-8 and spoil the accented letters.
        EXPECT_EQ(ProgramTextToUTF8(URLLogLine(url)), "\r\xE2\x80\xA2" + ProgramTextToUTF8(url));
    }
}

TEST_F(CrawlProgressTest, PausesSayHowLongAndRefreshTheProgress)
{
    Serve({{"/", "home"}});
    CSiteIterator& crawl = Crawl();
    struct Case
    {
        SInt32 seconds;
        const char* text; // null: no pause text
    };
    // A pause of 0 seconds says nothing but still refreshes the level caption once, as the last
    // check of the loop requires.
    const Case kCases[] = {{0, nullptr}, {1, "SetActivity: Pausing 1 second."}};
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.seconds);
        mWindow.mCalls.clear();
        const auto start = std::chrono::steady_clock::now();
        crawl.PauseBetweenURLs(test.seconds);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(test.seconds));
        EXPECT_EQ(mWindow.CallsStartingWith("SetActivity: Pausing").size(), test.text ? 1u : 0u);
        if (test.text)
        {
            EXPECT_EQ(mWindow.CallsStartingWith("SetActivity: Pausing")[0], test.text);
        }
        EXPECT_EQ(mWindow.CallsStartingWith("SetLevelCaption: ").size(), 1u);
    }
    crawl.mRequest.mKind = ECrawlKind::kGrabber;
    mWindow.mCalls.clear();
    // The window's calls were cleared just before, and the first call expected below is the
    // pause's caption, so stopping must not make a window call of its own here.
    crawl.Stop(false); // a stopped crawl does not wait
    const auto start = std::chrono::steady_clock::now();
    crawl.PauseBetweenURLs(2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The second window class gets the pause as a caption followed by a log line, in this order.
    // Both appear even though the stopped crawl skips the wait.
    EXPECT_EQ(mWindow.mCalls[0], "SetCaption: TASK  Idling");
    EXPECT_EQ(mWindow.mCalls[1], "Log: Pausing 2 seconds.");
}

TEST_F(CrawlProgressTest, AStopEndsAPauseAtOnce)
{
    Serve({{"/", "home"}});
    CSiteIterator& crawl = Crawl();
    // The window's Stop comes from another thread, before or during the pause.
    std::thread stopper([&] { crawl.Stop(false); });
    const auto start = std::chrono::steady_clock::now();
    // Passes whether the stop arrives before the wait begins or during it. The limit of 10 seconds
    // leaves room for a slow machine and is still far below the 60 asked for.
    crawl.PauseBetweenURLs(60);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the check, since destroying a thread that is still joinable would end the
    // program.
    stopper.join();
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST_F(CrawlProgressTest, LevelCaptionAndCountersFollowTheLevel)
{
    Serve({{"/", "home"}});
    CSiteIterator& crawl = Crawl();
    // With a depth of 3, level 2 is the last one, so the third case leaves out the next level
    // although 7 URLs are queued for it.
    crawl.mConfiguration->linkDepth = 3;
    struct Case
    {
        SInt32 level;
        SInt64 index, count, next;
        const char* caption;
    };
    const Case kCases[] = {
        {1, 2, 5, 1, "SetLevelCaption: 2 of 5 (1 URL on next level)"},
        {1, 1, 1, 0, "SetLevelCaption: 1 of 1 (0 URLs on next level)"},
        {2, 3, 4, 7, "SetLevelCaption: 3 of 4"}, // the last level has no next one
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.caption);
        crawl.mLevel = test.level;
        crawl.mLevelIndex = test.index;
        crawl.mLevelCount = test.count;
        crawl.mNextLevelURLs.Clear();
        for (SInt64 i = 0; i < test.next; ++i)
        {
            CCrawlRecord record;
            // AddIfAbsent drops repeats, so each URL gets its own number to make the list exactly
            // as long as the case asks.
            record.mURL = "http://h/" + std::to_string(i);
            crawl.mNextLevelURLs.AddIfAbsent(record);
        }
        mWindow.mCalls.clear();
        crawl.UpdateProgress();
        // Comparing the whole list of calls shows that the first window class gets this one
        // caption and no counters.
        EXPECT_EQ(mWindow.mCalls, std::vector<std::string>{test.caption});
    }

    // The second window class: its counters, and its level bar at the level's share.
    crawl.mRequest.mKind = ECrawlKind::kGrabber;
    // Level 2, index 3, count 4 and the 7 queued URLs are left from the last case above; they are
    // the LEVE, CLFI, LFIL and NXTL values expected below.
    crawl.mConfiguration->misc.extractEmailAddresses = true;
    crawl.mEmailAddresses.Set("a@h", "");
    crawl.mFilesGrabbed = 12;
    crawl.mBytesGrabbed = 5000000000; // past 32 bits
    mWindow.mCalls.clear();
    crawl.UpdateProgress();
    for (const char* call : {"SetCaption: REQU 12", "SetCaption: BYTE 5000000000", "SetCaption: MAIL 1",
                             "SetCaption: COOK 0", "SetCaption: LEVE 2", "SetCaption: CLFI 3",
                             "SetCaption: LFIL 4", "SetCaption: NXTL 7", "SetCaption: UNAU 0"})
        EXPECT_EQ(mWindow.CallsStartingWith(call).size(), 1u) << call;
    crawl.mLevelCount = 0; // an empty level draws no share, and never divides by 0
    crawl.UpdateProgress();
    crawl.ClearProgress();
    // The prefix also matches the earlier captions with a 7, so the last match is the one that
    // shows the cleared field.
    EXPECT_EQ(mWindow.CallsStartingWith("SetCaption: NXTL ").back(), "SetCaption: NXTL ");
}

TEST_F(CrawlProgressTest, MailTimerAndProgressMailsForTheRecipient)
{
    Serve({{"/", "home"}});
    CSiteIterator& crawl = Crawl();
    // No recipient: no timer, no completion mail.
    crawl.StartMailTimer();
    crawl.SendCompletionMail();
    EXPECT_TRUE(mTimerServices.mTimers.empty());
    EXPECT_TRUE(mTimerServices.mNotices.empty());

    SetRecipient("ann@example.com");
    // The preference is in minutes, the timer in seconds: 600 * 60 = 36000. The null entry has to
    // come first, because a period once set stays set for the later passes.
    const std::pair<const char*, double> kPeriods[] = {
        {nullptr, 1200.0}, // the default 20 minutes
        {"600", 36000.0},  // past what 16 bits of seconds hold: never wrapped
        {"-5", 1200.0},    // no period: the default
    };
    for (const auto& [period, interval] : kPeriods)
    {
        SCOPED_TRACE(period ? period : "default");
        if (period)
            SetPreference(period, kPrefMailPeriod);
        crawl.StartMailTimer();
        ASSERT_FALSE(mTimerServices.mTimers.empty());
        // The first mail is due after 10 seconds whatever the period.
        EXPECT_EQ(mTimerServices.mTimers.back().mFirstDelay, 10.0);
        EXPECT_EQ(mTimerServices.mTimers.back().mInterval, interval);
        crawl.StopMailTimer();
        EXPECT_EQ(mTimerServices.mRemoved.back(), mTimerServices.mTimers.size());
    }

    // This timer is left running: its action serves the ticks below, and the end of the test needs
    // it alive.
    crawl.StartMailTimer();
    crawl.mStartURL.Assign("http://joe:pw@h/start.html");
    // 125 seconds read as 2 minutes and 5 seconds. The checks compare the text up to "2 mins "
    // alone, which leaves almost a minute before a slow run would change it.
    crawl.mStartTime = CurrentMacTime() - 125;
    // The share is index * 100 / count with the fraction dropped, so 1 of 3 gives 33. A count of 0
    // gives 0% instead of a division by zero.
    const struct
    {
        SInt32 level;
        SInt64 index, count;
        const char* subject;
    } kTicks[] = {
        {1, 3, 4, "Quillfin: Level 1, 75% complete"},
        {2, 1, 3, "Quillfin: Level 2, 33% complete"},
        {3, 0, 0, "Quillfin: Level 3, 0% complete"},
    };
    for (const auto& tick : kTicks)
    {
        SCOPED_TRACE(tick.subject);
        crawl.mLevel = tick.level;
        crawl.mLevelIndex = tick.index;
        crawl.mLevelCount = tick.count;
        mTimerServices.mTimers.back().mAction(); // as the main loop fires it
        ASSERT_FALSE(mTimerServices.mNotices.empty());
        const CCrawlNotice& notice = mTimerServices.mNotices.back();
        EXPECT_EQ(notice.mSubject, tick.subject);
        EXPECT_EQ(notice.mTo, "ann@example.com");
        EXPECT_EQ(notice.mFrom, "ann@example.com");
        EXPECT_EQ(notice.mProgressJPEG, (std::vector<unsigned char>{0xFF, 0xD8}));
        // The start URL's login stays out of the mail.
        EXPECT_EQ(notice.mBody.rfind("Crawling \"http://h/start.html\". Elapsed time: 2 mins ", 0), 0u)
            << notice.mBody;
    }
    // No picture this tick: no mail; the next tick tries again.
    mTimerServices.mDrawn = false;
    const std::size_t sent = mTimerServices.mNotices.size();
    mTimerServices.mTimers.back().mAction();
    EXPECT_EQ(mTimerServices.mNotices.size(), sent);

    // Goes out although mDrawn is still false, because the completion mail carries no picture and
    // does not depend on one.
    crawl.SendCompletionMail();
    const CCrawlNotice& done = mTimerServices.mNotices.back();
    EXPECT_EQ(done.mSubject, "Quillfin: download complete.");
    EXPECT_EQ(done.mBody.rfind("Crawl of \"http://h/start.html\" completed. Elapsed time: 2 mins ", 0), 0u)
        << done.mBody;
    EXPECT_TRUE(done.mProgressJPEG.empty());

    // A crawl that never reached its end takes its timer with it.
    const std::size_t removed = mTimerServices.mRemoved.size();
    mCrawl.reset();
    // Exactly one more removal: the running timer is removed, and those stopped earlier are not
    // removed a second time.
    EXPECT_EQ(mTimerServices.mRemoved.size(), removed + 1);
}
