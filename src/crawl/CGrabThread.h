#pragma once
// CGrabThread: fetches one URL record through a download thread
// (CDownloadThread) and relays its messages into the record and into the
// second grabber window's panes ('TASK' status, 'HFIL' name, 'HSIZ' size,
// 'HTRA' bytes, the 'HPRO' bar). It listens to the record, so a 'SKIP' broadcast
// from it (the crawl's stop) cancels the transfer, whose end it still waits for;
// a skipped transfer is a failure.
//
// The front-end that made it waits on the event it was given; the destructor
// sets the record's mDone and signals it.

#include "CThread.h"
#include "LListener.h"
#include "LThreadEvent.h"
#include "MacTypes.h"

#include <string>

class CCrawlWindow;
class CDownloadThread;
class CURL;
struct CDownloadProgress;

class CGrabThread : public CThread, public LListener
{
public:
    // Suspended; the record's status, success and done flags cleared.
    CGrabThread(CURL& ioRecord, const char* inUserAgent, const char* inUser, const char* inPassword,
                bool inHeaderOnly, LThreadEvent* inDoneEvent);
    ~CGrabThread() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    void* Run() override;

private:
    void ShowProgress(const CDownloadProgress& inProgress);
    void FinishTransfer();

    CURL* mRecord;
    std::string mUserAgent;
    std::string mUser;
    std::string mPassword;
    bool mHeaderOnly;
    CCrawlWindow* mWindow;
    CDownloadThread* mDownload = nullptr; // null once it reported its end
    LThreadEvent* mDoneEvent;
    bool mSkipped = false;
    SInt64 mBarValue = 0; // the progress bar's value this transfer set: it only moves forward
    LThreadEvent mWake;   // the download ended, or the record was skipped
};
