/*
 * Runs transfers with CCurlEasy against a small web server started for each test, and checks both
 * what the caller gets back and what the server was asked. Settings and hooks go in first, and
 * Perform then blocks until the transfer ends and returns a status with an error kind and a text.
 * A setting that was refused is remembered until Perform, which reports it. Bodies go to a sink
 * that can stop the transfer, while hooks see each request and response of a redirect chain.
 */
#include "CCurlEasy.h"

#include "CCurlShare.h"
#include "TestSite.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using testing_support::Sandbox;
using testing_support::SitePage;
using testing_support::TestSite;

namespace
{
// Uses the steady clock, which doesn't jump when the system time is set.
std::chrono::milliseconds Since(std::chrono::steady_clock::time_point inStart)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inStart);
}

// Gives each test a server of its own, so the requests it has recorded come from that test alone.
class CCurlEasyTest : public ::testing::Test
{
protected:
    // Has to stay ahead of mSite, whose folder is made from it: members are built in this order
    // and destroyed in reverse.
    Sandbox mSandbox;
    TestSite mSite{mSandbox.Root() / "site",
                   {{"/a.txt", "hello"},
                    SitePage::Redirect("/moved.txt", "/a.txt", 302),
                    {"/huge-head.txt", "body", 200, {{"X-Filler", std::string(1024 * 1024, 'x')}}}}};
};

// What a setter refuses never reaches the network: Perform fails at once with
// the setter's error.
TEST_F(CCurlEasyTest, RefusedSettingsFailThePerformWithoutARequest)
{
    // Each case sets up a transfer; inGood is a URL the site answers.
    using SetUp = std::function<void(CCurlEasy&, const std::string& inGood)>;
    // Schemes that aren't allowed give kRefusedScheme, in capitals too; anything malformed gives
    // kBadRequest. Where a case needs a URL, it uses one the site would answer, so only the
    // refused setting can account for the failure.
    const struct
    {
        const char* mName;
        SetUp mSetUp;
        EFetchError mError;
    } cases[] = {
        {"file", [](CCurlEasy& e, auto&) { e.SetURL("file:///etc/passwd"); }, EFetchError::kRefusedScheme},
        {"FILE", [](CCurlEasy& e, auto&) { e.SetURL("FILE:///etc/passwd"); }, EFetchError::kRefusedScheme},
        {"ftp not allowed", [](CCurlEasy& e, auto&) { e.SetURL("ftp://127.0.0.1/x"); },
         EFetchError::kRefusedScheme},
        {"data", [](CCurlEasy& e, auto&) { e.SetURL("data:text/plain,hi"); }, EFetchError::kRefusedScheme},
        {"gopher", [](CCurlEasy& e, auto&) { e.SetURL("gopher://127.0.0.1/"); }, EFetchError::kRefusedScheme},
        {"javascript", [](CCurlEasy& e, auto&) { e.SetURL("javascript:alert(1)"); },
         EFetchError::kRefusedScheme},
        {"no URL", [](CCurlEasy&, auto&) {}, EFetchError::kBadRequest},
        {"empty URL", [](CCurlEasy& e, auto&) { e.SetURL(""); }, EFetchError::kBadRequest},
        {"relative URL", [](CCurlEasy& e, auto&) { e.SetURL("/index.html"); }, EFetchError::kBadRequest},
        {"no scheme", [](CCurlEasy& e, auto&) { e.SetURL("127.0.0.1/index.html"); },
         EFetchError::kBadRequest},
        {"no host", [](CCurlEasy& e, auto&) { e.SetURL("http://"); }, EFetchError::kBadRequest},
        {"space in the host", [](CCurlEasy& e, auto&) { e.SetURL("http://exa mple.com/"); },
         EFetchError::kBadRequest},
        {"over the length limit",
         [](CCurlEasy& e, const std::string& inGood)
         {
             // One character less than the URL has, and set before the URL so that it applies to
             // it.
             e.SetMaxURLLength(inGood.size() - 1);
             e.SetURL(inGood);
         },
         EFetchError::kBadRequest},
        {"a refused URL is not replaced by a later one",
         [](CCurlEasy& e, const std::string& inGood)
         {
             // The first refusal sticks. A caller that ignores the setter's result can't end up
             // fetching something else by setting another URL.
             e.SetURL("file:///etc/passwd");
             e.SetURL(inGood);
         },
         EFetchError::kRefusedScheme},
        {"header value with a line break",
         [](CCurlEasy& e, const std::string& inGood)
         {
             // The URL is fine; the line break in the value would start a header line of its own
             // in the request.
             e.SetURL(inGood);
             e.SetHeaders({{"X-Injected", "a\r\nHost: elsewhere"}});
         },
         EFetchError::kBadRequest},
        {"header name with a colon",
         [](CCurlEasy& e, const std::string& inGood)
         {
             // A colon ends a header's name, so this one would go out as X-A with a different
             // value.
             e.SetURL(inGood);
             e.SetHeaders({{"X-A: b", "c"}});
         },
         EFetchError::kBadRequest},
        {"header added by the hook with a line break",
         [](CCurlEasy& e, const std::string& inGood)
         {
             e.SetURL(inGood);
             // The hook runs during Perform, after the setters have done their checks, so the
             // fields it adds have to be checked again before anything is sent. A bare line feed
             // is enough to be refused.
             e.SetRequestHook(
                 [](const std::string&, HTTPHeaderList& ioHeaders) {
                     ioHeaders.push_back({"Cookie", "a=1\nX-Evil: 1"});
                 });
         },
         EFetchError::kBadRequest},
        {"user agent with a line break",
         [](CCurlEasy& e, const std::string& inGood)
         {
             e.SetURL(inGood);
             e.SetUserAgent("agent\r\nX-Evil: 1");
         },
         EFetchError::kBadRequest},
        {"content type with a line break",
         [](CCurlEasy& e, const std::string& inGood)
         {
             e.SetURL(inGood);
             e.SetPostBody("a=1", "text/plain\nX-Evil: 1");
         },
         EFetchError::kBadRequest},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Forgets the requests of earlier cases, so the check for an empty list below speaks for
        // this case only.
        mSite.ClearRequests();
        CCurlEasy transfer;
        c.mSetUp(transfer, mSite.URL("/a.txt"));
        const FetchStatus status = transfer.Perform();
        EXPECT_EQ(status.mError, c.mError) << status.mText;
        EXPECT_FALSE(status.mText.empty());
        // Status code 0 means that no response came.
        EXPECT_EQ(transfer.StatusCode(), 0);
        EXPECT_TRUE(mSite.Requests().empty());
    }

    // Only the setter is asked here, so no FTP server is needed.
    CCurlEasy ftp;
    ftp.AllowFTP(true);
    EXPECT_TRUE(ftp.SetURL("ftp://127.0.0.1/x"));
    CCurlEasy upper;
    // The scheme is matched without regard to case, for the allowed ones as well as the refused.
    ASSERT_TRUE(upper.SetURL("HTTP://127.0.0.1:" + std::to_string(mSite.Port()) + "/a.txt"));
    EXPECT_TRUE(upper.Perform().Ok());
}

// The crawl's fetcher sets an idle time-out instead of a total one: a slow but
// steady transfer goes on, a silent server is given up.
TEST_F(CCurlEasyTest, IdleTimeOutEndsOnlyASilentTransfer)
{
    FetchTimeouts timeouts;
    // libcurl measures the speed once a second, so a limit of 1 second would be
    // too coarse to hold steady.
    timeouts.mIdleSeconds = 2;

    CCurlEasy steady;
    steady.SetTimeouts(timeouts);
    // Twelve chunks with pauses of 0.25 seconds take about 3 seconds, longer than the idle limit
    // of 2, so a limit on the total time would have cut this off. 12 times 50 bytes make the 600
    // below.
    ASSERT_TRUE(steady.SetURL(mSite.URL("/trickle?chunks=12&size=50&pause=0.25")));
    const FetchStatus done = steady.Perform();
    EXPECT_TRUE(done.Ok()) << done.mText;
    EXPECT_EQ(steady.StatusCode(), 200);
    EXPECT_EQ(steady.ReceivedBytes(), 600);

    CCurlEasy silent;
    silent.SetTimeouts(timeouts);
    ASSERT_TRUE(silent.SetURL(mSite.URL("/slow?delay=10")));
    const auto start = std::chrono::steady_clock::now();
    const FetchStatus status = silent.Perform();
    EXPECT_EQ(status.mError, EFetchError::kTimeout) << status.mText;
    // The server would answer after 10 seconds. Ending before 6 shows that the time-out stopped
    // the transfer, with room for a slow machine.
    EXPECT_LT(Since(start).count(), 6000);
}

// Redirects are followed one request at a time: each request gets the fields the
// request hook gives for its own URL, each response goes to the response hook,
// and only the last response's body reaches the sink.
TEST_F(CCurlEasyTest, EachRedirectFollowedIsARequestOfItsOwn)
{
    CCurlEasy transfer;
    // At most 5 redirects; the chain uses three, from 2 to 1 to 0 to /echo, which makes four
    // requests.
    transfer.SetRedirects(true, 5);
    ASSERT_TRUE(transfer.SetURL(mSite.URL("/redirect/chain/2?to=/echo")));
    std::vector<std::string> requested;
    std::vector<std::string> answered;
    transfer.SetRequestHook(
        [&](const std::string& inURL, HTTPHeaderList& ioHeaders)
        {
            requested.push_back(inURL);
            // The URL was added just before, so the hops are numbered from 1 and the last request
            // carries 4.
            ioHeaders.push_back({"X-Hop", std::to_string(requested.size())});
        });
    transfer.SetResponseHook([&](const std::string& inURL, const HTTPResponseHead& inHead)
                             { answered.push_back(inURL + " " + std::to_string(inHead.mStatusCode)); });
    std::string body;
    // Returning true lets the transfer go on. The bytes come in pieces of any size, so they are
    // gathered.
    transfer.SetBodySink(
        [&](const char* inBytes, std::size_t inCount)
        {
            body.append(inBytes, inCount);
            return true;
        });
    const FetchStatus status = transfer.Perform();
    ASSERT_TRUE(status.Ok()) << status.mText;
    const std::vector<std::string> hops = {mSite.URL("/redirect/chain/2?to=/echo"),
                                           mSite.URL("/redirect/chain/1?to=/echo"),
                                           mSite.URL("/redirect/chain/0?to=/echo"), mSite.URL("/echo")};
    EXPECT_EQ(requested, hops);
    EXPECT_EQ(answered, (std::vector<std::string>{hops[0] + " 302", hops[1] + " 302", hops[2] + " 302",
                                                  hops[3] + " 200"}));
    EXPECT_EQ(transfer.EffectiveURL(), hops[3]);
    // The page echoes the request it got, so the body shows what was really sent. Finding the text
    // at 0 means that the body starts with it.
    EXPECT_EQ(body.rfind("GET /echo HTTP/1.1\r\n", 0), 0u) << body; // no redirect text before it
    EXPECT_NE(body.find("X-Hop: 4\r\n"), std::string::npos) << body;
    // Only the last body counts, not those of the three redirects.
    EXPECT_EQ(transfer.ReceivedBytes(), std::int64_t(body.size()));
}

TEST_F(CCurlEasyTest, APostGoesOnAsAGetAfter301To303Only)
{
    const struct
    {
        int mCode;
        const char* mNextMethod;
    } cases[] = {{301, "GET"}, {302, "GET"}, {303, "GET"}, {307, "POST"}, {308, "POST"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCode);
        CCurlEasy transfer;
        transfer.SetRedirects(true);
        transfer.SetMethod(EHTTPMethod::kPost);
        // No content type is given, so the form type is sent with the body.
        transfer.SetPostBody("name=a");
        ASSERT_TRUE(transfer.SetURL(mSite.URL("/redirect/" + std::to_string(c.mCode) + "?to=/echo")));
        std::string body;
        transfer.SetBodySink(
            [&](const char* inBytes, std::size_t inCount)
            {
                body.append(inBytes, inCount);
                return true;
            });
        ASSERT_TRUE(transfer.Perform().Ok());
        EXPECT_EQ(body.rfind(std::string(c.mNextMethod) + " /echo HTTP/1.1\r\n", 0), 0u) << body;
        const bool post = std::string(c.mNextMethod) == "POST";
        // Compared with the flag so that both directions are checked: a POST keeps its body and
        // content type, and a GET must have lost both.
        EXPECT_EQ(body.ends_with("\r\n\r\nname=a"), post) << body;
        EXPECT_EQ(body.find("Content-Type: application/x-www-form-urlencoded") != std::string::npos, post);
    }
}

TEST_F(CCurlEasyTest, CancelEndsATransferWhetherDataComesOrNot)
{
    // The first path sends nothing for 10 seconds, so the cancel has to be noticed without any
    // data arriving. The second would trickle on for about 30 seconds.
    for (const char* path : {"/slow?delay=10", "/trickle?chunks=100&size=10&pause=0.3"})
    {
        SCOPED_TRACE(path);
        mSite.ClearRequests();
        // The transfer is given its address, so it is declared first and outlives the transfer.
        std::atomic<bool> cancel{false};
        CCurlEasy transfer;
        transfer.SetCancel(&cancel);
        ASSERT_TRUE(transfer.SetURL(mSite.URL(path)));
        // Cancelled once the server has the request, while it holds back or trickles.
        std::thread stopper(
            [&]
            {
                // Waiting for the request makes sure the cancel comes in the middle of the
                // transfer and not before it starts.
                testing_support::waitFor([&] { return !mSite.Requests().empty(); });
                cancel = true;
            });
        const auto start = std::chrono::steady_clock::now();
        const FetchStatus status = transfer.Perform();
        // Nothing between starting the thread and this join may leave the loop early: destroying a
        // thread that hasn't been joined ends the program.
        stopper.join();
        EXPECT_EQ(status.mError, EFetchError::kCancelled) << status.mText;
        EXPECT_LT(Since(start).count(), 3000);
    }
}

TEST_F(CCurlEasyTest, ASinkThatRefusesEndsTheTransfer)
{
    CCurlEasy transfer;
    ASSERT_TRUE(transfer.SetURL(mSite.URL("/big?size=100000")));
    // Refuses the first piece it is offered, which counts as a failed write.
    transfer.SetBodySink([](const char*, std::size_t) { return false; });
    EXPECT_EQ(transfer.Perform().mError, EFetchError::kWrite);
}

// Compressed bodies are asked for and reach the sink decoded; the body limit
// counts the decoded bytes, so 100 MB of zeros in 100 KB of gzip stop at it.
TEST_F(CCurlEasyTest, CompressedBodiesAreDecodedAndTheLimitCountsDecodedBytes)
{
    {
        CCurlEasy transfer;
        ASSERT_TRUE(transfer.SetURL(mSite.URL("/echo")));
        std::string request;
        // The comma runs the append and then returns true.
        transfer.SetBodySink([&](const char* inBytes, std::size_t inCount)
                             { return request.append(inBytes, inCount), true; });
        ASSERT_TRUE(transfer.Perform().Ok());
        for (const char* encoding : {"gzip", "deflate"})
            EXPECT_NE(request.find(encoding), std::string::npos) << encoding << " in " << request;
    }
    {
        CCurlEasy transfer;
        ASSERT_TRUE(transfer.SetURL(mSite.URL("/gzip?body=decoded%20text")));
        std::string body;
        transfer.SetBodySink([&](const char* inBytes, std::size_t inCount)
                             { return body.append(inBytes, inCount), true; });
        ASSERT_TRUE(transfer.Perform().Ok());
        EXPECT_EQ(body, "decoded text");
        // The length of the decoded text, not of the gzip data that came over the network.
        EXPECT_EQ(transfer.ReceivedBytes(), 12);
        EXPECT_EQ(transfer.ExpectedLength(), -1) << "the announced length is the compressed one";
    }
    {
        constexpr std::int64_t kLimit = 1000 * 1000;
        CCurlEasy transfer;
        ASSERT_TRUE(transfer.SetURL(mSite.URL("/gzip?size=100000000")));
        // The limit is a hundredth of what the body unpacks to, though the compressed data would
        // fit well under it.
        transfer.SetMaxBytes(kLimit);
        std::int64_t sunk = 0;
        transfer.SetBodySink([&](const char*, std::size_t inCount)
                             { return sunk += static_cast<std::int64_t>(inCount), true; });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(transfer.Perform().mError, EFetchError::kTooLarge);
        // The sink never gets more than the limit, not even from the piece that crosses it.
        EXPECT_LE(sunk, kLimit);
        EXPECT_LT(Since(start), std::chrono::seconds(5));
    }
}

// libcurl reads a response header line of at most 100 KB and says "Out of
// memory" past it; the fetch says what happened.
TEST_F(CCurlEasyTest, AResponseHeaderTooLargeIsSaidSo)
{
    CCurlEasy transfer;
    ASSERT_TRUE(transfer.SetURL(mSite.URL("/huge-head.txt")));
    const FetchStatus status = transfer.Perform();
    EXPECT_EQ(status.mError, EFetchError::kHeaderTooLarge) << status.mText;
    // The text is checked along with the error kind, since it is what a user would read.
    EXPECT_NE(status.mText.find("header too large"), std::string::npos) << status.mText;
    EXPECT_EQ(status.mText.find("memory"), std::string::npos) << status.mText;
}

// The texts of failed fetches never repeat the URL, which may hold a password.
TEST_F(CCurlEasyTest, ErrorTextsKeepTheLoginOut)
{
    // The address of a server that is gone: the block below starts one, notes its URL and stops
    // it, so connecting there fails.
    std::string closed;
    {
        TestSite gone(mSandbox.Root() / "gone");
        closed = gone.BaseURL();
    }
    const std::string login = "joe:s3cret@";
    for (const std::string& url :
         {"http://" + login + closed.substr(7) + "/", "http://" + login + "exa mple.com/",
          "gopher://" + login + "127.0.0.1/", mSite.BaseURL().insert(7, login) + "/redirect/302?to=file:///x",
          mSite.BaseURL().insert(7, login) + "/redirect/loop/a"})
    {
        SCOPED_TRACE(url);
        CCurlEasy transfer;
        // Three redirects at most, so the loop soon ends in an error.
        transfer.SetRedirects(true, 3);
        // The result is not checked, as some of these URLs are refused right here; Perform reports
        // that too.
        transfer.SetURL(url);
        const FetchStatus status = transfer.Perform();
        EXPECT_FALSE(status.Ok());
        EXPECT_EQ(status.mText.find("s3cret"), std::string::npos) << status.mText;
        EXPECT_EQ(status.mText.find("joe"), std::string::npos) << status.mText;
    }
}

// Needs no server, since nothing is performed.
TEST(CCurlShare, AShareIsLentToOneTransferAtATime)
{
    // Declared ahead of the transfers that borrow it, so it outlives them all.
    CCurlShare share;
    ASSERT_TRUE(share.IsValid());
    {
        CCurlEasy first;
        CCurlEasy second;
        EXPECT_TRUE(first.UseShare(share));
        EXPECT_TRUE(first.UseShare(share)); // asking again keeps it
        // Refused, not waited for: the caller can carry on without a share.
        EXPECT_FALSE(second.UseShare(share));
    }
    CCurlEasy third; // given back when the borrower is gone
    EXPECT_TRUE(third.UseShare(share));
}
} // namespace
