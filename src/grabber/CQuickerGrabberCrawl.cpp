// The quick grabber window as the crawl's window: what the crawl thread shows in
// it, and the message queue the fetcher's POSIX threads fill.

#include "CQuickerGrabber.h"

#include "CAppGlobals.h"
#include "CCrawlServices.h"
#include "CDirtyText.h"
#include "CLogFile.h"
#include "CQuickTimeView.h"
#include "CQuickerGrabberList.h"
#include "CSiteIterator.h"
#include "DateTime.h"
#include "GrabberLinks.h"
#include "GrabberPanes.h"
#include "LChasingArrows.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "MacMemory.h"
#include "ThreadManager.h"
#include "TransferProgressText.h"
#include "URLLogin.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

using namespace grabber_panes;

namespace
{
// How often the progress picture and the media preview are drawn at most: the
// crawl reports for every URL, far more often than anyone can look.
constexpr auto kPictureInterval = std::chrono::milliseconds(250);

SInt32 ClampToInt32(SInt64 inValue)
{
    return SInt32(std::clamp<SInt64>(inValue, INT32_MIN, INT32_MAX));
}

// A caption's text: at most 255 characters, as the pane holds them.
std::string CaptionText(std::string_view inText)
{
    return std::string(inText.substr(0, 255));
}
} // namespace

void CQuickerGrabber::SetStatus(const char* inText)
{
    // The crawl shows URLs here ("Redirected to: " and the target): their logins
    // never reach the caption or a log.
    const std::string text = URLWithoutLogin(inText ? inText : "");
    mShown.SetText(mStatusCaption, CaptionText(text));
    if (gAppGlobals)
        gAppGlobals->WriteLogLine(text.c_str());
    if (mGrabLog)
    {
        (void)mGrabLog->AppendText(text.c_str());
        (void)mGrabLog->AppendText("\r");
    }
    mShown.AppendLog(mLogView, text + "\r");
}

void CQuickerGrabber::SetActivity(const char* inText)
{
    const std::string_view text(inText ? inText : "");
    mShown.SetText(mActivityCaption, CaptionText(text));
    if (mGrabLog)
    {
        (void)mGrabLog->Append(text.data(), SInt64(text.size()));
        (void)mGrabLog->AppendText("\r");
    }
}

void CQuickerGrabber::SetLevelCaption(const char* inText)
{
    mShown.SetText(mCurrentCaption, CaptionText(inText ? inText : ""));
}

void CQuickerGrabber::HideByteCaption()
{
    if (mTransferCaption)
        mTransferCaption->Hide();
}

void CQuickerGrabber::HideActivityCaptions()
{
    for (LPane* caption : {mActivityCaption, mCurrentCaption})
        if (caption)
            caption->Hide();
}

void CQuickerGrabber::ShowLevelProgress(bool inShow)
{
    if (mProgressBar)
        inShow ? mProgressBar->Show() : mProgressBar->Hide();
    if (mLevelCaption && !mDownloadOnePage)
        inShow ? mLevelCaption->Show() : mLevelCaption->Hide();
}

void CQuickerGrabber::SetProgressRange(SInt64 inMinimum, SInt64 inMaximum)
{
    mShown.SetRange(mProgressBar, ClampToInt32(inMinimum), ClampToInt32(std::max(inMaximum, inMinimum)));
}

void CQuickerGrabber::SetLevelProgress(SInt32 inLevel, SInt64 inValue)
{
    mShown.SetValue(mProgressBar, ClampToInt32(inValue));
    if (!mDownloadOnePage)
        mShown.SetText(mLevelCaption, "Level: " + std::to_string(inLevel));
}

void CQuickerGrabber::UpdateProgressImage(SInt32 inLevel, SInt64 inIndex, SInt64 inCount)
{
    if (!mProgressView)
        return;
    mPendingProgress = {inLevel, inIndex, inCount};
    mProgressPending = true;
}

void CQuickerGrabber::StartBusyIndicator()
{
    if (!mBusyIndicator)
        return;
    mBusyIndicator->Start();
    mBusyIndicator->Show();
}

void CQuickerGrabber::StopBusyIndicator()
{
    if (!mBusyIndicator)
        return;
    mBusyIndicator->Stop();
    mBusyIndicator->Hide();
}

void CQuickerGrabber::ShowMediaPreview(const FSRef& inFile)
{
    if (!mMediaView || !mPreviewsOn)
        return;
    mPendingMediaFile = inFile;
    mMediaPending = true;
}

void CQuickerGrabber::StartPageSaved(const FSRef& inFile, const char* inStartHost, bool inSiteMapAvailable)
{
    mFileSaved = true;
    mLastSavedFile = inFile;
    if (LPane* browse = FindPaneByID(kBrowseButton))
        browse->Enable();
    if (inSiteMapAvailable)
        if (LPane* siteMap = FindPaneByID(kSiteMapButton))
            siteMap->Enable();
    SetDescriptorText(GetDescriptorText() + ": " + (inStartHost ? inStartHost : ""));
}

void CQuickerGrabber::ShowCrawlEnded()
{
    mState = kDone;
    if (mFileSaved)
    {
        if (LPane* browse = FindPaneByID(kBrowseButton))
            browse->Enable();
        if (LPane* search = FindPaneByID(kSearchButton); search && GetGrabberLinks().mSearch)
            search->Enable();
        if (LPane* siteMap = FindPaneByID(kSiteMapButton))
        {
            siteMap->Disable();
            siteMap->Hide();
        }
    }
    if (mDownloadOnePage)
        if (LPane* reveal = FindPaneByID(kRevealButton))
            reveal->Enable();
    if (mPauseButton)
        mPauseButton->Hide();
    if (mStartButton)
    {
        mStartButton->SetValueMessage(msg_Done);
        mStartButton->SetDescriptorText("Done");
    }
}

// ---- the main thread's side of the crawl

void CQuickerGrabber::ShowPendingPictures()
{
    const auto now = std::chrono::steady_clock::now();
    if (mProgressPending && mProgressView && now - mLastProgressPicture >= kPictureInterval)
    {
        mProgressPending = false;
        mLastProgressPicture = now;
        const std::vector<unsigned char> picture = GetCrawlServices().RenderProgressJPEG(
            mPendingProgress.mLevel, mPendingProgress.mIndex, mPendingProgress.mCount);
        if (!picture.empty())
        {
            Handle data = NewHandleFromData(picture.data(), SInt64(picture.size()));
            mProgressView->SetImageHandle(data);
            DisposeHandle(data);
        }
    }
    if (mMediaPending && mMediaView && now - mLastMediaPicture >= kPictureInterval)
    {
        mMediaPending = false;
        mLastMediaPicture = now;
        mMediaView->SetImageFile(mPendingMediaFile);
    }
}

// ---- the queue

void CQuickerGrabber::QueueMessage(std::string inText, bool inProgress)
{
    if (::pthread_mutex_lock(&mQueueMutex) != 0)
        return;
    try
    {
        if (inProgress && mLastQueuedIsProgress && mMessages.Tail())
            mMessages.Tail()->mValue = std::move(inText);
        else
            mMessages.Append(std::move(inText));
        mLastQueuedIsProgress = inProgress;
    }
    catch (...)
    {
        // Out of memory on a POSIX thread: the text is dropped, the queue stays whole.
    }
    ::pthread_mutex_unlock(&mQueueMutex);
}

void CQuickerGrabber::PostProgress(SInt64 inReceived, SInt64 inExpected, SInt64 inRate)
{
    QueueMessage(TransferProgressText(inReceived, inExpected, inRate), true);
}

void CQuickerGrabber::PostServerResponse(const char* inURL, const char* inResponseText)
{
    CFixedString256 now;
    FormatDateDescription(CurrentMacTime(), now);
    std::string response = inResponseText ? inResponseText : "";
    std::replace(response.begin(), response.end(), '\n', '\r');
    QueueMessage("\rURL: " + URLWithoutLogin(inURL ? inURL : "") + "\rDate-Time: " + now.c_str() +
                     "\rServer Response: \r" + response + "\r",
                 false);
}

void CQuickerGrabber::DrainMessages(CQuickerGrabber* inWindow)
{
    CPooledList<std::string> texts;
    if (::pthread_mutex_lock(&inWindow->mQueueMutex) != 0)
        return;
    if (!inWindow->mMessages.IsEmpty())
    {
        texts = inWindow->mMessages;
        inWindow->mMessages.Clear();
        inWindow->mLastQueuedIsProgress = false;
    }
    ::pthread_mutex_unlock(&inWindow->mQueueMutex);

    // Shown after the mutex is released. The other threads get a turn once the
    // lines are in, not after each line: every turn costs two switches of threads.
    // The lines go to the program log in one write and to the log view with the
    // panes' next change, so a crawl that answers hundreds of URLs a second costs
    // the view a few changes a second, not one per line.
    std::string transfer;
    std::string logged;
    texts.Walk(
        [&](std::string& text)
        {
            if (!text.empty() && text[0] == '\r')
            {
                if (!logged.empty())
                    logged += '\r';
                logged += text;
                inWindow->mShown.KeepLog(inWindow->mLogView, std::move(text) + '\r');
            }
            else
                transfer = std::move(text);
        });
    if (!logged.empty())
    {
        if (gAppGlobals)
            gAppGlobals->WriteLogLine(logged.c_str());
        YieldToAnyThread();
    }
    if (!transfer.empty())
        inWindow->mShown.SetText(inWindow->mTransferCaption, CaptionText(transfer));
    const bool ended = inWindow->mCrawlThread && inWindow->mCrawlEnded.IsSignalled();
    inWindow->mShown.Apply(ended);
    inWindow->ShowPendingPictures();
    if (ended)
        inWindow->CrawlThreadEnded();
}

void CQuickerGrabber::AppendLogLine(const char* inText)
{
    if (gAppGlobals)
        gAppGlobals->WriteLogLine(inText);
    mShown.AppendLog(mLogView, std::string(inText) + "\r");
    YieldToAnyThread();
}
