#pragma once
// The libcurl side of CHTTPFetcher: one request after another (the fetcher
// follows redirects itself, hop by hop) on one easy handle with the program's
// defaults (CCurlEasy), so that every hop and every fetch of a crawl reuses the
// open connection through the crawl's share. Its .cpp is the only file of the
// crawl engine that includes <curl/curl.h>, and it never includes CURL.h.
//
// Used on the fetch's own thread only.

#include "CCurlEasy.h"
#include "HTTPHeaders.h"
#include "MacTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

class CCurlShare;

enum class EFetchMethod
{
    kGet,
    kHead,
    kPost,
};

enum class EFetchError
{
    kNone,
    kRefused,   // a URL that may not be fetched (scheme, syntax), a setting the library refused
    kConnect,   // host not found, connection refused, or the secure connection not verified
    kTimeout,   // nothing arrived for the idle time-out
    kCancelled, // the cancel flag was set
    kTransfer,  // the connection broke or the response was malformed
    kWrite,     // the received bytes could not be kept
};

struct FetchHop
{
    std::string mURL;
    EFetchMethod mMethod = EFetchMethod::kGet;
    const std::string* mBody = nullptr; // a POST's form body
    std::string mCookieHeader;          // empty: no Cookie header
    bool mSendLogin = false;            // Basic credentials with this request
};

class CFetchTransfer
{
public:
    // Receives each block of the body; returns false to end the transfer. inExpected
    // is the announced length, -1 when unknown.
    using Receiver = bool (*)(void* inContext, const char* inBytes, SInt64 inCount, SInt64 inExpected);

    struct Settings
    {
        std::string mUserAgent;
        std::string mUser;
        std::string mPassword;
        SInt64 mIdleTimeoutSeconds = 30;
        const std::atomic<bool>* mCancel = nullptr;
        CCurlShare* mShare = nullptr; // borrowed; outlives the transfer
        Receiver mReceiver = nullptr;
        void* mReceiverContext = nullptr;
    };

    explicit CFetchTransfer(const Settings& inSettings);
    ~CFetchTransfer();
    CFetchTransfer(const CFetchTransfer&) = delete;
    CFetchTransfer& operator=(const CFetchTransfer&) = delete;

    // Sends one request and reads its response; false with Error() set when no
    // whole response came. The head of the response is in Head() either way.
    bool Perform(const FetchHop& inHop);

    const HTTPResponseHead& Head() const { return mEasy.Head(); }
    // Where the response's redirect points, resolved against the request's URL;
    // empty when it is no redirect.
    std::string RedirectURL() const { return mEasy.RedirectURL(); }
    EFetchError Error() const { return mError; }
    const std::string& ErrorText() const { return mErrorText; }

private:
    static std::size_t ReceiveBody(char* inBytes, std::size_t inSize, std::size_t inCount, void* inTransfer);
    void Classify(int inCode);

    Settings mSettings;
    CCurlEasy mEasy;
    void* mRequestHeaders = nullptr; // curl_slist of the current hop
    bool mShared = false;
    bool mReceiverRefused = false;
    EFetchError mError = EFetchError::kNone;
    std::string mErrorText;
};
