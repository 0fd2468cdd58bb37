#include "CCurlEasy.h"

#include "CCurlShare.h"
#include "HttpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>

using testing_support::HttpTestServer;

namespace
{
std::chrono::milliseconds Since(std::chrono::steady_clock::time_point inStart)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inStart);
}

// The crawl's fetcher sets an idle time-out instead of a total one: a slow but
// steady transfer goes on, a silent server is given up.
TEST(CCurlEasy, IdleTimeOutEndsOnlyASilentTransfer)
{
    HttpTestServer server;
    CurlOptions options;
    // libcurl measures the speed once a second, so a limit of 1 second would be
    // too coarse to hold steady.
    options.mIdleTimeoutSeconds = 2;
    std::string error;

    CCurlEasy steady;
    ASSERT_TRUE(steady.Prepare(server.URL("/trickle?chunks=12&size=50&pause=0.25"), options, error)) << error;
    const int steadyCode = steady.Perform();
    EXPECT_EQ(steadyCode, 0) << steady.ErrorText(steadyCode);
    EXPECT_EQ(steady.StatusCode(), 200);

    CCurlEasy silent;
    ASSERT_TRUE(silent.Prepare(server.URL("/slow?delay=10"), options, error)) << error;
    const auto start = std::chrono::steady_clock::now();
    const int code = silent.Perform();
    EXPECT_NE(code, 0);
    EXPECT_LT(Since(start).count(), 6000);
    EXPECT_FALSE(silent.ErrorText(code).empty());
}

TEST(CCurlEasy, CollectsTheHeadAndRefusesOtherSchemes)
{
    HttpTestServer server;
    CurlOptions options;
    std::string error;
    CCurlEasy easy;
    ASSERT_TRUE(easy.Prepare(server.URL("/redirect/chain/1"), options, error)) << error;
    easy.AddRequestHeader("X-Probe: 1");
    ASSERT_EQ(easy.Perform(), 0);
    EXPECT_EQ(easy.Head().mStatusCode, 302);
    ASSERT_NE(FindHTTPHeader(easy.Head().mHeaders, "location"), nullptr);
    EXPECT_EQ(*FindHTTPHeader(easy.Head().mHeaders, "location"), "/redirect/chain/0");
    EXPECT_EQ(easy.RedirectURL(), server.URL("/redirect/chain/0"));

    options.mAllowFTP = true;
    CCurlEasy ftp;
    EXPECT_TRUE(ftp.Prepare("ftp://127.0.0.1/x", options, error)) << error;
    CCurlEasy file;
    EXPECT_FALSE(file.Prepare("file:///etc/passwd", options, error));
    EXPECT_NE(error.find("file"), std::string::npos) << error;
}

TEST(CCurlEasy, AShareIsLentToOneTransferAtATime)
{
    CCurlShare share;
    ASSERT_TRUE(share.IsValid());
    {
        CCurlEasy first;
        CCurlEasy second;
        EXPECT_TRUE(first.UseShare(share));
        EXPECT_TRUE(first.UseShare(share)); // asking again keeps it
        EXPECT_FALSE(second.UseShare(share));
    }
    CCurlEasy third; // given back when the borrower is gone
    EXPECT_TRUE(third.UseShare(share));
}
} // namespace
