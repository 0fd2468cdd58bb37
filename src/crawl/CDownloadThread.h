#pragma once
// CDownloadThread: one transfer of the second grabber window's transport,
// reported step by step as broadcast messages to the grab thread that made it
// (CGrabThread). The transfer itself is the platform's one HTTP transfer, run by
// a CHTTPFetcher on its own POSIX thread while this cooperative thread waits for
// it without the run token, waking for each block of data and once a second.
//
// Only one such transfer runs at a time in the whole program: a second one
// waits, without the run token, until the first thread has gone.
//
// The request carries the user agent, the crawl's cookies (through the window's
// crawl), Basic credentials when both user name and password are given (only to
// the crawl's start origin) and "Accept: */*". An idle time-out, a stop or a
// failed transfer ends with 'DAbt', never with 'Cmpl'. Its texts ('Mesg') and
// steps follow the URL Access transfer it stands for: "Download initiated...",
// 'Init'; at the first data "Data available...", 'Chng' with the resource's name,
// "Downloading data...( N of T bytes. )" (" of T" when the length is announced)
// and 'Avai'; then the text and 'Prog' as the bytes come; the header ('PHdr') and
// "Download completed..." at the end.

#include "CFetchObserver.h"
#include "CLDynamicBuffer.h"
#include "CThread.h"
#include "LBroadcaster.h"
#include "LListener.h"
#include "LThreadEvent.h"
#include "MacTypes.h"

#include <atomic>
#include <string>

class CCrawlWindow;
class CGrabThread;

// The messages of a download thread.
inline constexpr MessageT msg_DownloadText = FOUR_CHAR_CODE("Mesg");      // const std::string*
inline constexpr MessageT msg_DownloadInitiated = FOUR_CHAR_CODE("Init"); // none
inline constexpr MessageT msg_DownloadTime = FOUR_CHAR_CODE("Time");      // const std::string*, "h:mm:ss"
inline constexpr MessageT msg_DownloadNetError = FOUR_CHAR_CODE("NErr"); // const std::string*, the error text
inline constexpr MessageT msg_DownloadHeader = FOUR_CHAR_CODE("PHdr");   // const CResponseHeader*
inline constexpr MessageT msg_DownloadProgress = FOUR_CHAR_CODE("Prog"); // const CDownloadProgress*
// The first data: the resource's name, then the progress record with 0 bytes.
inline constexpr MessageT msg_DownloadChanged = FOUR_CHAR_CODE("Chng");   // const std::string*, the name
inline constexpr MessageT msg_DownloadAvailable = FOUR_CHAR_CODE("Avai"); // const CDownloadProgress*
inline constexpr MessageT msg_DownloadAbort = FOUR_CHAR_CODE("Abrt");     // none: an abort begins
inline constexpr MessageT msg_DownloadPaused = FOUR_CHAR_CODE("Paus");    // none; received: pause or resume
inline constexpr MessageT msg_DownloadResumed = FOUR_CHAR_CODE("Rsme");   // none
inline constexpr MessageT msg_DownloadComplete = FOUR_CHAR_CODE("Cmpl");  // none
inline constexpr MessageT msg_DownloadAborted = FOUR_CHAR_CODE("DAbt");   // none
inline constexpr MessageT msg_DownloadCancel = FOUR_CHAR_CODE("Cncl");    // received: abort

// The response head as the transfer delivered it.
struct CResponseHeader
{
    SInt32 mStatusCode = 0;
    std::string mStatusLine;
    std::string mRawText; // the header lines, line ends included
};

struct CDownloadProgress
{
    SInt64 mBytes = 0;
    SInt64 mTotal = 0; // 0 when unknown
    std::string mName; // the resource's file name
};

class CDownloadThread : public CThread, public LListener, public LBroadcaster, public CFetchObserver
{
public:
    // A suspended thread; inWindow (may be null) lends its crawl's cookies, login
    // rule and connections. Empty agent: the program's.
    CDownloadThread(CGrabThread* inOwner, const std::string& inURL, SInt32 inIdleTimeout, bool inHeaderOnly,
                    const std::string& inUserAgent, const std::string& inUser, const std::string& inPassword,
                    CCrawlWindow* inWindow);
    ~CDownloadThread() override;

    // 'Cncl' aborts the transfer; 'Paus' pauses the thread's reports (answered by
    // 'Paus'), and resumes them when paused (answered by 'Rsme'). The transfer's
    // bytes keep arriving meanwhile: the report of its end waits for the resume.
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    // Ends the transfer at its next block of data; the first call says so ('Abrt')
    // and ends a pause.
    void Abort();
    // Writes the body into a new file at inPath (replaced in one step when there is
    // one), with the type and creator of the URL's suffix, its comment the URL.
    // Valid once 'Cmpl' was broadcast; noErr or the first error.
    OSErr SaveDataToFile(const std::string& inPath) const;

    // The body and the response head, valid once 'Cmpl' was broadcast.
    CLDynamicBuffer& Data() { return mData; }
    const CResponseHeader& Header() const { return mHeader; }

    // The program-wide transfer slot is taken.
    static bool IsTransferBusy() { return sTransferBusy; }

    // ---- CFetchObserver, from the fetch's POSIX thread
    void PostBytesRead(SInt64 inCount) override;
    void PostExpectedLength(SInt64 inBytes) override;
    CCrawlSession* GetCrawlSession() override;
    bool IsFetchCancelled() override { return mAbort.load() || IsStopRequested(); }

protected:
    void* Run() override;

private:
    void Transfer();
    // The text of the bytes received so far: " of <total>" when the total is known.
    std::string ProgressText(SInt64 inReceived, SInt64 inTotal) const;
    void Say(const std::string& inText)
    {
        BroadcastMessage(msg_DownloadText, const_cast<std::string*>(&inText));
    }

    CGrabThread* mOwner;
    std::string mURL;
    SInt32 mIdleTimeout;
    bool mHeaderOnly;
    std::string mUserAgent;
    std::string mUser;
    std::string mPassword;
    CCrawlWindow* mWindow;
    CResponseHeader mHeader;
    CLDynamicBuffer mData;
    bool mCompleted = false;
    bool mHoldsSlot = false;
    bool mAbortInitiated = false;
    bool mPaused = false;
    std::atomic<bool> mAbort{false};
    std::atomic<SInt64> mReceived{0};
    std::atomic<SInt64> mExpected{0}; // the announced length; 0 while unknown
    LThreadEvent mWake;               // a block arrived, or the transfer ended

    static bool sTransferBusy;
};
