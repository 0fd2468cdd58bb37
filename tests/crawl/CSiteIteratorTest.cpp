/*
 * Checks what a crawl sets up when it is built from a window and a request, and how it reacts to
 * an unreachable network and to a stop. The tests construct a CSiteIterator and read its members
 * directly. Its constructor may already send a HEAD to the site, so pages, interfaces and
 * preferences have to be in place first. The window points to the crawl while it lives, and the
 * recording services supply the user's answers.
 */
#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "LListener.h"
#include "LaunchServices.h"
#include "NetworkReachability.h"
#include "Preferences.h"

#include "CrawlFixture.h"
#include "RecordingCrawlServices.h"
#include "RecordingCrawlWindow.h"

#include "ScopedNetworkInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <net/if.h>
#include <sys/socket.h>

using testing_support::SitePage;

namespace
{
using testing_support::ScopedInterfaces;

const NetworkInterface kLoopbackOnly = {"lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, AF_INET};

// Keeps every message a URL record broadcasts.
class MessageLog : public LListener
{
public:
    void ListenToMessage(MessageT inMessage, void*) override { mMessages.push_back(inMessage); }
    std::vector<MessageT> mMessages;
};

class CSiteIteratorTest : public testing_support::CrawlFixture
{
protected:
    // Matches a whole recorded request such as "HEAD /about", method included, so another method
    // on the same path does not count.
    bool Requested(const std::string& inRequest)
    {
        const std::vector<std::string> requests = Site().Requests();
        return std::find(requests.begin(), requests.end(), inRequest) != requests.end();
    }

    CConfiguration mConfiguration; // after the fixture's sandbox: it makes its folders there
    testing_support::RecordingCrawlWindow mWindow;
    testing_support::RecordingCrawlServices mServices;
};
} // namespace

TEST_F(CSiteIteratorTest, TheStartURLsHeadNamesAStartPageWithoutSuffix)
{
    struct Case
    {
        const char* path;
        const char* type;      // the Content-Type served
        const char* extension; // the start page's local name's; null: no remap
    };
    // The first three rows lack a suffix and get one from the Content-Type, where a charset
    // parameter makes no difference. The last two need no remap, since one has a suffix and the
    // other names no file.
    const Case kCases[] = {
        {"/about", "text/html", ".html"},  {"/about-utf8", "text/html; charset=utf-8", ".html"},
        {"/photo", "image/jpeg", ".jpeg"}, {"/page.html", "text/html", nullptr},
        {"/docs/", "text/html", nullptr}, // a folder: no file name
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.path);
        Serve({{test.path, "<html><body>start</body></html>", 200, {{"Content-Type", test.type}}}});
        // Drops what earlier rows requested, so the comparison below proves that this crawl sent
        // one HEAD and nothing else.
        Site().ClearRequests();
        const std::string start = URL(test.path);
        CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(start.c_str())));

        EXPECT_EQ(Site().Requests(), std::vector<std::string>{std::string("HEAD ") + test.path});
        EXPECT_STREQ(crawl.mStartURL.mURLText.c_str(), start.c_str());
        EXPECT_EQ(crawl.mStartURL.mStatusCode, 200) << "the start URL keeps its HEAD's answer";
        const CRemapTable::Entry* remap = crawl.mRemapTable.Find(start);
        if (!test.extension)
        {
            EXPECT_EQ(remap, nullptr);
            EXPECT_TRUE(crawl.mRemapTable.IsEmpty());
            continue;
        }
        ASSERT_NE(remap, nullptr);
        EXPECT_EQ(crawl.mRemapTable.Count(), 1);
        EXPECT_EQ(remap->Key(), start);
        // For /photo, served as image/jpeg, this ends in /photo.jpeg, while the key stays the URL
        // without a suffix.
        EXPECT_EQ(remap->LocalURL(), start + test.extension);
        EXPECT_EQ(remap->ParentURL(), "");
    }
}

TEST_F(CSiteIteratorTest, TheWindowsModesTheTypeTablesAndTheCodesForSavedFiles)
{
    Serve({{"/", "<html></html>"}});
    struct Case
    {
        const char* name;
        ECrawlKind kind;
        ECrawlMode mode;
        bool expectOnePage, expectMedia;
    };
    const Case kCases[] = {
        {"quick grabber", ECrawlKind::kQuickerGrabber, ECrawlMode::kSite, false, false},
        {"one page", ECrawlKind::kQuickerGrabber, ECrawlMode::kOnePage, true, false},
        {"media", ECrawlKind::kQuickerGrabber, ECrawlMode::kMedia, false, true},
        // The second window class never crawls in these modes.
        {"classic, one page", ECrawlKind::kGrabber, ECrawlMode::kOnePage, false, false},
        {"classic, media", ECrawlKind::kGrabber, ECrawlMode::kMedia, false, false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        CCrawlRequest request(test.kind, mConfiguration, CURL(URL("/").c_str()));
        // The mode must be set before the request is moved into the crawl, which derives mOnePage
        // and mMedia from it together with the kind.
        request.mMode = test.mode;
        {
            // The inner block ends the crawl's life, so the checks after it can show that the
            // window no longer points to the crawl or its session.
            CSiteIterator crawl(mWindow, std::move(request));
            EXPECT_EQ(crawl.IsClassicGrabber(), test.kind == ECrawlKind::kGrabber);
            EXPECT_EQ(crawl.mOnePage, test.expectOnePage);
            EXPECT_EQ(crawl.mMedia, test.expectMedia);
            EXPECT_EQ(mWindow.GetCrawl(), &crawl);
            EXPECT_EQ(mWindow.GetCrawlSession(), &crawl.mSession);
        }
        EXPECT_EQ(mWindow.GetCrawl(), nullptr);
        EXPECT_EQ(mWindow.GetCrawlSession(), nullptr);
    }

    CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
    // Debian's mime.types maps image/jpeg to jpeg, jpg, jpe and jfif: the first one wins.
    ASSERT_NE(crawl.FindTypeExtension("image/jpeg"), nullptr);
    EXPECT_EQ(*crawl.FindTypeExtension("image/jpeg"), ".jpeg");
    ASSERT_NE(crawl.FindTypeExtension("text/html"), nullptr);
    EXPECT_EQ(*crawl.FindTypeExtension("text/html"), ".html");
    EXPECT_EQ(crawl.FindTypeExtension(""), nullptr);
    EXPECT_EQ(crawl.FindTypeExtension("application/x-not-a-type"), nullptr);

    // Each end text of the configuration's delimiter pairs once, in list order.
    std::vector<std::string> ends;
    // Pairs may share an end text, and the search keeps the first occurrence: ends of ), ' and )
    // would give just ) and '.
    for (const CDelimiterPair& pair : mConfiguration.delimiterList)
        if (std::find(ends.begin(), ends.end(), pair.end.c_str()) == ends.end())
            ends.emplace_back(pair.end.c_str());
    EXPECT_EQ(std::vector<std::string>(crawl.mDelimiterEnds.begin(), crawl.mDelimiterEnds.end()), ends);
    std::vector<std::string> relink;
    for (const CDelimiterPair& pair : crawl.mRelinkDelimiters)
        relink.push_back(std::string(pair.start.c_str()) + pair.end.c_str());
    EXPECT_EQ(relink, (std::vector<std::string>{"\"\"", "''", "()"}));

    EXPECT_STREQ(crawl.mUserAgent.c_str(), kUserAgent);
    EXPECT_TRUE(crawl.mStartPagePending);
    EXPECT_FALSE(crawl.mStopRequested);
    CFixedString256 helper;
    // The expected creator is looked up here and not written down, since it depends on the HTTP
    // helper.
    EXPECT_EQ(crawl.mDefaultCreator, GetHTTPHelperCreator(helper));
    EXPECT_EQ(crawl.mDefaultType, FOUR_CHAR_CODE("TEXT"));

    SetPreference("Quil", kPrefDefaultCreatorCode);
    SetPreference("HTML", kPrefDefaultTypeCode);
    // The preferences are stored before this crawl is built, and their four-letter codes replace
    // both defaults.
    CSiteIterator coded(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
    EXPECT_EQ(coded.mDefaultCreator, FOUR_CHAR_CODE("Quil"));
    EXPECT_EQ(coded.mDefaultType, FOUR_CHAR_CODE("HTML"));
}

TEST_F(CSiteIteratorTest, AnUnreachableNetworkRaisesTheOfflineQuestionAndALoopbackOneDoesNot)
{
    Serve({{"/about", "<html></html>", 200, {{"Content-Type", "text/html"}}}});
    // Stays in scope for the whole loop, so each row runs with loopback as the only interface.
    ScopedInterfaces onlyLoopback({kLoopbackOnly});
    const std::string question =
        std::string(CSiteIterator::kOfflineMessage) + " / " + CSiteIterator::kOfflineExplanation;
    struct Case
    {
        const char* name;
        std::string start;
        bool answer; // OK: go on
        bool asked, goOn;
    };
    const Case kCases[] = {
        {"site on this machine", URL("/about"), false, false, true},
        {"site elsewhere, go on", "http://www.example.com/about", true, true, true},
        {"site elsewhere, stop", "http://www.example.com/about", false, true, false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        Site().ClearRequests();
        mServices.mQuestions.clear();
        // The first row's answer must go unused: its false would stop the crawl if a question were
        // raised, yet goOn is true.
        mServices.mAnswers = {test.answer};
        CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(test.start.c_str())));
        // A host that cannot be reached gets no HEAD: the question comes first.
        EXPECT_EQ(Requested("HEAD /about"), !test.asked);
        EXPECT_EQ(crawl.IsNetworkReachable(), !test.asked);

        // A reachable host gives true without a question. Otherwise the result is the user's
        // answer, and a refusal sets both stop flags checked below.
        EXPECT_EQ(crawl.ConfirmNetwork(), test.goOn);
        EXPECT_EQ(mServices.mQuestions,
                  test.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        EXPECT_EQ(crawl.mStopRequested, !test.goOn);
        EXPECT_EQ(crawl.mStoppedOnError, !test.goOn);
    }
}

TEST_F(CSiteIteratorTest, StopTellsTheURLBeingFetchedToSkip)
{
    Serve({{"/", "<html></html>"}});
    CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
    crawl.Stop(false); // no URL being fetched: only the flag
    EXPECT_TRUE(crawl.mStopRequested);
    EXPECT_FALSE(crawl.mStoppedOnError);

    CURL fetching(URL("/page.html").c_str());
    MessageLog listener;
    fetching.AddListener(&listener);
    // Points the crawl's job at a local URL by hand, as if it were being fetched, so Stop has a
    // target for its message.
    crawl.mJob.mURL = &fetching;
    crawl.Stop(true);
    EXPECT_TRUE(crawl.mStoppedOnError);
    EXPECT_EQ(listener.mMessages, std::vector<MessageT>{msg_SkipURL});
    // The URL is declared after the crawl and so is destroyed before it. Clearing the pointer here
    // keeps the crawl from outliving the object it points to.
    crawl.mJob.mURL = nullptr;
}
