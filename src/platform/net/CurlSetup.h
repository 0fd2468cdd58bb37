#pragma once
// The libcurl set-up shared by every fetch of the program (the crawl's fetcher
// and the synchronous fetch helper): the global initialisation, the options
// every transfer takes, and the test of which URLs may be fetched at all.
// Internal to the network layer. This header never includes <curl/curl.h>: its
// `typedef void CURL` clashes with our URL record, so only the network layer's
// .cpp files include it.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

struct CurlOptions
{
    std::string mUserAgent; // empty: no User-Agent header
    // Basic credentials, sent with the first request (no challenge awaited) and
    // only to the URL's own scheme, host and port, never after a redirect elsewhere.
    std::string mUser;
    std::string mPassword;
    std::int64_t mConnectTimeoutMs = 10'000;
    std::int64_t mTotalTimeoutMs = 0; // 0: the whole transfer has no limit
    // 0: none; else the transfer fails when less than one byte a second arrives
    // for this long (waiting for the response head included).
    std::int64_t mIdleTimeoutSeconds = 0;
    // 0: none; else a response that announces a larger body is refused before it
    // comes. A body of unknown length is capped by the caller's write callback.
    std::int64_t mMaxBytes = 0;
    bool mFollowRedirects = false; // redirects go to http and https URLs only
    long mMaxRedirects = 10;
    bool mAllowFTP = false; // ftp:// URLs as well as http:// and https://
    // When set, the transfer stops (CURLE_ABORTED_BY_CALLBACK) soon after it turns
    // true, even while no data arrives. Borrowed: it must outlive the transfer.
    const std::atomic<bool>* mCancel = nullptr;
};

// libcurl's process-wide initialisation, done once whichever thread asks first;
// false when it failed (no transfer can run then).
bool CurlGlobalInit();

enum class URLCheck
{
    kFetchable,
    kOtherScheme, // a scheme other than http, https (and ftp when allowed): file, data, javascript...
    kMalformed,
};
// Whether inURL may be fetched; outReason gets a sentence for the user otherwise.
// The reason never repeats the URL, which may hold a password.
URLCheck CheckFetchURL(std::string_view inURL, bool inAllowFTP, std::string* outReason = nullptr);

// The libcurl results that every fetch reports alike: the server could not be
// reached, or its secure connection could not be verified.
enum class CurlConnectFailure
{
    kNone,
    kUnreachable,
    kUnverified,
};
CurlConnectFailure ConnectFailureOf(int inCurlCode);
