#pragma once
// The grabber window where every grab starts, registered as 'QGRB' and built
// from one of three descriptions: the standard grabber (with a log view), the
// quick grabber and the media grabber (with a preview of saved media and its
// kind, levels and flatten controls). The user types or drops a start URL, picks
// a configuration and presses Grab; the window reads the configuration into its
// own record, settles the start URL (GrabStart.h) and starts a crawl thread,
// which reports into the window through its crawl-window operations
// (CCrawlWindow). A window runs one grab in its life: afterwards its start button
// reads "Done" and closes it.
//
// The fetcher's POSIX threads report only through the window's message queue
// (PostProgress, PostServerResponse), under the window's own mutex; the idle pump
// drains every listed window on the main thread (DrainMessages), which is also
// where the window learns that its crawl thread has ended.
//
// Closing a window whose grab runs asks first (dialog 2128); the window then
// hides, its crawl stops, and it is deleted once the crawl thread has ended.

#include "CConfiguration.h"
#include "CCrawlRequest.h"
#include "CCrawlWindow.h"
#include "CDeferredPanes.h"
#include "CFixedString.h"
#include "CPooledList.h"
#include "FSRef.h"
#include "GGrayscaleWindow.h"
#include "LThreadEvent.h"
#include "MacTypes.h"

#include <chrono>
#include <memory>
#include <string>

#include <pthread.h>

class CDDTextField;
class CDirtyText;
class CLogFile;
class CQuickTimeView;
class CSiteIteratorThread;
class LChasingArrows;
class LCheckBox;
class LControl;
class LPopupButton;
class LProgressBar;
class LPushButton;

class CQuickerGrabber : public GGrayscaleWindow, public CCrawlWindow
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("QGRB");

    enum EState : SInt32
    {
        kIdle = 0,
        kRunning = 1,
        kDone = 2,
        kPaused = 3,
    };

    // Appended to gQuickerGrabbers; the default configuration; stay-in-folder from
    // its preference.
    explicit CQuickerGrabber(LStream* inStream);
    // Stops a crawl still running and waits for its thread to end, leaves the
    // list, closes the grab log; the base window then stores its state.
    ~CQuickerGrabber() override;

    // ---- for the application, the bookmarks window and the services
    // The configuration popup built, "Default" (or the preference "Default
    // Configuration") selected.
    void SelectDefaultConfiguration();
    // The URL field's text and the popup's configuration (the default one when no
    // item has that name). Program texts.
    void SetStartURLAndConfiguration(const char* inURL, const char* inConfigurationName);
    // Download-one-page mode: the crawl fetches one page with what it shows; the
    // window's title becomes "Download One Page".
    void SetDownloadOnePage();

    // ---- every listed window
    // Deletes every window, stopping their crawls first; gives the crawls at most
    // inTimeout to end together. A window whose crawl has not ended by then stays
    // (hidden) and is named in the program log. True when every window went.
    static bool CloseAll(std::chrono::milliseconds inTimeout = std::chrono::seconds(10));
    // Some window's grab is running or paused.
    static bool AnyBusy();
    // 'UPDT' to every window: the configuration popups are rebuilt.
    static void BroadcastUpdate();
    // Main thread, every pass of the loop: the queued texts into the window, and
    // the end of its crawl thread noticed.
    static void DrainMessages(CQuickerGrabber* inWindow);

    // ---- the grab (main thread)
    void Start();
    void Pause();
    void Resume();
    // True when the window may close: at once when no grab runs, else the user's
    // answer to dialog 2128 (false when nobody can answer).
    Boolean ConfirmClose();
    EState GetState() const { return mState; }
    CConfiguration& GetConfiguration() { return mConfiguration; }
    bool IsCrawlThreadRunning() const { return mCrawlThread != nullptr; }
    // The grab log of this grab; null when the configuration asks for none.
    CLogFile* GetGrabLog() const { return mGrabLog.get(); }

    // ---- the fetcher's POSIX threads: queue only, under the queue mutex; a text
    // is dropped when the mutex cannot be taken. Consecutive progress texts keep
    // only the newest, so the queue stays short however fast a transfer reports.
    void PostProgress(SInt64 inReceived, SInt64 inExpected, SInt64 inRate) override;
    void PostServerResponse(const char* inURL, const char* inResponseText) override;
    bool WantsServerResponse() const override { return mLogView != nullptr; }

    // ---- the window's choices, which a grab's crawl gets in its request
    bool IsDownloadOnePage() const { return mDownloadOnePage; }
    // The window has the media preview ('IMAG').
    bool IsMediaGrabber() const { return mMediaGrabber; }
    // The media popup ('MDIA'): EMediaKind.
    SInt32 GetMediaKind() const { return mMediaType; }
    // The levels popup ('ONLY'): 1, 2 or 3.
    SInt32 GetMediaLevels() const { return mLevels; }
    // The flatten check box ('FLAT') is on; only the media window has one.
    bool FlattenWhenSaving() const;
    bool StaysInFolder() const { return mStayInFolder; }
    // A crawl of the start URL with a copy of the configuration, as the window's
    // choices ask: its mode (media window, download-one-page), media kind and
    // levels, flatten and stay-in-folder.
    CCrawlRequest CrawlRequest(const CConfiguration& inConfiguration, const CURL& inStartURL) const;

    // ---- the crawl's window (the crawl thread, holding the run token)
    bool WasAbortedByUser() const override { return mAbortedByUser; }
    void SetStatus(const char* inText) override;
    void SetActivity(const char* inText) override;
    void SetLevelCaption(const char* inText) override;
    void HideByteCaption() override;
    void HideActivityCaptions() override;
    void ShowLevelProgress() override { ShowLevelProgress(true); }
    void HideLevelProgress() override { ShowLevelProgress(false); }
    void SetProgressRange(SInt64 inMinimum, SInt64 inMaximum) override;
    void SetLevelProgress(SInt32 inLevel, SInt64 inValue) override;
    void UpdateProgressImage(SInt32 inLevel, SInt64 inIndex, SInt64 inCount) override;
    void StartBusyIndicator() override;
    void StopBusyIndicator() override;
    void ShowMediaPreview(const FSRef& inFile) override;
    void StartPageSaved(const FSRef& inFile, const char* inStartHost, bool inSiteMapAvailable) override;
    bool HasSavedFile() const override { return mFileSaved; }
    void ShowCrawlEnded() override;
    // Hides the pause button, marks the grab stopped by the user and stops the
    // crawl (a paused one is resumed first, so that it can end); state done.
    void Stop(bool inError) override;
    // The crawl thread pauses itself, as the pause button does.
    void PauseForNetworkError() override;

    // ---- the window
    // One line of the log: the program log, the text and CR in the log view, then
    // the other threads get a turn.
    void AppendLogLine(const char* inText);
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
    // ---- set-up (CQuickerGrabber.cpp)
    template <class T> T* Pane(PaneIDT inID) const
    {
        return dynamic_cast<T*>(const_cast<CQuickerGrabber*>(this)->FindPaneByID(inID));
    }
    void ListenTo(LControl* inControl);
    void SetUpMediaControls();
    void FillRecentPopup();

    // ---- messages (CQuickerGrabberMessages.cpp)
    void ChooseConfiguration(SInt32 inItem);
    void ChooseRecentItem(SInt32 inItem);
    void RevealDownload();
    void OpenEditor();
    void TakeBrowserURL();
    void OpenHelp();
    void WriteSiteMap();
    // Closes the window at the loop's next pass: the button that asked is still
    // broadcasting.
    void CloseLater();

    // ---- the grab (CQuickerGrabberStart.cpp)
    void DisableChoices();
    // After a start that could not go on: the window is idle again.
    void ReturnToIdle();
    bool ReportUnusableStartURL();
    void StartCrawlThread(const CURL& inStartURL);
    void CrawlThreadEnded();
    void StopAndHide();
    void ShowLevelProgress(bool inShow);

    // ---- the crawl's side (CQuickerGrabberCrawl.cpp)
    void QueueMessage(std::string inText, bool inProgress);
    // The progress picture and the media preview the crawl asked for last, drawn
    // on the main thread at most a few times a second.
    void ShowPendingPictures();

    EState mState = kIdle;
    bool mFileSaved = false;
    FSRef mLastSavedFile;
    CConfiguration mConfiguration;
    CSiteIteratorThread* mCrawlThread = nullptr; // cleared when its end event is signalled
    LThreadEvent mCrawlEnded;
    std::unique_ptr<CLogFile> mGrabLog;
    bool mStayInFolder;
    bool mAbortedByUser = false;
    bool mMenuReady = false;
    SInt32 mPreviousItem = 0;
    bool mDownloadOnePage = false;
    bool mMediaGrabber = false;
    SInt32 mLevels = 1;
    SInt32 mMediaType = kMediaImages;
    bool mPreviewsOn = true;
    bool mClosePending = false; // hidden, deleted once the crawl thread has ended
    std::string mStartTitle;    // the start button's title in the description

    // Panes (owned by the window's pane tree).
    CDDTextField* mURLField = nullptr;
    LPushButton* mStartButton = nullptr;
    LPushButton* mPauseButton = nullptr;
    LChasingArrows* mBusyIndicator = nullptr;
    LPane* mStatusCaption = nullptr;
    LPane* mActivityCaption = nullptr;
    LPane* mTransferCaption = nullptr;
    LPane* mCurrentCaption = nullptr;
    LPane* mLevelCaption = nullptr;
    LProgressBar* mProgressBar = nullptr;
    LPopupButton* mConfigurationPopup = nullptr;
    LPopupButton* mRecentPopup = nullptr;
    LPopupButton* mLevelsPopup = nullptr;
    LPopupButton* mMediaPopup = nullptr;
    LCheckBox* mFlattenCheckBox = nullptr;
    CDirtyText* mLogView = nullptr;
    CQuickTimeView* mMediaView = nullptr;
    CQuickTimeView* mProgressView = nullptr;

    // What the crawl thread shows, brought to the panes by the drain.
    CDeferredPanes mShown{std::chrono::milliseconds(250), std::chrono::milliseconds(1000)};

    struct SProgress
    {
        SInt32 mLevel = 0;
        SInt64 mIndex = 0;
        SInt64 mCount = 0;
    };
    SProgress mPendingProgress;
    bool mProgressPending = false;
    std::chrono::steady_clock::time_point mLastProgressPicture;
    FSRef mPendingMediaFile;
    bool mMediaPending = false;
    std::chrono::steady_clock::time_point mLastMediaPicture;

    pthread_mutex_t mQueueMutex;
    CPooledList<std::string> mMessages; // guarded by mQueueMutex
    bool mLastQueuedIsProgress = false; // guarded by mQueueMutex
};
