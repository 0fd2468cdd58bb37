#include "CHTTPFetcher.h"

#include "CAppGlobals.h"
#include "CCrawlSession.h"
#include "CFetchObserver.h"
#include "CThread.h"
#include "Preferences.h"
#include "URLLogin.h"

#include <cstring>
#include <system_error>

namespace
{
constexpr std::chrono::milliseconds kReportInterval(250);
// How often a waiting thread looks whether it was asked to stop.
constexpr std::chrono::milliseconds kStopCheckInterval(250);

bool CallerAskedToStop()
{
    const auto* thread = dynamic_cast<const CThread*>(LThread::GetCurrentThread());
    return thread && thread->IsStopRequested();
}

const char* MethodName(EHTTPMethod inMethod)
{
    switch (inMethod)
    {
    case EHTTPMethod::kHead:
        return "HEAD";
    case EHTTPMethod::kPost:
        return "POST";
    case EHTTPMethod::kGet:
        break;
    }
    return "GET";
}
} // namespace

CHTTPFetcher::CHTTPFetcher(SInt32 inTimeout, bool inWaitForThread, CFetchObserver* inObserver)
    : mPostBody("", 256), mCookieHeader("", 256), mTimeout(inTimeout > 0 ? inTimeout : 30),
      mWaitForThread(inWaitForThread), mObserver(inObserver)
{
}

CHTTPFetcher::~CHTTPFetcher()
{
    if (mWork)
    {
        Cancel();
        WaitUntilFinished();
    }
}

int CHTTPFetcher::Head(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword)
{
    return Start(EHTTPMethod::kHead, inURL, inUserAgent, inUser, inPassword, nullptr);
}

int CHTTPFetcher::Get(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword)
{
    return Start(EHTTPMethod::kGet, inURL, inUserAgent, inUser, inPassword, nullptr);
}

int CHTTPFetcher::Post(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword,
                       const CTextBuffer& inBody)
{
    return Start(EHTTPMethod::kPost, inURL, inUserAgent, inUser, inPassword, &inBody);
}

int CHTTPFetcher::Start(EHTTPMethod inMethod, const char* inURL, const char* inUserAgent, const char* inUser,
                        const char* inPassword, const CTextBuffer* inBody)
{
    if (mWork || IsFinished())
        return EBUSY;
    mMethod.Assign(MethodName(inMethod));
    mUserAgent.Assign(inUserAgent);
    mUser.Assign(inUser);
    mPassword.Assign(inPassword);
    if (inBody)
        mPostBody.AssignBytes(inBody->Text(), inBody->Length());
    else
        mPostBody.Clear();
    mAutoRedirect = gAppGlobals ? gAppGlobals->mAutoRedirect : GetAutoRedirect();

    const char* url = inURL ? inURL : "";
    if (std::strlen(url) > kMaxURLLength)
    {
        FinishWithoutThread(FetchFailure(
            EFetchError::kBadRequest, "the URL is longer than " + std::to_string(kMaxURLLength) + " bytes"));
        return 0;
    }
    mURL.Assign(url);
    // A link copied out of a page may still hold "&amp;" for '&'.
    mURL.DecodeEntities();
    mFinalURL = mURL;

    CCrawlSession* session = mObserver ? mObserver->GetCrawlSession() : nullptr;
    mWantsServerResponse = mObserver && mObserver->WantsServerResponse();
    CollectCookies(session);
    SetUpTransfer(inMethod, session);
    // What the transfer refuses (a scheme, a syntax) ends here, without a thread.
    if (!mTransfer->SetURL(mURL.View()))
    {
        FinishWithoutThread(mTransfer->Perform());
        return 0;
    }
    if (mRunOnCaller && !InMainThread())
    {
        mDeferred = true;
        if (mWaitForThread)
            WaitUntilFinished();
        return 0;
    }
    mWork = fetch_workers::Run([this] { ThreadMain(); });
    if (!mWork)
    {
        FinishWithoutThread(FetchFailure(EFetchError::kSetUp, "the fetch thread could not be started"));
        return EAGAIN;
    }
    if (mWaitForThread)
        WaitUntilFinished();
    return 0;
}

void CHTTPFetcher::SetUpTransfer(EHTTPMethod inMethod, CCrawlSession* inSession)
{
    // The transfer lives for one request only, so that it gives the crawl's
    // connections back as soon as it ends, whenever the fetcher goes.
    mTransfer = std::make_unique<CCurlEasy>();
    mTransfer->SetMaxURLLength(kMaxURLLength);
    mTransfer->SetUserAgent(mUserAgent.c_str());
    mTransfer->SetMethod(inMethod);
    if (inMethod == EHTTPMethod::kPost)
        mTransfer->SetPostBody(std::string(mPostBody.View()));
    // The login goes only with both parts, and inside a crawl only to its start
    // origin; the transfer keeps it to the first URL's origin across redirects.
    const bool login =
        !mUser.IsEmpty() && !mPassword.IsEmpty() && (!inSession || inSession->IsStartOrigin(mURL.View()));
    mTransfer->SetCredentials(login ? mUser.c_str() : "", login ? mPassword.c_str() : "");
    FetchTimeouts timeouts;
    // libcurl samples the transfer speed once a second, so a shorter limit would
    // cut off transfers that are merely slow to start.
    timeouts.mIdleSeconds = mTimeout < 2 ? 2 : mTimeout;
    timeouts.mMinBytesPerSecond = kMinBytesPerSecond;
    timeouts.mConnectMs = timeouts.mIdleSeconds * 1000;
    mTransfer->SetTimeouts(timeouts);
    SInt64 limit = mMaxBytes;
    if (inSession && inSession->mMaxBodyBytes > 0 && (limit <= 0 || inSession->mMaxBodyBytes < limit))
        limit = inSession->mMaxBodyBytes;
    mTransfer->SetMaxBytes(limit > 0 ? limit : 0);
    mTransfer->SetRedirects(mAutoRedirect, kMaxRedirects);
    mTransfer->SetCancel(&mCancel);
    mTransfer->SetCAFile(mCAFile);
    if (inSession)
        mTransfer->UseShare(inSession->Connections());
    else if (mShare)
        mTransfer->UseShare(*mShare);
    mTransfer->SetBodySink([this](const char* inBytes, std::size_t inCount)
                           { return Receive(inBytes, inCount); });
    mTransfer->SetProgress([this](std::int64_t, std::int64_t) { ReportProgress(false); });
    if (mUseCookies)
    {
        mTransfer->SetRequestHook([this](const std::string& inURL, HTTPHeaderList& ioHeaders)
                                  { AddCookieHeader(inURL, ioHeaders); });
        mTransfer->SetResponseHook([this](const std::string& inURL, const HTTPResponseHead& inHead)
                                   { TakeCookies(inURL, inHead); });
    }
}

void CHTTPFetcher::CollectCookies(CCrawlSession* inSession)
{
    mCookieHeader.Clear();
    mUseCookies = mCookiesGiven || (inSession && inSession->mUseCookies);
    if (!mUseCookies)
        return;
    // The fetch thread works on its own copy, to which the responses of redirects
    // add their cookies; the crawl's jar takes them after the fetch.
    if (!mCookiesGiven)
        mCookies = inSession->mCookies;
    mCookiesBefore = mCookies;
    FetchURLParts parts;
    if (SplitFetchURL(mURL.View(), parts))
        mCookies.BuildCookieHeader(parts.mHost.c_str(), parts.mCookiePath.c_str(), parts.mSecure,
                                   mCookieHeader);
}

void CHTTPFetcher::AddCookieHeader(const std::string& inURL, HTTPHeaderList& ioHeaders)
{
    // The first request carries the header chosen before the thread started;
    // each redirect followed gets the one for its own URL, with the cookies the
    // responses before it set.
    std::string header;
    if (mRequests++ == 0)
        header.assign(mCookieHeader.View());
    else
    {
        FetchURLParts parts;
        CTextBuffer text("", 256);
        if (SplitFetchURL(inURL, parts))
            mCookies.BuildCookieHeader(parts.mHost.c_str(), parts.mCookiePath.c_str(), parts.mSecure, text);
        header.assign(text.View());
    }
    if (!header.empty())
        ioHeaders.push_back({"Cookie", std::move(header)});
}

void CHTTPFetcher::TakeCookies(const std::string& inURL, const HTTPResponseHead& inHead)
{
    FetchURLParts parts;
    if (!SplitFetchURL(inURL, parts))
        return;
    for (const HTTPHeader& header : inHead.mHeaders)
    {
        if (header.mName != "set-cookie")
            continue;
        CCookieList cookies;
        ParseSetCookie(CTextBuffer(header.mValue.c_str(), 256), parts.mHost.c_str(),
                       parts.mCookiePath.c_str(), parts.mSecure, cookies);
        mCookies.Merge(cookies);
        for (const CCookie& cookie : cookies)
            mReceivedCookies.Append(cookie);
    }
}

void CHTTPFetcher::WaitUntilFinished()
{
    if (mDeferred)
    {
        mDeferred = false;
        RunHere();
        return;
    }
    if (!mWork)
        return;
    while (!mFinishedEvent.Wait(kStopCheckInterval))
        if (CallerAskedToStop() || (mObserver && mObserver->IsFetchCancelled()))
            Cancel();
    // The worker signalled the end: its last steps are moments away.
    mWork->Wait();
    mWork.reset();
}

void CHTTPFetcher::RunHere()
{
    // The stop requests a waiting thread would look at every so often are looked
    // at by the transfer itself, at each block and about once a second between.
    const auto* caller = dynamic_cast<const CThread*>(LThread::GetCurrentThread());
    mTransfer->SetWatch(
        [this, caller]
        {
            if ((caller && caller->IsStopRequested()) || (mObserver && mObserver->IsFetchCancelled()))
                Cancel();
        });
    RunWithoutToken([this] { ThreadMain(); });
}

void CHTTPFetcher::FinishWithoutThread(const FetchStatus& inStatus)
{
    mTransfer.reset();
    Finish(inStatus);
    mFinished.store(true, std::memory_order_release);
    mFinishedEvent.Signal();
}

void CHTTPFetcher::ThreadMain()
{
    mStartTime = mLastReport = std::chrono::steady_clock::now();
    mData.Clear();
    FetchStatus status = mTransfer->Perform();
    // The body buffer says why it refused the bytes.
    if (status.mError == EFetchError::kWrite && mSinkError == dskFulErr)
        status = FetchFailure(
            EFetchError::kDiskFull,
            std::string("the body stopped before it took the last 5%, at most 1 GiB, of the ") +
                (mData.GetSpillFolder().empty() ? "temporary folder's" : "download folder's") + " disk");
    mResponse = mTransfer->Head();
    mFinalURL.Assign(mTransfer->EffectiveURL().c_str());
    mTransfer.reset();
    Finish(status);
    // The last writes of the fetch thread: after the signal the caller may
    // destroy the fetcher.
    mFinished.store(true, std::memory_order_release);
    mFinishedEvent.Signal();
}

void CHTTPFetcher::Finish(const FetchStatus& inStatus)
{
    mSucceeded = inStatus.Ok();
    mError = inStatus.mError;
    mFailed = IsNetworkFailure(inStatus.mError);
    mErrorText = inStatus.mText;
    if (!mSucceeded)
        // A part of a body is never handed on as if it were the whole.
        mData.Clear();
    if (mSucceeded && mWantsServerResponse && mObserver)
        mObserver->PostServerResponse(URLWithoutLogin(mFinalURL.View()).c_str(),
                                      ServerResponseText(mResponse).c_str());
    ReportProgress(true);
    if (mObserver)
        mObserver->PostBytesRead(-1);
}

bool CHTTPFetcher::Receive(const char* inBytes, std::size_t inCount)
{
    if (const OSErr err = mData.ConcatenateBuffer(inBytes, SInt64(inCount)))
    {
        mSinkError = err;
        return false;
    }
    mTotalBytes += SInt64(inCount);
    const std::int64_t expected = mTransfer->ExpectedLength();
    if (expected >= 0)
    {
        if (mObserver && expected > 0 && SInt64(expected) != mContentLength)
            mObserver->PostExpectedLength(SInt64(expected));
        mContentLength = expected;
    }
    if (mObserver)
    {
        mObserver->PostBytesRead(SInt64(inCount));
        ReportProgress(false);
    }
    return true;
}

void CHTTPFetcher::ReportProgress(bool inForce)
{
    if (!mObserver)
        return;
    const auto now = std::chrono::steady_clock::now();
    const SInt64 seconds = std::chrono::duration_cast<std::chrono::seconds>(now - mStartTime).count();
    // Nothing in the first second (no rate to tell yet), and at most a few texts a
    // second, however small the blocks.
    if (seconds < 1 || (!inForce && now - mLastReport < kReportInterval))
        return;
    mLastReport = now;
    mObserver->PostProgress(mTotalBytes, mContentLength, mTotalBytes / seconds);
}

Ptr CHTTPFetcher::CopyData() const
{
    Ptr copy = nullptr;
    if (!mSucceeded || mData.IsEmpty() || !mData.CopyToNewPtr(&copy))
        return nullptr;
    return copy;
}

bool CHTTPFetcher::TakeData(CLDynamicBuffer& outData)
{
    if (!mSucceeded)
        return false;
    outData = std::move(mData);
    return true;
}

std::string ServerResponseText(const HTTPResponseHead& inResponse)
{
    // Lines end in LF alone, as the window expects them.
    std::string text;
    text.reserve(inResponse.mRawText.size());
    for (char c : inResponse.mRawText)
        if (c != '\r')
            text.push_back(c);
    // Without the blank line that ends the head.
    while (text.size() >= 2 && text.ends_with("\n\n"))
        text.pop_back();
    return text;
}

void FetchURLText(const char* inURL, CTextBuffer& outText)
{
    outText.Clear();
    // A longer URL is refused by the fetcher, never fetched cut.
    const std::string_view text(inURL ? inURL : "");
    if (!BeginsWithNoCase(text, "http://") && !BeginsWithNoCase(text, "https://"))
        return;
    CHTTPFetcher fetcher(CHTTPFetcher::kShortTimeout, false);
    if (fetcher.Get(inURL, gAppGlobals ? gAppGlobals->mUserAgent.c_str() : "", "", "") != 0)
        return;
    fetcher.WaitUntilFinished();
    // The same rule as the foundation's FetchURLString: only a 2xx answer is the page.
    if (fetcher.mSucceeded && IsSuccessStatus(fetcher.mResponse.mStatusCode))
        fetcher.mData.CopyToText(outText);
}
