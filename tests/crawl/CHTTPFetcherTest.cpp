#include "CHTTPFetcher.h"

#include "CCrawlSession.h"
#include "CFetchObserver.h"
#include "CThread.h"
#include "HttpTestServer.h"
#include "Preferences.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

using testing_support::HttpTestServer;
using testing_support::Sandbox;

namespace
{
// An observer that records what the fetch thread posts and lends a crawl session.
class RecordingObserver : public CFetchObserver
{
public:
    void PostProgress(SInt64 inTotal, SInt64 inExpected, SInt64 inRate) override
    {
        std::lock_guard lock(mMutex);
        mProgress.push_back({inTotal, inExpected, inRate});
    }
    void PostServerResponse(const char* inURL, const char* inResponseText) override
    {
        std::lock_guard lock(mMutex);
        mResponses.push_back(std::string(inURL) + "\n" + inResponseText);
    }
    void PostBytesRead(SInt64 inCount) override
    {
        std::lock_guard lock(mMutex);
        mBlocks.push_back(inCount);
    }
    bool WantsServerResponse() const override { return mWantsResponse; }
    CCrawlSession* GetCrawlSession() override { return mSession; }

    struct Progress
    {
        SInt64 mTotal, mExpected, mRate;
    };
    std::mutex mMutex;
    std::vector<Progress> mProgress;
    std::vector<std::string> mResponses;
    std::vector<SInt64> mBlocks;
    bool mWantsResponse = false;
    CCrawlSession* mSession = nullptr;
};

std::string Body(const CHTTPFetcher& inFetcher)
{
    std::string body;
    inFetcher.mData.ForEachBlock(
        [&](const char* inBytes, SInt64 inCount)
        {
            body.append(inBytes, std::size_t(inCount));
            return true;
        });
    return body;
}

void Fetch(CHTTPFetcher& ioFetcher, const std::string& inURL, const char* inUser = "",
           const char* inPassword = "")
{
    ASSERT_EQ(ioFetcher.Get(inURL.c_str(), "Quillfin-Test/1.0", inUser, inPassword), 0);
    ioFetcher.WaitUntilFinished();
    ASSERT_TRUE(ioFetcher.IsFinished());
}

class CHTTPFetcherTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sSandbox = new Sandbox;
        const auto root = sSandbox->Root() / "site";
        std::filesystem::create_directories(root / "dir");
        std::ofstream(root / "page.html") << "<html><body>page</body></html>";
        std::ofstream(root / "dir/small.txt") << "small";
        sServer = new HttpTestServer(root);
    }
    static void TearDownTestSuite()
    {
        delete sServer;
        delete sSandbox;
    }
    void SetUp() override { SetPreference("false", kPrefAutoRedirect); }

    static std::string URL(const char* inPath) { return sServer->URL(inPath); }
    // The same server under another host name: another origin and another cookie domain.
    static std::string OtherHostURL(const char* inPath)
    {
        return "http://localhost:" + std::to_string(sServer->Port()) + inPath;
    }

    static Sandbox* sSandbox;
    static HttpTestServer* sServer;
};
Sandbox* CHTTPFetcherTest::sSandbox = nullptr;
HttpTestServer* CHTTPFetcherTest::sServer = nullptr;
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
    EXPECT_EQ(sServer->RequestLog().find("POST /form") != std::string::npos, true);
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

TEST_F(CHTTPFetcherTest, URLsThatMayNotBeFetchedEndAtOnce)
{
    const std::string tooLong = URL("/") + std::string(kMaxURLLength, 'a');
    for (const std::string& url :
         {std::string("mailto:someone@example.com"), std::string("file:///etc/passwd"),
          std::string("ftp://127.0.0.1/x"), tooLong, std::string()})
    {
        SCOPED_TRACE(url.substr(0, 40));
        CHTTPFetcher fetcher(10, false);
        Fetch(fetcher, url);
        EXPECT_FALSE(fetcher.mSucceeded);
        EXPECT_FALSE(fetcher.mFailed);
        EXPECT_FALSE(fetcher.mErrorText.empty());
        EXPECT_EQ(fetcher.CopyData(), nullptr);
    }

    CHTTPFetcher refused(10, false);
    Fetch(refused, "http://127.0.0.1:1/");
    EXPECT_FALSE(refused.mSucceeded);
    EXPECT_TRUE(refused.mFailed);
}

TEST_F(CHTTPFetcherTest, BasicLoginGoesOnlyToTheCrawlsStartOrigin)
{
    CCrawlSession session;
    session.SetStartURL(URL("/").c_str());
    RecordingObserver observer;
    observer.mSession = &session;

    CHTTPFetcher origin(10, false, &observer);
    Fetch(origin, URL("/auth/basic"), "user", "secret");
    EXPECT_EQ(origin.mResponse.mStatusCode, 200);
    EXPECT_EQ(Body(origin), "authorized: user");

    // Another host name of the same server is another origin: no login goes there.
    CHTTPFetcher other(10, false, &observer);
    Fetch(other, OtherHostURL("/echo"), "user", "secret");
    EXPECT_TRUE(other.mSucceeded);
    EXPECT_EQ(Body(other).find("Authorization:"), std::string::npos);

    // Nor after a redirect from the origin to elsewhere.
    SetPreference("true", kPrefAutoRedirect);
    CHTTPFetcher redirected(10, false, &observer);
    Fetch(redirected, URL("/redirect/302?to=") + OtherHostURL("/echo"), "user", "secret");
    EXPECT_TRUE(redirected.mSucceeded);
    EXPECT_NE(Body(redirected).find("GET /echo"), std::string::npos);
    EXPECT_EQ(Body(redirected).find("Authorization:"), std::string::npos);

    // A user name without a password sends nothing.
    CHTTPFetcher noPassword(10, false, &observer);
    Fetch(noPassword, URL("/auth/basic"), "user", "");
    EXPECT_EQ(noPassword.mResponse.mStatusCode, 401);

    // Outside a crawl the login goes to the URL's own origin.
    CHTTPFetcher plain(10, false);
    Fetch(plain, OtherHostURL("/auth/basic"), "user", "secret");
    EXPECT_EQ(plain.mResponse.mStatusCode, 200);
}

TEST_F(CHTTPFetcherTest, CookiesOfTheCrawlGoBackOnlyWhereTheyBelong)
{
    CCrawlSession session;
    session.SetStartURL(URL("/").c_str());
    session.mUseCookies = true;
    RecordingObserver observer;
    observer.mSession = &session;

    CHTTPFetcher set(10, false, &observer);
    Fetch(set, URL("/cookies/set?c=a%3D1&c=b%3D2%3B%20Path%3D%2F"));
    ASSERT_TRUE(set.mSucceeded);
    ASSERT_EQ(set.ReceivedCookies().Count(), 2);
    session.mCookies.Merge(set.ReceivedCookies());

    // A Secure cookie never goes over plain http.
    CCookie secure;
    ASSERT_TRUE(secure.ParseAttributes("127.0.0.1", "/", true, CTextBuffer("s=3; Secure")));
    session.mCookies.Merge(secure);

    CHTTPFetcher show(10, false, &observer);
    Fetch(show, URL("/cookies/show"));
    EXPECT_EQ(Body(show), "a=1; b=2");
    EXPECT_EQ(show.mCookieHeader.View(), "a=1; b=2");

    CHTTPFetcher elsewhere(10, false, &observer);
    Fetch(elsewhere, OtherHostURL("/cookies/show"));
    EXPECT_EQ(Body(elsewhere), "");

    session.mUseCookies = false;
    CHTTPFetcher off(10, false, &observer);
    Fetch(off, URL("/cookies/show"));
    EXPECT_EQ(Body(off), "");
    EXPECT_EQ(off.ReceivedCookies().Count(), 0);
}

TEST_F(CHTTPFetcherTest, CookiesSetByARedirectGoWithItsNextHop)
{
    SetPreference("true", kPrefAutoRedirect);
    CCrawlSession session;
    session.SetStartURL(URL("/").c_str());
    session.mUseCookies = true;
    RecordingObserver observer;
    observer.mSession = &session;

    // A log-in form's answer: a cookie and a redirect.
    CHTTPFetcher login(10, false, &observer);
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
    EXPECT_NE(sServer->RequestLog().find("GET /cookies/show"), std::string::npos);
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

    SetPreference("true", kPrefAutoRedirect);
    CHTTPFetcher chain(10, false);
    Fetch(chain, URL("/redirect/chain/5"));
    EXPECT_TRUE(chain.mSucceeded) << chain.mErrorText;
    EXPECT_EQ(chain.mResponse.mStatusCode, 200);
    EXPECT_EQ(Body(chain), "end of chain");
    EXPECT_NE(std::string(chain.mFinalURL.c_str()).find("/redirect/chain/0"), std::string::npos);

    CHTTPFetcher loop(10, false);
    const auto started = std::chrono::steady_clock::now();
    Fetch(loop, URL("/redirect/loop/a"));
    EXPECT_FALSE(loop.mSucceeded);
    EXPECT_FALSE(loop.mFailed);
    EXPECT_NE(loop.mErrorText.find("redirects"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    CHTTPFetcher otherScheme(10, false);
    Fetch(otherScheme, URL("/redirect/302?to=file:///etc/passwd"));
    EXPECT_FALSE(otherScheme.mSucceeded);
    EXPECT_TRUE(otherScheme.mData.IsEmpty());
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

TEST_F(CHTTPFetcherTest, AStalledServerTimesOutButATrickleDoesNot)
{
    CHTTPFetcher stalled(2, false);
    const auto started = std::chrono::steady_clock::now();
    Fetch(stalled, URL("/slow?delay=8"));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(stalled.mSucceeded);
    EXPECT_FALSE(stalled.mFailed);
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(6));

    // A block every 0.6 s for about 4 s, with a 2-second idle time-out.
    CHTTPFetcher trickle(2, false);
    Fetch(trickle, URL("/trickle?chunks=7&size=10&pause=0.6"));
    EXPECT_TRUE(trickle.mSucceeded) << trickle.mErrorText;
    EXPECT_EQ(trickle.mTotalBytes, 70);
}

TEST_F(CHTTPFetcherTest, CancellingEndsATricklingTransferWithinASecond)
{
    CHTTPFetcher fetcher(30, false);
    ASSERT_EQ(fetcher.Get(URL("/trickle?chunks=100&size=10&pause=0.3").c_str(), "", "", ""), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_FALSE(fetcher.IsFinished());
    const auto cancelled = std::chrono::steady_clock::now();
    fetcher.Cancel();
    fetcher.WaitUntilFinished();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
    EXPECT_FALSE(fetcher.mSucceeded);
    EXPECT_FALSE(fetcher.mFailed);
    EXPECT_TRUE(fetcher.mData.IsEmpty());
}

namespace
{
// A crawl-like thread that waits for one fetch. It deletes itself when Run
// ends, so what it reports lives with the test.
struct FetchReport
{
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mEnded{false};
    std::atomic<bool> mSucceeded{true};
};

class FetchingThread : public CThread
{
public:
    FetchingThread(std::string inURL, FetchReport& outReport) : mURL(std::move(inURL)), mReport(outReport) {}

protected:
    void* Run() override
    {
        CHTTPFetcher fetcher(30, false);
        fetcher.Get(mURL.c_str(), "", "", "");
        mReport.mStarted = true;
        fetcher.WaitUntilFinished();
        mReport.mSucceeded = fetcher.mSucceeded;
        mReport.mEnded = true;
        return nullptr;
    }

private:
    std::string mURL;
    FetchReport& mReport;
};
} // namespace

TEST_F(CHTTPFetcherTest, AStopRequestOfTheWaitingThreadCancelsItsFetch)
{
    FetchReport report;
    auto* thread = new FetchingThread(URL("/trickle?chunks=100&size=10&pause=0.3"), report);
    thread->Resume();
    ASSERT_TRUE(YieldUntil([&] { return report.mStarted.load(); }, std::chrono::seconds(10)));
    YieldUntil([] { return false; }, std::chrono::milliseconds(500));
    ASSERT_FALSE(report.mEnded.load());
    const auto stopped = std::chrono::steady_clock::now();
    thread->Stop();
    ASSERT_TRUE(YieldUntil([&] { return report.mEnded.load(); }, std::chrono::seconds(5)));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1500));
    EXPECT_FALSE(report.mSucceeded.load());
    // The thread deletes itself when Run ends; give it its last turn.
    YieldUntil([] { return CThread::sThreadList.IsEmpty(); }, std::chrono::seconds(5));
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
    RecordingObserver observer;
    observer.mWantsResponse = true;
    CHTTPFetcher slow(10, false, &observer);
    Fetch(slow, URL("/trickle?chunks=6&size=100&pause=0.3"));
    ASSERT_TRUE(slow.mSucceeded);
    {
        std::lock_guard lock(observer.mMutex);
        ASSERT_FALSE(observer.mProgress.empty());
        EXPECT_EQ(observer.mProgress.back().mTotal, 600);
        EXPECT_EQ(observer.mProgress.back().mExpected, 600);
        EXPECT_GT(observer.mProgress.back().mRate, 0);
        ASSERT_EQ(observer.mResponses.size(), 1u);
        EXPECT_EQ(observer.mResponses[0].rfind(URL("/trickle"), 0), 0u);
        EXPECT_NE(observer.mResponses[0].find("HTTP/1.1 200"), std::string::npos);
        ASSERT_FALSE(observer.mBlocks.empty());
        EXPECT_EQ(observer.mBlocks.back(), -1);
    }

    // A transfer over within its first second posts no progress text.
    RecordingObserver quick;
    CHTTPFetcher fast(10, false, &quick);
    Fetch(fast, URL("/page.html"));
    std::lock_guard lock(quick.mMutex);
    EXPECT_TRUE(quick.mProgress.empty());
    EXPECT_TRUE(quick.mResponses.empty());
}

TEST_F(CHTTPFetcherTest, AThousandPagesOfACrawlUseAFewConnections)
{
    CCrawlSession session;
    session.SetStartURL(URL("/").c_str());
    RecordingObserver observer;
    observer.mSession = &session;
    sServer->ResetStats();
    const std::string url = URL("/dir/small.txt");
    int succeeded = 0;
    for (int i = 0; i < 1000; ++i)
    {
        CHTTPFetcher fetcher(10, false, &observer);
        fetcher.Get(url.c_str(), "", "", "");
        fetcher.WaitUntilFinished();
        succeeded += fetcher.mSucceeded && Body(fetcher) == "small";
    }
    EXPECT_EQ(succeeded, 1000);
    const HttpTestServer::Stats stats = sServer->GetStats();
    EXPECT_EQ(stats.mRequests, 1000);
    EXPECT_GE(stats.mConnections, 1);
    EXPECT_LE(stats.mConnections, 5);
}

TEST_F(CHTTPFetcherTest, FetchURLText)
{
    CTextBuffer text("old");
    FetchURLText(URL("/page.html").c_str(), text);
    EXPECT_EQ(text.View(), "<html><body>page</body></html>");
    FetchURLText("file:///etc/hostname", text);
    EXPECT_TRUE(text.IsEmpty());
    text.Assign("old");
    FetchURLText(URL("/status/500").c_str(), text); // a whole answer, whatever its status
    EXPECT_FALSE(text.IsEmpty());
    FetchURLText("http://127.0.0.1:1/", text);
    EXPECT_TRUE(text.IsEmpty());
}
