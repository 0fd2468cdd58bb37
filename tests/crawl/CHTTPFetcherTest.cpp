#include "CHTTPFetcher.h"

#include "BufferText.h"
#include "CThread.h"
#include "CrawlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using testing_support::RecordingFetchObserver;

namespace
{
std::string Body(const CHTTPFetcher& inFetcher)
{
    return testing_support::BufferText(inFetcher.mData);
}

void Fetch(CHTTPFetcher& ioFetcher, const std::string& inURL, const char* inUser = "",
           const char* inPassword = "")
{
    ASSERT_EQ(ioFetcher.Get(inURL.c_str(), "Quillfin-Test/1.0", inUser, inPassword), 0);
    ioFetcher.WaitUntilFinished();
    ASSERT_TRUE(ioFetcher.IsFinished());
}

class CHTTPFetcherTest : public testing_support::CrawlFixture
{
protected:
    void SetUp() override
    {
        Serve({{"/page.html", "<html><body>page</body></html>"}, {"/dir/small.txt", "small"}});
    }
    // Whether the server's request log holds inLine.
    bool Requested(const std::string& inLine)
    {
        const std::vector<std::string> requests = Site().Requests();
        return std::find(requests.begin(), requests.end(), inLine) != requests.end();
    }
};
} // namespace

TEST_F(CHTTPFetcherTest, GetHeadAndPost)
{
    CHTTPFetcher get(10, false);
    Fetch(get, URL("/page.html"));
    EXPECT_TRUE(get.mSucceeded) << get.mErrorText;
    EXPECT_FALSE(get.mFailed);
    EXPECT_EQ(get.mResponse.mStatusCode, 200);
    EXPECT_EQ(Body(get), "<html><body>page</body></html>");
    EXPECT_EQ(get.mContentLength, 30);
    Ptr copy = get.CopyData();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy, 30), "<html><body>page</body></html>");
    DisposePtr(copy);

    CHTTPFetcher head(10, false);
    ASSERT_EQ(head.Head(URL("/page.html").c_str(), "Quillfin-Test/1.0", "", ""), 0);
    head.WaitUntilFinished();
    EXPECT_TRUE(head.mSucceeded);
    EXPECT_TRUE(head.mData.IsEmpty());
    const std::string* length = FindHTTPHeader(head.mResponse.mHeaders, "content-length");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(*length, "30");

    CHTTPFetcher post(10, false);
    ASSERT_EQ(
        post.Post(URL("/form").c_str(), "Quillfin-Test/1.0", "", "", CTextBuffer("name=a+b&comment=x%26y")),
        0);
    post.WaitUntilFinished();
    EXPECT_TRUE(post.mSucceeded);
    EXPECT_EQ(Body(post), "name=a+b&comment=x%26y");
    const std::string* type = FindHTTPHeader(post.mResponse.mHeaders, "x-request-content-type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type, "application/x-www-form-urlencoded");
    EXPECT_TRUE(Requested("POST /form"));
}

TEST_F(CHTTPFetcherTest, RequestCarriesTheUserAgentAndAnHTTPErrorIsATransfer)
{
    CHTTPFetcher echo(10, false);
    Fetch(echo, URL("/echo"));
    EXPECT_NE(Body(echo).find("User-Agent: Quillfin-Test/1.0\r\n"), std::string::npos);
    EXPECT_EQ(Body(echo).find("Cookie:"), std::string::npos);
    EXPECT_EQ(Body(echo).find("Authorization:"), std::string::npos);

    CHTTPFetcher missing(10, false);
    Fetch(missing, URL("/status/404"));
    EXPECT_TRUE(missing.mSucceeded);
    EXPECT_EQ(missing.mResponse.mStatusCode, 404);
}

// The fetcher's own refusals end the fetch at once, without a thread: unsuccessful
// but no network failure. (Which schemes and syntaxes the transfer refuses is
// the network layer's to test.)
TEST_F(CHTTPFetcherTest, URLsThatMayNotBeFetchedEndAtOnce)
{
    const std::string tooLong = URL("/") + std::string(kMaxURLLength, 'a');
    for (const std::string& url : {std::string("mailto:someone@example.com"), tooLong, std::string()})
    {
        SCOPED_TRACE(url.substr(0, 40));
        CHTTPFetcher fetcher(10, false);
        Fetch(fetcher, url);
        EXPECT_FALSE(fetcher.mSucceeded);
        EXPECT_FALSE(fetcher.mFailed);
        EXPECT_NE(fetcher.mError, EFetchError::kNone);
        EXPECT_FALSE(fetcher.mErrorText.empty());
        EXPECT_EQ(fetcher.CopyData(), nullptr);
    }

    CHTTPFetcher refused(10, false);
    Fetch(refused, "http://127.0.0.1:1/");
    EXPECT_FALSE(refused.mSucceeded);
    EXPECT_TRUE(refused.mFailed);
    EXPECT_EQ(refused.mError, EFetchError::kConnect);
}

TEST_F(CHTTPFetcherTest, BasicLoginGoesOnlyToTheCrawlsStartOrigin)
{
    CHTTPFetcher origin(10, false, &mObserver);
    Fetch(origin, URL("/auth/basic"), "user", "secret");
    EXPECT_EQ(origin.mResponse.mStatusCode, 200);
    EXPECT_EQ(Body(origin), "authorized: user");

    // Another host name of the same server is another origin: no login goes there.
    CHTTPFetcher other(10, false, &mObserver);
    Fetch(other, OtherHostURL("/echo"), "user", "secret");
    EXPECT_TRUE(other.mSucceeded);
    EXPECT_EQ(Body(other).find("Authorization:"), std::string::npos);

    // A user name without a password sends nothing.
    CHTTPFetcher noPassword(10, false, &mObserver);
    Fetch(noPassword, URL("/auth/basic"), "user", "");
    EXPECT_EQ(noPassword.mResponse.mStatusCode, 401);

    // Outside a crawl the login goes to the URL's own origin.
    CHTTPFetcher plain(10, false);
    Fetch(plain, OtherHostURL("/auth/basic"), "user", "secret");
    EXPECT_EQ(plain.mResponse.mStatusCode, 200);
}

TEST_F(CHTTPFetcherTest, CookiesOfTheCrawlGoBackOnlyWhereTheyBelong)
{
    mSession.mUseCookies = true;
    CHTTPFetcher set(10, false, &mObserver);
    Fetch(set, URL("/cookies/set?c=a%3D1&c=b%3D2%3B%20Path%3D%2F"));
    ASSERT_TRUE(set.mSucceeded);
    ASSERT_EQ(set.ReceivedCookies().Count(), 2);
    mSession.mCookies.Merge(set.ReceivedCookies());

    // A Secure cookie never goes over plain http.
    CCookie secure;
    ASSERT_TRUE(secure.ParseAttributes("127.0.0.1", "/", true, CTextBuffer("s=3; Secure")));
    mSession.mCookies.Merge(secure);

    CHTTPFetcher show(10, false, &mObserver);
    Fetch(show, URL("/cookies/show"));
    EXPECT_EQ(Body(show), "a=1; b=2");
    EXPECT_EQ(show.mCookieHeader.View(), "a=1; b=2");

    CHTTPFetcher elsewhere(10, false, &mObserver);
    Fetch(elsewhere, OtherHostURL("/cookies/show"));
    EXPECT_EQ(Body(elsewhere), "");

    mSession.mUseCookies = false;
    CHTTPFetcher off(10, false, &mObserver);
    Fetch(off, URL("/cookies/show"));
    EXPECT_EQ(Body(off), "");
    EXPECT_EQ(off.ReceivedCookies().Count(), 0);
}

TEST_F(CHTTPFetcherTest, CookiesSetByARedirectGoWithItsNextHop)
{
    mSettings->mAutoRedirect = true;
    mSession.mUseCookies = true;

    // A log-in form's answer: a cookie and a redirect.
    CHTTPFetcher login(10, false, &mObserver);
    ASSERT_EQ(login.Post(
                  URL("/cookies/set?c=login%3Dyes%3B%20Path%3D%2F&status=302&location=/cookies/show").c_str(),
                  "Quillfin-Test/1.0", "", "", CTextBuffer("user=a")),
              0);
    login.WaitUntilFinished();
    ASSERT_TRUE(login.mSucceeded) << login.mErrorText;
    EXPECT_EQ(login.mResponse.mStatusCode, 200);
    EXPECT_EQ(Body(login), "login=yes");
    EXPECT_NE(std::string(login.mFinalURL.c_str()).find("/cookies/show"), std::string::npos);
    ASSERT_EQ(login.ReceivedCookies().Count(), 1);
    EXPECT_TRUE(Requested("GET /cookies/show"));
}

TEST_F(CHTTPFetcherTest, RedirectsAreFollowedOnlyWhenTheSettingSaysSo)
{
    CHTTPFetcher kept(10, false);
    Fetch(kept, URL("/redirect/302?to=/page.html"));
    EXPECT_TRUE(kept.mSucceeded);
    EXPECT_EQ(kept.mResponse.mStatusCode, 302);
    const std::string* location = FindHTTPHeader(kept.mResponse.mHeaders, "location");
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(*location, "/page.html");

    mSettings->mAutoRedirect = true;
    CHTTPFetcher chain(10, false);
    Fetch(chain, URL("/redirect/chain/5"));
    EXPECT_TRUE(chain.mSucceeded) << chain.mErrorText;
    EXPECT_EQ(chain.mResponse.mStatusCode, 200);
    EXPECT_EQ(Body(chain), "end of chain");
    EXPECT_NE(std::string(chain.mFinalURL.c_str()).find("/redirect/chain/0"), std::string::npos);

    // A loop ends at the fetcher's own limit.
    Site().ClearRequests();
    CHTTPFetcher loop(10, false);
    Fetch(loop, URL("/redirect/loop/a"));
    EXPECT_FALSE(loop.mSucceeded);
    EXPECT_FALSE(loop.mFailed);
    EXPECT_EQ(loop.mError, EFetchError::kTooManyRedirects);
    EXPECT_NE(loop.mErrorText.find(std::to_string(CHTTPFetcher::kMaxRedirects) + " redirects"),
              std::string::npos)
        << loop.mErrorText;
    EXPECT_EQ(Site().Requests().size(), std::size_t(CHTTPFetcher::kMaxRedirects + 1));
}

TEST_F(CHTTPFetcherTest, AnEmptyBodyIsASuccess)
{
    CHTTPFetcher empty(10, false);
    Fetch(empty, URL("/empty"));
    EXPECT_TRUE(empty.mSucceeded);
    EXPECT_TRUE(empty.mData.IsEmpty());
    EXPECT_EQ(empty.CopyData(), nullptr);
    CLDynamicBuffer taken;
    EXPECT_TRUE(empty.TakeData(taken));
}

// The fetcher's time-out is an idle time-out: a transfer that keeps sending at
// the minimum rate runs past it, one that trickles below it is given up (a
// server sending 16 bytes a second of a body it says is 10^12 bytes long would
// hold the crawl for ever). (That a silent server is given up is the
// transfer's to test.)
TEST_F(CHTTPFetcherTest, ATransferSlowerThanTheMinimumRateTimesOut)
{
    // 2,000 bytes every 0.6 s (over 3 KB/s) for about 4 s, with a 2-second time-out.
    CHTTPFetcher steady(2, false);
    Fetch(steady, URL("/trickle?chunks=7&size=2000&pause=0.6"));
    EXPECT_TRUE(steady.mSucceeded) << steady.mErrorText;
    EXPECT_EQ(steady.mTotalBytes, 14000);

    CHTTPFetcher trickle(2, false);
    const auto start = std::chrono::steady_clock::now();
    Fetch(trickle, URL("/trickle?chunks=600&size=16&pause=0.1&length=1000000000000"));
    EXPECT_FALSE(trickle.mSucceeded);
    EXPECT_FALSE(trickle.mFailed); // a time-out, not a broken network
    EXPECT_EQ(trickle.mError, EFetchError::kTimeout) << trickle.mErrorText;
    EXPECT_GT(trickle.mTotalBytes, 0);
    EXPECT_TRUE(trickle.mData.IsEmpty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// A body larger than the limit stops as soon as it passes it, announced or not;
// the crawl's own limit counts too, and the smaller one wins.
TEST_F(CHTTPFetcherTest, ABodyStopsAtItsLimit)
{
    struct Case
    {
        const char* path;
        SInt64 own;     // SetMaxBytes
        SInt64 session; // the crawl's limit
        bool succeeds;
    };
    const Case kCases[] = {
        {"/endless?chunked=1", 100000, 0, false},
        {"/endless", 0, 200000, false},
        {"/endless?chunked=1", 5000000, 100000, false},
        {"/big?size=300000", 0, 100000, false},
        {"/big?size=300000", 300000, 0, true},
        {"/big?size=300000&chunked=1", 400000, 400000, true},
        // Compressed: the decoded size counts, 100 MB of zeros in about 100 KB.
        {"/gzip?size=100000000", 0, 100000, false},
        {"/gzip?size=100000000", 100000, 0, false},
        {"/gzip?size=300000", 300000, 0, true},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(std::string(test.path) + " " + std::to_string(test.own) + " " +
                     std::to_string(test.session));
        mSession.mMaxBodyBytes = test.session;
        CHTTPFetcher fetcher(10, false, &mObserver);
        fetcher.SetMaxBytes(test.own);
        const auto start = std::chrono::steady_clock::now();
        Fetch(fetcher, URL(test.path));
        EXPECT_EQ(fetcher.mSucceeded, test.succeeds) << fetcher.mErrorText;
        if (!test.succeeds)
        {
            EXPECT_EQ(fetcher.mError, EFetchError::kTooLarge) << fetcher.mErrorText;
            EXPECT_NE(fetcher.mErrorText.find("larger than"), std::string::npos) << fetcher.mErrorText;
            EXPECT_TRUE(fetcher.mData.IsEmpty());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    mSession.mMaxBodyBytes = 0;
}

namespace
{
// A crawl-like thread that waits for one fetch, run on a worker or on the thread
// itself. It deletes itself when Run ends, so what it reports lives with the test.
struct FetchReport
{
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mEnded{false};
    std::atomic<bool> mSucceeded{true};
    std::atomic<bool> mBytesOnWaitingThread{false};
    std::atomic<bool> mBytesElsewhere{false};
};

class FetchingThread : public CThread, private CFetchObserver
{
public:
    FetchingThread(std::string inURL, bool inOnCaller, FetchReport& outReport)
        : mURL(std::move(inURL)), mOnCaller(inOnCaller), mReport(outReport)
    {
    }

protected:
    void* Run() override
    {
        mThread = std::this_thread::get_id();
        CHTTPFetcher fetcher(30, false, this);
        if (mOnCaller)
            fetcher.RunOnCallingThread();
        fetcher.Get(mURL.c_str(), "", "", "");
        mReport.mStarted = true;
        fetcher.WaitUntilFinished();
        mReport.mSucceeded = fetcher.mSucceeded;
        mReport.mEnded = true;
        return nullptr;
    }

private:
    void PostBytesRead(SInt64 inCount) override
    {
        if (inCount > 0)
            (std::this_thread::get_id() == mThread ? mReport.mBytesOnWaitingThread
                                                   : mReport.mBytesElsewhere) = true;
    }

    std::string mURL;
    bool mOnCaller;
    FetchReport& mReport;
    std::thread::id mThread;
};
} // namespace

// On a worker or on the waiting thread itself, a fetch gives the run token up
// while it waits (the test's main thread runs meanwhile) and ends within a second
// or so of a stop request of the waiting thread.
TEST_F(CHTTPFetcherTest, AStopRequestOfTheWaitingThreadCancelsItsFetch)
{
    for (const bool onCaller : {false, true})
    {
        SCOPED_TRACE(onCaller ? "on the waiting thread" : "on a worker");
        FetchReport report;
        auto* thread = new FetchingThread(URL("/trickle?chunks=100&size=10&pause=0.3"), onCaller, report);
        thread->Resume();
        ASSERT_TRUE(YieldUntil([&] { return report.mStarted.load(); }, std::chrono::seconds(10)));
        YieldUntil([] { return false; }, std::chrono::milliseconds(700));
        ASSERT_FALSE(report.mEnded.load());
        const auto stopped = std::chrono::steady_clock::now();
        thread->Stop();
        ASSERT_TRUE(YieldUntil([&] { return report.mEnded.load(); }, std::chrono::seconds(5)));
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1500));
        EXPECT_FALSE(report.mSucceeded.load());
        EXPECT_EQ(report.mBytesOnWaitingThread.load(), onCaller);
        EXPECT_EQ(report.mBytesElsewhere.load(), !onCaller);
        // The thread deletes itself when Run ends; give it its last turn.
        YieldUntil([] { return CThread::sThreadList.IsEmpty(); }, std::chrono::seconds(5));
    }
}

// On the main thread, whose loop must go on, the transfer stays on a worker.
TEST_F(CHTTPFetcherTest, TheMainThreadsFetchRunsOnAWorkerEvenWhenAskedToRunItHere)
{
    CHTTPFetcher fetcher(10, false);
    fetcher.RunOnCallingThread();
    fetcher.Get(URL("/trickle?chunks=3&size=10&pause=0.2").c_str(), "", "", "");
    // Started on a worker: it ends without anyone waiting for it.
    EXPECT_TRUE(YieldUntil([&] { return fetcher.IsFinished(); }, std::chrono::seconds(10)));
    fetcher.WaitUntilFinished();
    EXPECT_TRUE(fetcher.mSucceeded) << fetcher.mErrorText;
}

TEST_F(CHTTPFetcherTest, ALargeBodyIsKeptInAFileNotInMemory)
{
    const SInt64 size = CLDynamicBuffer::kDefaultSpillSize + 1024 * 1024;
    CHTTPFetcher fetcher(30, false);
    Fetch(fetcher, URL(("/big?chunked=1&size=" + std::to_string(size)).c_str()));
    ASSERT_TRUE(fetcher.mSucceeded) << fetcher.mErrorText;
    EXPECT_EQ(fetcher.mData.GetBufferLength(), size);
    EXPECT_TRUE(fetcher.mData.HasBackingFile());
    EXPECT_TRUE(fetcher.mData.GetMemoryBytes().empty());

    CLDynamicBuffer taken;
    ASSERT_TRUE(fetcher.TakeData(taken));
    EXPECT_EQ(taken.GetBufferLength(), size);
    EXPECT_TRUE(taken.HasBackingFile());
    char tail[4] = {};
    ASSERT_EQ(taken.ReadBytes(size - 4, tail, 4), noErr);
    // The server's pattern is the byte values 0 to 255 over and over.
    EXPECT_EQ(static_cast<unsigned char>(tail[3]), static_cast<unsigned char>((size - 1) % 256));
}

TEST_F(CHTTPFetcherTest, ProgressAndTheServerResponseGoToTheObserver)
{
    mObserver.mWantsServerResponse = true;
    CHTTPFetcher slow(10, false, &mObserver);
    // A login in the URL never reaches the observer.
    Fetch(slow, "http://joe:secret@" + URL("/trickle?chunks=6&size=100&pause=0.3").substr(7));
    ASSERT_TRUE(slow.mSucceeded) << slow.mErrorText;
    const RecordingFetchObserver::Record posted = mObserver.Snapshot();
    ASSERT_FALSE(posted.mProgress.empty());
    EXPECT_EQ(posted.mProgress.back().mTotal, 600);
    EXPECT_EQ(posted.mProgress.back().mExpected, 600);
    EXPECT_GT(posted.mProgress.back().mRate, 0);
    ASSERT_EQ(posted.mResponses.size(), 1u);
    EXPECT_EQ(posted.mResponses[0].rfind(URL("/trickle"), 0), 0u) << posted.mResponses[0];
    EXPECT_NE(posted.mResponses[0].find("HTTP/1.1 200"), std::string::npos);
    EXPECT_EQ(posted.mResponses[0].find("secret"), std::string::npos);
    ASSERT_FALSE(posted.mBlocks.empty());
    EXPECT_EQ(posted.mBlocks.back(), -1);

    // A transfer over within its first second posts no progress text.
    RecordingFetchObserver quick;
    CHTTPFetcher fast(10, false, &quick);
    Fetch(fast, URL("/page.html"));
    EXPECT_TRUE(quick.Snapshot().mProgress.empty());
    EXPECT_TRUE(quick.Snapshot().mResponses.empty());
}

TEST_F(CHTTPFetcherTest, AThousandPagesOfACrawlUseAFewConnections)
{
    Site().ClearRequests();
    const std::string url = URL("/dir/small.txt");
    int succeeded = 0;
    for (int i = 0; i < 1000; ++i)
    {
        CHTTPFetcher fetcher(10, false, &mObserver);
        fetcher.Get(url.c_str(), "", "", "");
        fetcher.WaitUntilFinished();
        succeeded += fetcher.mSucceeded && Body(fetcher) == "small";
    }
    EXPECT_EQ(succeeded, 1000);
    const testing_support::HttpTestServer::Stats stats = Site().Server().GetStats();
    EXPECT_EQ(stats.mRequests, 1000);
    EXPECT_GE(stats.mConnections, 1);
    EXPECT_LE(stats.mConnections, 5);
}

// A fetch gives the crawl's connections back when it ends, not when its fetcher
// goes: fetchers kept for their results leave the connection to the next.
TEST_F(CHTTPFetcherTest, AFinishedFetchLeavesTheConnectionToTheNext)
{
    Site().ClearRequests();
    std::vector<std::unique_ptr<CHTTPFetcher>> kept;
    for (int i = 0; i < 3; ++i)
    {
        kept.push_back(std::make_unique<CHTTPFetcher>(10, false, &mObserver));
        Fetch(*kept.back(), URL("/dir/small.txt"));
        EXPECT_TRUE(kept.back()->mSucceeded);
    }
    const testing_support::HttpTestServer::Stats stats = Site().Server().GetStats();
    EXPECT_EQ(stats.mRequests, 3);
    EXPECT_EQ(stats.mConnections, 1);
}

// A caller that wants a URL's text wants the page: anything but a 2xx final
// answer leaves the text empty.
TEST_F(CHTTPFetcherTest, FetchURLTextGivesOnlyPages)
{
    const struct
    {
        std::string mURL;
        const char* mText;
    } cases[] = {
        {URL("/page.html"), "<html><body>page</body></html>"},
        {"file:///etc/hostname", ""},
        {URL("/status/500"), ""},
        {URL("/missing.html"), ""},
        {URL("/redirect/302?to=/page.html"), ""}, // not followed while "AutoRedirect" is off
        {"http://127.0.0.1:1/", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mURL);
        CTextBuffer text("old");
        FetchURLText(c.mURL.c_str(), text);
        EXPECT_EQ(text.View(), c.mText);
    }
    mSettings->mAutoRedirect = true;
    CTextBuffer followed;
    FetchURLText(URL("/redirect/302?to=/page.html").c_str(), followed);
    EXPECT_EQ(followed.View(), "<html><body>page</body></html>");
}
