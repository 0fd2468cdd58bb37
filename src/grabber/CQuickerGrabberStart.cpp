// The quick grabber window's grab: its start, pause, resume and stop, closing a
// window whose grab runs, and the operations over every listed window.

#include "CQuickerGrabber.h"

#include "CAppGlobals.h"
#include "CDDTextField.h"
#include "CLogFile.h"
#include "CQuickerGrabberList.h"
#include "CRecentItems.h"
#include "CSiteIterator.h"
#include "CSiteIteratorThread.h"
#include "ConfigurationMenu.h"
#include "GrabStart.h"
#include "GrabberPanes.h"
#include "LApplication.h"
#include "LChasingArrows.h"
#include "LCheckBox.h"
#include "LDialogBox.h"
#include "LException.h"
#include "LPopupButton.h"
#include "LPushButton.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"
#include "ThreadManager.h"
#include "URLLogin.h"

#include <string>
#include <vector>

using namespace grabber_panes;

namespace
{
constexpr const char* kFolderMessage =
    "The download folder for the selected configuration could not be found or "
    "created. Please create it manually.";

std::string Trimmed(const std::string& inText)
{
    const std::size_t first = inText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return inText.substr(first, inText.find_last_not_of(" \t\r\n") - first + 1);
}

// Runs a dialog of the program's until it answers one of inAnswers; msg_Nothing
// when nobody can answer it (no toolkit showing windows, no test script).
MessageT RunDialog(ResIDT inDialog, LCommander* inSuper, const std::vector<MessageT>& inAnswers)
{
    if (!CanRunModalWindows())
        return msg_Nothing;
    StDialogHandler dialog(inDialog, inSuper);
    return dialog.WaitForAnswer(inAnswers);
}
} // namespace

CQuickerGrabber::~CQuickerGrabber()
{
    if (mState == kPaused)
        Resume();
    if (mState == kRunning)
        Stop(false);
    // The crawl calls the window until its thread has ended: wait for the end,
    // letting the crawl run (its stop ends its fetch at the next block of data).
    while (mCrawlThread && !mCrawlEnded.IsSignalled())
    {
        if (mCrawlThread && !mCrawlEnded.Wait(std::chrono::milliseconds(100)) && GetCrawl() == nullptr)
            mCrawlThread->Stop();
    }
    mCrawlThread = nullptr;
    gQuickerGrabbers.Remove(this);
    if (mGrabLog)
        mGrabLog->Close();
    ::pthread_mutex_destroy(&mQueueMutex);
    mMessages.Clear();
}

void CQuickerGrabber::DisableChoices()
{
    for (LPane* pane : {static_cast<LPane*>(mURLField), static_cast<LPane*>(mRecentPopup),
                        static_cast<LPane*>(mLevelsPopup), static_cast<LPane*>(mMediaPopup),
                        static_cast<LPane*>(mFlattenCheckBox), static_cast<LPane*>(mConfigurationPopup)})
        if (pane)
            pane->Disable();
}

void CQuickerGrabber::ReturnToIdle()
{
    for (LPane* pane : {static_cast<LPane*>(mURLField), static_cast<LPane*>(mRecentPopup),
                        static_cast<LPane*>(mLevelsPopup), static_cast<LPane*>(mMediaPopup),
                        static_cast<LPane*>(mFlattenCheckBox), static_cast<LPane*>(mConfigurationPopup)})
        if (pane)
            pane->Enable();
    if (mStartButton)
    {
        mStartButton->SetValueMessage(msg_Grab);
        mStartButton->SetDescriptorText(mStartTitle);
        mStartButton->Enable();
    }
    if (mLevelCaption)
        mLevelCaption->Hide();
    mState = kIdle;
}

void CQuickerGrabber::Start()
{
    if (mState != kIdle || mCrawlThread)
        return;
    mAbortedByUser = false;
    const std::string typed = Trimmed(mURLField->GetText());
    if (typed.empty())
    {
        SysBeep(30);
        SetStatus("The starting URL is empty!");
        return;
    }
    DisableChoices();
    // The recent list is kept in a file: no login goes there.
    if (gAppGlobals && gAppGlobals->mRecentItems)
        gAppGlobals->mRecentItems->AddProgramText(URLWithoutLogin(typed));
    const std::string name =
        mConfigurationPopup ? configuration_menu::CurrentName(*mConfigurationPopup) : std::string();
    grab_start::LoadWindowConfiguration(mConfiguration, name.c_str());

    if (!grab_start::EnsureDownloadFolder(mConfiguration))
    {
        if (CanRunModalWindows())
            if (LWindow* alert =
                    CreateStandardAlert(kAlertCautionAlert, CFSTR("The download folder is missing."),
                                        CFSTR("The download folder for the selected configuration "
                                              "could not be found or created. Please create it "
                                              "manually."),
                                        nullptr))
            {
                SInt16 item = 0;
                RunStandardAlert(alert, &item);
            }
        SetStatus(kFolderMessage);
        if (mStartButton)
            mStartButton->Disable();
        return;
    }

    if (mStartButton)
    {
        mStartButton->SetValueMessage(msg_Stop);
        mStartButton->SetDescriptorText("Stop");
    }
    if (mLevelCaption && !mDownloadOnePage)
        mLevelCaption->Show();
    std::string url = grab_start::StartURLText(mConfiguration, typed);
    if (grab_start::FollowRedirections(mConfiguration, url) > 0)
        SetStatus("Note: The starting URL was redirected.");
    mURLField->SetText(url);

    CURL startURL;
    if (!startURL.SetText(url.c_str()) || startURL.mHost.IsEmpty())
    {
        ReportUnusableStartURL();
        ReturnToIdle();
        return;
    }
    if (mConfiguration.misc.generateLog)
    {
        mGrabLog = std::make_unique<CLogFile>();
        (void)mGrabLog->Open(grab_start::GrabLogPath(mConfiguration, startURL, ".log.html").c_str(),
                             CLogFile::Access::kPrivate);
    }
    StartCrawlThread(startURL);
}

bool CQuickerGrabber::ReportUnusableStartURL()
{
    SysBeep(30);
    SetStatus("The starting URL cannot be used.");
    return RunDialog(PPob_UnusableStartURL, this, {msg_OK}) == msg_OK;
}

void CQuickerGrabber::StartCrawlThread(const CURL& inStartURL)
{
    mCrawlEnded.Reset();
    // The crawl works on its own copy of the configuration; the window keeps its record.
    auto* thread = new CSiteIteratorThread(*this, CrawlRequest(mConfiguration, inStartURL));
    try
    {
        thread->Resume();
    }
    catch (const LException& error)
    {
        // No thread could be made: the object never ran, so it is deleted here.
        delete thread;
        StopBusyIndicator();
        SetStatus((std::string("The grab could not be started: ") + error.what()).c_str());
        ReturnToIdle();
        return;
    }
    // Set only once the thread exists: one that never ran signals no end.
    thread->SetEndEvent(&mCrawlEnded);
    mCrawlThread = thread;
    if (mPauseButton)
    {
        mPauseButton->SetDescriptorText("Pause");
        mPauseButton->Enable();
        mPauseButton->Show();
    }
    mState = kRunning;
}

void CQuickerGrabber::Pause()
{
    if (mState != kRunning || !mCrawlThread)
        return;
    mState = kPaused;
    if (mPauseButton)
        mPauseButton->SetDescriptorText("Resume");
    mShown.SetText(mStatusCaption, "Grabber paused.");
    // Called on the crawl thread itself (a network error), this returns once resumed.
    mCrawlThread->Suspend();
}

void CQuickerGrabber::Resume()
{
    if (mState != kPaused)
        return;
    if (mCrawlThread && !mCrawlEnded.IsSignalled())
        mCrawlThread->Resume();
    mState = kRunning;
    if (mPauseButton)
        mPauseButton->SetDescriptorText("Pause");
    mShown.SetText(mStatusCaption, "Grabber Resumed.");
}

void CQuickerGrabber::PauseForNetworkError()
{
    ListenToMessage(msg_Pause, nullptr);
}

void CQuickerGrabber::Stop(bool inError)
{
    // A suspended crawl thread would never see the stop and never end.
    Resume();
    if (mPauseButton)
        mPauseButton->Hide();
    mAbortedByUser = true;
    if (!mCrawlThread || mCrawlEnded.IsSignalled())
        return;
    // The crawl object tells the window it exists while it is still being built,
    // before its thread knows it: the window stops it directly.
    if (CSiteIterator* crawl = GetCrawl())
        crawl->Stop(inError);
    else
        mCrawlThread->Stop(); // no crawl yet: the thread ends at its next yield
    mState = kDone;
}

Boolean CQuickerGrabber::ConfirmClose()
{
    if (!mCrawlThread || mCrawlEnded.IsSignalled())
        return true;
    return RunDialog(PPob_CloseRunningGrabber, this, {msg_OK, msg_Cancel}) == msg_OK;
}

void CQuickerGrabber::DoClose()
{
    if (mCrawlThread && !mCrawlEnded.IsSignalled())
    {
        StopAndHide();
        return;
    }
    GGrayscaleWindow::DoClose();
}

void CQuickerGrabber::StopAndHide()
{
    mClosePending = true;
    if (mState == kPaused)
        Resume();
    Stop(false);
    Hide();
}

void CQuickerGrabber::CrawlThreadEnded()
{
    mCrawlThread = nullptr;
    mShown.Apply(true);
    // A thread stopped before it built its crawl leaves no final status of its own.
    if (mBusyIndicator && mBusyIndicator->IsVisible())
    {
        StopBusyIndicator();
        SetStatus("Aborted.");
    }
    if (mClosePending)
        LApplication::PostToMainThread(
            [window = this]
            {
                if (gQuickerGrabbers.Contains(window))
                    delete window;
            });
}

// ---- every listed window

bool CQuickerGrabber::CloseAll(std::chrono::milliseconds inTimeout)
{
    gQuickerGrabbers.ForEach(
        [](CQuickerGrabber* inWindow)
        {
            if (inWindow->mCrawlThread && !inWindow->mCrawlEnded.IsSignalled())
                inWindow->StopAndHide();
        });
    const auto running = []
    {
        bool any = false;
        gQuickerGrabbers.ForEach(
            [&](CQuickerGrabber* inWindow)
            { any = any || (inWindow->mCrawlThread && !inWindow->mCrawlEnded.IsSignalled()); });
        return any;
    };
    YieldUntil([&] { return !running(); }, inTimeout);

    std::vector<CQuickerGrabber*> done;
    gQuickerGrabbers.ForEach(
        [&](CQuickerGrabber* inWindow)
        {
            if (!inWindow->mCrawlThread || inWindow->mCrawlEnded.IsSignalled())
                done.push_back(inWindow);
            else if (gAppGlobals)
                gAppGlobals->WriteLogLine(("The crawl of the window \"" + inWindow->GetDescriptorText() +
                                           "\" did not stop in time.")
                                              .c_str());
        });
    for (CQuickerGrabber* window : done)
        delete window;
    return gQuickerGrabbers.IsEmpty();
}

bool CQuickerGrabber::AnyBusy()
{
    bool busy = false;
    gQuickerGrabbers.ForEach([&](CQuickerGrabber* inWindow)
                             { busy = busy || inWindow->mState == kRunning || inWindow->mState == kPaused; });
    return busy;
}

void CQuickerGrabber::BroadcastUpdate()
{
    std::vector<CQuickerGrabber*> windows;
    gQuickerGrabbers.ForEach([&](CQuickerGrabber* inWindow) { windows.push_back(inWindow); });
    for (CQuickerGrabber* window : windows)
        window->ListenToMessage(msg_UpdateConfigurations, nullptr);
}
