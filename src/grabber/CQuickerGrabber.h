#pragma once
// The quick grabber window, where every grab starts. The fetcher's POSIX thread
// reports into the window through a message queue guarded by the window's own
// mutex; the idle pump drains it on the main thread on every pass of the event
// loop, so that no POSIX thread ever touches a pane. The window is the crawl's
// window (CCrawlWindow): the crawl calls it for its texts, progress and saves,
// and observes its fetches through it; the window's choices go to the crawl in
// its request (CrawlRequest).
//
// Until the window's panes exist, what it shows is kept in Shown.

#include "CCrawlRequest.h"
#include "CCrawlWindow.h"
#include "CFixedString.h"
#include "CPooledList.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <string>
#include <vector>

#include <pthread.h>

class LThread;

class CQuickerGrabber : public CCrawlWindow
{
public:
    enum EState : SInt32
    {
        kIdle = 0,
        kRunning = 1,
        kDone = 2,
        kPaused = 3,
    };

    // What the window shows.
    struct Shown
    {
        std::string mTitle;
        std::string mStatus;       // 'Mess'
        std::string mActivity;     // 'Task'
        std::string mLevelCaption; // 'Crnt'
        bool mActivityVisible = true;
        bool mLevelCaptionVisible = false; // shown by the grab's start outside one-page mode
        bool mByteCaptionVisible = true;
        bool mLevelProgressVisible = false;
        SInt64 mProgressMinimum = 0;
        SInt64 mProgressMaximum = 0;
        SInt64 mProgressValue = 0;
        bool mBusy = false;                        // 'SPIN'
        std::vector<unsigned char> mProgressImage; // 'PrIM', JPEG
        FSRef mMediaPreview;                       // 'IMAG'
        FSRef mProxyFile;                          // the saved start page
        bool mBrowseEnabled = false;               // 'Bwse'
        bool mSearchEnabled = false;               // 'Srch'
        bool mRevealEnabled = false;               // 'Down'
        bool mSiteMapEnabled = false;              // 'SMAP'
        bool mSiteMapVisible = true;
        bool mPauseVisible = true;                           // 'PAUS'
        OSType mStartButtonMessage = FOUR_CHAR_CODE("GRAB"); // 'GRAB'
        std::string mStartButtonTitle;
    };

    // Appended to gQuickerGrabbers. inHasLogView: whether the window's resource
    // has a log view; inMediaGrabber: whether it is the media window (its kind,
    // levels and flatten controls start from their preferences). Stay-in-folder
    // starts from its preference.
    explicit CQuickerGrabber(bool inHasLogView = true, bool inMediaGrabber = false);
    ~CQuickerGrabber() override;
    CQuickerGrabber(const CQuickerGrabber&) = delete;
    CQuickerGrabber& operator=(const CQuickerGrabber&) = delete;

    // ---- called by the fetcher's POSIX thread: queue only, under the queue mutex;
    // a text is dropped when the mutex cannot be taken.

    // The transfer-progress text (see TransferProgressText).
    void PostProgress(SInt64 inReceived, SInt64 inExpected, SInt64 inRate) override;
    // The server's response for the log: the URL (without any user name and
    // password), the current date and the response's header text with its LFs
    // turned into CRs. The fetcher calls it only when the window has a log view.
    void PostServerResponse(const char* inURL, const char* inResponseText) override;

    // ---- called by the thread that starts a fetch
    bool WantsServerResponse() const override { return mHasLogView; }

    // ---- the window's choices
    bool IsDownloadOnePage() const { return mDownloadOnePage; }
    bool IsMediaGrabber() const { return mMediaGrabber; }
    SInt32 GetMediaKind() const { return mMediaKind; }
    SInt32 GetMediaLevels() const { return mMediaLevels; }
    // The flatten check box exists only in the media window.
    bool FlattenWhenSaving() const { return mMediaGrabber && mFlatten; }
    bool StaysInFolder() const { return mStayInFolder; }
    // A crawl of the start URL with the configuration (copied into the request)
    // as the window's choices ask: its mode (media window, download-one-page),
    // media kind and levels, flatten and stay-in-folder.
    CCrawlRequest CrawlRequest(const CConfiguration& inConfiguration, const CURL& inStartURL) const;

    // ---- the crawl's window (the crawl thread)
    bool WasAbortedByUser() const override { return mAbortedByUser; }
    // The status caption, the program log and the log view.
    void SetStatus(const char* inText) override;
    void SetActivity(const char* inText) override;
    void SetLevelCaption(const char* inText) override;
    void HideByteCaption() override { mShown.mByteCaptionVisible = false; }
    void HideActivityCaptions() override;
    void ShowLevelProgress() override { ShowLevelProgress(true); }
    void HideLevelProgress() override { ShowLevelProgress(false); }
    void SetProgressRange(SInt64 inMinimum, SInt64 inMaximum) override;
    void SetLevelProgress(SInt32 inLevel, SInt64 inValue) override;
    // The progress picture, drawn by the application's services.
    void UpdateProgressImage(SInt32 inLevel, SInt64 inIndex, SInt64 inCount) override;
    void StartBusyIndicator() override { mShown.mBusy = true; }
    void StopBusyIndicator() override { mShown.mBusy = false; }
    void ShowMediaPreview(const FSRef& inFile) override { mShown.mMediaPreview = inFile; }
    void StartPageSaved(const FSRef& inFile, const char* inStartHost, bool inSiteMapAvailable) override;
    bool HasSavedFile() const override { return mFileSaved; }
    void ShowCrawlEnded() override;
    // Hides the pause button, marks the crawl stopped by the user and stops it
    // (a paused crawl is resumed first, so that it can end); state done.
    void Stop(bool inError) override;
    // The crawl thread suspends itself, paused, until Resume.
    void PauseForNetworkError() override;

    // ---- main thread: the window's controls
    // A paused crawl goes on.
    void Resume();
    void SetDownloadOnePage(bool inOnePage) { mDownloadOnePage = inOnePage; }
    void SetStayInFolder(bool inStay) { mStayInFolder = inStay; }
    void SetFlatten(bool inFlatten) { mFlatten = inFlatten; }
    void SetMediaKind(SInt32 inKind) { mMediaKind = inKind; }
    void SetMediaLevels(SInt32 inLevels) { mMediaLevels = inLevels; }
    void SetTitle(const char* inTitle) { mShown.mTitle = inTitle; }
    EState GetState() const { return mState; }
    const Shown& GetShown() const { return mShown; }

    // ---- main thread

    // Shows every queued text: one that begins with CR goes to the log
    // (AppendLogLine), any other becomes the transfer caption. The texts are taken
    // out under the mutex and shown after it is released, since the log yields.
    static void DrainMessages(CQuickerGrabber* inWindow);
    // One line of the log: the program log, then the text and CR in the log view;
    // then the other threads get a turn.
    void AppendLogLine(const char* inText);

    bool HasLogView() const { return mHasLogView; }
    // The texts of the transfer caption ('Byte') and the log view ('Text').
    const char* GetTransferCaption() const { return mTransferCaption.c_str(); }
    const std::string& GetLogViewText() const { return mLogView; }

private:
    void QueueMessage(std::string inText);
    void ShowLevelProgress(bool inShow);

    pthread_mutex_t mQueueMutex;
    CPooledList<std::string> mMessages; // guarded by mQueueMutex
    CFixedString256 mTransferCaption;
    bool mHasLogView;
    std::string mLogView;

    bool mMediaGrabber;
    bool mDownloadOnePage = false;
    SInt32 mMediaKind = kMediaImages;
    SInt32 mMediaLevels = 1;
    bool mFlatten = true;
    bool mStayInFolder;
    bool mAbortedByUser = false;
    bool mFileSaved = false;
    EState mState = kIdle;
    LThread* mPausedThread = nullptr; // the crawl thread while it is paused
    Shown mShown;
};
