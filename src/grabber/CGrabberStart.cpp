// The second grabber window's grab: its start, pause, resume, stop and close,
// what the crawl writes into it, and the operations over every listed window.

#include "CGrabber.h"

#include "CAppGlobals.h"
#include "CCrawlServices.h"
#include "CDDTextField.h"
#include "CDirtyText.h"
#include "CGrabberList.h"
#include "CLogFile.h"
#include "CRecentItems.h"
#include "CSiteIterator.h"
#include "CSiteIteratorThread.h"
#include "CTimeThread.h"
#include "ConfigurationMenu.h"
#include "DateTime.h"
#include "GrabStart.h"
#include "GrabberPanes.h"
#include "LApplication.h"
#include "LChasingArrows.h"
#include "LControl.h"
#include "LDialogBox.h"
#include "LException.h"
#include "LPopupButton.h"
#include "LProgressBar.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"
#include "ThreadManager.h"
#include "URLLogin.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

using namespace grabber_panes;

namespace
{
// Cuts blanks and line ends from both ends. For two spaces, "a.b" and a CR, first is 2 and the
// last kept index 4, so three characters are taken from 2.
std::string Trimmed(const std::string& inText)
{
    const std::size_t first = inText.find_first_not_of(" \t\r\n");
    // Text of blanks only must return here: substr throws when its start lies past the end.
    if (first == std::string::npos)
        return {};
    return inText.substr(first, inText.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

// The crawl thread holds a reference to this window, so the members must outlive it. The order is
// therefore to resume, stop, wait for the end, and only then leave the list and close the log.
CGrabber::~CGrabber()
{
    if (mClock)
        mClock->Stop(); // it ends at its next turn without touching the caption again
    mClock = nullptr;
    // A suspended thread could never reach its end. Resume sets the state to running, so the next
    // test then stops the crawl.
    if (mState == kPaused)
        Resume();
    if (mState == kRunning)
        Stop(false);
    while (mCrawlThread && !mCrawlEnded.IsSignalled())
    {
        // Waits in steps of 100 ms. If a step passes without the signal and there is no crawl
        // object to carry the stop, the thread itself is asked again.
        if (!mCrawlEnded.Wait(std::chrono::milliseconds(100)) && GetCrawl() == nullptr)
            mCrawlThread->Stop();
    }
    mCrawlThread = nullptr;
    // From here on, closings still posted for this window find it unlisted and leave it alone.
    gGrabbers.Remove(this);
    if (mGrabLog)
        mGrabLog->Close();
}

void CGrabber::Start()
{
    // The pointer stays set until CrawlThreadEnded has noticed the end, so a new grab cannot reuse
    // the end event and configuration of one still finishing.
    if (mCrawlThread)
        return;
    mAbortedByUser = false;
    const std::string typed = Trimmed(mURLField->GetText());
    if (typed.empty())
    {
        SysBeep(30);
        Log("The starting URL is empty!");
        return;
    }
    mURLField->Disable();
    if (mRecentPopup)
        mRecentPopup->Disable();
    // The text goes through URLWithoutLogin before it is kept, as log lines do in Log.
    if (gAppGlobals && gAppGlobals->mRecentItems)
        gAppGlobals->mRecentItems->AddProgramText(URLWithoutLogin(typed));
    const std::string name = ConfigurationName();
    if (mConfigurationPopup)
        mConfigurationPopup->Disable();
    // Loaded anew at each start. The site map, the notices and the grab log then use this copy,
    // whatever the popup shows later.
    grab_start::LoadWindowConfiguration(mConfiguration, name.c_str());
    if (!grab_start::EnsureDownloadFolder(mConfiguration))
    {
        Log("The download folder for the selected configuration could not be found or created. Please create "
            "it "
            "manually.");
        if (mStartButton)
            mStartButton->Disable();
        return;
    }
    StartBusyIndicator();

    std::string url = grab_start::StartURLText(mConfiguration, typed);
    // The call may change url. The field and the crawl both get the result, so the user sees the
    // address really grabbed.
    if (grab_start::FollowRedirections(mConfiguration, url) > 0)
        Log("Note: The starting URL was redirected.");
    mURLField->SetText(url);
    CURL startURL;
    // A text that parses but names no host is refused too.
    if (!startURL.SetText(url.c_str()) || startURL.mHost.IsEmpty())
    {
        SysBeep(30);
        Log("The starting URL cannot be used.");
        // When no dialog may be shown, the beep and the log line above have to do.
        if (CanRunModalWindows())
        {
            StDialogHandler dialog(PPob_UnusableStartURL, this);
            dialog.WaitForAnswer({msg_OK});
        }
        ReturnToIdle();
        return;
    }
    // Opened before the thread exists, so the crawl's first lines can go in. A failure to open
    // does not stop the grab.
    if (mConfiguration.misc.generateLog)
    {
        mGrabLog = std::make_unique<CLogFile>();
        (void)mGrabLog->Open(grab_start::GrabLogPath(mConfiguration, startURL, ".log").c_str(),
                             CLogFile::Access::kPrivate);
    }
    // The event may still be signalled from an earlier grab; left so, CEndWatch would take the new
    // thread for ended at once.
    mCrawlEnded.Reset();
    CCrawlRequest request(ECrawlKind::kGrabber, mConfiguration, startURL);
    request.mStayInFolder = mStayInFolder;
    auto* thread = new CSiteIteratorThread(*this, std::move(request));
    try
    {
        thread->Resume();
    }
    catch (const LException& error)
    {
        // No thread could be made: the object never ran, so it is deleted here.
        delete thread;
        Log((std::string("The grab could not be started: ") + error.what()).c_str());
        ReturnToIdle();
        return;
    }
    // Set only once the thread exists: one that never ran signals no end.
    thread->SetEndEvent(&mCrawlEnded);
    mCrawlThread = thread;
    // Started after mCrawlThread is set, as the watch does nothing without it. It runs until
    // CrawlThreadEnded stops it.
    mEndWatch.StartRepeating();
    for (LPane* pane : {mCancelButton, mSkipButton})
        if (pane)
            pane->Enable();
    if (LPane* browse = FindPaneByID(kBrowseButton))
        browse->Enable();
    mState = kRunning;
}

// Takes back a start that failed before any crawl ran: enables what Start disabled, so the user
// can correct the URL and try again.
void CGrabber::ReturnToIdle()
{
    StopBusyIndicator();
    // The casts give the list one element type, since the pointers are of different classes.
    for (LPane* pane : {static_cast<LPane*>(mURLField), static_cast<LPane*>(mRecentPopup),
                        static_cast<LPane*>(mConfigurationPopup), static_cast<LPane*>(mStartButton)})
        if (pane)
            pane->Enable();
    mState = kIdle;
}

void CGrabber::Pause()
{
    if (mState != kRunning || !mCrawlThread)
        return;
    // Everything is done before Suspend, because PauseForNetworkError may bring the crawl thread
    // itself here. It would then stop inside that call, and later lines would wait for Resume.
    mState = kPaused;
    if (mStartButton)
        mStartButton->SetDescriptorText("Resume");
    Log("Grabber Paused.");
    mCrawlThread->Suspend();
}

void CGrabber::Resume()
{
    if (mState != kPaused)
        return;
    // A thread that ended in the meantime is not woken; the state and the button still change.
    if (mCrawlThread && !mCrawlEnded.IsSignalled())
        mCrawlThread->Resume();
    mState = kRunning;
    if (mStartButton)
        mStartButton->SetDescriptorText("Pause");
    Log("Grabber Resumed.");
}

void CGrabber::PauseForNetworkError()
{
    Pause();
}

// Only asks the crawl to end and does not wait. The end is seen later through mCrawlEnded, by the
// watch, the destructor or CloseAll.
void CGrabber::Stop(bool inError)
{
    if (!mCrawlThread || mCrawlEnded.IsSignalled())
        return;
    // A suspended crawl could not act on the request to stop.
    if (mState == kPaused)
        Resume();
    Log("Grabber stopping at your request.");
    for (LPane* pane : {mCancelButton, mStartButton, mSkipButton})
        if (pane)
            pane->Disable();
    // Set before the crawl is told, so that it finds WasAbortedByUser true when it ends.
    mAbortedByUser = true;
    // Without a crawl object the request goes to the thread directly.
    if (CSiteIterator* crawl = GetCrawl())
        crawl->Stop(inError);
    else
        mCrawlThread->Stop();
    mState = kDone;
}

// The same button stops a grab in progress, and closes the window in the idle and done states.
void CGrabber::Cancel()
{
    if (mState == kPaused || mState == kRunning)
        Stop(false);
    else
        CloseLater();
}

Boolean CGrabber::ConfirmClose()
{
    if (!mCrawlThread || mCrawlEnded.IsSignalled())
        return true;
    // When the question cannot be asked, the answer is no: a running grab is not ended without the
    // user's consent.
    if (!CanRunModalWindows())
        return false;
    StDialogHandler dialog(PPob_CloseRunningGrabber, this);
    return dialog.WaitForAnswer({msg_OK, msg_Cancel}) == msg_OK;
}

void CGrabber::DoClose()
{
    // The crawl still writes into the window, so it is only hidden now; CrawlThreadEnded has it
    // deleted later.
    if (mCrawlThread && !mCrawlEnded.IsSignalled())
    {
        StopAndHide();
        return;
    }
    GGrayscaleWindow::DoClose();
}

void CGrabber::StopAndHide()
{
    // This flag is what makes CrawlThreadEnded delete the window.
    mClosePending = true;
    Stop(false);
    Hide();
}

// Cancel comes from a button's message. Closing at once could delete the button while its own
// callback is still running, so the closing is posted.
void CGrabber::CloseLater()
{
    LApplication::PostToMainThread(
        [window = this]
        {
            // The window may be gone by the time this runs. Contains only compares the pointer and
            // does not follow it.
            if (gGrabbers.Contains(window))
                window->AttemptClose();
        });
}

// Dropping the thread pointer allows a new Start and makes ConfirmClose and DoClose treat the
// window as free.
void CGrabber::CrawlThreadEnded()
{
    mEndWatch.StopRepeating();
    mCrawlThread = nullptr;
    if (mBusyIndicator && mBusyIndicator->IsVisible())
        StopBusyIndicator();
    if (mClosePending)
        LApplication::PostToMainThread(
            [window = this]
            {
                if (gGrabbers.Contains(window))
                    delete window;
            });
}

// Looks at the event on each pass of the loop, so the cleanup is done from the loop and not by the
// ending thread.
void CGrabber::CEndWatch::SpendTime(const EventRecord&)
{
    if (mWindow.mCrawlThread && mWindow.mCrawlEnded.IsSignalled())
        mWindow.CrawlThreadEnded();
}

// ---- the log and the crawl's panes

void CGrabber::Log(const char* inText)
{
    // Null logs an empty line.
    const std::string text = URLWithoutLogin(inText ? inText : "");
    if (gAppGlobals)
        gAppGlobals->WriteLogLine(text.c_str());
    // The view and the grab log need the CR to end the line; WriteLogLine gets the text without
    // it.
    const std::string line = text + "\r";
    if (mLogView)
        mLogView->Insert(line.c_str(), SInt32(line.size()));
    if (mGrabLog)
        (void)mGrabLog->AppendText(line.c_str());
    // Other threads may run before this returns, so callers such as Pause and Resume set the state
    // before they log.
    YieldToAnyThread();
}

void CGrabber::LogDownloadError(const char* inText)
{
    const std::string line = URLWithoutLogin(inText ? inText : "") + "\r";
    if (mLogView)
        mLogView->InsertColoured(line.c_str(), SInt32(line.size()));
    if (mGrabLog)
        (void)mGrabLog->AppendText(line.c_str());
    YieldToAnyThread();
}

void CGrabber::SendNotice(const char* inText)
{
    const CMiscSettings& misc = mConfiguration.misc;
    // All three addresses are needed; with one empty, no notice is sent.
    if (misc.mailTo.IsEmpty() || misc.mailServer.IsEmpty() || misc.replyTo.IsEmpty())
        return;
    CCrawlNotice notice;
    notice.mTo = misc.mailTo.c_str();
    notice.mFrom = misc.replyTo.c_str();
    notice.mSubject = "Quillfin Notification";
    notice.mBody = inText ? inText : "";
    GetCrawlServices().SendNotice(notice);
}

void CGrabber::SetCaption(OSType inPane, const char* inText)
{
    // A missing pane is ignored, and longer text is cut: of 300 characters the first 255 are
    // shown.
    if (LPane* pane = FindPaneByID(PaneIDT(inPane)))
        pane->SetDescriptorText(std::string_view(inText ? inText : "").substr(0, 255));
}

void CGrabber::SetActivity(const char* inText)
{
    SetCaption(kGrabberActivity, inText);
}

void CGrabber::SetBarValue(OSType inPane, SInt64 inValue)
{
    // The control takes 32 bits. A count of 3,000,000,000 shows as 2,147,483,647, where a plain
    // cast would give a negative value.
    if (auto* bar = Pane<LControl>(PaneIDT(inPane)))
        bar->SetValue(SInt32(std::clamp<SInt64>(inValue, INT32_MIN, INT32_MAX)));
}

void CGrabber::GetBarRange(OSType inPane, SInt64& outMinimum, SInt64& outMaximum) const
{
    // Without such a control the caller gets the empty range 0 to 0.
    outMinimum = outMaximum = 0;
    if (auto* bar = Pane<LControl>(PaneIDT(inPane)))
    {
        outMinimum = bar->GetMinValue();
        outMaximum = bar->GetMaxValue();
    }
}

void CGrabber::StartBusyIndicator()
{
    if (!mBusyIndicator)
        return;
    mBusyIndicator->Start();
    mBusyIndicator->Show();
}

void CGrabber::StopBusyIndicator()
{
    if (!mBusyIndicator)
        return;
    mBusyIndicator->Stop();
    mBusyIndicator->Hide();
}

void CGrabber::StartPageSaved(const FSRef&, const char* inStartHost, bool inSiteMapAvailable)
{
    mFilesSaved = true;
    if (LPane* browse = FindPaneByID(kBrowseButton))
        browse->Enable();
    if (inSiteMapAvailable)
        if (LPane* siteMap = FindPaneByID(kSiteMapButton))
            siteMap->Enable();
    // Adds the host to the present title: "Grab" with the host "host" becomes "Grab: host".
    SetDescriptorText(GetDescriptorText() + ": " + (inStartHost ? inStartHost : ""));
}

void CGrabber::ShowCrawlEnded()
{
    // The thread may still be finishing at this point, and mCrawlThread stays set until
    // CrawlThreadEnded.
    mState = kDone;
    StopBusyIndicator();
    // Stop disabled this button. In the done state it closes the window, so it has to work again.
    if (mCancelButton)
        mCancelButton->Enable();
    for (LPane* pane : {mStartButton, mSkipButton})
        if (pane)
            pane->Disable();
    if (mFilesSaved)
    {
        if (LPane* browse = FindPaneByID(kBrowseButton))
            browse->Enable();
        if (LPane* siteMap = FindPaneByID(kSiteMapButton))
        {
            siteMap->Disable();
            siteMap->Hide();
        }
    }
    CFixedString256 now;
    FormatTimeWithSeconds(CurrentMacTime(), now);
    SetCaption(kFinishTimeCaption, now.c_str());
}

// ---- every listed window

bool CGrabber::CloseAll(std::chrono::milliseconds inTimeout)
{
    // All crawls are asked to stop before any is waited for, so they finish side by side and share
    // one timeout.
    gGrabbers.ForEach(
        [](CGrabber* inWindow)
        {
            if (inWindow->mCrawlThread && !inWindow->mCrawlEnded.IsSignalled())
                inWindow->StopAndHide();
        });
    const auto running = []
    {
        bool any = false;
        gGrabbers.ForEach([&](CGrabber* inWindow)
                          { any = any || (inWindow->mCrawlThread && !inWindow->mCrawlEnded.IsSignalled()); });
        return any;
    };
    // Yielding gives the crawl threads the turns they need to end; the wait is over when all have
    // signalled or the time is up.
    YieldUntil([&] { return !running(); }, inTimeout);
    // Collected first and deleted afterwards, because each destructor removes its window from the
    // list being walked.
    std::vector<CGrabber*> done;
    gGrabbers.ForEach(
        [&](CGrabber* inWindow)
        {
            // A window whose crawl has not ended is kept and logged: its destructor would wait for
            // the thread without limit.
            if (!inWindow->mCrawlThread || inWindow->mCrawlEnded.IsSignalled())
                done.push_back(inWindow);
            else if (gAppGlobals)
                gAppGlobals->WriteLogLine(("The crawl of the window \"" + inWindow->GetDescriptorText() +
                                           "\" did not stop in time.")
                                              .c_str());
        });
    // If CrawlThreadEnded has also posted a deletion, that one finds the window unlisted and does
    // nothing.
    for (CGrabber* window : done)
        delete window;
    return gGrabbers.IsEmpty();
}

// Goes by the state and not the thread: after Stop the state is done, so a crawl still winding
// down no longer counts as busy.
bool CGrabber::AnyBusy()
{
    bool busy = false;
    gGrabbers.ForEach([&](CGrabber* inWindow)
                      { busy = busy || inWindow->mState == kRunning || inWindow->mState == kPaused; });
    return busy;
}

void CGrabber::BroadcastUpdate()
{
    // Works on a copy, so the list may change while the windows handle the message.
    std::vector<CGrabber*> windows;
    gGrabbers.ForEach([&](CGrabber* inWindow) { windows.push_back(inWindow); });
    // Sent through ListenToMessage, which catches standard exceptions, so a failure in one window
    // does not keep the update from the others.
    for (CGrabber* window : windows)
        window->ListenToMessage(msg_UpdateConfigurations, nullptr);
}
