/*
 * Downloads one URL and tells its listeners how it goes. Run waits for the single transfer slot,
 * then Transfer starts a fetcher and loops until it ends, turning the counts left by the Post
 * calls into messages. Pause and abort requests set flags and signal mWake; the loop acts on them
 * at its next pass. A completed body ends up in mData, which SaveDataToFile writes out, so saving
 * makes sense only after completion.
 */
#include "CDownloadThread.h"

#include "CAppGlobals.h"
#include "CCrawlSession.h"
#include "CCrawlWindow.h"
#include "CHTTPFetcher.h"
#include "CURL.h"
#include "DateTime.h"
#include "FSRef.h"
#include "MirrorPath.h"
#include "PosixIO.h"

#include <chrono>
#include <cstdio> // snprintf

bool CDownloadThread::sTransferBusy = false;

namespace
{
// Wakes the threads that wait for the transfer slot.
LThreadEvent& SlotFreed()
{
    static LThreadEvent event;
    return event;
}

std::string ElapsedText(std::chrono::steady_clock::duration inElapsed)
{
    // Hours are not wrapped or padded: 3725 seconds give "1:02:05".
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(inElapsed).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string FileNameOf(const std::string& inURL)
{
    std::string path = inURL.substr(0, inURL.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

CDownloadThread::CDownloadThread(CGrabThread* inOwner, const std::string& inURL, SInt32 inIdleTimeout,
                                 bool inHeaderOnly, const std::string& inUserAgent, const std::string& inUser,
                                 const std::string& inPassword, CCrawlWindow* inWindow)
    : mOwner(inOwner), mURL(inURL), mIdleTimeout(inIdleTimeout), mHeaderOnly(inHeaderOnly),
      mUserAgent(inUserAgent), mUser(inUser), mPassword(inPassword), mWindow(inWindow)
{
    if (mUserAgent.empty() && gAppGlobals)
        mUserAgent = gAppGlobals->mUserAgent.c_str();
}

CDownloadThread::~CDownloadThread()
{
    // The slot stays taken until the object is destroyed, not just until Run returns. A thread
    // that gave up waiting never held it and must leave the flag alone, or two transfers could run
    // together.
    if (mHoldsSlot)
    {
        sTransferBusy = false;
        SlotFreed().Signal();
    }
}

void CDownloadThread::ListenToMessage(MessageT inMessage, void*)
{
    if (inMessage == msg_DownloadCancel)
        Abort();
    else if (inMessage == msg_DownloadPaused)
    {
        // The same message pauses and resumes: each one flips the state, and the broadcast tells
        // listeners which it became.
        mPaused = !mPaused;
        BroadcastMessage(mPaused ? msg_DownloadPaused : msg_DownloadResumed);
        mWake.Signal();
    }
}

void CDownloadThread::Abort()
{
    // Transfer's loop goes on while mPaused is set, even after the fetch has ended, so an abort
    // has to lift the pause for the loop to finish.
    mPaused = false;
    mAbort.store(true);
    // Transfer calls Abort on every pass while the fetch is cancelled; this flag keeps the
    // announcement to one.
    if (!mAbortInitiated)
    {
        mAbortInitiated = true;
        Say("Abort initiated...");
        BroadcastMessage(msg_DownloadAbort);
    }
    mWake.Signal();
}

void CDownloadThread::PostBytesRead(SInt64 inCount)
{
    // The count is added atomically because the fetch's own thread calls this while Transfer's
    // loop reads the total.
    if (inCount > 0)
        mReceived.fetch_add(inCount);
    mWake.Signal();
}

void CDownloadThread::PostExpectedLength(SInt64 inBytes)
{
    mExpected.store(inBytes);
}

std::string CDownloadThread::ProgressText(SInt64 inReceived, SInt64 inTotal) const
{
    std::string text = "Downloading data...( " + std::to_string(inReceived);
    // A total of 0 or less means the size is not known, and the " of" part is left out.
    if (inTotal > 0)
        text += " of " + std::to_string(inTotal);
    return text + " bytes. )";
}

OSErr CDownloadThread::SaveDataToFile(const std::string& inPath) const
{
    const std::size_t slash = inPath.rfind('/');
    // "/x/a.zip" gives the folder "/x" and "a.zip" gives ".". For "/a.zip" the slash is at 0, so
    // one character is kept and the folder is "/", not an empty path.
    const std::string folderPath = slash == std::string::npos ? "." : inPath.substr(0, slash ? slash : 1);
    const std::string name = slash == std::string::npos ? inPath : inPath.substr(slash + 1);
    mirror::CFolder folder;
    if (const OSErr err = folder.OpenPath(folderPath))
        return err;
    const CURL resource(mURL.c_str());
    FSRef file;
    return folder.WriteFile(
        name, true,
        [&](int inFile, const std::string&) -> OSErr
        {
            // The two errors are kept apart: written comes from the file, read from walking the
            // stored data. If both are set, read is returned.
            OSErr written = noErr;
            const OSErr read = mData.ForEachBlock(
                [&](const char* inBytes, SInt64 inCount)
                {
                    written = WriteAll(inFile, inBytes, std::size_t(inCount));
                    return written == noErr;
                });
            if (read != noErr || written != noErr)
                return read != noErr ? read : written;
            return mirror::SetSavedFileInfo(inFile, CurrentMacTime(), mURL, resource.mCreator,
                                            resource.mFileType);
        },
        file);
}

CCrawlSession* CDownloadThread::GetCrawlSession()
{
    return mWindow ? mWindow->GetCrawlSession() : nullptr;
}

void* CDownloadThread::Run()
{
    // One transfer at a time: the others wait without the run token.
    while (sTransferBusy)
    {
        SlotFreed().Reset();
        // The time limit makes a waiting thread look at its stop and abort flags about once a
        // second, even when no slot is freed.
        SlotFreed().Wait(std::chrono::milliseconds(1000));
        if (IsStopRequested() || mAbort)
        {
            BroadcastMessage(msg_DownloadAborted);
            return nullptr;
        }
    }
    // Nothing waits between the loop's last test and this line, so no other thread holding the run
    // token can take the slot in between. mHoldsSlot makes the destructor give it back.
    sTransferBusy = mHoldsSlot = true;
    Transfer();
    BroadcastMessage(mCompleted ? msg_DownloadComplete : msg_DownloadAborted);
    return nullptr;
}

void CDownloadThread::Transfer()
{
    Say("Download initiated...");
    BroadcastMessage(msg_DownloadInitiated);
    CHTTPFetcher fetcher(mIdleTimeout, false, this);
    const int started = mHeaderOnly
                            ? fetcher.Head(mURL.c_str(), mUserAgent.c_str(), mUser.c_str(), mPassword.c_str())
                            : fetcher.Get(mURL.c_str(), mUserAgent.c_str(), mUser.c_str(), mPassword.c_str());
    if (started != 0)
    {
        Say("An error occurred: the transfer could not be started");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    CDownloadProgress progress{0, 0, FileNameOf(mURL)};
    bool available = false;
    // While paused the loop continues even if the fetch is done, so the closing messages come only
    // after a resume or an abort.
    while (!fetcher.IsFinished() || mPaused)
    {
        mWake.Reset();
        // The state is tested again after the Reset, which may have wiped a wake-up: a fetch that
        // has already ended is then not waited for. The one-second limit keeps the elapsed time
        // moving when no data arrives.
        if (!fetcher.IsFinished() || mPaused)
            mWake.Wait(std::chrono::milliseconds(1000));
        // This comes before the pause test because Abort clears mPaused; a cancelled download
        // therefore cannot hang in a pause.
        if (IsFetchCancelled())
        {
            Abort();
            fetcher.Cancel();
        }
        // Paused, the thread reports nothing (the transfer goes on, or has ended).
        if (mPaused)
            continue;
        const SInt64 received = mReceived.load();
        if (received != 0 && !available)
        {
            // The first data: the resource's name and its size, then the bytes.
            available = true;
            Say("Data available...");
            progress.mTotal = mExpected.load();
            BroadcastMessage(msg_DownloadChanged, &progress.mName);
            Say(ProgressText(received, progress.mTotal));
            CDownloadProgress first{0, progress.mTotal, progress.mName};
            BroadcastMessage(msg_DownloadAvailable, &first);
            progress.mBytes = received;
        }
        else if (received != progress.mBytes)
        {
            progress.mBytes = received;
            Say(ProgressText(received, progress.mTotal));
            BroadcastMessage(msg_DownloadProgress, &progress);
        }
        std::string elapsed = ElapsedText(std::chrono::steady_clock::now() - start);
        BroadcastMessage(msg_DownloadTime, &elapsed);
    }
    fetcher.WaitUntilFinished();
    if (!fetcher.mSucceeded)
    {
        // A cancelled transfer does not succeed either, so the abort is tested first and is not
        // announced as an error.
        if (mAbort || IsStopRequested())
            Say("Abort completed...");
        else
        {
            std::string text = "An error occurred: " + fetcher.mErrorText;
            Say(text);
            if (fetcher.mFailed)
                BroadcastMessage(msg_DownloadNetError, &text);
        }
        return;
    }
    mHeader.mStatusCode = SInt32(fetcher.mResponse.mStatusCode);
    mHeader.mStatusLine = fetcher.mResponse.mStatusLine;
    mHeader.mRawText = fetcher.mResponse.mRawText;
    BroadcastMessage(msg_DownloadHeader, &mHeader);
    fetcher.TakeData(mData);
    // The cookies of the responses go into the crawl's jar, as every crawl fetch does.
    if (CCrawlSession* session = GetCrawlSession(); session && session->mUseCookies)
        session->mCookies.Merge(fetcher.ReceivedCookies());
    // The final count comes from the stored body, since the loop may end before it has reported
    // the last bytes. Setting the total to it as well makes both agree even when no length was
    // announced.
    progress.mBytes = progress.mTotal = mData.GetBufferLength();
    BroadcastMessage(msg_DownloadProgress, &progress);
    Say("Download completed...");
    // Set only past the early returns above; Run chooses between the complete and the aborted
    // message by it.
    mCompleted = true;
}
