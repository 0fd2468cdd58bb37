// The crawl loop on the crawl fixture's site: the site filter, the grab tests,
// retries, redirects and refreshes, the depth limits, the stop, and the second
// window class's transport.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CDownloadThread.h"
#include "CSiteIteratorThread.h"
#include "ExtendedAttributes.h"
#include "LThread.h"
#include "LThreadEvent.h"
#include "ThreadManager.h"

#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::SitePage;

namespace
{
class CrawlLoopTest : public testing_support::EndToEndFixture
{
protected:
    // Returns the activity texts in the order the window received them. The prefix "SetActivity: "
    // is 13 characters long, so substr(13) leaves the bare text; both numbers must change
    // together.
    std::vector<std::string> Activities() const
    {
        std::vector<std::string> found;
        for (const std::string& call : mWindow.CallsStartingWith("SetActivity: "))
            found.push_back(call.substr(13));
        return found;
    }
};
} // namespace

TEST_F(CrawlLoopTest, TheSiteFilterByHostDomainAndOffsiteList)
{
    Serve({{"/", "<html></html>"}});
    struct Case
    {
        const char* name;
        bool offsite, secondary, onePage;
        std::vector<std::string> offsiteHosts;
        const char* url;
        bool onSite;
        const char* hostAfter; // the record's host after the filter
    };
    // With no offsite grabbing the host must match as spelled, so a capital letter or an explicit
    // :80 already makes a URL foreign. With an offsite list the host is compared without case and
    // comes back in lower case: CDN.Other.com matches and becomes cdn.other.com. One-page mode
    // accepts any host.
    const Case kCases[] = {
        {"the start host", false, false, false, {}, "http://www.site.com/a.html", true, "www.site.com"},
        {"hosts differ in case",
         false,
         false,
         false,
         {},
         "http://WWW.site.com/a.html",
         false,
         "WWW.site.com"},
        {"a port written out differs",
         false,
         false,
         false,
         {},
         "http://www.site.com:80/a",
         false,
         "www.site.com:80"},
        {"another host of the domain",
         false,
         false,
         false,
         {},
         "http://img.site.com/a",
         false,
         "img.site.com"},
        {"secondary domains allowed", false, true, false, {}, "http://img.site.com/a", true, "img.site.com"},
        {"another domain", false, true, false, {}, "http://other.com/a", false, "other.com"},
        {"offsite, no list", true, false, false, {}, "http://other.com/a", true, "other.com"},
        {"offsite, listed host",
         true,
         false,
         false,
         {"cdn.other.com"},
         "http://CDN.Other.com/a",
         true,
         "cdn.other.com"},
        {"offsite, unlisted host",
         true,
         false,
         false,
         {"cdn.other.com"},
         "http://x.other.com/a",
         false,
         "x.other.com"},
        {"offsite, the start domain",
         true,
         false,
         false,
         {"cdn.other.com"},
         "http://img.site.com/a",
         true,
         "img.site.com"},
        {"one page", false, false, true, {}, "http://anything.org/a", true, "anything.org"},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        mConfiguration.grabOffsiteURLs = test.offsite;
        mConfiguration.allowSecondaryDomains = test.secondary;
        CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
        crawl.mStartURL.Assign("http://www.site.com/");
        crawl.mStartHost = "www.site.com";
        crawl.mStartDomain = test.secondary ? "site.com" : "www.site.com";
        crawl.mOnePage = test.onePage;
        for (const std::string& host : test.offsiteHosts)
            crawl.mOffsiteHosts.AddIfAbsent(host);
        CURL url(test.url);
        EXPECT_EQ(crawl.IsOnSite(url), test.onSite);
        EXPECT_STREQ(url.mHost.c_str(), test.hostAfter);
        // The filter may rewrite url.mHost, so the host is taken from a fresh parse of the same
        // text. It must have been noted even when the URL was refused.
        EXPECT_TRUE(crawl.mHostsSeen.Contains(CURL(test.url).mHost.View())) << "every host met is noted";
    }
}

TEST_F(CrawlLoopTest, StayingInTheStartFolderComparesWholeComponents)
{
    Serve({{"/a/b/index.html", "start"},
           {"/a/b/c/in.html", "in"},
           {"/a/bc/out.html", "out"},
           {"/A/B/case.html", "case"},
           {"/a/up.html", "up"}});
    mWindow.mStayInFolder = true;
    // The start folder is /a/b, taken from the start page's path. /a/bc/out.html begins with the
    // same characters but has another second component, so it is outside, while /A/B/case.html is
    // inside because case is ignored.
    CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(URL("/a/b/index.html").c_str())));
    struct Case
    {
        const char* path;
        bool grabbed;
    };
    const Case kCases[] = {
        {"/a/b/c/in.html", true}, {"/a/bc/out.html", false}, {"/A/B/case.html", true}, {"/a/up.html", false}};
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.path);
        // One crawl serves all four cases, so the request list and the window's calls are emptied
        // first; otherwise the counts below would include earlier cases.
        Site().ClearRequests();
        mWindow.mCalls.clear();
        CURL url(URL(test.path).c_str());
        EXPECT_EQ(crawl.GrabURL(url), test.grabbed);
        EXPECT_EQ(Gets().size(), test.grabbed ? 1u : 0u);
        // A refused URL must be reported to the window once and must cause no GET, so the skip
        // happens before the network is used.
        EXPECT_EQ(mWindow.CallsStartingWith("SetStatus: Skipping URL outside starting folder").size(),
                  test.grabbed ? 0u : 1u);
    }
}

TEST_F(CrawlLoopTest, RetriesWhenTheFetchFails)
{
    Serve({{"/", "<html></html>"}});
    struct Case
    {
        SInt32 retries;
        std::vector<std::string> texts; // the retry texts, in order
    };
    const std::string wait = "The URL could not be grabbed. Will retry in 0 seconds. ";
    // The setting counts extra attempts, not attempts in all. With 2 there are three tries, and a
    // text is shown before the second and the third, the third being named the last attempt. With
    // 0 or -1 there is a single try and no text.
    const Case kCases[] = {
        {-1, {}}, // no retries, but still the one attempt
        {0, {}},
        {2, {wait + "(Attempt 2)", wait + "(Last attempt)"}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.retries);
        mSettings->mMessageRetries = test.retries;
        CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
        // Cleared after the crawl is constructed, so that Activities() below sees only what
        // GrabURL reports.
        mWindow.mCalls.clear();
        // Nothing listens on port 1 of this machine.
        CURL url("http://127.0.0.1:1/nothing.html");
        EXPECT_FALSE(crawl.GrabURL(url));
        std::vector<std::string> texts;
        for (const std::string& text : Activities())
            if (text.rfind("The URL could not be grabbed.", 0) == 0)
                texts.push_back(text);
        EXPECT_EQ(texts, test.texts);
        // The counters go by URL and not by attempt: after three failed tries there is still one
        // error. The file counter also rises for a URL that failed.
        EXPECT_EQ(crawl.mErrorCount, 1);
        EXPECT_EQ(crawl.mFilesGrabbed, 1);
    }
}

TEST_F(CrawlLoopTest, RedirectsAndRefreshesAreFollowedAtMostThreeTimes)
{
    Serve({SitePage::Redirect("/r1.html", "/r2.html"),
           SitePage::Redirect("/r2.html", "/r3.html", 302),
           SitePage::Redirect("/r3.html", "r4.html"),
           SitePage::Redirect("/r4.html", "/final.html"),
           {"/final.html", "final"},
           SitePage::Redirect("/moved.html", "/target.html"),
           {"/target.html", "target", 200, {{"Content-Type", "text/html"}}},
           SitePage::Refresh("/self.html", "SELF"),
           SitePage::Refresh("/wait.html", "target.html"),
           SitePage::Redirect("/multi.html", "/target.html", 300)});
    // The page refreshes to its own full address, which comes from URL(), so it is added once the
    // site is being served. The crawl must notice that the target is the page itself and fetch it
    // just once.
    Site().Add(SitePage::Refresh("/self.html", URL("/self.html")));
    struct Case
    {
        const char* path;
        bool grabbed;
        SInt32 status;
        const char* data; // null: not looked at
        std::vector<std::string> gets;
    };
    // From /r1.html three redirects are followed, to /r2.html, /r3.html and /r4.html, which makes
    // four GETs. The redirect to /final.html would be the fourth, so that page is never requested
    // and the URL ends with status 301.
    const Case kCases[] = {
        // The fourth redirect stays the URL's response, a success as a 301.
        {"/r1.html", true, 301, nullptr, {"/r1.html", "/r2.html", "/r3.html", "/r4.html"}},
        // A redirect's empty body does not stop it being followed.
        {"/moved.html", true, 200, "target", {"/moved.html", "/target.html"}},
        {"/self.html", true, 200, nullptr, {"/self.html"}},
        {"/wait.html", true, 200, "target", {"/wait.html", "/target.html"}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.path);
        CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
        // GrabURL is called directly, without running the crawl, so the start host and domain are
        // filled in by hand. All the redirect targets in this test are on that same host.
        crawl.mStartHost = crawl.mStartDomain = crawl.mStartURL.mHost.c_str();
        Site().ClearRequests();
        CURL url(URL(test.path).c_str());
        EXPECT_EQ(crawl.GrabURL(url), test.grabbed);
        // The status and the data are those of the last response received, not of the first:
        // /moved.html ends as 200 with the target's body, although its own answer was a 301.
        EXPECT_EQ(url.mStatusCode, test.status);
        if (test.data)
        {
            CTextBuffer text("", 256);
            url.mData.CopyToText(text);
            EXPECT_EQ(text.View(), test.data);
        }
        EXPECT_EQ(Gets(), test.gets);
    }

    // A redirect to a URL already grabbed is not followed: a 301 still counts as
    // the page, a 300 as an error.
    CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
    crawl.mStartHost = crawl.mStartDomain = crawl.mStartURL.mHost.c_str();
    CURL target(URL("/target.html").c_str());
    // The target is put into the tree without being fetched, so the crawl takes it as already
    // grabbed. A GET for /target.html in the list below would mean that the redirect was followed
    // all the same.
    crawl.mSiteTree.AddGrabbed(target.mPathComponents, CCrawlRecord(target));
    Site().ClearRequests();
    CURL moved(URL("/moved.html").c_str());
    EXPECT_TRUE(crawl.GrabURL(moved));
    CURL multi(URL("/multi.html").c_str());
    EXPECT_FALSE(crawl.GrabURL(multi));
    // Read after both grabs, so the one error is the 300's; had the 301 been counted as well, this
    // would be 2.
    EXPECT_EQ(crawl.mErrorCount, 1);
    EXPECT_EQ(Gets(), (std::vector<std::string>{"/moved.html", "/multi.html"}));
}

TEST_F(CrawlLoopTest, LinkAndDirectoryDepthLimitTheCrawl)
{
    // "about" is linked from two levels and saved under another name: fetched once.
    const std::string root =
        "<a href=\"a.html\">a</a> <a href=\"d1/d2/deep.html\">deep</a> <a href=\"about\">about</a>";
    const std::string a = "<a href=\"b.html\">b</a> <a href=\"/about\">about</a>";
    const std::string b = "<a href=\"c.html\">c</a>";
    Serve({{"/", root},
           {"/a.html", a},
           {"/b.html", b},
           {"/c.html", "c"},
           {"/about", "about", 200, {{"Content-Type", "application/octet-stream"}}},
           {"/d1/d2/deep.html", "deep"}});
    struct Case
    {
        SInt32 linkDepth;
        SInt32 directoryDepth;
        std::vector<std::string> gets;
        // A page of the last level, saved as it came: its links are neither
        // followed nor rewritten (none when the depth is not the limit).
        const char* lastLevelFile;
        const std::string* lastLevelPage;
    };
    // The start page is level 1, so a link depth of 1 fetches nothing else, 2 adds the links of
    // the root in page order, and 3 adds /b.html from a.html. /about, linked again from a.html, is
    // not fetched twice. With a directory depth of 1 the links are followed down to /c.html, but
    // deep.html, two folders down, is left out.
    const Case kCases[] = {
        {1, 99, {"/"}, "Index.html", &root},
        {2, 99, {"/", "/a.html", "/d1/d2/deep.html", "/about"}, "a.html", &a},
        {3, 99, {"/", "/a.html", "/d1/d2/deep.html", "/about", "/b.html"}, "b.html", &b},
        {99, 1, {"/", "/a.html", "/about", "/b.html", "/c.html"}, nullptr, nullptr},
    };
    for (const Case& test : kCases)
    {
        // Joins both depths into one number for the failure message: a link depth of 2 with a
        // directory depth of 99 shows as 299, and 99 with 1 shows as 9901.
        SCOPED_TRACE(test.linkDepth * 100 + test.directoryDepth);
        // The cases save under the same names, so the folder is removed first; a file left by the
        // case before could otherwise satisfy the checks on the saved text.
        std::filesystem::remove_all(SiteFolder());
        mConfiguration.linkDepth = test.linkDepth;
        mConfiguration.directoryDepth = test.directoryDepth;
        mWindow.mCalls.clear();
        CrawlFrom("/");
        EXPECT_EQ(Gets(), test.gets);
        if (test.lastLevelFile)
        {
            EXPECT_EQ(SavedText(test.lastLevelFile), *test.lastLevelPage);
        }
        // A page before the last level has its links rewritten ("about" is saved under another name).
        if (test.linkDepth > 1)
        {
            // Only a difference from the served text is checked. A depth of 1 is left out because
            // the root is then itself the last level and must stay as it came.
            EXPECT_NE(SavedText("Index.html"), root);
        }
        // The level's progress counts the URLs done: from 0 to the level's count, never past it.
        SInt64 count = 0, done = 0;
        for (const std::string& call : mWindow.mCalls)
        {
            if (call.rfind("SetProgressRange: 0 ", 0) == 0)
            {
                EXPECT_EQ(done, count) << "the level before ended short";
                count = std::stoll(call.substr(20));
                // Set to -1 so that the level's first value must be 0. For a range of 3 the
                // accepted values are exactly 0, 1, 2, 3: a gap, a repeat or a step back fails the
                // check of done + 1.
                done = -1;
            }
            else if (call.rfind("SetLevelProgress: ", 0) == 0 && count > 0)
            {
                // The value is the number after the last space of the recorded call.
                const SInt64 value = std::stoll(call.substr(call.rfind(' ') + 1));
                EXPECT_EQ(value, done + 1) << call;
                done = value;
            }
        }
        // The comparison inside the loop runs only when another range follows, so the last level
        // is compared here.
        EXPECT_EQ(done, count);
    }
}

TEST_F(CrawlLoopTest, AStopEndsTheCrawlAndCancelsTheFetchInFlight)
{
    // A page of the level, fetched beside the slow one, links the next level:
    // after the stop nothing more is fetched.
    Serve({{"/", "<a href=\"/slow?delay=60\">slow</a> <a href=\"after.html\">after</a>"},
           {"/after.html", "<a href=\"next.html\">next</a>"},
           {"/next.html", "next"}});
    mConfiguration.useCookies = true;
    LThreadEvent ended;
    // The thread does not run until Resume, which leaves time to attach the end event. The test
    // never deletes the thread and does not use it again once the event has been waited for.
    auto* thread = new CSiteIteratorThread(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
    thread->SetEndEvent(&ended);
    thread->Resume();
    // The stop must meet a fetch that is really in flight, so the test waits until the server has
    // received the slow GET. Stopping earlier would test the set-up instead, which the next test
    // does.
    ASSERT_TRUE(YieldUntil(
        [&]
        {
            const auto requests = Site().Requests();
            return std::find(requests.begin(), requests.end(), "GET /slow?delay=60") != requests.end();
        },
        std::chrono::seconds(20)));
    const auto stopped = std::chrono::steady_clock::now();
    // Set before StopCrawl, so the flag is already true when the crawl ends and writes its final
    // status, which has to say aborted and not done.
    mWindow.mAbortedByUser = true;
    thread->StopCrawl(false);
    ASSERT_TRUE(ended.Wait(std::chrono::seconds(10)));
    // The server holds the slow answer for 60 seconds, so ending within 5 shows that the fetch was
    // broken off and not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    // /after.html belongs to the level in progress and may or may not have been requested, so
    // nothing is claimed about it. /next.html is linked from it and belongs to the next level, so
    // it must not appear.
    const auto requests = Site().Requests();
    EXPECT_EQ(std::find(requests.begin(), requests.end(), "GET /next.html"), requests.end())
        << testing::PrintToString(requests);
    const auto statuses = mWindow.CallsStartingWith("SetStatus: Aborted. Elapsed time = ");
    // One final status and one end call: a stop must neither lose the closing steps nor run them
    // twice.
    EXPECT_EQ(statuses.size(), 1u);
    EXPECT_EQ(mWindow.CallsStartingWith("ShowCrawlEnded").size(), 1u);
}

// The window's Stop ends the crawl at any moment after Start: before the crawl
// object exists, and during the start URL's HEAD (the crawl's set-up).
TEST_F(CrawlLoopTest, AStopDuringTheSetUpEndsTheCrawl)
{
    Serve({{"/", "<a href=\"a.html\">a</a>"}, {"/a.html", "a"}});
    for (const bool beforeResume : {true, false})
    {
        SCOPED_TRACE(beforeResume ? "before the thread runs" : "during the start URL's HEAD");
        mWindow.mCalls.clear();
        mWindow.mAbortedByUser = false;
        Site().ClearRequests();
        LThreadEvent ended;
        // In the second pass the start URL itself is the slow one, so its HEAD stays open long
        // enough to be stopped. In the first pass the plain root will do, as the stop comes before
        // the thread runs.
        const char* start = beforeResume ? "/" : "/slow?delay=60";
        auto* thread =
            new CSiteIteratorThread(mWindow, mWindow.Request(mConfiguration, CURL(URL(start).c_str())));
        thread->SetEndEvent(&ended);
        mWindow.mAbortedByUser = true;
        // Here the stop arrives before Resume, so the thread has to remember it and end as aborted
        // once it runs, instead of starting a crawl.
        if (beforeResume)
            thread->StopCrawl(false);
        thread->Resume();
        // Taken at Resume for both passes, so in the second one the measured time also includes
        // waiting for the HEAD to arrive. The limit of 15 seconds is therefore wider than in the
        // test above, but still far below the 60 of the delay.
        const auto stopped = std::chrono::steady_clock::now();
        if (!beforeResume)
        {
            ASSERT_TRUE(YieldUntil(
                [&]
                {
                    const auto requests = Site().Requests();
                    return std::find(requests.begin(), requests.end(), "HEAD /slow?delay=60") !=
                           requests.end();
                },
                std::chrono::seconds(20)));
            thread->StopCrawl(false);
        }
        ASSERT_TRUE(ended.Wait(std::chrono::seconds(20)));
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(15));
        // No URL of the crawl was fetched, and it ended as stopped.
        for (const std::string& request : Site().Requests())
            EXPECT_NE(request.rfind("GET ", 0), 0u) << request;
        EXPECT_EQ(mWindow.CallsStartingWith("SetStatus: Aborted. Elapsed time = ").size(), 1u);
    }
}

// The crawl thread takes the second window class through its steps: running
// (buttons, state) before the crawl, done (buttons, state, finish time) after it;
// the quick window gets its final text, also for a crawl shorter than a second.
TEST_F(CrawlLoopTest, TheThreadTakesTheWindowThroughItsStates)
{
    Serve({{"/", "<a href=\"a.html\">a</a>"}, {"/a.html", "a"}});
    for (const bool classic : {true, false})
    {
        SCOPED_TRACE(classic ? "second window class" : "quick window");
        mWindow.mCalls.clear();
        mWindow.mClassic = classic;
        // Both passes share one window, so the flags are reset; a value left by the first crawl
        // would otherwise carry over into the steps of the second.
        mWindow.mFileSaved = mWindow.mAbortedByUser = false;
        LThreadEvent ended;
        const CURL start(URL("/").c_str());
        auto* thread = new CSiteIteratorThread(mWindow, mWindow.Request(mConfiguration, start));
        thread->SetEndEvent(&ended);
        thread->Resume();
        ASSERT_TRUE(ended.Wait(std::chrono::seconds(30)));
        // Keeps only the calls that change the window's state, in order, since other captions vary
        // with the transfer. The finish time differs from run to run, so that call is cut down to
        // its pane name and its text is checked separately.
        std::vector<std::string> steps;
        for (const std::string& call : mWindow.mCalls)
            if (call.rfind("SetPaneEnabled", 0) == 0 || call.rfind("SetPaneVisible", 0) == 0 ||
                call.rfind("SetCrawlState", 0) == 0 || call.rfind("SetCaption: CNCL", 0) == 0 ||
                call.rfind("SetCaption: Star", 0) == 0 || call.rfind("SetCaption: TASK Idle", 0) == 0 ||
                call.rfind("SetCaption: FTIM", 0) == 0 || call.rfind("ShowCrawlEnded", 0) == 0)
                steps.push_back(call.rfind("SetCaption: FTIM ", 0) == 0 ? "SetCaption: FTIM" : call);
        if (!classic)
        {
            // Of the calls kept above, the quick window may receive the end call alone; a button
            // or state call here would mean that it was taken through the second window class's
            // steps.
            EXPECT_EQ(steps, std::vector<std::string>{"ShowCrawlEnded"});
            const auto done = mWindow.CallsStartingWith("SetStatus: Done. Elapsed time = ");
            ASSERT_EQ(done.size(), 1u);
            // A status equal to the bare prefix would mean that the elapsed time was left empty,
            // which a crawl of under a second could cause.
            EXPECT_NE(done.front(), "SetStatus: Done. Elapsed time = ") << "the time is stated";
            continue;
        }
        // The order matters as well as the content: state 1 comes after the buttons are set for
        // running, while state 2 comes before they are set for done. CNCL changes from Stop to
        // Done and stays enabled in both.
        EXPECT_EQ(steps, (std::vector<std::string>{
                             "SetPaneEnabled: CNCL on", "SetCaption: CNCL Stop", "SetCaption: Star Pause",
                             "SetPaneEnabled: Bwse on", "SetCrawlState: 1",
                             // done, after a save
                             "SetCrawlState: 2", "SetPaneEnabled: CNCL on", "SetCaption: CNCL Done",
                             "SetPaneEnabled: Star off", "SetCaption: Star Start", "SetCaption: TASK Idle",
                             "SetPaneEnabled: Bwse on", "SetPaneEnabled: SMAP off",
                             "SetPaneVisible: SMAP hidden", "SetCaption: FTIM", "ShowCrawlEnded"}));
        // The finish time with its seconds.
        const auto finish = mWindow.CallsStartingWith("SetCaption: FTIM ");
        ASSERT_EQ(finish.size(), 1u);
        // One colon belongs to "SetCaption:" and two separate hours, minutes and seconds, which
        // makes three. A time without seconds would give two.
        EXPECT_EQ(std::count(finish.front().begin(), finish.front().end(), ':'), 3) << finish.front();
    }
}

TEST_F(CrawlLoopTest, TheModesChangeTheCrawlsOwnConfigurationNeverTheCallers)
{
    Serve({{"/", "<a href=\"a.html\">a</a> <img src=\"p.png\">"},
           {"/a.html", "<a href=\"b.html\">b</a>"},
           {"/b.html", "b"},
           {"/p.png", "png"}});
    mConfiguration.linkDepth = 5;
    // Copied after the link depth is set, so the reference value is 5. The copy is compared after
    // each kind of crawl with the fields that a mode could change.
    const CConfiguration before = mConfiguration;
    const auto expectUnchanged = [&]
    {
        EXPECT_EQ(mConfiguration.linkDepth, before.linkDepth);
        EXPECT_EQ(mConfiguration.relinkURLs, before.relinkURLs);
        EXPECT_EQ(mConfiguration.remapURLs, before.remapURLs);
        EXPECT_EQ(mConfiguration.allowSecondaryDomains, before.allowSecondaryDomains);
        EXPECT_EQ(mConfiguration.grabOffsiteURLs, before.grabOffsiteURLs);
        EXPECT_EQ(mConfiguration.checkForRedirection, before.checkForRedirection);
        EXPECT_EQ(mConfiguration.checkFileModificationDates, before.checkFileModificationDates);
    };

    // One page through the thread, as a window starts it: the start page and what it shows.
    mWindow.mDownloadOnePage = true;
    LThreadEvent ended;
    auto* thread = new CSiteIteratorThread(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
    thread->SetEndEvent(&ended);
    // Emptied before Resume, while the thread cannot yet send anything, so no request of this
    // crawl is lost from the list.
    Site().ClearRequests();
    thread->Resume();
    ASSERT_TRUE(ended.Wait(std::chrono::seconds(30)));
    // The image shown on the page is fetched, but the linked /a.html is not, although the
    // configured link depth of 5 would allow it.
    EXPECT_EQ(Gets(), (std::vector<std::string>{"/", "/p.png"}));
    expectUnchanged();

    // Media mode to every level changes the crawl's copy only.
    mWindow.mDownloadOnePage = false;
    mWindow.mMediaGrabber = true;
    mWindow.mMediaLevels = 3;
    auto media = CrawlFrom("/");
    // CrawlFrom hands back the crawl, so its own configuration can be read: the depth there is 99
    // while the caller's is still 5.
    EXPECT_EQ(media->mConfiguration->linkDepth, 99);
    EXPECT_TRUE(media->mConfiguration->grabOffsiteURLs);
    expectUnchanged();

    // The same configuration then crawls the whole site as it was set.
    mWindow.mMediaGrabber = false;
    CrawlFrom("/");
    // Sorted because this check is about which URLs were fetched, not their order. A depth of 5
    // covers the whole site, as /b.html is on the third level.
    std::vector<std::string> gets = Gets();
    std::sort(gets.begin(), gets.end());
    EXPECT_EQ(gets, (std::vector<std::string>{"/", "/a.html", "/b.html", "/p.png"}));
}

TEST_F(CrawlLoopTest, TheSecondWindowsTransportFetchesAndSkips)
{
    Serve({{"/page.html",
            "<html>page</html>",
            200,
            {{"Content-Type", "text/html"}, {"Last-Modified", testing_support::HTTPDate(784111777)}}}});
    mWindow.mClassic = true;
    CSiteIterator crawl(mWindow, mWindow.Request(mConfiguration, CURL(URL("/page.html").c_str())));
    CURL page(URL("/page.html").c_str());
    ASSERT_TRUE(page.GetForGrabberWithAgent(&mWindow, kUserAgent));
    EXPECT_EQ(page.mStatusCode, 200);
    EXPECT_TRUE(page.mDone);
    CTextBuffer text("", 256);
    page.mData.CopyToText(text);
    EXPECT_EQ(text.View(), "<html>page</html>");
    EXPECT_STREQ(page.mContentType.c_str(), "text/html");
    // The header is written from a Unix time and the URL keeps Mac time, so converting back must
    // give the same second.
    EXPECT_EQ(UnixTimeFromMacTime(page.mLastModified), 784111777);
    EXPECT_FALSE(mWindow.CallsStartingWith("SetCaption: TASK  Download completed...").empty());

    // The transfer's bar goes from 0 to its end and never back.
    mWindow.mCalls.clear();
    mWindow.mBarMaximum = 1000;
    // Four chunks of 100 bytes make the 400 announced in the caption, and the pauses between them
    // leave time for more than one progress report. However many bytes there are, the bar must end
    // at its maximum of 1000.
    CURL trickle(URL("/trickle?chunks=4&size=100&pause=0.3").c_str());
    ASSERT_TRUE(trickle.GetForGrabberWithAgent(&mWindow, kUserAgent));
    std::vector<SInt64> values;
    // "SetBarValue: HPRO " is 18 characters long, so the rest of the call is the number.
    for (const std::string& call : mWindow.CallsStartingWith("SetBarValue: HPRO "))
        values.push_back(std::stoll(call.substr(18)));
    // With a single value the first and the last would be the same one, and the checks below could
    // not both hold.
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 1000);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << testing::PrintToString(values);
    const std::vector<std::string> texts =
        mWindow.CallsStartingWith("SetCaption: TASK  Downloading data...( ");
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find(" of 400 bytes. )"), std::string::npos) << texts.front();
    mWindow.mBarMaximum = 0;

    // The crawl's stop skips the transfer: a failure, never a success.
    CURL slow(URL("/slow?delay=60").c_str());
    // Makes the slow URL the crawl's current job, which the stop from the other thread is to skip.
    // The crawl holds only a pointer to this local object.
    crawl.mJob.mURL = &slow;
    const auto started = std::chrono::steady_clock::now();
    // Stops the crawl once the server has the request, while this thread waits.
    struct Watcher : LThread
    {
        testing_support::TestSite* mSite;
        CSiteIterator* mCrawl;
        void* Run() override
        {
            // The fetch below blocks the test's own thread, so the stop has to come from another
            // one, and only after the server has the request. It calls Stop on the crawl directly,
            // as no crawl thread exists here.
            YieldUntil(
                [&]
                {
                    const auto requests = mSite->Requests();
                    return std::find(requests.begin(), requests.end(), "GET /slow?delay=60") !=
                           requests.end();
                },
                std::chrono::seconds(20));
            mCrawl->Stop(false);
            return nullptr;
        }
    };
    auto* watcher = new Watcher;
    watcher->mSite = &Site();
    watcher->mCrawl = &crawl;
    // Must be started before the blocking call on the next line; afterwards nothing would be left
    // to end the 60-second wait early.
    watcher->Resume();
    EXPECT_FALSE(slow.GetForGrabberWithAgent(&mWindow, kUserAgent));
    EXPECT_FALSE(slow.mSucceeded);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_FALSE(mWindow.CallsStartingWith("SetCaption: TASK  Skipping").empty());
    // slow is declared after crawl and so is destroyed before it; without this the crawl would
    // keep a pointer to a dead object.
    crawl.mJob.mURL = nullptr;
}

namespace
{
// The messages of a download thread, in order: 'Mesg' with its text, the
// progress records with their bytes and total, the others by their code.
struct DownloadMessages : LListener
{
    std::vector<std::string> mMessages;
    bool mEnded = false;
    // Called for all messages, including those left out of the list, and from inside
    // ListenToMessage. A test can therefore act on the download at the exact step being reported.
    std::function<void(MessageT)> mOnMessage;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        // A message is a four-character code packed into an integer with the first character in
        // the highest byte, so shifting by 24, 16, 8 and 0 spells it out, and the final zero makes
        // it a string.
        const char code[] = {char(inMessage >> 24), char(inMessage >> 16), char(inMessage >> 8),
                             char(inMessage), '\0'};
        std::string line = code;
        // What ioParam points to depends on the message: a string for the text and change
        // messages, a progress record for the two below. The casts are valid only for these codes,
        // so other messages are listed by code alone.
        if (inMessage == msg_DownloadText || inMessage == msg_DownloadChanged)
            line += " " + *static_cast<const std::string*>(ioParam);
        else if (inMessage == msg_DownloadAvailable || inMessage == msg_DownloadProgress)
        {
            const auto* progress = static_cast<const CDownloadProgress*>(ioParam);
            line += " " + std::to_string(progress->mBytes) + "/" + std::to_string(progress->mTotal);
        }
        // These two are not recorded, so the tests can compare fixed positions and the last entry
        // of the list.
        if (inMessage != msg_DownloadTime && inMessage != msg_BroadcasterDied)
            mMessages.push_back(line);
        if (inMessage == msg_DownloadComplete || inMessage == msg_DownloadAborted)
            mEnded = true;
        if (mOnMessage)
            mOnMessage(inMessage);
    }
    std::vector<std::string> Starting(const std::string& inPrefix) const
    {
        std::vector<std::string> found;
        for (const std::string& message : mMessages)
            if (message.rfind(inPrefix, 0) == 0)
                found.push_back(message);
        return found;
    }
};
} // namespace

// The second window class's download thread reports each step of a transfer as
// the URL Access one it stands for did, and keeps its body for a file.
TEST_F(CrawlLoopTest, TheDownloadThreadReportsEveryStep)
{
    Serve({{"/", ""}});
    struct Case
    {
        const char* name;
        const char* path;
        bool cancel;
        bool pause;
        const char* ending;
    };
    const Case kCases[] = {
        {"announced length", "/trickle?chunks=3&size=100&pause=0.2", false, false, "Cmpl"},
        {"no length", "/trickle?chunks=3&size=100&pause=0.2&chunked=1", false, false, "Cmpl"},
        {"cancelled", "/trickle?chunks=20&size=100&pause=0.3", true, false, "DAbt"},
        {"paused and resumed", "/trickle?chunks=3&size=100&pause=0.2", false, true, "Cmpl"},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        DownloadMessages messages;
        std::filesystem::create_directories(mSandbox.Root() / "saved");
        auto* download = new CDownloadThread(nullptr, URL(test.path), 30, false, "", "", "", nullptr);
        download->AddListener(&messages);
        bool paused = false;
        const std::filesystem::path saved = mSandbox.Root() / "saved" / "trickle.bin";
        // Starts as a value other than noErr, so a save that was never made cannot pass for a
        // successful one.
        OSErr savedError = 1;
        messages.mOnMessage = [&](MessageT inMessage)
        {
            // The body goes into a file of its own while the thread still holds it.
            if (inMessage == msg_DownloadComplete)
                savedError = download->SaveDataToFile(saved.string());
            // Cancelling and pausing happen only when the data becomes available, which puts them
            // at a fixed point of the transfer, after the opening messages and the total are
            // known.
            if (inMessage != msg_DownloadAvailable)
                return;
            if (test.cancel)
                download->ListenToMessage(msg_DownloadCancel, nullptr);
            if (test.pause)
                download->ListenToMessage(msg_DownloadPaused, nullptr);
            // Set only after the pause has been delivered, so the wait below does not go on before
            // the thread has been told.
            paused = test.pause;
        };
        download->Resume();
        if (test.pause)
        {
            ASSERT_TRUE(YieldUntil([&] { return paused; }, std::chrono::milliseconds(20000)));
            // Paused, the thread reports nothing, even when the transfer ends meanwhile.
            const std::size_t count = messages.mMessages.size();
            // The condition is never true, so this simply lets 1.5 seconds pass. Three chunks with
            // pauses of 0.2 seconds are finished well within that, so the transfer ends while the
            // thread is paused.
            YieldUntil([] { return false; }, std::chrono::milliseconds(1500));
            EXPECT_EQ(messages.mMessages.size(), count);
            // The same message pauses and resumes. Sent a second time it lifts the pause, which is
            // why one Paus and one Rsme are expected below.
            download->ListenToMessage(msg_DownloadPaused, nullptr);
        }
        ASSERT_TRUE(YieldUntil([&] { return messages.mEnded; }, std::chrono::milliseconds(30000)));
        const std::vector<std::string>& got = messages.mMessages;
        EXPECT_EQ(got.back(), test.ending);
        const std::vector<std::string> kStart = {"Mesg Download initiated...", "Init",
                                                 "Mesg Data available...", "Chng trickle"};
        // Four opening messages and two more are read by position below, so at least six must be
        // present; the assertion stops the test before an index runs past the end.
        ASSERT_GE(got.size(), kStart.size() + 2);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4), kStart);
        const bool announced = std::string(test.path).find("chunked") == std::string::npos;
        // The total is chunks times size: 20 times 100 is 2000 for the cancelled case and 3 times
        // 100 is 300 for the others. A chunked answer announces no length, so its total is
        // reported as 0.
        const std::string total = announced ? (test.cancel ? "2000" : "300") : "0";
        EXPECT_EQ(got[4].rfind("Mesg Downloading data...( ", 0), 0u) << got[4];
        // With a known total, the first " of " must be the start of " of 300 bytes. )", or 2000
        // when cancelled. Without one both sides must be npos, so the text may not mention a total
        // at all.
        EXPECT_EQ(got[4].find(" of "),
                  announced ? got[4].find(" of " + total + " bytes. )") : std::string::npos)
            << got[4];
        EXPECT_EQ(got[5], "Avai 0/" + total);
        EXPECT_EQ(messages.Starting("Abrt").size(), test.cancel ? 1u : 0u);
        EXPECT_EQ(messages.Starting("Mesg Abort initiated...").size(), test.cancel ? 1u : 0u);
        EXPECT_EQ(messages.Starting("Paus").size(), test.pause ? 1u : 0u);
        EXPECT_EQ(messages.Starting("Rsme").size(), test.pause ? 1u : 0u);
        EXPECT_EQ(messages.Starting("Mesg Download completed...").size(), test.cancel ? 0u : 1u);
        if (!test.cancel)
        {
            // The save was made from the completion message, so it also has to work for the
            // chunked body and after a pause. The saved file must hold all 300 bytes and carry its
            // source URL as the comment attribute.
            EXPECT_EQ(savedError, noErr);
            EXPECT_EQ(testing_support::FileText(saved).size(), 300u);
            std::string comment;
            EXPECT_EQ(GetUserAttribute(saved.string(), kCommentAttribute, comment), noErr);
            EXPECT_EQ(comment, URL(test.path));
        }
    }
}

TEST_F(CrawlLoopTest, BothTransportsSaveTheSameFiles)
{
    Serve({{"/", "<a href=\"docs/\">docs</a> <a href=\"/img/p.png\">p</a> <a href=\"list.php?page=2\">2</a>"},
           {"/docs/", "<a href=\"../about\">about</a>"},
           {"/about", "about", 200, {{"Content-Type", "text/html"}}},
           {"/img/p.png", "png"},
           {"/list.php?page=2", "two", 200, {{"Content-Type", "text/html"}}}});
    std::vector<std::vector<std::string>> files;
    for (bool classic : {false, true})
    {
        SCOPED_TRACE(classic ? "second window class" : "quick grabber");
        // A folder for each transport keeps the two file lists apart; in a shared one the second
        // pass would also list the files of the first.
        const std::filesystem::path folder = mSandbox.Root() / (classic ? "classic" : "quick");
        std::filesystem::create_directories(folder);
        mConfiguration.localPath.Assign(folder.c_str());
        mConfiguration.misc.logFolder.Assign(folder.c_str());
        mWindow.mClassic = classic;
        CrawlFrom("/");
        std::vector<std::string> names = FilesUnder(folder);
        // Names can contain generated identifiers that differ between runs, so these are taken out
        // before sorting, or equal results would not compare as equal.
        for (std::string& name : names)
            name = testing_support::WithoutUUIDs(name);
        std::sort(names.begin(), names.end());
        files.push_back(names);
        // Both transports must fetch all five URLs, the one with a query included, so a match
        // below cannot come from both having missed the same page.
        EXPECT_EQ(Gets().size(), 5u);
    }
    // Two empty lists would be equal too, so this makes sure that something was saved. The
    // comparison that follows covers the names of the files, not their contents.
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
}
