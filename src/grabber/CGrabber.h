#pragma once
// The second grabber window class, registered as 'GRAB': the older form of the
// quick grabber window, with a row of counters (requests, errors, bytes,
// cookies, e-mail addresses, per-level counts, times) instead of captions and a
// progress bar, a clock, a Skip button, a log that can be printed, and a grab
// log named ".log". Its crawls are of the second kind (ECrawlKind::kGrabber):
// the crawl engine writes the counters, the status caption 'TASK' and the log
// through this window. No window the application opens is of this class.
//
// The same start (GrabStart.h), configuration and recent popups and shortcut
// buttons as the quick grabber window. Its start button ('Star', message 900)
// starts, pauses and resumes; its cancel button ('CNCL', 901) stops the grab,
// and closes the window when none runs.

#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CPooledList.h"
#include "GGrayscaleWindow.h"
#include "LPeriodical.h"
#include "LThreadEvent.h"
#include "MacTypes.h"

#include <chrono>
#include <memory>
#include <string>

class CDDTextField;
class CDirtyText;
class CLogFile;
class CSiteIteratorThread;
class CTimeThread;
class LChasingArrows;
class LControl;
class LPopupButton;

class CGrabber : public GGrayscaleWindow, public CCrawlWindow
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("GRAB");

    enum EState : SInt32
    {
        kIdle = 0,
        kRunning = 1,
        kDone = 2,
        kPaused = 3,
    };

    // Appended to gGrabbers; the default configuration; stay-in-folder from its
    // preference. Its state is kept under "Grabber Window".
    explicit CGrabber(LStream* inStream);
    // The clock stops, the grab log closes, a crawl still running is stopped and
    // its thread waited for; the window leaves the list.
    ~CGrabber() override;

    // ---- for the application
    void SetStartURLAndConfiguration(const char* inURL, const char* inConfigurationName);
    // As CQuickerGrabber's, over gGrabbers.
    static bool CloseAll(std::chrono::milliseconds inTimeout = std::chrono::seconds(10));
    static bool AnyBusy();
    static void BroadcastUpdate();

    // ---- the grab (main thread)
    void Start();
    void Pause();
    void Resume();
    Boolean ConfirmClose();
    // The log through the platform's print dialog.
    void DoPrint();
    EState GetState() const { return mState; }
    bool IsCrawlThreadRunning() const { return mCrawlThread != nullptr; }

    // ---- the log (the window, the crawl and its transport)
    // One line: the program log, the text and CR in the log view and the grab
    // log; then the other threads get a turn.
    void Log(const char* inText) override;
    // A download error: the text and CR in red in the log view, and in the grab
    // log; not in the program log. Then the other threads get a turn.
    void LogDownloadError(const char* inText);
    // The transport's network error: nothing.
    void NetworkError() {}
    // The configuration's start or finish message, mailed when the configuration
    // names a recipient, a mail server and a reply address (through the
    // application's notice sender, never through an event another program could send).
    void SendNotice(const char* inText) override;

    // ---- the crawl's window (the crawl thread, holding the run token)
    bool StaysInFolder() const { return mStayInFolder; }
    bool WasAbortedByUser() const override { return mAbortedByUser; }
    void SetCaption(OSType inPane, const char* inText) override;
    void SetBarValue(OSType inPane, SInt64 inValue) override;
    void GetBarRange(OSType inPane, SInt64& outMinimum, SInt64& outMaximum) const override;
    // What a quick grabber window shows in captions, this one logs or leaves out.
    void SetStatus(const char* inText) override { Log(inText); }
    void SetActivity(const char* inText) override;
    void SetLevelCaption(const char*) override {}
    void HideByteCaption() override {}
    void HideActivityCaptions() override {}
    void ShowLevelProgress() override {}
    void HideLevelProgress() override {}
    void SetProgressRange(SInt64, SInt64) override {}
    void SetLevelProgress(SInt32, SInt64) override {}
    void UpdateProgressImage(SInt32, SInt64, SInt64) override {}
    void StartBusyIndicator() override;
    void StopBusyIndicator() override;
    void ShowMediaPreview(const FSRef&) override {}
    void StartPageSaved(const FSRef& inFile, const char* inStartHost, bool inSiteMapAvailable) override;
    bool HasSavedFile() const override { return mFilesSaved; }
    void ShowCrawlEnded() override;
    // Logs "Grabber stopping at your request.", disables the start and cancel
    // buttons and stops the crawl; state done. Nothing without a crawl.
    void Stop(bool inError) override;
    void PauseForNetworkError() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    // What each message does (ListenToMessage catches what it throws).
    void HandleMessage(MessageT inMessage, void* ioParam);
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;
    // A grab still running: stopped, the window hidden, and deleted once its crawl
    // thread has ended. Otherwise the window goes at once.
    void DoClose() override;

protected:
    void FinishCreateSelf() override;
    Boolean AllowClose() override { return ConfirmClose(); }

private:
    // While a crawl runs, looks on every pass of the loop for its thread's end.
    class CEndWatch : public LPeriodical
    {
    public:
        explicit CEndWatch(CGrabber& inWindow) : mWindow(inWindow) {}
        void SpendTime(const EventRecord&) override;

    private:
        CGrabber& mWindow;
    };

    template <class T> T* Pane(PaneIDT inID) const
    {
        return dynamic_cast<T*>(const_cast<CGrabber*>(this)->FindPaneByID(inID));
    }
    void ListenTo(LControl* inControl);
    void FillRecentPopup();
    void ChooseConfiguration(SInt32 inItem);
    void ChooseRecentItem(SInt32 inItem);
    void Cancel();
    void SkipURL();
    void CloseLater();
    void ReturnToIdle();
    void CrawlThreadEnded();
    void StopAndHide();
    std::string ConfigurationName() const;

    EState mState = kIdle;
    bool mFilesSaved = false;
    CConfiguration mConfiguration;
    std::unique_ptr<CLogFile> mGrabLog;
    CTimeThread* mClock = nullptr; // ends by itself once asked to stop
    CSiteIteratorThread* mCrawlThread = nullptr;
    LThreadEvent mCrawlEnded;
    CEndWatch mEndWatch{*this};
    bool mStayInFolder;
    bool mAbortedByUser = false;
    bool mMenuReady = false;
    SInt32 mPreviousItem = 0;
    bool mClosePending = false;

    CDDTextField* mURLField = nullptr;
    CDirtyText* mLogView = nullptr;
    LPopupButton* mConfigurationPopup = nullptr;
    LPopupButton* mRecentPopup = nullptr;
    LControl* mStartButton = nullptr;
    LControl* mCancelButton = nullptr;
    LControl* mSkipButton = nullptr;
    LChasingArrows* mBusyIndicator = nullptr;
};
