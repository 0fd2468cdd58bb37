#pragma once
// One HTTP transfer with the program's defaults, the one that every fetch of the
// program runs on (FetchHTTP and the crawl's fetcher): http and https only (ftp
// on request), TLS verified, no signals, time-outs, a cap on the body, redirects
// followed one request at a time and only to http and https, compressed bodies
// (gzip, deflate, br) decoded as they arrive, HTTP/2 over TLS where the server
// offers it. The body cap and the sink see decoded bytes. The settings are
// typed; libcurl stays inside the network layer.
//
// Settings keep from one Perform to the next, so a handle may serve several
// requests in turn and reuse its connection. A setter that refuses its value
// returns false and makes the next Perform fail with that error without
// reaching the network. One thread at a time; the hooks and the body sink run
// on the thread that calls Perform.

#include "FetchError.h"
#include "HTTPHeaders.h"

#include <atomic>
#include <cstddef> // size_t
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CCurlShare;

enum class EHTTPMethod
{
    kGet,
    kHead,
    kPost,
};

struct FetchTimeouts
{
    std::int64_t mConnectMs = 10'000;
    // 0: none; else the whole fetch, redirects included, ends after this long.
    std::int64_t mTotalMs = 0;
    // 0: none; else the transfer fails (kTimeout) when less than
    // mMinBytesPerSecond arrive a second for this long (waiting for the response
    // head included). libcurl measures the speed once a second over the last few
    // seconds, so a value below 2 is coarse.
    std::int64_t mIdleSeconds = 0;
    // The rate under which a transfer counts as idle (at least 1).
    std::int64_t mMinBytesPerSecond = 1;
};

class CCurlEasy
{
public:
    // Receives each block of the body; false ends the transfer (kWrite). Bodies of
    // redirects that are followed never reach it.
    using BodySink = std::function<bool(const char* inBytes, std::size_t inCount)>;
    // Called about once a second and as data arrives: body bytes of the current
    // response so far, and its announced length (-1 when unknown).
    using ProgressHook = std::function<void(std::int64_t inReceived, std::int64_t inExpected)>;
    // Before each request (the first and every redirect followed): may add header
    // fields for that URL (a Cookie chosen for it).
    using RequestHook = std::function<void(const std::string& inURL, HTTPHeaderList& ioHeaders)>;
    // After each whole response, with the URL that answered it (redirects included).
    using ResponseHook = std::function<void(const std::string& inURL, const HTTPResponseHead& inHead)>;

    static constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

    CCurlEasy();
    // Cleans the handle up, then gives a borrowed share back.
    ~CCurlEasy();
    CCurlEasy(const CCurlEasy&) = delete;
    CCurlEasy& operator=(const CCurlEasy&) = delete;

    // Whether a URL may be fetched at all (see SetURL), without a transfer.
    static FetchStatus CheckURL(std::string_view inURL, bool inAllowFTP = false);

    // ---- the request
    // The URL of the next Perform. Refused: a scheme other than http and https
    // (and ftp after AllowFTP), a syntax libcurl rejects, a URL longer than the
    // limit set with SetMaxURLLength.
    bool SetURL(std::string_view inURL);
    void AllowFTP(bool inAllow) { mAllowFTP = inAllow; }
    // 0: no limit. Redirect targets are held to it too.
    void SetMaxURLLength(std::size_t inBytes) { mMaxURLLength = inBytes; }
    void SetMethod(EHTTPMethod inMethod) { mMethod = inMethod; }
    // The body of a POST and its Content-Type; refused when the type holds a line break.
    bool SetPostBody(std::string inBody, std::string inContentType = kFormContentType);
    // Further request header fields; refused when a name is empty or holds ':' or
    // white space, or a name or value holds a line break.
    bool SetHeaders(HTTPHeaderList inHeaders);
    // Empty: no User-Agent field. Refused when it holds a line break.
    bool SetUserAgent(std::string inUserAgent);
    // Basic credentials, sent with the first request (no challenge awaited) and to
    // the origin (scheme, host, port) of the URL that Perform starts with only,
    // never to another origin a redirect leads to. None when both are empty.
    void SetCredentials(std::string inUser, std::string inPassword);
    void SetTimeouts(const FetchTimeouts& inTimeouts) { mTimeouts = inTimeouts; }
    // Off: a redirect is a whole response (see RedirectURL). On: followed, at most
    // inMaxRedirects times; a POST answered by 301, 302 or 303 goes on as a GET.
    void SetRedirects(bool inFollow, int inMaxRedirects = 10);
    // 0: none; else a body larger than this fails the fetch (kTooLarge), refused
    // from its announced length or cut off as it arrives.
    void SetMaxBytes(std::int64_t inBytes) { mMaxBytes = inBytes; }
    // Certificates trusted instead of the system's (a PEM file); empty: the system's.
    void SetCAFile(std::string inPath) { mCAFile = std::move(inPath); }
    // Without a sink the body is dropped.
    void SetBodySink(BodySink inSink) { mSink = std::move(inSink); }
    void SetProgress(ProgressHook inHook) { mProgress = std::move(inHook); }
    void SetRequestHook(RequestHook inHook) { mRequestHook = std::move(inHook); }
    void SetResponseHook(ResponseHook inHook) { mResponseHook = std::move(inHook); }
    // When set, the transfer ends (kCancelled) soon after it turns true, at the
    // next block of data or within a second while none comes. Borrowed.
    void SetCancel(const std::atomic<bool>* inCancel) { mCancel = inCancel; }
    // Called on the transfer's thread about once a second while no data comes and
    // more often while it does, just before the cancel flag is looked at: a watch
    // that sets the flag ends the transfer there.
    void SetWatch(std::function<void()> inWatch) { mWatch = std::move(inWatch); }
    // Uses the share's connections for this handle's requests when no other
    // handle holds the share; true when it does.
    bool UseShare(CCurlShare& inShare);

    // Runs the request (and the redirects it follows) on the calling thread.
    FetchStatus Perform();

    // ---- results of the last Perform
    const HTTPResponseHead& Head() const { return mHead; }
    long StatusCode() const { return mHead.mStatusCode; }
    // The URL of the last request made (after the redirects followed).
    const std::string& EffectiveURL() const { return mURL; }
    // Where a redirect that was not followed points, resolved; empty when none.
    std::string RedirectURL() const;
    // The length the current response announces; -1 when unknown or when the
    // body is encoded (the announced length is that of the compressed bytes).
    std::int64_t ExpectedLength() const;
    // Body bytes of the last response handed to the sink.
    std::int64_t ReceivedBytes() const { return mReceived; }

private:
    struct Callbacks;
    friend struct Callbacks;

    bool Refuse(FetchStatus inStatus);
    FetchStatus PerformOne(EHTTPMethod inMethod, bool inSendLogin, std::int64_t inTimeLeftMs);
    bool IsFollowedRedirect() const;

    void* mHandle = nullptr;
    void* mRequestHeaders = nullptr; // curl_slist of the current request
    CCurlShare* mShare = nullptr;    // borrowed for this handle's life
    FetchStatus mRefused;            // the first refused setting

    std::string mURL;
    bool mAllowFTP = false;
    std::size_t mMaxURLLength = 0;
    EHTTPMethod mMethod = EHTTPMethod::kGet;
    std::string mPostBody;
    std::string mContentType = kFormContentType;
    HTTPHeaderList mHeaders;
    std::string mUserAgent;
    std::string mUser;
    std::string mPassword;
    FetchTimeouts mTimeouts;
    bool mFollowRedirects = false;
    int mMaxRedirects = 10;
    std::int64_t mMaxBytes = 0;
    std::string mCAFile;
    BodySink mSink;
    ProgressHook mProgress;
    RequestHook mRequestHook;
    ResponseHook mResponseHook;
    const std::atomic<bool>* mCancel = nullptr;
    std::function<void()> mWatch;

    // State of the current request.
    HTTPResponseHead mHead;
    bool mHeadComplete = false;
    bool mDiscardBody = false; // a redirect about to be followed
    bool mOverflow = false;
    bool mSinkRefused = false;
    std::int64_t mReceived = 0;
    char mErrorBuffer[256] = {};
};
