/*
 * Drives FetchHTTP against a local test server and checks what comes back in its result: status,
 * headers, body, final URL and error kind. The fixture gives each test a fresh sandbox folder with
 * a small site in it, and builds a request with default settings that a test then changes before
 * fetching. Special server paths make the response redirect, stall, trickle, break off or echo the
 * request. Tests that count requests or connections read the server's statistics, which must be
 * cleared first so that earlier fetches do not add to them.
 */
#include "HTTPFetch.h"

#include "CCurlShare.h"
#include "ChildProcess.h"
#include "TestSite.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

using testing_support::HttpTestServer;
using testing_support::Sandbox;
using testing_support::SitePage;
using testing_support::TestSite;

namespace
{
// The literal holds a NUL in its middle, so code that treats a body as a C string would lose
// everything from "binary" on.
constexpr char kPage[] = "<html><head><title>Start</title></head><body>\0binary after NUL</body></html>";
// The explicit length carries the text past the inner NUL; built from the pointer alone, the
// string would end after "<body>". One is taken off sizeof for the terminating NUL of the literal.
const std::string kPageText(kPage, sizeof kPage - 1);

// Uses the steady clock, so a change of the system time during a test cannot upset the limits
// checked with it. Fractions of a millisecond are cut off.
std::chrono::milliseconds Since(std::chrono::steady_clock::time_point inStart)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inStart);
}

// Runs a program with an argument list and its chatter on stderr dropped; true
// when it exits with 0.
bool RunProgram(const std::vector<std::string>& inArguments)
{
    // The first argument is a bare program name such as "openssl", hence the search along the
    // path. Any value but 0 counts as failure.
    return testing_support::RunChild(
               inArguments, {.mStderr = testing_support::ChildStream::Null(), .mSearchPath = true}) == 0;
}

// Sets up a site folder inside a sandbox and the server for it anew for each test, so files and
// request counts do not carry over.
class HTTPFetchTest : public testing::Test
{
protected:
    // The members are complete before this body runs, so the sandbox folder exists. The file goes
    // beside the "site" folder, not into it, as bait for the ".." requests. The temporary stream
    // closes at the end of the statement, which puts the text on disk before any test reads it.
    HTTPFetchTest() { std::ofstream(mSandbox.Root() / "secret.txt") << "outside the site"; }

    // Sets nothing but the URL; every other field keeps its default. The request is returned by
    // value, so a test can alter it freely.
    HTTPFetchRequest Request(const std::string& inPath) const
    {
        HTTPFetchRequest request;
        request.mURL = mSite.URL(inPath);
        return request;
    }

    // Must be declared before mSite, whose initializer uses its root. Destruction runs the other
    // way round, so the site goes before the folder it lies in.
    Sandbox mSandbox;
    // Entries give path, body, then optionally status and extra headers. "/list.php" stands twice,
    // once plain and once with a query, to tell a page of one query from the fallback to the
    // path's own file.
    TestSite mSite{mSandbox.Root() / "site",
                   {{"/index.html", kPageText},
                    {"/sub/a.txt", "hello"},
                    {"/sub/", "sub index"},
                    {"/sub/moved.html", "", 301, {{"Location", "/sub/a.txt"}, {"Set-Cookie", "s=1"}}},
                    {"/typed.dat", "{}", 200, {{"Content-Type", "application/json"}}},
                    {"/list.php", "the whole list"},
                    {"/list.php?page=2", "page two", 200, {{"Content-Type", "text/html"}}},
                    SitePage::Refresh("/wait.html", "sub/a.txt")}};
};

TEST_F(HTTPFetchTest, FetchesAPageWithStatusHeadersAndBytes)
{
    const HTTPFetchResult result = FetchHTTP(Request("/index.html"));
    ASSERT_TRUE(result.Succeeded()) << result.mErrorText;
    EXPECT_EQ(result.mStatusCode, 200);
    EXPECT_EQ(result.mStatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(result.mBody, kPageText); // byte-safe past the NUL
    EXPECT_EQ(result.mFinalURL, mSite.URL("/index.html"));
    // Fields are looked up by lower-case name although the server writes "Content-Type"; the raw
    // header text checked below keeps the server's spelling. The null check comes first because
    // the next line dereferences the pointer.
    ASSERT_NE(result.FindHeader("content-type"), nullptr);
    EXPECT_EQ(*result.FindHeader("content-type"), "text/html");
    ASSERT_NE(result.FindHeader("content-length"), nullptr);
    EXPECT_EQ(*result.FindHeader("content-length"), std::to_string(kPageText.size()));
    EXPECT_NE(result.mRawHeaders.find("Content-Type: text/html\r\n"), std::string::npos);
    EXPECT_TRUE(result.mErrorText.empty());
}

// What later crawl tests rely on in the test server's fixture folders.
TEST_F(HTTPFetchTest, TheTestServerServesFixtureFolders)
{
    // A path may appear twice to check two headers of one response, as "/sub/moved.html" does. The
    // length 14 for page=3 is that of "the whole list", so it proves the fallback served the plain
    // file.
    const struct
    {
        const char* mPath;
        long mStatus;
        const char* mBody;
        const char* mHeader;
        const char* mValue;
    } cases[] = {
        {"/sub/", 200, "sub index", "content-type", "text/html"},
        {"/sub", 301, "moved", "location", "/sub/"},
        {"/sub/moved.html", 301, "", "location", "/sub/a.txt"},
        {"/sub/moved.html", 301, "", "set-cookie", "s=1"},
        {"/typed.dat", 200, "{}", "content-type", "application/json"},
        // A page of one query; other queries get the path's own file.
        {"/list.php?page=2", 200, "page two", "content-type", "text/html"},
        {"/list.php?page=3", 200, "the whole list", "content-length", "14"},
        {"/wait.html", 200,
         "<html><head><meta http-equiv=\"refresh\" content=\"0; url=sub/a.txt\"></head><body></body></html>",
         "content-type", "text/html"},
        {"/sub/a.txt?query=1", 200, "hello", "content-type", "text/plain"},
        // ".." stops at the top of the folder: the file beside it is never served.
        {"/%2e%2e/secret.txt", 404, "not found", "content-type", "text/plain"},
        {"/sub/%2e%2e/%2e%2e/secret.txt", 404, "not found", "content-type", "text/plain"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mPath);
        const HTTPFetchResult result = FetchHTTP(Request(c.mPath));
        // A failed ASSERT leaves the whole test, so the cases after it do not run; a failed EXPECT
        // lets the loop go on.
        ASSERT_TRUE(result.Succeeded()) << result.mErrorText;
        EXPECT_EQ(result.mStatusCode, c.mStatus);
        EXPECT_EQ(result.mBody, c.mBody);
        ASSERT_NE(result.FindHeader(c.mHeader), nullptr);
        EXPECT_EQ(*result.FindHeader(c.mHeader), c.mValue);
    }
}

TEST_F(HTTPFetchTest, SendsUserAgentAndHeaderFields)
{
    HTTPFetchRequest request = Request("/echo");
    request.mUserAgent = "Quillfin/0.1.0 (X11; Linux; en)";
    // A field with an empty value is sent, not taken for "do not send this field".
    request.mHeaders = {{"cookie", "a=1; b=2"}, {"accept", "text/html"}, {"x-empty", ""}};
    const HTTPFetchResult result = FetchHTTP(request);
    ASSERT_TRUE(result.Succeeded()) << result.mErrorText;
    // The server's echo path returns the request as it arrived, so the body shows what was really
    // sent. rfind with position 0 can match at the start alone, which makes it a test for a
    // prefix.
    EXPECT_EQ(result.mBody.rfind("GET /echo HTTP/1.1\r\n", 0), 0u) << result.mBody;
    EXPECT_NE(result.mBody.find("User-Agent: Quillfin/0.1.0 (X11; Linux; en)\r\n"), std::string::npos);
    EXPECT_NE(result.mBody.find("cookie: a=1; b=2\r\n"), std::string::npos);
    EXPECT_NE(result.mBody.find("accept: text/html\r\n"), std::string::npos);
    EXPECT_NE(result.mBody.find("x-empty: \r\n"), std::string::npos) << result.mBody;
}

// HEAD must report the length of 5000 without delivering a body, and POST must send its bytes
// unchanged. A method such as PUT is turned down with an error of its own.
TEST_F(HTTPFetchTest, HeadAndPost)
{
    HTTPFetchRequest head = Request("/big?size=5000");
    head.mMethod = "HEAD";
    const HTTPFetchResult headResult = FetchHTTP(head);
    ASSERT_TRUE(headResult.Succeeded()) << headResult.mErrorText;
    EXPECT_EQ(headResult.mStatusCode, 200);
    EXPECT_TRUE(headResult.mBody.empty());
    ASSERT_NE(headResult.FindHeader("content-length"), nullptr);
    EXPECT_EQ(*headResult.FindHeader("content-length"), "5000");

    HTTPFetchRequest post = Request("/form");
    post.mMethod = "POST";
    post.mBody = "name=J%C3%BCrgen&comment=a+b";
    const HTTPFetchResult postResult = FetchHTTP(post);
    ASSERT_TRUE(postResult.Succeeded()) << postResult.mErrorText;
    EXPECT_EQ(postResult.mBody, post.mBody);
    ASSERT_NE(postResult.FindHeader("x-request-content-type"), nullptr);
    // The request names no content type, so the form type seen by the server is the one supplied
    // for a POST by default.
    EXPECT_EQ(*postResult.FindHeader("x-request-content-type"), "application/x-www-form-urlencoded");

    HTTPFetchRequest put = Request("/echo");
    put.mMethod = "PUT";
    EXPECT_EQ(FetchHTTP(put).mError, EFetchError::kBadRequest);
}

// Succeeded() speaks for the transfer, not for the HTTP status: a 404 or 500 that arrives whole is
// a success, and callers must look at mStatusCode as well. An empty body is no failure either.
TEST_F(HTTPFetchTest, ErrorStatusesAndEmptyBodiesAreCompleteResponses)
{
    const struct
    {
        const char* mPath;
        long mStatus;
        const char* mBody;
    } cases[] = {
        {"/missing.html", 404, "not found"},
        {"/status/500", 500, "status 500"},
        {"/empty", 200, ""},
        {"/empty?status=204", 204, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mPath);
        const HTTPFetchResult result = FetchHTTP(Request(c.mPath));
        ASSERT_TRUE(result.Succeeded()) << result.mErrorText;
        EXPECT_EQ(result.mStatusCode, c.mStatus);
        EXPECT_EQ(result.mBody, c.mBody);
    }
}

TEST_F(HTTPFetchTest, SeveralSetCookieFieldsKeepTheirOrder)
{
    const HTTPFetchResult result =
        FetchHTTP(Request("/cookies/set?c=a%3D1%3B%20Path%3D%2F&c=b%3D2%3B%20Max-Age%3D60%3B%20Secure"));
    ASSERT_TRUE(result.Succeeded()) << result.mErrorText;
    std::vector<std::string> cookies;
    // Walks the whole list because a lookup by name yields a single field. The query values are
    // percent-encoded: "a%3D1%3B%20Path%3D%2F" comes back as "a=1; Path=/".
    for (const HTTPHeader& header : result.mHeaders)
        if (header.mName == "set-cookie")
            cookies.push_back(header.mValue);
    EXPECT_EQ(cookies, (std::vector<std::string>{"a=1; Path=/", "b=2; Max-Age=60; Secure"}));
}

TEST_F(HTTPFetchTest, RedirectsAreFollowedOnlyOnRequest)
{
    for (const char* code : {"301", "302", "303", "307", "308"})
    {
        SCOPED_TRACE(code);
        HTTPFetchRequest request = Request(std::string("/redirect/") + code + "?to=/sub/a.txt");
        const HTTPFetchResult unfollowed = FetchHTTP(request);
        ASSERT_TRUE(unfollowed.Succeeded()) << unfollowed.mErrorText;
        EXPECT_EQ(unfollowed.mStatusCode, std::stol(code));
        ASSERT_NE(unfollowed.FindHeader("location"), nullptr);
        EXPECT_EQ(*unfollowed.FindHeader("location"), "/sub/a.txt");
        // The Location field is relative, but mRedirectURL holds it resolved against the request's
        // URL. mFinalURL stays at the address asked for, since no redirect was taken.
        EXPECT_EQ(unfollowed.mRedirectURL, mSite.URL("/sub/a.txt"));
        EXPECT_EQ(unfollowed.mFinalURL, request.mURL);

        request.mFollowRedirects = true;
        const HTTPFetchResult followed = FetchHTTP(request);
        ASSERT_TRUE(followed.Succeeded()) << followed.mErrorText;
        EXPECT_EQ(followed.mStatusCode, 200);
        EXPECT_EQ(followed.mBody, "hello");
        EXPECT_EQ(followed.mFinalURL, mSite.URL("/sub/a.txt"));
        EXPECT_EQ(FindHTTPHeader(followed.mHeaders, "location"), nullptr); // the last response's fields only
    }
}

TEST_F(HTTPFetchTest, RedirectChainsAndLoopsAreCutAtTheLimit)
{
    HTTPFetchRequest chain = Request("/redirect/chain/3");
    chain.mFollowRedirects = true;
    // The limit counts redirects, not requests: a chain of three passes with a limit of 3 and
    // fails with 2.
    chain.mMaxRedirects = 3;
    const HTTPFetchResult within = FetchHTTP(chain);
    ASSERT_TRUE(within.Succeeded()) << within.mErrorText;
    EXPECT_EQ(within.mBody, "end of chain");

    chain.mMaxRedirects = 2;
    const HTTPFetchResult beyond = FetchHTTP(chain);
    EXPECT_EQ(beyond.mError, EFetchError::kTooManyRedirects);
    EXPECT_TRUE(beyond.mBody.empty());

    // Drops the requests made by the two chain fetches, which would otherwise be part of the count
    // checked at the end.
    mSite.ClearRequests();
    HTTPFetchRequest loop = Request("/redirect/loop/a");
    loop.mFollowRedirects = true;
    loop.mMaxRedirects = 5;
    const HTTPFetchResult looped = FetchHTTP(loop);
    EXPECT_EQ(looped.mError, EFetchError::kTooManyRedirects);
    EXPECT_FALSE(looped.mErrorText.empty());
    EXPECT_EQ(mSite.Server().GetStats().mRequests, 6); // the first request and five redirects
}

// The first request is plain HTTP and legitimate; it is the redirect target whose scheme is
// refused, with an error distinct from a failed connection.
TEST_F(HTTPFetchTest, RedirectsToOtherSchemesAreRefused)
{
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "dict://127.0.0.1/"})
    {
        SCOPED_TRACE(target);
        HTTPFetchRequest request = Request(std::string("/redirect/302?to=") + target);
        request.mFollowRedirects = true;
        const HTTPFetchResult result = FetchHTTP(request);
        EXPECT_EQ(result.mError, EFetchError::kRefusedScheme);
        EXPECT_TRUE(result.mBody.empty());
    }
}

TEST_F(HTTPFetchTest, TimeOutsAndRefusedConnections)
{
    HTTPFetchRequest slow = Request("/slow?delay=5");
    // The limit covers the whole fetch and is far shorter than the server's delay. The bound of
    // 3000 ms below leaves room for a slow machine while still showing that the fetch was cut
    // short.
    slow.mTotalTimeoutMs = 300;
    auto start = std::chrono::steady_clock::now();
    const HTTPFetchResult timedOut = FetchHTTP(slow);
    EXPECT_EQ(timedOut.mError, EFetchError::kTimeout);
    EXPECT_LT(Since(start).count(), 3000);
    EXPECT_TRUE(timedOut.mBody.empty());

    // A trickle that stays within the limit completes.
    HTTPFetchRequest trickle = Request("/trickle?chunks=5&size=200&pause=0.05");
    // Five chunks of 200 bytes make the 1000 expected below; the pauses between them must not
    // count as a time-out.
    trickle.mTotalTimeoutMs = 5000;
    const HTTPFetchResult trickled = FetchHTTP(trickle);
    ASSERT_TRUE(trickled.Succeeded()) << trickled.mErrorText;
    EXPECT_EQ(trickled.mBody.size(), 1000u);

    // A port nobody listens on: the server's port after it has gone.
    std::string closedURL;
    {
        // The inner block ends the server's life before the fetch. Its URL is copied out first,
        // since the port is known only while the server exists.
        HttpTestServer gone;
        closedURL = gone.URL("/");
    }
    HTTPFetchRequest refused;
    refused.mURL = closedURL;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchHTTP(refused).mError, EFetchError::kConnect);
    EXPECT_LT(Since(start).count(), 3000);
}

// The cap is inclusive: 1000000 bytes pass a cap of 1000000, one more fails. Each size is tried
// with a declared length and chunked, because without a length the excess shows only as bytes come
// in.
TEST_F(HTTPFetchTest, BodiesOverTheCapFail)
{
    const struct
    {
        const char* mPath;
        std::int64_t mCap;
        bool mFits;
    } cases[] = {
        {"/big?size=1000000", 1000000, true},
        {"/big?size=1000001", 1000000, false}, // refused from its Content-Length
        {"/big?size=1000000&chunked=1", 1000000, true},
        {"/big?size=1000001&chunked=1", 1000000, false}, // cut off while it arrives
        {"/big", 16 * 1024 * 1024, false},               // 100 MiB against the default cap
        {"/big?chunked=1", 16 * 1024 * 1024, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mPath);
        HTTPFetchRequest request = Request(c.mPath);
        request.mMaxBytes = c.mCap;
        const auto start = std::chrono::steady_clock::now();
        const HTTPFetchResult result = FetchHTTP(request);
        if (c.mFits)
        {
            ASSERT_TRUE(result.Succeeded()) << result.mErrorText;
            EXPECT_EQ(std::int64_t(result.mBody.size()), c.mCap);
        }
        else
        {
            EXPECT_EQ(result.mError, EFetchError::kTooLarge);
            // The message must name the cap in plain digits, for example 16777216 for 16 * 1024 *
            // 1024.
            EXPECT_NE(result.mErrorText.find(std::to_string(c.mCap)), std::string::npos) << result.mErrorText;
            EXPECT_TRUE(result.mBody.empty());
            // A body far over the cap must be given up early, not read to its end first.
            EXPECT_LT(Since(start).count(), 5000);
        }
    }
}

// The server promises 1000 bytes and sends 100. The status had already arrived, so it stays 200
// beside the error, and the partial body is dropped; a status of 200 alone therefore does not
// prove a complete page.
TEST_F(HTTPFetchTest, ADroppedConnectionIsAFailure)
{
    const HTTPFetchResult result = FetchHTTP(Request("/drop?length=1000&sent=100"));
    EXPECT_EQ(result.mError, EFetchError::kTransfer);
    EXPECT_TRUE(result.mBody.empty());
    EXPECT_EQ(result.mStatusCode, 200);
}

TEST_F(HTTPFetchTest, BasicCredentialsGoToTheirOriginOnly)
{
    // "p%3Ass" decodes to "p:ss". The colon is deliberate: Basic credentials join user and
    // password with a colon, so just the first one may separate them.
    HTTPFetchRequest request = Request("/auth/basic?user=anna&password=p%3Ass");
    EXPECT_EQ(FetchHTTP(request).mStatusCode, 401);
    request.mUser = "anna";
    request.mPassword = "p:ss";
    const HTTPFetchResult authorized = FetchHTTP(request);
    EXPECT_EQ(authorized.mStatusCode, 200);
    EXPECT_EQ(authorized.mBody, "authorized: anna");

    // Another port is another origin: the redirect there carries no password.
    HttpTestServer other;
    HTTPFetchRequest away = Request("/redirect/302?to=" + other.URL("/echo"));
    away.mFollowRedirects = true;
    away.mUser = "anna";
    away.mPassword = "p:ss";
    const HTTPFetchResult moved = FetchHTTP(away);
    ASSERT_TRUE(moved.Succeeded()) << moved.mErrorText;
    EXPECT_EQ(moved.mFinalURL, other.URL("/echo"));
    // The other server echoes the request it got, so a forwarded password would show here as an
    // Authorization field.
    EXPECT_EQ(moved.mBody.find("Authorization"), std::string::npos) << moved.mBody;
}

TEST_F(HTTPFetchTest, AShareReusesTheConnectionBetweenFetches)
{
    mSite.ClearRequests();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(FetchHTTP(Request("/sub/a.txt")).Succeeded());
    HttpTestServer::Stats stats = mSite.Server().GetStats();
    EXPECT_EQ(stats.mRequests, 3);
    EXPECT_EQ(stats.mConnections, 3); // without a share every fetch opens its own

    // Resets the connection count along with the requests, so the second half starts from zero.
    mSite.ClearRequests();
    {
        CCurlShare share;
        ASSERT_TRUE(share.IsValid());
        for (int i = 0; i < 3; ++i)
        {
            // Each fetch on a thread of its own, one after the other, as the crawl does.
            std::thread fetcher(
                [this, &share]
                {
                    HTTPFetchRequest request = Request("/sub/a.txt");
                    request.mShare = &share;
                    // EXPECT rather than ASSERT, as a return from this lambda would not end the
                    // test.
                    EXPECT_TRUE(FetchHTTP(request).Succeeded());
                });
            // Joining inside the loop keeps the fetches apart in time. Were they to overlap, one
            // connection might not serve them all and the count of 1 below would not hold.
            fetcher.join();
        }
    }
    stats = mSite.Server().GetStats();
    EXPECT_EQ(stats.mRequests, 3);
    EXPECT_EQ(stats.mConnections, 1);
}

TEST_F(HTTPFetchTest, FetchesThatOverlapOnAShareStillSucceed)
{
    CCurlShare share;
    // Atomic because four threads add to it at once. Each makes five fetches, giving the 20
    // expected at the end; a fetch counts when its body has 2 chunks of 10 bytes.
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, this]
            {
                for (int i = 0; i < 5; ++i)
                {
                    HTTPFetchRequest request = Request("/trickle?chunks=2&size=10&pause=0.01");
                    request.mShare = &share;
                    const HTTPFetchResult result = FetchHTTP(request);
                    if (result.Succeeded() && result.mBody.size() == 20)
                        ++succeeded;
                }
            });
    // Joins before the counter is read and before the share goes out of scope. Destroying a thread
    // that is still joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(succeeded.load(), 20);
}

TEST_F(HTTPFetchTest, UnverifiedCertificatesAreRefused)
{
    const std::filesystem::path key = mSandbox.Root() / "key.pem";
    const std::filesystem::path certificate = mSandbox.Root() / "cert.pem";
    // Makes a self-signed certificate for the server's own address, so the name matches and what
    // is left to refuse is the missing trust. "-nodes" leaves the key without a passphrase. The
    // test needs the openssl program and fails here without it.
    ASSERT_TRUE(
        RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1", "-keyout", key.string(), "-out", certificate.string()}));
    HttpTestServer tls({}, {"--tls-cert", certificate.string(), "--tls-key", key.string()});
    HTTPFetchRequest request;
    request.mURL = tls.URL("/echo");
    // Makes sure the server really speaks TLS; over plain HTTP the checks below would say nothing
    // about certificates.
    ASSERT_EQ(request.mURL.rfind("https://", 0), 0u);
    const HTTPFetchResult result = FetchHTTP(request);
    EXPECT_EQ(result.mError, EFetchError::kTLS) << result.mErrorText;
    EXPECT_TRUE(result.mBody.empty());
}
} // namespace
