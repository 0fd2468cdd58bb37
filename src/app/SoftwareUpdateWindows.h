#pragma once
// The windows of the check for a new version (SoftwareUpdate.h) and the thread
// that downloads the update's archive. Each window is built from its description
// (WindowResources.h) and driven by the object that holds it, which listens to
// its buttons:
//
// - CCheckingForSoftwareWindow: shown while the version list is fetched, deleted
//   by the check.
// - CUpdateAvailableWindow ('yes ' downloads, 'no  ' closes, 'SAVE' saves the
//   release notes), CUpToDateWindow and CUpdateCheckFailedWindow ('ok  '):
//   they own the check's record and delete themselves through the
//   deferred-deletion list when they close (their buttons or the close box).
// - CDownloadUpdateWindow: the download's progress and Cancel ('not!'), made
//   and deleted by its CSoftwareUpdaterThread.
// - CUpdateResultWindow: how the download ended. The archive is never opened
//   by the program: Show in Folder ('SHOW') opens the folder it is in with the
//   desktop's file manager; 'ok  ' closes.
//
// A window whose description cannot be read is not shown; its owner goes on
// without it.

#include "CCleanupObject.h"
#include "CFetchObserver.h"
#include "CThread.h"
#include "LListener.h"
#include "LWindowEventHandler.h"
#include "MacTypes.h"
#include "SoftwareUpdate.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CHTTPFetcher;
class CSoftwareUpdaterThread;
class LProgressBar;
class LWindow;

enum : MessageT
{
    msg_UpdateYes = FOUR_CHAR_CODE("yes "),
    msg_UpdateNo = FOUR_CHAR_CODE("no  "),
    msg_UpdateSaveNotes = FOUR_CHAR_CODE("SAVE"),
    msg_UpdateOK = FOUR_CHAR_CODE("ok  "),
    msg_UpdateCancel = FOUR_CHAR_CODE("not!"),
    msg_UpdateShowInFolder = FOUR_CHAR_CODE("SHOW"),
};

// The window of one description and the object that drives it: made and
// shown by Open; null after the window went (the close box, or the object's
// destruction). The window's buttons broadcast to ListenToMessage.
class CUpdateWindowHolder : public LListener
{
public:
    CUpdateWindowHolder() = default;
    ~CUpdateWindowHolder() override;
    CUpdateWindowHolder(const CUpdateWindowHolder&) = delete;
    CUpdateWindowHolder& operator=(const CUpdateWindowHolder&) = delete;

    LWindow* GetWindow() const { return mWindow; }
    // The holder of a window, null for any other.
    static CUpdateWindowHolder* FindHolder(const LWindow* inWindow);

protected:
    // Builds and shows the window; false when its description could not be read.
    bool Open(ResIDT inResID);
    // Hides the window (it is deleted with the holder).
    void HideWindow();
    // The window was closed by the user (its close box) and is gone.
    virtual void WindowClosed() {}
    void SetCaption(PaneIDT inPane, const std::string& inUTF8Text);

private:
    LWindow* mWindow = nullptr;
    LWindowEventHandler mClosedHandler;
    static std::vector<CUpdateWindowHolder*> sHolders;
};

// A window that closes by hiding and putting its holder on the
// deferred-deletion list; the holder's deletion deletes the window and the record.
class CUpdateCleanupWindow : public CUpdateWindowHolder, public CCleanupObject
{
public:
    void ScheduleCleanup() override;

protected:
    void WindowClosed() override { ScheduleCleanup(); }
};

class CCheckingForSoftwareWindow : public CUpdateWindowHolder
{
public:
    CCheckingForSoftwareWindow();
    void ListenToMessage(MessageT, void*) override {}
};

class CUpdateAvailableWindow : public CUpdateCleanupWindow
{
public:
    static constexpr PaneIDT kVersionCaptionID = FOUR_CHAR_CODE("VERS");
    static constexpr PaneIDT kNotesID = FOUR_CHAR_CODE("NOTE");
    // The name the save chooser proposes for the notes.
    static constexpr const char* kNotesFileName = "Quillfin Release Notes.html";

    // inNotes: the release notes as fetched (HTML), empty when none could be;
    // they are shown as plain text, never rendered.
    CUpdateAvailableWindow(std::unique_ptr<CUpdateInfo> inInfo, const std::string& inOwnVersion,
                           std::string inNotes);

    const CUpdateInfo& GetInfo() const { return *mInfo; }
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

private:
    // Asks where, then writes the notes there; nothing when the user cancels.
    void SaveNotes();

    std::unique_ptr<CUpdateInfo> mInfo;
    std::string mNotes;
};

class CUpToDateWindow : public CUpdateCleanupWindow
{
public:
    static constexpr PaneIDT kVersionCaptionID = FOUR_CHAR_CODE("VERS");
    CUpToDateWindow(std::unique_ptr<CUpdateInfo> inInfo, const std::string& inOwnVersion);
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

private:
    std::unique_ptr<CUpdateInfo> mInfo;
};

class CUpdateCheckFailedWindow : public CUpdateCleanupWindow
{
public:
    static constexpr PaneIDT kReasonCaptionID = FOUR_CHAR_CODE("WHY ");
    CUpdateCheckFailedWindow(std::unique_ptr<CUpdateInfo> inInfo, const std::string& inReason);
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

private:
    std::unique_ptr<CUpdateInfo> mInfo;
};

class CDownloadUpdateWindow : public CUpdateWindowHolder
{
public:
    static constexpr PaneIDT kProgressBarID = 128;
    static constexpr PaneIDT kFileCaptionID = FOUR_CHAR_CODE("FILE");

    CDownloadUpdateWindow(CSoftwareUpdaterThread* inThread, const std::string& inLocation);
    LProgressBar* GetProgressBar() const;
    // 'not!': asks the thread to cancel (main thread; the thread reads it on its next pass).
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

private:
    CSoftwareUpdaterThread* mThread;
};

class CUpdateResultWindow : public CUpdateCleanupWindow
{
public:
    static constexpr PaneIDT kMessageID = 1;
    static constexpr PaneIDT kShowButtonID = FOUR_CHAR_CODE("SHOW");

    explicit CUpdateResultWindow(const SUpdateDownload& inResult);
    const SUpdateDownload& GetResult() const { return mResult; }
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

private:
    SUpdateDownload mResult;
};

// The archive's download: a cooperative thread that shows the download window,
// asks the server for the archive's length (HEAD), fetches it (GET) while it
// drains the byte counts the fetch posts into the progress bar, saves it in the
// download folder under a name of its own and opens the result window. Made
// with new; deletes itself when its body returns. A stop request (the quit) ends
// it at its next yield without a result window.
class CSoftwareUpdaterThread : public CThread, public CFetchObserver
{
public:
    // What the fetch posts: a 4-byte count of bytes received (-1 at the end).
    static constexpr SInt32 kBytesReceivedMessage = 2;
    static constexpr SInt32 kFetchTimeout = 60;

    explicit CSoftwareUpdaterThread(const CUpdateInfo& inInfo);
    ~CSoftwareUpdaterThread() override;

    // Any thread: copies the bytes into the queue under its mutex.
    void PostMessage(SInt32 inKind, const void* inBytes, std::size_t inCount);
    // Main thread: the download window's Cancel.
    void Cancel() { mCancel.store(true); }

    // The download window (null before it is made and once it is deleted).
    CDownloadUpdateWindow* GetProgressWindow() const { return mProgressWindow.get(); }
    SInt64 GetReceived() const { return mReceived; }
    SInt64 GetExpected() const { return mExpected; }

    // ---- CFetchObserver, on the fetch's thread
    void PostBytesRead(SInt64 inCount) override;
    // Asked by the fetch's waits: Cancel was chosen.
    bool IsFetchCancelled() override { return mCancel.load(); }

protected:
    void* Run() override;

private:
    struct SMessage
    {
        SInt32 mKind;
        std::vector<char> mBytes;
    };
    // Adds the queued byte counts to the received count and the bar.
    void DrainQueue();
    void ShowProgress();
    SUpdateDownload Download();

    std::mutex mQueueMutex;
    std::vector<SMessage> mQueue; // guarded by mQueueMutex
    std::string mLocation;
    SInt64 mReceived = 0;
    SInt64 mExpected = 0; // 0: not announced
    std::atomic<bool> mCancel{false};
    std::unique_ptr<CDownloadUpdateWindow> mProgressWindow;
};
