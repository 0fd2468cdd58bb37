#include "CHTTPFetcher.h"

#include "CAppGlobals.h"
#include "CCrawlSession.h"
#include "CFetchObserver.h"
#include "CFetchTransfer.h"
#include "CThread.h"
#include "CurlSetup.h"
#include "Preferences.h"
#include "TextConversions.h"

#include <cstring>
#include <system_error>

namespace
{
constexpr std::chrono::milliseconds kReportInterval(250);
// How often a waiting thread looks whether it was asked to stop.
constexpr std::chrono::milliseconds kStopCheckInterval(250);

// The URL without any "user:password@", for what the observer shows.
std::string WithoutLogin(const std::string& inURL)
{
    const std::size_t scheme = inURL.find("://");
    if (scheme == std::string::npos)
        return inURL;
    const std::size_t hostEnd = std::min(inURL.find_first_of("/?#", scheme + 3), inURL.size());
    const std::size_t at = inURL.rfind('@', hostEnd);
    if (at == std::string::npos || at < scheme + 3)
        return inURL;
    return inURL.substr(0, scheme + 3) + inURL.substr(at + 1);
}

bool CallerAskedToStop()
{
    const auto* thread = dynamic_cast<const CThread*>(LThread::GetCurrentThread());
    return thread && thread->IsStopRequested();
}

const char* MethodName(EFetchMethod inMethod)
{
    switch (inMethod)
    {
    case EFetchMethod::kHead:
        return "HEAD";
    case EFetchMethod::kPost:
        return "POST";
    case EFetchMethod::kGet:
        break;
    }
    return "GET";
}
} // namespace

CHTTPFetcher::CHTTPFetcher(SInt32 inTimeout, bool inWaitForThread, CFetchObserver* inObserver)
    : mPostBody("", 256), mCookieHeader("", 256), mTimeout(inTimeout > 0 ? inTimeout : 30),
      mWaitForThread(inWaitForThread), mObserver(inObserver), mRequestMethod(EFetchMethod::kGet)
{
}

CHTTPFetcher::~CHTTPFetcher()
{
    if (mThread.joinable())
    {
        Cancel();
        WaitUntilFinished();
    }
}

int CHTTPFetcher::Head(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword)
{
    return Start(EFetchMethod::kHead, inURL, inUserAgent, inUser, inPassword, nullptr);
}

int CHTTPFetcher::Get(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword)
{
    return Start(EFetchMethod::kGet, inURL, inUserAgent, inUser, inPassword, nullptr);
}

int CHTTPFetcher::Post(const char* inURL, const char* inUserAgent, const char* inUser, const char* inPassword,
                       const CTextBuffer& inBody)
{
    return Start(EFetchMethod::kPost, inURL, inUserAgent, inUser, inPassword, &inBody);
}

int CHTTPFetcher::Start(EFetchMethod inMethod, const char* inURL, const char* inUserAgent, const char* inUser,
                        const char* inPassword, const CTextBuffer* inBody)
{
    if (mThread.joinable() || IsFinished())
        return EBUSY;
    mRequestMethod = inMethod;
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
        FinishWithoutThread("The URL is longer than " + std::to_string(kMaxURLLength) +
                            " bytes and was not fetched.");
        return 0;
    }
    mURL.Assign(url);
    // A link copied out of a page may still hold "&amp;" for '&'.
    mURL.DecodeEntities();
    mFinalURL = mURL;

    CCrawlSession* session = mObserver ? mObserver->GetCrawlSession() : nullptr;
    mShare = session ? &session->Connections() : nullptr;
    mWantsServerResponse = mObserver && mObserver->WantsServerResponse();
    CollectCookies(session);
    FetchURLParts parts;
    mLoginOrigin.clear();
    if (!mUser.IsEmpty() && !mPassword.IsEmpty() && SplitFetchURL(mURL.View(), parts) &&
        (!session || session->IsStartOrigin(mURL.View())))
        mLoginOrigin = parts.mOrigin;

    // What the transfer would refuse ends here, without a thread.
    std::string reason;
    if (CheckFetchURL(mURL.c_str(), false, &reason) != URLCheck::kFetchable)
    {
        FinishWithoutThread(reason);
        return 0;
    }
    try
    {
        mThread = std::thread(&CHTTPFetcher::ThreadMain, this);
    }
    catch (const std::system_error& error)
    {
        FinishWithoutThread("The fetch could not be started.");
        return error.code().value() ? error.code().value() : EAGAIN;
    }
    if (mWaitForThread)
        WaitUntilFinished();
    return 0;
}

void CHTTPFetcher::CollectCookies(CCrawlSession* inSession)
{
    mCookieHeader.Clear();
    mUseCookies = inSession && inSession->mUseCookies;
    if (!mUseCookies)
        return;
    // The fetch thread works on its own copy, to which the responses of redirects
    // add their cookies; the crawl's jar takes them after the fetch.
    mCookies = inSession->mCookies;
    FetchURLParts parts;
    if (SplitFetchURL(mURL.View(), parts))
        mCookies.BuildCookieHeader(parts.mHost.c_str(), parts.mCookiePath.c_str(), parts.mSecure,
                                   mCookieHeader);
}

void CHTTPFetcher::WaitUntilFinished()
{
    if (!mThread.joinable())
        return;
    while (!mFinishedEvent.Wait(kStopCheckInterval))
        if (CallerAskedToStop())
            Cancel();
    mThread.join();
}

void CHTTPFetcher::FinishWithoutThread(const std::string& inErrorText)
{
    Finish(false, EFetchError::kRefused, inErrorText);
    mFinished.store(true, std::memory_order_release);
    mFinishedEvent.Signal();
}

void CHTTPFetcher::ThreadMain()
{
    RunTransfer();
    // The last writes of the fetch thread: after the signal the caller may
    // destroy the fetcher.
    mFinished.store(true, std::memory_order_release);
    mFinishedEvent.Signal();
}

void CHTTPFetcher::RunTransfer()
{
    mStartTime = mLastReport = std::chrono::steady_clock::now();
    CFetchTransfer::Settings settings;
    settings.mUserAgent = mUserAgent.c_str();
    settings.mUser = mUser.c_str();
    settings.mPassword = mPassword.c_str();
    // libcurl samples the transfer speed once a second, so a shorter limit would
    // cut off transfers that are merely slow to start.
    settings.mIdleTimeoutSeconds = mTimeout < 2 ? 2 : mTimeout;
    settings.mCancel = &mCancel;
    settings.mShare = mShare;
    settings.mReceiver = &CHTTPFetcher::Receive;
    settings.mReceiverContext = this;
    CFetchTransfer transfer(settings);

    const std::string body(mPostBody.View());
    FetchHop hop;
    hop.mURL = mURL.c_str();
    hop.mMethod = mRequestMethod;
    hop.mBody = &body;
    for (int redirects = 0;; ++redirects)
    {
        FetchURLParts parts;
        SplitFetchURL(hop.mURL, parts);
        if (redirects == 0)
            hop.mCookieHeader.assign(mCookieHeader.View());
        else if (mUseCookies)
        {
            CTextBuffer header("", 256);
            mCookies.BuildCookieHeader(parts.mHost.c_str(), parts.mCookiePath.c_str(), parts.mSecure, header);
            hop.mCookieHeader.assign(header.View());
        }
        hop.mSendLogin = !mLoginOrigin.empty() && parts.mOrigin == mLoginOrigin;

        mData.Clear();
        mTotalBytes = 0;
        mContentLength = 0;
        mWriteFailed = false;
        const bool whole = transfer.Perform(hop);
        mResponse = transfer.Head();
        mFinalURL.Assign(hop.mURL.c_str());
        if (!whole)
        {
            Finish(false, mWriteFailed ? EFetchError::kWrite : transfer.Error(), transfer.ErrorText());
            return;
        }
        if (mUseCookies)
        {
            for (const HTTPHeader& header : mResponse.mHeaders)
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

        const long status = mResponse.mStatusCode;
        const std::string next = transfer.RedirectURL();
        if (!mAutoRedirect || next.empty() || status < 300 || status > 399)
            break;
        if (redirects + 1 > kMaxRedirects)
        {
            Finish(false, EFetchError::kRefused,
                   "Stopped after " + std::to_string(kMaxRedirects) + " redirects (a redirect loop?).");
            return;
        }
        if (next.size() > kMaxURLLength)
        {
            Finish(false, EFetchError::kRefused, "A redirect led to a URL longer than the limit.");
            return;
        }
        // As browsers do: a POST answered by 301, 302 or 303 goes on as a GET.
        if (hop.mMethod == EFetchMethod::kPost && (status == 301 || status == 302 || status == 303))
            hop.mMethod = EFetchMethod::kGet;
        hop.mURL = next;
    }
    Finish(true, EFetchError::kNone, std::string());
}

void CHTTPFetcher::Finish(bool inSucceeded, EFetchError inError, const std::string& inErrorText)
{
    mSucceeded = inSucceeded;
    mFailed = inError == EFetchError::kConnect || inError == EFetchError::kTransfer;
    mErrorText = inErrorText;
    if (!inSucceeded)
        // A part of a body is never handed on as if it were the whole.
        mData.Clear();
    if (inSucceeded && mWantsServerResponse && mObserver)
    {
        // Lines end in LF alone, as the window expects them.
        std::string text;
        text.reserve(mResponse.mRawText.size());
        for (char c : mResponse.mRawText)
            if (c != '\r')
                text.push_back(c);
        // Without the blank line that ends the head.
        while (text.size() >= 2 && text.ends_with("\n\n"))
            text.pop_back();
        mObserver->PostServerResponse(WithoutLogin(mFinalURL.c_str()).c_str(), text.c_str());
    }
    ReportProgress(true);
    if (mObserver)
        mObserver->PostBytesRead(-1);
}

bool CHTTPFetcher::Receive(void* inFetcher, const char* inBytes, SInt64 inCount, SInt64 inExpected)
{
    CHTTPFetcher& fetcher = *static_cast<CHTTPFetcher*>(inFetcher);
    if (fetcher.mCancel.load())
        return false;
    if (fetcher.mData.ConcatenateBuffer(inBytes, inCount) != noErr)
    {
        fetcher.mWriteFailed = true;
        return false;
    }
    fetcher.mTotalBytes += inCount;
    if (inExpected >= 0)
        fetcher.mContentLength = inExpected;
    if (fetcher.mObserver)
    {
        fetcher.mObserver->PostBytesRead(inCount);
        fetcher.ReportProgress(false);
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

void FetchURLText(const char* inURL, CTextBuffer& outText)
{
    outText.Clear();
    // A longer URL is refused by the fetcher, never fetched cut.
    const std::string_view text(inURL ? inURL : "");
    const auto beginsWith = [&](std::string_view inPrefix)
    {
        return text.size() >= inPrefix.size() &&
               CompareNoCase(text.data(), inPrefix.data(), inPrefix.size()) == 0;
    };
    if (!beginsWith("http://") && !beginsWith("https://"))
        return;
    CHTTPFetcher fetcher(CHTTPFetcher::kShortTimeout, false);
    if (fetcher.Get(inURL, gAppGlobals ? gAppGlobals->mUserAgent.c_str() : "", "", "") != 0)
        return;
    fetcher.WaitUntilFinished();
    if (fetcher.mSucceeded)
        fetcher.mData.CopyToText(outText);
}
