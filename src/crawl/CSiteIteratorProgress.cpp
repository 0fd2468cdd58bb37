// The crawl's progress: the window's counters and level caption after every
// URL, the pause between URLs, and the notice mails (a progress picture every
// "Mail Period" minutes and a completion notice) sent through the application.

#include "CSiteIterator.h"

#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CCrawlServices.h"
#include "CCrawlWindow.h"
#include "CrawlOutputText.h"
#include "ThreadManager.h"
#include "URLLogin.h"

#include <chrono>
#include <string>

namespace
{
// A pane ID from its four characters.
constexpr OSType Pane(const char* inCode)
{
    return OSType(UInt8(inCode[0])) << 24 | OSType(UInt8(inCode[1])) << 16 | OSType(UInt8(inCode[2])) << 8 |
           OSType(UInt8(inCode[3]));
}

// The share of the level done, as the progress texts compute it: in single
// precision, truncated. A level of no URLs has done nothing (never a division by 0).
float LevelShare(SInt64 inIndex, SInt64 inCount)
{
    return inCount > 0 ? float(inIndex) / float(inCount) : 0.0f;
}

// The mail recipient after the preferences were read again; empty when none is set.
std::string MailRecipient()
{
    if (!gAppGlobals)
        return {};
    gAppGlobals->ReloadMailSettings();
    return gAppGlobals->mMailRecipient.c_str();
}

UInt64 SecondsBetween(MacTime inStart, MacTime inEnd)
{
    return inEnd > inStart ? UInt64(inEnd - inStart) : 0;
}
} // namespace

void CSiteIterator::PauseBetweenURLs(SInt32 inSeconds)
{
    if (IsClassicGrabber())
        mWindow->SetCaption(Pane("TASK"), " Idling");
    if (inSeconds > 0)
    {
        const std::string text =
            "Pausing " + std::to_string(inSeconds) + (inSeconds == 1 ? " second." : " seconds.");
        if (IsClassicGrabber())
            mWindow->Log(text.c_str());
        else
            mWindow->SetActivity(text.c_str());
        // Without the run token, so the other threads run meanwhile; a stop ends it at once.
        if (!mStopRequested)
            mStopEvent.Wait(std::chrono::seconds(inSeconds));
    }
    else
        YieldToAnyThread();
    UpdateProgress();
}

void CSiteIterator::UpdateProgress()
{
    if (IsClassicGrabber())
    {
        const auto number = [this](const char* inPane, SInt64 inValue)
        { mWindow->SetCaption(Pane(inPane), std::to_string(inValue).c_str()); };
        CFixedString256 startTime;
        FormatTimeWithSeconds(mStartTime, startTime);
        mWindow->SetCaption(Pane("STIM"), startTime.c_str());
        mNow = CurrentMacTime();
        CTextBuffer elapsed;
        AppendDuration(SecondsBetween(mStartTime, mNow), elapsed);
        mWindow->SetCaption(Pane("ETIM"), elapsed.c_str());
        number("UNAU", mUnauthorizedCount);
        number("REQU", mFilesGrabbed);
        number("BYTE", mBytesGrabbed);
        if (mConfiguration->misc.extractEmailAddresses)
            number("MAIL", mEmailAddresses.Count());
        if (mConfiguration->useCookies)
            number("COOK", mSession.mCookies.Count());
        number("LEVE", mLevel);
        number("CLFI", mLevelIndex);
        number("LFIL", mLevelCount);
        number("NXTL", mNextLevelURLs.Count());
        SInt64 minimum = 0;
        SInt64 maximum = 0;
        mWindow->GetBarRange(Pane("LPRO"), minimum, maximum);
        mWindow->SetBarValue(
            Pane("LPRO"), minimum + SInt64(float(maximum - minimum) * LevelShare(mLevelIndex, mLevelCount)));
    }
    else
    {
        std::string caption = std::to_string(mLevelIndex) + " of " + std::to_string(mLevelCount);
        if (mLevel < mConfiguration->linkDepth - 1)
        {
            const SInt64 next = mNextLevelURLs.Count();
            caption +=
                " (" + std::to_string(next) + (next == 1 ? " URL on next level)" : " URLs on next level)");
        }
        mWindow->SetLevelCaption(caption.c_str());
    }
    // The dock tile has no counterpart on this desktop: nothing more to draw.
}

void CSiteIterator::ClearProgress()
{
    if (!IsClassicGrabber())
        return;
    mWindow->SetBarValue(Pane("HPRO"), 0);
    for (const char* pane : {"HFIL", "HSIZ", "HTRA", "LEVE", "CLFI", "LFIL", "NXTL"})
        mWindow->SetCaption(Pane(pane), "");
    mWindow->SetBarValue(Pane("LPRO"), 0);
}

void CSiteIterator::StartMailTimer()
{
    StopMailTimer();
    if (MailRecipient().empty())
        return;
    // "Mail Period" is 32-bit minutes: a long period is a long interval, never a
    // count that wraps. A period of 0 or less would fire once only: the default instead.
    SInt64 minutes = gAppGlobals->mMailPeriod;
    if (minutes <= 0)
        minutes = 20;
    mMailTimer =
        GetCrawlServices().InstallTimer(10.0, double(minutes) * 60.0, [this] { SendProgressMail(); });
}

void CSiteIterator::StopMailTimer()
{
    if (mMailTimer != 0)
        GetCrawlServices().RemoveTimer(mMailTimer);
    mMailTimer = 0;
}

void CSiteIterator::SendProgressMail()
{
    CCrawlServices& services = GetCrawlServices();
    CCrawlNotice notice;
    notice.mProgressJPEG = services.RenderProgressJPEG(mLevel, mLevelIndex, mLevelCount);
    if (notice.mProgressJPEG.empty())
        return; // the next tick tries again
    notice.mTo = notice.mFrom = MailRecipient();
    if (notice.mTo.empty())
        return;
    const SInt32 percent = SInt32(LevelShare(mLevelIndex, mLevelCount) * 100.0f);
    notice.mSubject =
        "Quillfin: Level " + std::to_string(mLevel) + ", " + std::to_string(percent) + "% complete";
    mNow = CurrentMacTime();
    CTextBuffer elapsed;
    AppendDuration(SecondsBetween(mStartTime, mNow), elapsed);
    // A start URL's login stays out of the mail.
    notice.mBody = "Crawling \"" + URLWithoutLogin(mStartURL.mURLText.View()) + "\". Elapsed time: ";
    notice.mBody += elapsed.View();
    services.SendNotice(notice);
}

void CSiteIterator::SendCompletionMail()
{
    CCrawlNotice notice;
    notice.mTo = notice.mFrom = MailRecipient();
    if (notice.mTo.empty())
        return;
    notice.mSubject = "Quillfin: download complete.";
    CTextBuffer elapsed;
    AppendDuration(SecondsBetween(mStartTime, CurrentMacTime()), elapsed);
    notice.mBody =
        "Crawl of \"" + URLWithoutLogin(mStartURL.mURLText.View()) + "\" completed. Elapsed time: ";
    notice.mBody += elapsed.View();
    GetCrawlServices().SendNotice(notice);
}
