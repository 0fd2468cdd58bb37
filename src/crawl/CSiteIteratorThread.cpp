#include "CSiteIteratorThread.h"

#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CSiteIterator.h"
#include "CrawlOutputText.h"
#include "LThreadEvent.h"

#include <string>
#include <utility>

namespace
{
// The second window class's states.
constexpr SInt32 kCrawlRunning = 1;
constexpr SInt32 kCrawlDone = 2;
} // namespace

CSiteIteratorThread::CSiteIteratorThread(CCrawlWindow& inWindow, CCrawlRequest inRequest)
    : mRequest(std::move(inRequest)), mStartTime(CurrentMacTime()), mWindow(&inWindow),
      mClassic(mRequest->mKind == ECrawlKind::kGrabber)
{
    if (!mClassic)
        mWindow->StartBusyIndicator();
}

CSiteIteratorThread::~CSiteIteratorThread()
{
    if (mSiteIterator && !mClassic)
        mWindow->StopBusyIndicator();
    mEndTime = CurrentMacTime();
    mElapsed = mEndTime - mStartTime;
    if (mSiteIterator && !mClassic)
    {
        CTextBuffer text("", 256);
        if (mSiteIterator->mStoppedOnError)
            text.Assign(
                "The download was aborted because an error occurred. Please check you network connectivity.");
        else
        {
            // A crawl with failures never ends as a plain "Done": it says how many
            // URLs failed, and one that saved nothing says so.
            const SInt64 failed = mSiteIterator->mErrorCount;
            std::string head = "Done. ";
            if (mWindow->WasAbortedByUser())
                head = "Aborted. ";
            else if (failed > 0 && mSiteIterator->mFilesSaved == 0)
                head = "Failed: nothing was saved, " + FailedURLsText(failed) + ". ";
            else if (failed > 0)
                head = "Done, but " + FailedURLsText(failed) + ". ";
            text.Assign(head.c_str());
            text.Append("Elapsed time = ");
            // A crawl shorter than a second still says how long it took.
            if (mElapsed <= 0)
                text.Append("less than 1 sec ");
            else
                AppendDuration(UInt64(mElapsed), text);
        }
        mWindow->SetStatus(text.c_str());
        mWindow->HideLevelProgress();
        mWindow->HideByteCaption();
    }
    delete mSiteIterator;
    mSiteIterator = nullptr;
    if (mEndEvent)
        mEndEvent->Signal();
}

void CSiteIteratorThread::StopCrawl(bool inError)
{
    // While the crawl object is being built (its start URL's HEAD), the window
    // already knows it; before that, the stop waits for it.
    if (CSiteIterator* crawl = mSiteIterator ? mSiteIterator : mWindow->GetCrawl())
        crawl->Stop(inError);
    else
    {
        mStopPending = true;
        mStopPendingError = mStopPendingError || inError;
    }
}

bool CSiteIteratorThread::StoppedOnError() const
{
    return mSiteIterator && mSiteIterator->mStoppedOnError;
}

void* CSiteIteratorThread::Run()
{
    try
    {
        if (mClassic)
        {
            mWindow->SetPaneEnabled(FOUR_CHAR_CODE("CNCL"), true);
            mWindow->SetCaption(FOUR_CHAR_CODE("CNCL"), "Stop");
            mWindow->SetCaption(FOUR_CHAR_CODE("Star"), "Pause");
            mWindow->SetPaneEnabled(FOUR_CHAR_CODE("Bwse"), true);
            mWindow->SetCrawlState(kCrawlRunning);
            const CMiscSettings& misc = mRequest->mConfiguration.misc;
            if (misc.generateEmail)
            {
                mWindow->SetCaption(FOUR_CHAR_CODE("TASK"), " Sending start mail");
                mWindow->SendNotice(misc.startMessage.c_str());
            }
        }
        CCrawlRequest request = std::move(*mRequest);
        mRequest.reset();
        mSiteIterator = new CSiteIterator(*mWindow, std::move(request));
        if (mStopPending)
            mSiteIterator->Stop(mStopPendingError);
        mSiteIterator->Crawl();
        WriteOutputs();
        // The configuration as the crawl's modes left it.
        const CMiscSettings& misc = mSiteIterator->mConfiguration->misc;
        if (mClassic && misc.generateEmail)
        {
            mWindow->SetCaption(FOUR_CHAR_CODE("TASK"), " Sending finish mail");
            mWindow->SendNotice(misc.finishMessage.c_str());
        }
    }
    catch (const CStopException&)
    {
        // Quit or the window's own stop: no outputs, but the window still ends.
        mWindow->Stop(false);
    }
    ShowFinished();
    return nullptr;
}

void CSiteIteratorThread::WriteOutputs()
{
    // The crawl's own configuration: its driver may have turned the site map on.
    const CConfiguration& configuration = *mSiteIterator->mConfiguration;
    const CMiscSettings& misc = configuration.misc;
    const char* folder = misc.logFolder.c_str();
    if (misc.generateSiteMap)
        mSiteIterator->WriteSiteMap(misc.siteMapSuffixes, folder, misc.siteMapFormat, misc.siteMapSuffixMode,
                                    false);
    if (misc.extractEmailAddresses)
        mSiteIterator->WriteEmailFile(folder);
    if (configuration.useCookies)
        mSiteIterator->SaveCookies(folder);
}

void CSiteIteratorThread::ShowFinished()
{
    if (mClassic)
    {
        mWindow->SetCrawlState(kCrawlDone);
        mWindow->SetPaneEnabled(FOUR_CHAR_CODE("CNCL"), true);
        mWindow->SetCaption(FOUR_CHAR_CODE("CNCL"), "Done");
        mWindow->SetPaneEnabled(FOUR_CHAR_CODE("Star"), false);
        mWindow->SetCaption(FOUR_CHAR_CODE("Star"), "Start");
        mWindow->SetCaption(FOUR_CHAR_CODE("TASK"), "Idle");
        if (mWindow->HasSavedFile())
        {
            mWindow->SetPaneEnabled(FOUR_CHAR_CODE("Bwse"), true);
            mWindow->SetPaneEnabled(FOUR_CHAR_CODE("SMAP"), false);
            mWindow->SetPaneVisible(FOUR_CHAR_CODE("SMAP"), false);
        }
        CFixedString256 finished;
        FormatTimeWithSeconds(CurrentMacTime(), finished);
        mWindow->SetCaption(FOUR_CHAR_CODE("FTIM"), finished.c_str());
    }
    mWindow->ShowCrawlEnded();
    // No dock tile to restore on this desktop.
}
