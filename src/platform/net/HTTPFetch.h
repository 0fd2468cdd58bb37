#pragma once
// The synchronous fetch that every network use outside the crawl goes through
// (page titles, icons, image searches, probes), on the program's one transfer
// (CCurlEasy): http and https only, TLS verified, connect and total time-outs, a
// cap on the body, redirects followed only on request and only to http and
// https. It blocks the calling thread for the whole transfer; any thread may
// call it.

#include "FetchError.h"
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
    std::string mCAFile; // certificates trusted instead of the system's; empty: the system's
};

struct HTTPFetchResult
{
    EFetchError mError = EFetchError::kNone;
    std::string mErrorText; // a sentence for the user; empty on success
    long mStatusCode = 0;   // of the last response; 0 when none came
    std::string mStatusLine;
    std::string mFinalURL;    // after the redirects followed
    std::string mRedirectURL; // where a redirect that was not followed points, resolved
    HTTPHeaderList mHeaders;  // of the last response, names in lower case
    std::string mRawHeaders;
    std::string mBody; // bytes as received; empty unless the fetch succeeded

    // A whole response arrived, whatever its status code (404 included).
    bool Succeeded() const { return mError == EFetchError::kNone; }
    // A whole response with a success status (2xx): the page asked for, not an
    // error page. What a caller that wants a URL's text takes.
    bool GotPage() const { return Succeeded() && IsSuccessStatus(mStatusCode); }
    const std::string* FindHeader(std::string_view inLowerName) const
    {
        return FindHTTPHeader(mHeaders, inLowerName);
    }
};

HTTPFetchResult FetchHTTP(const HTTPFetchRequest& inRequest);
