/*
 * Drives one download on behalf of a URL record and turns its messages into record fields and
 * window updates. Run starts the download and then loops until mDownload is null; ListenToMessage
 * clears that pointer on completion or abort and signals mWake. A skip only sets a flag there, and
 * the loop does the actual abort. The destructor reports the end to whoever waits on the done
 * event.
 */
#include "CGrabThread.h"

#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CDownloadThread.h"
#include "CSiteIterator.h"
#include "CURL.h"
#include "LThreadEvent.h"

#include <chrono>

namespace
{
constexpr OSType kStatusPane = FOUR_CHAR_CODE("TASK");
constexpr OSType kProgressBar = FOUR_CHAR_CODE("HPRO");
} // namespace

// Null strings become empty ones. The window comes from the record and may be null, so each use of
// it is guarded.
CGrabThread::CGrabThread(CURL& ioRecord, const char* inUserAgent, const char* inUser, const char* inPassword,
                         bool inHeaderOnly, LThreadEvent* inDoneEvent)
    : mRecord(&ioRecord), mUserAgent(inUserAgent ? inUserAgent : ""), mUser(inUser ? inUser : ""),
      mPassword(inPassword ? inPassword : ""), mHeaderOnly(inHeaderOnly), mWindow(ioRecord.mGrabber),
      mDoneEvent(inDoneEvent)
{
    ioRecord.mStatusCode = 0;
    ioRecord.mSucceeded = false;
    ioRecord.mDone = false;
    ioRecord.AddListener(this);
}

CGrabThread::~CGrabThread()
{
    if (mRecord)
    {
        mRecord->RemoveListener(this);
        // Set before the event is signalled, so that a waiter that wakes finds the flag already
        // true.
        mRecord->mDone = true;
    }
    if (mDoneEvent)
        mDoneEvent->Signal();
}

void* CGrabThread::Run()
{
    if (mWindow)
        mWindow->SetBarValue(kProgressBar, 0);
    // Entities are decoded in a copy, which leaves the record's own URL text as it was.
    CURLString url = mRecord->mURLText;
    url.DecodeEntities();
    SInt32 timeout = 0;
    if (mWindow && mWindow->GetCrawl())
        timeout = mWindow->GetCrawl()->mConfiguration->timeout;
    mDownload = new CDownloadThread(this, std::string(url.View()), timeout, mHeaderOnly, mUserAgent, mUser,
                                    mPassword, mWindow);
    // Listening starts before the thread is resumed, so no message of the download can be missed.
    mDownload->AddListener(this);
    mDownload->Resume();
    // Waits without the run token; the download's messages and a skip wake it.
    // A skip cancels the transfer and still waits for its end ('DAbt', within a
    // second): the transfer uses the crawl's connections, which must outlive it.
    bool aborted = false;
    while (mDownload)
    {
        if (mSkipped && !aborted)
        {
            mDownload->Abort();
            aborted = true;
        }
        mWake.Wait(std::chrono::milliseconds(1000));
        // Listeners change mDownload or mSkipped before they signal, and the loop tests both again
        // after this reset. A signal that falls between the wait and the reset therefore loses
        // nothing.
        mWake.Reset();
    }
    // The transfer may complete before the abort takes effect and set success to true; a skip
    // overrides that here.
    if (mSkipped)
        mRecord->mSucceeded = false;
    return nullptr;
}

void CGrabThread::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case msg_DownloadAvailable:
        ShowProgress(*static_cast<const CDownloadProgress*>(ioParam));
        break;
    case msg_DownloadProgress:
        if (static_cast<const CDownloadProgress*>(ioParam)->mBytes != 0)
            ShowProgress(*static_cast<const CDownloadProgress*>(ioParam));
        break;
    case msg_DownloadComplete:
        mRecord->mSucceeded = true;
        // Must come before mDownload is cleared: FinishTransfer takes the body from it and returns
        // early when it is null.
        FinishTransfer();
        mDownload = nullptr;
        mWake.Signal();
        break;
    case msg_DownloadAborted:
        mRecord->mSucceeded = false;
        mDownload = nullptr;
        mWake.Signal();
        break;
    case msg_DownloadHeader:
    {
        const auto* header = static_cast<const CResponseHeader*>(ioParam);
        mRecord->mHeaderText.AssignBytes(header->mRawText.data(), SInt64(header->mRawText.size()));
        mRecord->mStatusLine.AssignBytes(header->mStatusLine.data(), SInt64(header->mStatusLine.size()));
        mRecord->mStatusCode = header->mStatusCode;
        break;
    }
    case msg_DownloadText:
        if (mWindow)
            mWindow->SetCaption(kStatusPane, (" " + *static_cast<const std::string*>(ioParam)).c_str());
        break;
    case msg_DownloadNetError:
        if (mWindow)
            mWindow->Log(static_cast<const std::string*>(ioParam)->c_str());
        break;
    case msg_SkipURL:
        if (mWindow)
            mWindow->SetCaption(kStatusPane, " Skipping");
        mSkipped = true;
        mWake.Signal();
        break;
    case msg_BroadcasterDied:
        // With the pointer cleared, the destructor neither unregisters from the dead record nor
        // writes its done flag.
        if (ioParam == mRecord)
            mRecord = nullptr;
        break;
    default:
        break;
    }
}

void CGrabThread::FinishTransfer()
{
    if (mWindow)
        mWindow->SetCaption(kStatusPane, " Processing response");
    if (!mDownload)
        return;
    // The body is moved out, not copied, so the download no longer holds it afterwards.
    mRecord->mData = std::move(mDownload->Data());
    const CResponseHeader& header = mDownload->Header();
    mRecord->mHeaderText.AssignBytes(header.mRawText.data(), SInt64(header.mRawText.size()));
}

void CGrabThread::ShowProgress(const CDownloadProgress& inProgress)
{
    if (!mWindow)
        return;
    mWindow->SetCaption(FOUR_CHAR_CODE("HFIL"), inProgress.mName.c_str());
    mWindow->SetCaption(FOUR_CHAR_CODE("HSIZ"), std::to_string(inProgress.mTotal).c_str());
    if (inProgress.mBytes != 0)
        mWindow->SetCaption(FOUR_CHAR_CODE("HTRA"), std::to_string(inProgress.mBytes).c_str());
    // Without a known total there is no fraction to show, and a zero would be divided by below.
    if (inProgress.mTotal <= 0)
        return;
    SInt64 minimum = 0, maximum = 0;
    mWindow->GetBarRange(kProgressBar, minimum, maximum);
    // Scales the received share to the bar's range: with a range of 0 to 200, 512 of 2048 bytes
    // give 0.25 and a value of 50.
    const SInt64 value =
        minimum + SInt64(float(maximum - minimum) * (float(inProgress.mBytes) / float(inProgress.mTotal)));
    // The bar never moves back during a transfer.
    if (value > mBarValue)
    {
        mBarValue = value;
        mWindow->SetBarValue(kProgressBar, value);
    }
}
