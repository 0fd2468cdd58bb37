#include "CQuickerGrabber.h"

#include "CAppGlobals.h"
#include "CCrawlServices.h"
#include "CQuickerGrabberList.h"
#include "CSiteIterator.h"
#include "DateTime.h"
#include "LThread.h"
#include "Preferences.h"
#include "ThreadManager.h"
#include "TransferProgressText.h"
#include "URLLogin.h"

#include <algorithm>
#include <cstring>
#include <utility>

CQuickerGrabber::CQuickerGrabber(bool inHasLogView, bool inMediaGrabber)
    : mHasLogView(inHasLogView), mMediaGrabber(inMediaGrabber), mStayInFolder(GetStayInFolder())
{
    ::pthread_mutex_init(&mQueueMutex, nullptr);
    if (mMediaGrabber)
    {
        mMediaLevels = GetNumberPreference(kPrefMediaGrabberLevels, 1);
        mMediaKind = GetNumberPreference(kPrefImageGrabberType, 1);
        mFlatten = GetSwitchPreference(kPrefFlattenWhenSaving, ESwitchRule::FalseRule);
    }
    gQuickerGrabbers.Append(this);
}

CCrawlRequest CQuickerGrabber::CrawlRequest(const CConfiguration& inConfiguration,
                                            const CURL& inStartURL) const
{
    CCrawlRequest request(ECrawlKind::kQuickerGrabber, inConfiguration, inStartURL);
    if (mMediaGrabber)
        request.mMode = ECrawlMode::kMedia;
    else if (mDownloadOnePage)
        request.mMode = ECrawlMode::kOnePage;
    request.mMediaKind = mMediaKind;
    request.mMediaLevels = mMediaLevels;
    request.mFlatten = FlattenWhenSaving();
    request.mStayInFolder = mStayInFolder;
    return request;
}

CQuickerGrabber::~CQuickerGrabber()
{
    gQuickerGrabbers.Remove(this);
    ::pthread_mutex_destroy(&mQueueMutex);
    mMessages.Clear();
}

void CQuickerGrabber::QueueMessage(std::string inText)
{
    if (::pthread_mutex_lock(&mQueueMutex) != 0)
        return;
    try
    {
        mMessages.Append(std::move(inText));
    }
    catch (...)
    {
        // Out of memory on a POSIX thread: the text is dropped, the queue stays whole.
    }
    ::pthread_mutex_unlock(&mQueueMutex);
}

void CQuickerGrabber::PostProgress(SInt64 inReceived, SInt64 inExpected, SInt64 inRate)
{
    QueueMessage(TransferProgressText(inReceived, inExpected, inRate));
}

void CQuickerGrabber::PostServerResponse(const char* inURL, const char* inResponseText)
{
    CFixedString256 now;
    FormatDateDescription(CurrentMacTime(), now);
    std::string response = inResponseText ? inResponseText : "";
    std::replace(response.begin(), response.end(), '\n', '\r');
    QueueMessage("\rURL: " + URLWithoutLogin(inURL ? inURL : "") + "\rDate-Time: " + now.c_str() +
                 "\rServer Response: \r" + response + "\r");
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
    }
    ::pthread_mutex_unlock(&inWindow->mQueueMutex);

    texts.Walk(
        [&](std::string& text)
        {
            if (!text.empty() && text[0] == '\r')
                inWindow->AppendLogLine(text.c_str());
            else
                inWindow->mTransferCaption.Assign(text.c_str());
        });
}

void CQuickerGrabber::AppendLogLine(const char* inText)
{
    if (gAppGlobals)
        gAppGlobals->WriteLogLine(inText);
    if (mHasLogView)
        mLogView.append(inText).append("\r");
    YieldToAnyThread();
}

void CQuickerGrabber::SetStatus(const char* inText)
{
    // The crawl shows URLs here ("Redirected to: " and the target): their
    // logins never reach the caption or a log.
    const std::string text = URLWithoutLogin(inText);
    mShown.mStatus.assign(text, 0, 255);
    if (gAppGlobals)
        gAppGlobals->WriteLogLine(text.c_str());
    if (mHasLogView)
        mLogView.append(text).append("\r");
}

void CQuickerGrabber::SetActivity(const char* inText)
{
    mShown.mActivity.assign(inText, std::min<std::size_t>(std::strlen(inText), 255));
}

void CQuickerGrabber::SetLevelCaption(const char* inText)
{
    mShown.mLevelCaption = inText;
}

void CQuickerGrabber::HideActivityCaptions()
{
    mShown.mActivityVisible = false;
    mShown.mLevelCaptionVisible = false;
}

void CQuickerGrabber::ShowLevelProgress(bool inShow)
{
    mShown.mLevelProgressVisible = inShow;
    if (!mDownloadOnePage)
        mShown.mLevelCaptionVisible = inShow;
}

void CQuickerGrabber::SetProgressRange(SInt64 inMinimum, SInt64 inMaximum)
{
    mShown.mProgressMinimum = inMinimum;
    mShown.mProgressMaximum = inMaximum;
}

void CQuickerGrabber::SetLevelProgress(SInt32 inLevel, SInt64 inValue)
{
    mShown.mProgressValue = inValue;
    if (!mDownloadOnePage)
        mShown.mLevelCaption = "Level: " + std::to_string(inLevel);
}

void CQuickerGrabber::UpdateProgressImage(SInt32 inLevel, SInt64 inIndex, SInt64 inCount)
{
    mShown.mProgressImage = GetCrawlServices().RenderProgressJPEG(inLevel, inIndex, inCount);
}

void CQuickerGrabber::StartPageSaved(const FSRef& inFile, const char* inStartHost, bool inSiteMapAvailable)
{
    mFileSaved = true;
    mShown.mProxyFile = inFile;
    mShown.mBrowseEnabled = true;
    if (inSiteMapAvailable)
        mShown.mSiteMapEnabled = true;
    mShown.mTitle.append(": ").append(inStartHost);
}

void CQuickerGrabber::ShowCrawlEnded()
{
    mState = kDone;
    if (mFileSaved)
    {
        mShown.mBrowseEnabled = true;
        mShown.mSearchEnabled = true;
        mShown.mSiteMapEnabled = false;
        mShown.mSiteMapVisible = false;
    }
    if (mDownloadOnePage)
        mShown.mRevealEnabled = true;
    mShown.mStartButtonMessage = FOUR_CHAR_CODE("DONE");
    mShown.mStartButtonTitle = "Done";
}

void CQuickerGrabber::Stop(bool inError)
{
    // A suspended crawl thread would never see the stop and never end.
    Resume();
    mShown.mPauseVisible = false;
    mAbortedByUser = true;
    if (CSiteIterator* crawl = GetCrawl())
    {
        crawl->Stop(inError);
        mState = kDone;
    }
}

void CQuickerGrabber::PauseForNetworkError()
{
    mState = kPaused;
    mPausedThread = LThread::GetCurrentThread();
    if (mPausedThread)
        mPausedThread->Suspend();
}

void CQuickerGrabber::Resume()
{
    if (mState != kPaused)
        return;
    mState = kRunning;
    if (LThread* thread = std::exchange(mPausedThread, nullptr))
        thread->Resume();
}
