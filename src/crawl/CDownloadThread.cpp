#include "CDownloadThread.h"

#include "CAppGlobals.h"
#include "CCrawlSession.h"
#include "CCrawlWindow.h"
#include "CHTTPFetcher.h"

#include <chrono>
#include <cstdio> // snprintf

bool CDownloadThread::sTransferBusy = false;

namespace
{
// Wakes the threads that wait for the transfer slot.
LThreadEvent& SlotFreed()
{
    static LThreadEvent event;
    return event;
}

std::string ElapsedText(std::chrono::steady_clock::duration inElapsed)
{
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(inElapsed).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string FileNameOf(const std::string& inURL)
{
    std::string path = inURL.substr(0, inURL.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

CDownloadThread::CDownloadThread(CGrabThread* inOwner, const std::string& inURL, SInt32 inIdleTimeout,
                                 bool inHeaderOnly, const std::string& inUserAgent, const std::string& inUser,
                                 const std::string& inPassword, CCrawlWindow* inWindow)
    : mOwner(inOwner), mURL(inURL), mIdleTimeout(inIdleTimeout), mHeaderOnly(inHeaderOnly),
      mUserAgent(inUserAgent), mUser(inUser), mPassword(inPassword), mWindow(inWindow)
{
    if (mUserAgent.empty() && gAppGlobals)
        mUserAgent = gAppGlobals->mUserAgent.c_str();
}

CDownloadThread::~CDownloadThread()
{
    if (mHoldsSlot)
    {
        sTransferBusy = false;
        SlotFreed().Signal();
    }
}

void CDownloadThread::ListenToMessage(MessageT inMessage, void*)
{
    if (inMessage == msg_DownloadCancel)
        Abort();
}

void CDownloadThread::Abort()
{
    mAbort.store(true);
    mWake.Signal();
}

void CDownloadThread::PostBytesRead(SInt64 inCount)
{
    if (inCount > 0)
        mReceived.fetch_add(inCount);
    mWake.Signal();
}

CCrawlSession* CDownloadThread::GetCrawlSession()
{
    return mWindow ? mWindow->GetCrawlSession() : nullptr;
}

void* CDownloadThread::Run()
{
    // One transfer at a time: the others wait without the run token.
    while (sTransferBusy)
    {
        SlotFreed().Reset();
        SlotFreed().Wait(std::chrono::milliseconds(1000));
        if (IsStopRequested() || mAbort)
        {
            BroadcastMessage(msg_DownloadAborted);
            return nullptr;
        }
    }
    sTransferBusy = mHoldsSlot = true;
    Transfer();
    BroadcastMessage(mCompleted ? msg_DownloadComplete : msg_DownloadAborted);
    return nullptr;
}

void CDownloadThread::Transfer()
{
    Say("Download initiated...");
    BroadcastMessage(msg_DownloadInitiated);
    CHTTPFetcher fetcher(mIdleTimeout, false, this);
    const int started = mHeaderOnly
                            ? fetcher.Head(mURL.c_str(), mUserAgent.c_str(), mUser.c_str(), mPassword.c_str())
                            : fetcher.Get(mURL.c_str(), mUserAgent.c_str(), mUser.c_str(), mPassword.c_str());
    if (started != 0)
    {
        Say("An error occurred: the transfer could not be started");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    CDownloadProgress progress{0, 0, FileNameOf(mURL)};
    while (!fetcher.IsFinished())
    {
        mWake.Reset();
        if (!fetcher.IsFinished())
            mWake.Wait(std::chrono::milliseconds(1000));
        if (IsFetchCancelled())
            fetcher.Cancel();
        const SInt64 received = mReceived.load();
        if (received != progress.mBytes)
        {
            progress.mBytes = received;
            Say("Downloading data...( " + std::to_string(received) + " bytes. )");
            BroadcastMessage(msg_DownloadProgress, &progress);
        }
        std::string elapsed = ElapsedText(std::chrono::steady_clock::now() - start);
        BroadcastMessage(msg_DownloadTime, &elapsed);
    }
    fetcher.WaitUntilFinished();
    if (!fetcher.mSucceeded)
    {
        if (mAbort || IsStopRequested())
            Say("Abort completed...");
        else
        {
            std::string text = "An error occurred: " + fetcher.mErrorText;
            Say(text);
            if (fetcher.mFailed)
                BroadcastMessage(msg_DownloadNetError, &text);
        }
        return;
    }
    mHeader.mStatusCode = SInt32(fetcher.mResponse.mStatusCode);
    mHeader.mStatusLine = fetcher.mResponse.mStatusLine;
    mHeader.mRawText = fetcher.mResponse.mRawText;
    BroadcastMessage(msg_DownloadHeader, &mHeader);
    fetcher.TakeData(mData);
    // The cookies of the responses go into the crawl's jar, as every crawl fetch does.
    if (CCrawlSession* session = GetCrawlSession(); session && session->mUseCookies)
        session->mCookies.Merge(fetcher.ReceivedCookies());
    progress.mBytes = progress.mTotal = mData.GetBufferLength();
    BroadcastMessage(msg_DownloadProgress, &progress);
    Say("Download completed...");
    mCompleted = true;
}
