#pragma once
// CHTTPFetcher: one HTTP request (HEAD, GET or form POST) on a POSIX thread of
// its own, over the network layer's transfer (CCurlEasy). The caller (the main
// thread or a cooperative thread) builds the fetcher, starts the request, then
// waits for it with WaitUntilFinished, which gives the run token up until the
// transfer ends; a stop request of the waiting thread, or of the observer's
// crawl (CFetchObserver::IsFetchCancelled), cancels the transfer within a second.
//
// What a request carries:
// - the user agent; for a POST the form body as application/x-www-form-urlencoded;
// - when the observer runs a crawl with cookies on, one Cookie header chosen from
//   a copy of the crawl's jar for each request (redirects included);
// - Basic credentials when both user name and password are given, sent with the
//   first request, only to the URL's own origin and, when the fetch belongs to a
//   crawl, only when that is the crawl's start origin.
// Redirects are followed by the transfer, one request at a time, when the
// "AutoRedirect" setting is on (at most kMaxRedirects); otherwise a redirect is a
// successful transfer whose response holds the status and the Location. An HTTP
// error status is a successful transfer too: the caller reads the status from
// the response.
//
// The time-out is an idle time-out: the transfer fails when less than
// kMinBytesPerSecond arrive a second for that many seconds (at least 2), however
// long it runs while data keeps coming at that rate. A server that trickles a
// few bytes a second can hold no fetch for ever.
// The body is kept in a data buffer that moves to a temporary file past 64 MB;
// that file never takes its disk's last room (the fetch then fails with
// kDiskFull), and a body larger than the crawl's size limit (CCrawlSession::
// mMaxBodyBytes) or SetMaxBytes is cut off as soon as it passes it (kTooLarge).
//
// Threads: the transfer is set up on the calling thread and run on the fetch
// thread (or, with RunOnCallingThread, on the calling thread while it waits). The caller reads nothing but
// IsFinished while the transfer runs, and writes only the cancel flag. The fetch thread writes only the
// fetcher and posts to the observer's mutex-guarded queues; it reads no crawl data (the cookies are copied
// before it starts). The destructor cancels a running transfer and waits for its thread.

#include "CCookieJar.h"
#include "CCurlEasy.h"
#include "CFixedString.h"
#include "CLDynamicBuffer.h"
#include "CTextBuffer.h"
#include "FetchError.h"
#include "FetchWorkers.h"
#include "HTTPHeaders.h"
#include "LThreadEvent.h"
#include "MacTypes.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

class CCrawlSession;
class CCurlShare;
class CFetchObserver;

class CHTTPFetcher
{
public:
    static constexpr int kMaxRedirects = 20;
    // The form POST and FetchURLText use this time-out.
    static constexpr SInt32 kShortTimeout = 10;
    // Slower than this over the whole time-out, a transfer is given up as timed out.
    static constexpr SInt64 kMinBytesPerSecond = 1024;

    // inTimeout: the idle time-out in seconds (30 when 0 or less). inWaitForThread:
    // the start operations return only when the transfer has ended. inObserver
    // (borrowed, may be null) receives progress and lends its crawl's cookies,
    // login rule and connections.
    CHTTPFetcher(SInt32 inTimeout, bool inWaitForThread, CFetchObserver* inObserver = nullptr);
    ~CHTTPFetcher();
    CHTTPFetcher(const CHTTPFetcher&) = delete;
    CHTTPFetcher& operator=(const CHTTPFetcher&) = delete;

    // Start the request; 0, or the error of creating the thread. A URL that may
    // not be fetched (not http or https, longer than 2,048 bytes) ends the fetch at
    // once, unsuccessful. The URL's HTML entities are decoded first ("&amp;"
    // becomes '&'), whatever the method. A fetcher serves one request.
    int Head(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword);
    int Get(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword);
    int Post(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword,
             const CTextBuffer& inBody);

    // The largest body to take, before the request starts (0: none; the crawl's
    // own limit applies too, the smaller one wins).
    void SetMaxBytes(SInt64 inBytes) { mMaxBytes = inBytes; }
    // The cookies to send, before the request starts, for a fetch without a crawl
    // session (one started ahead of its turn): the requests choose theirs from a
    // copy of the jar, as a crawl's fetch does from its session's.
    void UseCookies(const CCookieJar& inJar)
    {
        mCookiesGiven = true;
        mCookies = inJar;
    }

    // The transfer runs on the thread that waits for it, inside WaitUntilFinished
    // (or inside the start operation when it waits for the end), with the run token
    // given up, not on a worker thread: a crawl's request then costs no hand-over
    // between threads. Set before the request starts; the caller must then wait
    // with WaitUntilFinished, as IsFinished stays false until it does. Ignored on
    // the main thread, whose event loop must go on while a transfer runs.
    void RunOnCallingThread() { mRunOnCaller = true; }

    // Gives the run token up until the transfer has ended. When the calling
    // cooperative thread is asked to stop meanwhile, the transfer is cancelled.
    void WaitUntilFinished();
    bool IsFinished() const { return mFinished.load(std::memory_order_acquire); }
    // Ends the transfer at its next block of data, or within a second while none comes.
    void Cancel() { mCancel.store(true); }
    bool IsCancelled() const { return mCancel.load(); }

    // ---- results, valid once finished
    // A copy of the body in a new pointer block (the caller disposes of it with
    // DisposePtr); null when the transfer did not succeed or no byte came.
    Ptr CopyData() const;
    // Hands the body over (moved, never copied); false when the transfer did not succeed.
    bool TakeData(CLDynamicBuffer& outData);
    // The cookies the responses of the transfer set (redirects included), in
    // order, when the fetch belongs to a crawl with cookies on.
    const CCookieList& ReceivedCookies() const { return mReceivedCookies; }
    // With cookies on: the jar the requests chose from before the first one, and
    // that jar with every cookie the responses set (the same cookies the crawl's
    // jar takes after the fetch). Copies share their cookies until one changes.
    const CCookieJar& CookiesBefore() const { return mCookiesBefore; }
    const CCookieJar& CookiesAfter() const { return mCookies; }
    // The requests the transfer made (redirects included), counted with cookies on.
    int RequestCount() const { return mRequests; }

    CURLString mURL;      // the URL requested
    CURLString mFinalURL; // the URL of the last response, after the redirects followed
    CFixedString256 mUserAgent;
    CFixedString256 mUser;
    CFixedString256 mPassword;
    CFixedString256 mMethod; // "HEAD", "GET" or "POST"
    CTextBuffer mPostBody;
    CTextBuffer mCookieHeader; // the first request's Cookie header; empty when none went
    SInt64 mContentLength = 0; // announced by the response; 0 until known
    SInt32 mTimeout;
    SInt64 mTotalBytes = 0;
    bool mSucceeded = false; // a whole response arrived
    bool mFailed = false;    // the connection could not be made or broke (not a time-out or cancel)
    EFetchError mError = EFetchError::kNone; // why the transfer did not succeed
    bool mWaitForThread;
    bool mAutoRedirect = false; // taken from the settings when the request starts
    CFetchObserver* mObserver;
    // Connections kept between the fetches of a series outside a crawl (a batch
    // run); borrowed, set before the request starts. A crawl's own are used first.
    CCurlShare* mShare = nullptr;
    // Certificates trusted instead of the system's (a PEM file), set before the
    // request starts; empty: the system's.
    std::string mCAFile;
    HTTPResponseHead mResponse; // of the last response
    CLDynamicBuffer mData;
    std::string mErrorText; // why the transfer did not succeed; empty when it did

private:
    int Start(EHTTPMethod inMethod, const char* inURL, const char* inUserAgent, const char* inUser,
              const char* inPassword, const CTextBuffer* inBody);
    void CollectCookies(CCrawlSession* inSession);
    void SetUpTransfer(EHTTPMethod inMethod, CCrawlSession* inSession);
    // Ends a fetch that never reaches the network.
    void FinishWithoutThread(const FetchStatus& inStatus);
    void ThreadMain();
    // The transfer on the waiting thread (RunOnCallingThread).
    void RunHere();
    void Finish(const FetchStatus& inStatus);
    // The transfer's hooks, on the fetch thread.
    bool Receive(const char* inBytes, std::size_t inCount);
    void AddCookieHeader(const std::string& inURL, HTTPHeaderList& ioHeaders);
    void TakeCookies(const std::string& inURL, const HTTPResponseHead& inHead);
    void ReportProgress(bool inForce);

    std::unique_ptr<CCurlEasy> mTransfer; // from Start until the transfer ends
    std::atomic<bool> mCancel{false};
    std::atomic<bool> mFinished{false};
    LThreadEvent mFinishedEvent;
    std::shared_ptr<fetch_workers::CJobDone> mWork; // from Start until the caller has waited
    bool mRunOnCaller = false;
    bool mDeferred = false; // started, to run on the caller when it waits

    // Copied on the calling thread before the fetch thread starts.
    bool mUseCookies = false;
    bool mCookiesGiven = false; // UseCookies: the jar is the caller's, not a session's
    CCookieJar mCookies;
    CCookieJar mCookiesBefore;
    CCookieList mReceivedCookies;
    bool mWantsServerResponse = false;
    int mRequests = 0; // requests made by the transfer so far (redirects included)
    SInt64 mMaxBytes = 0;
    OSErr mSinkError = noErr; // why the body buffer refused a block

    std::chrono::steady_clock::time_point mStartTime;
    std::chrono::steady_clock::time_point mLastReport;
};

// A response head as the observer's log shows it: lines ending in LF alone,
// without the blank line that ends the head.
std::string ServerResponseText(const HTTPResponseHead& inResponse);

// The URL's page as text with a GET of kShortTimeout seconds, the program's user
// agent and no login; the text is emptied first and stays empty unless the URL
// begins with "http://" or "https://", the fetch succeeds and the final answer is
// a success (2xx): a caller that wants text wants the page, not an error page.
// Waits as CHTTPFetcher::WaitUntilFinished does.
void FetchURLText(const char* inURL, CTextBuffer& outText);
