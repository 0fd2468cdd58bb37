#pragma once
// The quick grabber window, where every grab starts. The fetcher's POSIX thread
// reports into the window through a message queue guarded by the window's own
// mutex; the idle pump drains it on the main thread on every pass of the event
// loop, so that no POSIX thread ever touches a pane. The window observes the
// fetches of its crawl through the crawl engine's CFetchObserver.

#include "CFetchObserver.h"
#include "CFixedString.h"
#include "CPooledList.h"
#include "MacTypes.h"

#include <string>

#include <pthread.h>

class CQuickerGrabber : public CFetchObserver
{
public:
    // Appended to gQuickerGrabbers. inHasLogView: whether the window's resource has a log view.
    explicit CQuickerGrabber(bool inHasLogView = true);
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
    CQuickerGrabber* AsQuickGrabber() override { return this; }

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

    pthread_mutex_t mQueueMutex;
    CPooledList<std::string> mMessages; // guarded by mQueueMutex
    CFixedString256 mTransferCaption;
    bool mHasLogView;
    std::string mLogView;
};
