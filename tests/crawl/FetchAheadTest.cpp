// The fetches a crawl plans ahead of their turn: made one after the other before
// they are taken, the run ended by a response that leads elsewhere, nothing made
// after a stop, and each request carrying the cookies the responses before it set.

#include "FetchAhead.h"

#include "BufferText.h"
#include "CCurlShare.h"
#include "CHTTPFetcher.h"

#include "CrawlFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing_support::SitePage;

namespace
{
std::string Body(const CHTTPFetcher& inFetcher)
{
    return testing_support::BufferText(inFetcher.mData);
}

class FetchAheadTest : public testing_support::CrawlFixture
{
protected:
    void SetUp() override
    {
        Serve({{"/a.html", "a"},
               {"/b.html", "b"},
               {"/c.html", "c"},
               SitePage::Redirect("/moved.html", "/c.html"),
               SitePage::Refresh("/wait.html", "c.html")});
        Site().ClearRequests();
    }

    CFetchAhead::Plan PlanOf(SInt64 inIndex, const std::string& inPath, bool inCookies = false)
    {
        CFetchAhead::Plan plan;
        plan.mIndex = inIndex;
        plan.mURL = inPath.rfind("http", 0) == 0 ? inPath : URL(inPath);
        plan.mUserAgent = "Quillfin-Test/1.0";
        plan.mTimeout = 10;
        plan.mUseCookies = inCookies;
        return plan;
    }

    // Waits (at most 10 s) until the server has answered inCount requests, then
    // a little longer for any that should not come; the requests it saw.
    std::vector<std::string> RequestsAfter(std::size_t inCount)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Site().Requests().size() < inCount && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Site().Requests();
    }

    std::atomic<bool> mStop{false};
    CCurlShare mConnections;
};
} // namespace

TEST_F(FetchAheadTest, FetchesAreMadeInOrderBeforeTheirTurnAndEndAtAResponseThatLeadsElsewhere)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> paths; // planned at positions 1, 2, ...
        std::vector<std::string> requested;
        std::vector<std::string> bodies; // of each Take; "-" when nothing was made, "*" not compared
    };
    const Case kCases[] = {
        {"plain pages: all made, each waiting for its turn",
         {"/a.html", "/b.html", "/c.html"},
         {"GET /a.html", "GET /b.html", "GET /c.html"},
         {"a", "b", "c"}},
        {"a redirect ends the run: its target is never asked for ahead",
         {"/a.html", "/moved.html", "/c.html", "/b.html"},
         {"GET /a.html", "GET /moved.html"},
         {"a", "*", "-", "-"}},
        {"a META refresh ends the run", {"/wait.html", "/c.html"}, {"GET /wait.html"}, {"*", "-"}},
        {"a failed transfer, which the crawl may retry, ends the run",
         {"http://127.0.0.1:1/a.html", "/a.html"},
         {},
         {"*", "-"}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        Site().ClearRequests();
        CFetchAhead ahead(mStop, mConnections);
        for (std::size_t i = 0; i < test.paths.size(); ++i)
            ahead.Add(PlanOf(SInt64(i + 1), test.paths[i]), CCookieJar());
        EXPECT_EQ(ahead.Count(), test.paths.size());
        EXPECT_EQ(RequestsAfter(test.requested.size()), test.requested);
        for (std::size_t i = 0; i < test.bodies.size(); ++i)
        {
            const std::unique_ptr<CHTTPFetcher> fetcher = ahead.Take(SInt64(i + 1));
            if (test.bodies[i] == "-")
            {
                EXPECT_EQ(fetcher, nullptr) << i;
                continue;
            }
            ASSERT_NE(fetcher, nullptr) << i;
            EXPECT_TRUE(fetcher->IsFinished());
            if (test.bodies[i] != "*")
            {
                EXPECT_EQ(Body(*fetcher), test.bodies[i]) << i;
            }
        }
        EXPECT_EQ(ahead.Count(), 0u);
        EXPECT_EQ(Site().Requests(), test.requested);
    }
}

TEST_F(FetchAheadTest, ATakeDropsTheFetchesPlannedBeforeItsPositionAndAnUnplannedOneGetsNothing)
{
    CFetchAhead ahead(mStop, mConnections);
    ahead.Add(PlanOf(2, "/a.html"), CCookieJar());
    ahead.Add(PlanOf(4, "/b.html"), CCookieJar());
    EXPECT_EQ(ahead.LastIndex(), 4);
    EXPECT_EQ(RequestsAfter(2), (std::vector<std::string>{"GET /a.html", "GET /b.html"}));
    EXPECT_EQ(ahead.Take(1), nullptr); // never planned: what is planned stays
    EXPECT_EQ(ahead.Count(), 2u);
    const std::unique_ptr<CHTTPFetcher> fetcher = ahead.Take(4);
    ASSERT_NE(fetcher, nullptr);
    EXPECT_EQ(Body(*fetcher), "b");
    EXPECT_EQ(ahead.Count(), 0u);
    EXPECT_EQ(ahead.LastIndex(), -1);
}

TEST_F(FetchAheadTest, NothingIsMadeAfterAStopAndTheFetchInFlightIsCancelled)
{
    // Stopped before the plans: nothing is asked for.
    mStop = true;
    {
        CFetchAhead ahead(mStop, mConnections);
        ahead.Add(PlanOf(1, "/a.html"), CCookieJar());
        ahead.Add(PlanOf(2, "/b.html"), CCookieJar());
        EXPECT_EQ(ahead.Take(1), nullptr);
        EXPECT_EQ(ahead.Take(2), nullptr);
    }
    EXPECT_EQ(Site().Requests(), std::vector<std::string>{});

    // Stopped while a slow answer is awaited: it is given up, the next never made.
    mStop = false;
    CFetchAhead ahead(mStop, mConnections);
    ahead.Add(PlanOf(1, "/slow?delay=20"), CCookieJar());
    ahead.Add(PlanOf(2, "/b.html"), CCookieJar());
    EXPECT_EQ(RequestsAfter(1), std::vector<std::string>{"GET /slow?delay=20"});
    const auto stopped = std::chrono::steady_clock::now();
    mStop = true;
    const std::unique_ptr<CHTTPFetcher> fetcher = ahead.Take(1);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    ASSERT_NE(fetcher, nullptr);
    EXPECT_FALSE(fetcher->mSucceeded);
    EXPECT_EQ(ahead.Take(2), nullptr);
    EXPECT_EQ(Site().Requests(), std::vector<std::string>{"GET /slow?delay=20"});
}

TEST_F(FetchAheadTest, EachRequestCarriesTheCookiesOfTheResponsesBeforeIt)
{
    CCookieJar jar;
    CFetchAhead ahead(mStop, mConnections);
    ahead.Add(PlanOf(1, "/cookies/set?c=sid%3D1", true), jar);
    ahead.Add(PlanOf(2, "/cookies/show", true), jar);
    ahead.Add(PlanOf(3, "/cookies/set?c=sid%3D2", true), jar);
    ahead.Add(PlanOf(4, "/cookies/show", true), jar);
    std::vector<std::unique_ptr<CHTTPFetcher>> taken;
    for (SInt64 i = 1; i <= 4; ++i)
    {
        taken.push_back(ahead.Take(i));
        ASSERT_NE(taken.back(), nullptr) << i;
    }
    EXPECT_EQ(Body(*taken[1]), "sid=1");
    EXPECT_EQ(Body(*taken[3]), "sid=2");
    // The first chose from the jar given; each later one from the one before it as it ended.
    EXPECT_TRUE(taken[0]->CookiesBefore().SharesCookiesWith(jar));
    EXPECT_TRUE(taken[1]->CookiesBefore().SharesCookiesWith(taken[0]->CookiesAfter()));
    EXPECT_TRUE(taken[2]->CookiesBefore().SharesCookiesWith(taken[1]->CookiesAfter()));
    EXPECT_EQ(taken[1]->mCookieHeader.View(), "sid=1");
    EXPECT_EQ(jar.Count(), 0);
}
