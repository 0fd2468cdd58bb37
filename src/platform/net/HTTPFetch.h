#pragma once
// The synchronous fetch that every network use outside the crawl goes through
// (page titles, icons, image searches, probes): http and https only, TLS
// verified, connect and total time-outs, a cap on the body, redirects followed
// only on request and only to http and https. It blocks the calling thread for
// the whole transfer; any thread may call it.

#include "HTTPHeaders.h"

#include <atomic>
#include <cstdint>
#include <string>

class CCurlShare;

struct HTTPFetchRequest
{
    std::string mURL;
    std::string mMethod = "GET";                                    // "GET", "HEAD" or "POST"
    std::string mBody;                                              // sent with a POST
    std::string mContentType = "application/x-www-form-urlencoded"; // of a POST body
    std::string mUserAgent;                                         // empty: no User-Agent header
    std::string mUser; // Basic credentials for the URL's own origin; none when both are empty
    std::string mPassword;
    HTTPHeaderList mHeaders; // further request header fields (Cookie, Accept, ...)
    bool mFollowRedirects = false;
    long mMaxRedirects = 10;
    std::int64_t mConnectTimeoutMs = 10'000;
    std::int64_t mTotalTimeoutMs = 30'000;
    std::int64_t mMaxBytes = 16 * 1024 * 1024;  // a larger body fails the fetch (kTooLarge)
    CCurlShare* mShare = nullptr;               // connections kept between fetches; borrowed
    const std::atomic<bool>* mCancel = nullptr; // set to stop the fetch; borrowed
};

enum class HTTPFetchError
{
    kNone,
    kBadRequest,       // malformed URL, unknown method, a header field holding a line break
    kRefusedScheme,    // a URL or a redirect to a scheme other than http and https
    kConnect,          // host not found, connection refused
    kTLS,              // certificate not verified, handshake failed
    kTimeout,          // connect or total time-out
    kTooLarge,         // the body is larger than mMaxBytes
    kTooManyRedirects, // more than mMaxRedirects
    kCancelled,
    kTransfer, // the connection broke or the response was malformed
};

struct HTTPFetchResult
{
    HTTPFetchError mError = HTTPFetchError::kNone;
    std::string mErrorText; // a sentence for the user; empty on success
    long mStatusCode = 0;   // of the last response; 0 when none came
    std::string mStatusLine;
    std::string mFinalURL;    // after the redirects followed
    std::string mRedirectURL; // where a redirect that was not followed points, resolved
    HTTPHeaderList mHeaders;  // of the last response, names in lower case
    std::string mRawHeaders;
    std::string mBody; // bytes as received; empty unless the fetch succeeded

    // A whole response arrived, whatever its status code (404 included).
    bool Succeeded() const { return mError == HTTPFetchError::kNone; }
    const std::string* FindHeader(std::string_view inLowerName) const
    {
        return FindHTTPHeader(mHeaders, inLowerName);
    }
};

HTTPFetchResult FetchHTTP(const HTTPFetchRequest& inRequest);
