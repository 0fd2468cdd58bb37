// Whole crawls whose level's next URLs are fetched while a URL is processed:
// the crawl processes, asks for, saves and names the same as one that fetches
// every URL at its turn; a URL that its turn skips is never asked for; with a
// pause between URLs, or after a stop, nothing is fetched ahead.

#include "CSiteIteratorThread.h"

#include "LThreadEvent.h"
#include "ThreadManager.h"

#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing_support::FileText;
using testing_support::SitePage;

namespace
{
class EndToEndFetchAheadTest : public testing_support::EndToEndFixture
{
protected:
    // What a crawl did, for comparing two crawls of one site.
    struct Outcome
    {
        std::vector<std::string> steps;           // the window's status and activity lines, in order
        std::vector<std::string> requests;        // the server's, sorted
        std::map<std::string, std::string> files; // under the download folder, with their bytes
        SInt64 errors = 0;
        SInt64 saved = 0;
        SInt64 takenAhead = 0; // URLs whose fetch made ahead was taken
        long connections = 0;  // opened to the server during the crawl
    };

    Outcome Crawl(bool inFetchAhead)
    {
        std::filesystem::remove_all(DownloadFolder());
        std::filesystem::create_directories(DownloadFolder());
        mWindow.mCalls.clear();
        Outcome outcome;
        {
            auto crawl = std::make_unique<CSiteIterator>(
                mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
            crawl->mFetchAheadAllowed = inFetchAhead;
            Site().ClearRequests();
            crawl->Crawl();
            outcome.errors = crawl->mErrorCount;
            outcome.saved = crawl->mFilesSaved;
            outcome.takenAhead = crawl->mFetchesTakenAhead;
        }
        outcome.connections = Site().Server().GetStats().mConnections;
        for (const std::string& call : mWindow.mCalls)
            if ((call.rfind("SetStatus: ", 0) == 0 || call.rfind("SetActivity: ", 0) == 0) &&
                call.find("Elapsed time") == std::string::npos)
                outcome.steps.push_back(call);
        outcome.requests = Site().Requests();
        std::sort(outcome.requests.begin(), outcome.requests.end());
        for (const std::string& name : FilesUnder(DownloadFolder()))
            outcome.files[name] = FileText(DownloadFolder() / name);
        return outcome;
    }

    std::size_t TimesRequested(const std::vector<std::string>& inRequests, const std::string& inLine)
    {
        return std::size_t(std::count(inRequests.begin(), inRequests.end(), inLine));
    }

    // A crawl on its own thread, as a window runs it, stopped once inReady says
    // so; the requests the server saw.
    std::vector<std::string> CrawlAndStop(const std::function<bool()>& inReady)
    {
        LThreadEvent ended;
        auto* thread =
            new CSiteIteratorThread(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
        thread->SetEndEvent(&ended);
        Site().ClearRequests();
        thread->Resume();
        EXPECT_TRUE(YieldUntil(inReady, std::chrono::seconds(30))) << testing::PrintToString(Gets());
        const auto stopped = std::chrono::steady_clock::now();
        mWindow.mAbortedByUser = true;
        thread->StopCrawl(false);
        EXPECT_TRUE(ended.Wait(std::chrono::seconds(20)));
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
        return Gets();
    }

    bool Requested(const std::string& inTarget)
    {
        const std::vector<std::string> gets = Gets();
        return std::find(gets.begin(), gets.end(), inTarget) != gets.end();
    }
};

std::string Links(const std::vector<std::string>& inTargets)
{
    std::string page = "<html><body>";
    for (const std::string& target : inTargets)
        page += "<a href=\"" + target + "\">" + target + "</a> ";
    return page + "</body></html>";
}
} // namespace

TEST_F(EndToEndFetchAheadTest, TheCrawlIsTheSameWithAndWithoutFetchingAhead)
{
    struct Case
    {
        const char* name;
        std::vector<SitePage> pages;
        bool cookies;
        std::vector<std::string> once; // requests made exactly once by both crawls
        // Else only the processing and the mirror are the same: these requests,
        // made ahead with a jar that changed before their turn, are made again.
        std::vector<std::string> againAhead;
    };
    const std::vector<Case> kCases = {
        {"pages over three levels, links without a suffix (a HEAD each), an error, a picture",
         {{"/", Links({"a.html", "b", "missing.html", "c.html", "pic.png", "http://localhost/off.html"})},
          {"/a.html", Links({"d.html", "e.html", "b", "c.html"})},
          {"/b", Links({"c.html", "f.html"}), 200, {{"Content-Type", "text/html"}}},
          {"/c.html", Links({"f.html", "a.html"})},
          {"/d.html", "d"},
          {"/e.html", "e"},
          {"/f.html", Links({"g.html"})},
          {"/g.html", "g"},
          {"/pic.png", "PNG"}},
         false,
         {"GET /a.html", "GET /c.html", "GET /f.html", "GET /missing.html"},
         {}},
        {"a redirect and a META refresh to URLs later on their level: those are never asked for again",
         {{"/", Links({"p1.html", "moved.html", "p2.html", "later.html", "wait.html", "p3.html",
                       "target.html", "p4.html"})},
          {"/p1.html", "p1"},
          {"/p2.html", "p2"},
          {"/p3.html", "p3"},
          {"/p4.html", "p4"},
          SitePage::Redirect("/moved.html", "/later.html"),
          {"/later.html", Links({"p1.html"})},
          SitePage::Refresh("/wait.html", "target.html"),
          {"/target.html", "target"}},
         false,
         {"GET /later.html", "GET /target.html", "GET /p2.html", "GET /p3.html", "GET /p4.html"},
         {}},
        {"cookies set on a level go with the requests after them",
         {{"/", Links({"p1.html", "/cookies/set?c=sid%3D1", "/cookies/show", "p2.html",
                       "/cookies/set?c=sid%3D2&x=1", "/cookies/show?again=1", "p3.html"})},
          {"/p1.html", "p1"},
          {"/p2.html", "p2"},
          {"/p3.html", "p3"}},
         true,
         {"GET /cookies/show", "GET /cookies/show?again=1"},
         {}},
        {"a cookie set by a HEAD while a page is processed reaches the next page's request",
         {{"/", Links({"p1.html", "/cookies/show"})},
          {"/p1.html", Links({"setter"})},
          {"/setter", "set", 200, {{"Content-Type", "text/html"}, {"Set-Cookie", "late=1; Path=/"}}}},
         true,
         {},
         {"GET /cookies/show"}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        Serve(test.pages);
        mConfiguration.useCookies = test.cookies;
        mConfiguration.linkDepth = 4;
        const Outcome fetchedAtTurn = Crawl(false);
        const Outcome fetchedAhead = Crawl(true);
        EXPECT_EQ(fetchedAhead.steps, fetchedAtTurn.steps);
        EXPECT_EQ(fetchedAhead.files, fetchedAtTurn.files);
        EXPECT_EQ(fetchedAhead.errors, fetchedAtTurn.errors);
        EXPECT_EQ(fetchedAhead.saved, fetchedAtTurn.saved);
        EXPECT_EQ(fetchedAtTurn.takenAhead, 0);
        if (test.againAhead.empty())
        {
            EXPECT_GT(fetchedAhead.takenAhead, 0);
        }
        std::vector<std::string> requests = fetchedAtTurn.requests;
        requests.insert(requests.end(), test.againAhead.begin(), test.againAhead.end());
        std::sort(requests.begin(), requests.end());
        EXPECT_EQ(fetchedAhead.requests, requests);
        for (const std::string& line : test.once)
        {
            EXPECT_EQ(TimesRequested(fetchedAtTurn.requests, line), 1u) << line;
            EXPECT_EQ(TimesRequested(fetchedAhead.requests, line), 1u) << line;
        }
        EXPECT_GT(fetchedAhead.files.size(), 2u);
    }
    // The cookie the HEAD set while p1 was processed went with /cookies/show.
    const std::string show = FileText(SiteFolder() / "cookies/show.txt");
    EXPECT_NE(show.find("late=1"), std::string::npos) << show;
}

TEST_F(EndToEndFetchAheadTest, NothingIsFetchedAheadWithAPauseBetweenURLsOrAfterAStop)
{
    // The level: a.html and b.html (found first, as words of the text), then the
    // other links in their order.
    Serve({{"/", Links({"a.html", "b.html", "/slow?delay=20", "/e?x=1", "/f?x=1"})},
           {"/a.html", "a"},
           {"/b.html", "b"},
           {"/e?x=1", "e"},
           {"/f?x=1", "f"}});

    // No HEAD for a link's type: the slow page is met by its GET alone.
    mConfiguration.checkForRedirection = false;
    // A long pause after a.html: nothing after it is asked for while it lasts.
    mConfiguration.pauseSeconds = 30;
    std::vector<std::string> gets = CrawlAndStop(
        [&]
        {
            if (!Requested("/a.html"))
                return false;
            // Long enough for fetches ahead to reach the server, were there any.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return true;
        });
    EXPECT_EQ(gets, (std::vector<std::string>{"/", "/a.html"}));

    // Without a pause, the slow page is asked for ahead of its turn; a stop while
    // it is awaited gives it up, and nothing after it is asked for.
    mConfiguration.pauseSeconds = 0;
    mWindow.mCalls.clear();
    mWindow.mAbortedByUser = false;
    gets = CrawlAndStop([&] { return Requested("/slow?delay=20"); });
    EXPECT_EQ(gets, (std::vector<std::string>{"/", "/a.html", "/b.html", "/slow?delay=20"}));
}

TEST_F(EndToEndFetchAheadTest, TheCrawlsOwnRequestsKeepTheirConnectionWhileAFetchAheadRuns)
{
    // While the slow page is fetched ahead, the crawl processes a.html and asks
    // for the type of each of its links without a suffix.
    Serve({{"/", Links({"a.html", "/slow?delay=2"})},
           {"/a.html", Links({"b1", "b2", "b3", "b4", "b5", "b6"})},
           {"/b1", "b1", 200, {{"Content-Type", "text/html"}}},
           {"/b2", "b2", 200, {{"Content-Type", "text/html"}}},
           {"/b3", "b3", 200, {{"Content-Type", "text/html"}}},
           {"/b4", "b4", 200, {{"Content-Type", "text/html"}}},
           {"/b5", "b5", 200, {{"Content-Type", "text/html"}}},
           {"/b6", "b6", 200, {{"Content-Type", "text/html"}}}});
    mConfiguration.linkDepth = 3;
    const Outcome outcome = Crawl(true);
    EXPECT_EQ(TimesRequested(outcome.requests, "HEAD /b1"), 1u) << testing::PrintToString(outcome.requests);
    EXPECT_GT(outcome.takenAhead, 0);
    // One connection for the crawl's own requests, one for the fetches ahead:
    // never one opened and closed for each request made meanwhile.
    EXPECT_LE(outcome.connections, 2) << testing::PrintToString(outcome.requests);
}
