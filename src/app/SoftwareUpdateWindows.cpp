/*
 * Runs the windows of the update check and downloads the update's archive on a cooperative thread.
 * Open builds a window, registers its holder and subscribes it to the buttons, whose messages
 * arrive in ListenToMessage; the windows that own themselves end by hiding and scheduling their
 * deletion. Run shows the progress window, lets Download do the work and hands the outcome to a
 * result window. During the transfer the fetch posts byte counts into a queue under a mutex, and
 * the updater thread drains them into the bar between yields.
 */
#include "SoftwareUpdateWindows.h"

#include "AsciiText.h"
#include "CCleanupList.h"
#include "CHTTPFetcher.h"
#include "CoreFoundation.h"
#include "DesktopOpen.h"
#include "DialogUtilities.h"
#include "DownloadFolder.h"
#include "FileChooser.h"
#include "FileReferences.h"
#include "FileSystem.h"
#include "HTMLText.h"
#include "HTTPHeaders.h"
#include "LApplication.h"
#include "LControl.h"
#include "LProgressBar.h"
#include "LTextEditView.h"
#include "LWindow.h"
#include "TextEncoding.h"
#include "ThreadManager.h"
#include "URLLogin.h"
#include "WindowResources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include <sys/stat.h>

namespace
{
// 1,073,741,824 bytes. The cast comes before the shift so that the arithmetic is done in 64 bits.
// The limit also bounds the copy of the archive that Download builds in memory.
constexpr SInt64 kArchiveMaxBytes = SInt64(1) << 30;
// Between two passes of the download's loop the thread sleeps this long without
// the run token, so a long transfer does not keep the event loop busy.
constexpr auto kPassInterval = std::chrono::milliseconds(20);
// How long the bar stays full at the end of a transfer.
constexpr auto kFinalShow = std::chrono::milliseconds(100);

// Every control of the view and of the views inside it.
void ForEachControl(LView& inView, const std::function<void(LControl&)>& inDo)
{
    for (LPane* pane : inView.GetSubPanes())
    {
        // Two separate tests, not an else: a pane that is both a control and a view is visited
        // itself and then searched for controls inside it.
        if (auto* control = dynamic_cast<LControl*>(pane))
            inDo(*control);
        if (auto* view = dynamic_cast<LView*>(pane))
            ForEachControl(*view, inDo);
    }
}

// The readable text of release notes in HTML: paragraphs, items and breaks
// begin new lines; white space inside a line is folded, blank lines left out.
std::string NotesText(const std::string& inHTML)
{
    // Works in three steps: newlines are put in front of the breaking tags, HTMLToText turns the
    // marked text into plain text, and the result is folded line by line. The marks must go in
    // first, because the tags that tell where a paragraph begins are gone afterwards.
    std::string marked;
    marked.reserve(inHTML.size());
    for (std::size_t i = 0; i < inHTML.size(); ++i)
    {
        if (inHTML[i] == '<')
        {
            std::size_t j = i + 1;
            // The slash is skipped so that "</p>" breaks a line just as "<p>" does. The doubled
            // newlines do no harm, since empty lines are dropped below.
            if (j < inHTML.size() && inHTML[j] == '/')
                ++j;
            std::string name;
            // Ten characters are just enough for "blockquote", the longest name in the lists. The
            // casts to unsigned char are needed because the cctype functions are undefined for
            // negative values.
            while (j < inHTML.size() && std::isalnum(static_cast<unsigned char>(inHTML[j])) &&
                   name.size() < 10)
                name += char(std::tolower(static_cast<unsigned char>(inHTML[j++])));
            static const char* const kBreaks[] = {"p",  "br", "li", "div", "h1",        "h2",
                                                  "h3", "h4", "h5", "h6",  "tr",        "ul",
                                                  "ol", "dt", "dd", "pre", "blockquote"};
            // Only the newline is added here; the tag itself is still copied below, for HTMLToText
            // to deal with.
            for (const char* breaking : kBreaks)
                if (name == breaking)
                {
                    marked += '\n';
                    break;
                }
            // Tags inside a line part no words: left out whole.
            static const char* const kInline[] = {"a",    "b",    "i",     "em", "strong",
                                                  "code", "span", "small", "tt"};
            const std::size_t close = inHTML.find('>', i);
            if (close != std::string::npos &&
                std::any_of(std::begin(kInline), std::end(kInline), [&](const char* n) { return name == n; }))
            {
                // The loop's own increment then steps past the '>', so "up<b>date</b>" becomes
                // "update". An inline tag that is never closed by '>' does not get here and is
                // copied like other text.
                i = close;
                continue;
            }
        }
        marked += inHTML[i];
    }
    const std::string flat = HTMLToText(marked);
    std::string text;
    std::string line;
    // Ends the current line: a trailing space is cut, and a line with nothing left adds nothing,
    // which is how blank lines disappear.
    const auto endLine = [&]
    {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            text += line + '\n';
        line.clear();
    };
    for (const char c : flat)
    {
        if (c == '\n' || c == '\r')
            endLine();
        else if (c == ' ' || c == '\t')
        {
            // Adds a space only after a visible character, so leading white space is dropped and a
            // run shrinks to one: "  a \t b" gives "a b".
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        }
        else
            line += c;
    }
    // The last line may have no newline after it. The final newline is then taken off again, so
    // notes without any readable text return an empty string, which the caller tests for.
    endLine();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The folder part of a path ("/a/b" for "/a/b/c.tar.gz").
std::string FolderOf(const std::string& inPath)
{
    const std::size_t slash = inPath.rfind('/');
    // A bare "c.gz" gives "." and "/c.gz" gives "/"; for the latter the plain substr would be
    // empty.
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : inPath.substr(0, slash);
}
} // namespace

// ---- CUpdateWindowHolder

std::vector<CUpdateWindowHolder*> CUpdateWindowHolder::sHolders;

CUpdateWindowHolder::~CUpdateWindowHolder()
{
    // Taken off the list first, so that FindHolder cannot hand out a holder that is being
    // destroyed. A holder whose Open failed was never listed, and the erase then removes nothing.
    sHolders.erase(std::remove(sHolders.begin(), sHolders.end(), this), sHolders.end());
    // The derived parts are gone: the buttons' death notices must not reach them.
    StopListening();
    // The pointer is cleared and the closed handler removed before the delete, so the window's end
    // cannot run the handler on an object already half destroyed.
    if (LWindow* window = std::exchange(mWindow, nullptr))
    {
        mClosedHandler.Remove();
        delete window;
    }
}

CUpdateWindowHolder* CUpdateWindowHolder::FindHolder(const LWindow* inWindow)
{
    // The test for null matters: a holder whose window has gone has a null mWindow and would
    // otherwise match a null argument.
    for (CUpdateWindowHolder* holder : sHolders)
        if (inWindow && holder->mWindow == inWindow)
            return holder;
    return nullptr;
}

bool CUpdateWindowHolder::Open(ResIDT inResID)
{
    mWindow = LWindow::CreateWindow(inResID, LApplication::GetApplication());
    // On failure the holder stays unlisted with a null window; callers have to check the result
    // before they use GetWindow.
    if (!mWindow)
        return false;
    sHolders.push_back(this);
    // The window is going away by itself here, so mWindow is cleared before WindowClosed runs:
    // neither HideWindow nor the destructor may touch it afterwards. Returning eventNotHandledErr
    // lets the event's other handlers still see it.
    mClosedHandler.Install(mWindow, kEventWindowClosed,
                           [this](SWindowEvent&)
                           {
                               mWindow = nullptr;
                               WindowClosed();
                               return eventNotHandledErr;
                           });
    // Runs before the window is shown, so no click can come before the holder listens. Controls
    // whose value message is 0 get no listener.
    ForEachControl(*mWindow,
                   [this](LControl& inControl)
                   {
                       if (inControl.GetValueMessage() != 0)
                           inControl.AddListener(this);
                   });
    mWindow->Show();
    mWindow->Select();
    return true;
}

void CUpdateWindowHolder::HideWindow()
{
    if (mWindow)
        mWindow->Hide();
}

void CUpdateWindowHolder::SetCaption(PaneIDT inPane, const std::string& inUTF8Text)
{
    // A missing window or pane is passed over silently, so a caller may set a caption even after
    // the window was closed.
    if (LPane* pane = mWindow ? mWindow->FindPaneByID(inPane) : nullptr)
        pane->SetDescriptorText(UTF8ToProgramText(inUTF8Text));
}

// Hides at once but deletes later, because the call can come from the window's own button or
// closed handler, which is still running. The call to the base is qualified, since a plain one
// would come back here without end.
void CUpdateCleanupWindow::ScheduleCleanup()
{
    HideWindow();
    CCleanupObject::ScheduleCleanup();
}

// ---- the windows of the check

CCheckingForSoftwareWindow::CCheckingForSoftwareWindow()
{
    // One modal pass without waiting lets pending events, such as the new window's drawing, be
    // handled before the caller goes on. Off the main thread it is skipped.
    if (Open(PPob_CheckingForSoftwareWindow) && InMainThread())
        LApplication::ProcessModalPass(std::chrono::milliseconds(0));
}

CUpdateAvailableWindow::CUpdateAvailableWindow(std::unique_ptr<CUpdateInfo> inInfo,
                                               const std::string& inOwnVersion, std::string inNotes)
    : mInfo(std::move(inInfo)), mNotes(std::move(inNotes))
{
    // The other methods dereference mInfo without a test, so a null record is replaced by an empty
    // one.
    if (!mInfo)
        mInfo = std::make_unique<CUpdateInfo>();
    // Without a window no button could ever close this object, so it schedules its own deletion.
    // The return also keeps the code below from using a null GetWindow.
    if (!Open(PPob_UpdateAvailableWindow))
    {
        ScheduleCleanup();
        return;
    }
    // The leading space belongs to the optional part: version 1.2 gives "yours (you have 1.2) is
    // out", and an empty version leaves no gap.
    const std::string yours = inOwnVersion.empty() ? std::string() : " (you have " + inOwnVersion + ")";
    const bool downloadable = BeginsWithNoCase(mInfo->mDownloadLocation, "https://");
    SetCaption(kVersionCaptionID,
               downloadable ? "A newer version than yours" + yours +
                                  " is out. Download its archive into your download folder?"
                            : "A newer version than yours" + yours +
                                  " is out. Its archive is not offered here: see the release notes.");
    if (!downloadable)
        if (LPane* download = GetWindow()->FindPaneByID(FOUR_CHAR_CODE("yes ")))
            download->Disable();
    // The fallback text also covers notes that were fetched but hold only markup. The save button
    // looks at the raw notes instead, so such notes can still be saved.
    std::string text = NotesText(mNotes);
    if (text.empty())
        text = "The release notes could not be fetched. They are at " +
               URLWithoutLogin(mInfo->mReleaseNotesLocation);
    if (auto* notes = GetWindow()->FindPaneByIDAs<LTextEditView>(kNotesID))
        notes->SetTextPtr(UTF8ToProgramText(text));
    if (mNotes.empty())
        if (LPane* save = GetWindow()->FindPaneByID(FOUR_CHAR_CODE("SAVE")))
            save->Disable();
}

void CUpdateAvailableWindow::ListenToMessage(MessageT inMessage, void*)
{
    switch (inMessage)
    {
    case msg_UpdateYes:
        // The address is tested again here and does not rely on the button being disabled. Cleanup
        // follows in either case; the record lives until the deferred deletion, so it is still
        // valid during the call.
        if (BeginsWithNoCase(mInfo->mDownloadLocation, "https://"))
            StartUpdateDownload(*mInfo);
        ScheduleCleanup();
        break;
    case msg_UpdateNo:
        ScheduleCleanup();
        break;
    case msg_UpdateSaveNotes:
        SaveNotes();
        break;
    default:
        break;
    }
}

// Writes the HTML as it was fetched, not the plain text on display, which is why the proposed name
// ends in ".html".
void CUpdateAvailableWindow::SaveNotes()
{
    if (mNotes.empty())
        return;
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kSaveFile;
    request.title = "Save Release Notes";
    request.defaultName = kNotesFileName;
    const std::optional<std::string> chosen = RunFileChooser(request);
    if (!chosen)
        return;
    // The chooser asked before it let an existing file be replaced; the file is
    // written beside it and put in its place in one step.
    const std::string path = ProgramTextToUTF8(*chosen);
    const std::size_t slash = path.rfind('/');
    // A path without a slash or ending in one names no file in a folder, so nothing is written.
    // Otherwise "/a/b/n.html" is split into "/a/b" and "n.html".
    if (slash == std::string::npos || slash + 1 == path.size())
        return;
    if (WriteFileInFolder(FolderOf(path), path.substr(slash + 1), mNotes.data(), mNotes.size()) != noErr)
    {
        const std::string explanation = "They could not be written to \"" + path + "\".";
        // The string comes from a Create function, so this code owns it; the CFRef keeps it alive
        // until the alert has returned and then releases it.
        CFRef<CFStringRef> text(
            CFStringCreateWithCString(nullptr, explanation.c_str(), kCFStringEncodingUTF8));
        RunOKAlert(CFSTR("The release notes could not be saved."), text.Get());
        return;
    }
    SetFileType(FSRef{path}, FOUR_CHAR_CODE("TEXT"));
}

CUpToDateWindow::CUpToDateWindow(std::unique_ptr<CUpdateInfo> inInfo, const std::string& inOwnVersion)
    : mInfo(std::move(inInfo))
{
    if (!Open(PPob_UpToDateWindow))
    {
        ScheduleCleanup();
        return;
    }
    // With no version known, the caption keeps the text from the window's description.
    if (!inOwnVersion.empty())
        SetCaption(kVersionCaptionID, "You have the newest version, " + inOwnVersion + ".");
}

void CUpToDateWindow::ListenToMessage(MessageT inMessage, void*)
{
    if (inMessage == msg_UpdateOK)
        ScheduleCleanup();
}

CUpdateCheckFailedWindow::CUpdateCheckFailedWindow(std::unique_ptr<CUpdateInfo> inInfo,
                                                   const std::string& inReason)
    : mInfo(std::move(inInfo))
{
    if (!Open(PPob_UpdateCheckFailedWindow))
    {
        ScheduleCleanup();
        return;
    }
    // The fallback keeps the window from giving an empty explanation.
    SetCaption(kReasonCaptionID,
               inReason.empty() ? std::string("The version list could not be fetched.") : inReason);
}

void CUpdateCheckFailedWindow::ListenToMessage(MessageT inMessage, void*)
{
    if (inMessage == msg_UpdateOK)
        ScheduleCleanup();
}

// ---- the download

CDownloadUpdateWindow::CDownloadUpdateWindow(CSoftwareUpdaterThread* inThread, const std::string& inLocation)
    : mThread(inThread)
{
    // Unlike the self-deleting windows this one schedules no cleanup when Open fails: the thread
    // owns it through a unique_ptr and downloads without a bar.
    if (Open(PPob_DownloadUpdateWindow))
        SetCaption(kFileCaptionID, URLWithoutLogin(inLocation));
}

LProgressBar* CDownloadUpdateWindow::GetProgressBar() const
{
    return GetWindow() ? GetWindow()->FindPaneByIDAs<LProgressBar>(kProgressBarID) : nullptr;
}

void CDownloadUpdateWindow::ListenToMessage(MessageT inMessage, void*)
{
    if (inMessage != msg_UpdateCancel || !mThread)
        return;
    // This only raises a flag; the window stays up until the thread has wound the transfer down.
    // The button is disabled to show that the request was taken.
    mThread->Cancel();
    if (LPane* cancel = GetWindow() ? GetWindow()->FindPaneByID(FOUR_CHAR_CODE("not!")) : nullptr)
        cancel->Disable();
}

CUpdateResultWindow::CUpdateResultWindow(const SUpdateDownload& inResult) : mResult(inResult)
{
    if (!Open(PPob_DownloadUpdateResultWindow))
    {
        ScheduleCleanup();
        return;
    }
    SetCaption(kMessageID, UpdateResultMessage(mResult));
    // After a failure or a cancel there is no archive to show, so the button is hidden.
    if (!mResult.mSucceeded)
        if (LPane* show = GetWindow()->FindPaneByID(kShowButtonID))
            show->Hide();
}

void CUpdateResultWindow::ListenToMessage(MessageT inMessage, void*)
{
    switch (inMessage)
    {
    case msg_UpdateShowInFolder:
    {
        // The folder, never the archive: the program opens nothing it downloaded.
        struct stat info;
        // The archive may have been moved or deleted while the window was open. lstat looks at the
        // entry itself and does not follow a symbolic link.
        if (mResult.mSucceeded && ::lstat(mResult.mArchivePath.c_str(), &info) == 0)
            OpenFileWithDesktop(FolderOf(mResult.mArchivePath));
        break;
    }
    case msg_UpdateOK:
        ScheduleCleanup();
        break;
    default:
        break;
    }
}

// ---- CSoftwareUpdaterThread

CSoftwareUpdaterThread::CSoftwareUpdaterThread(const CUpdateInfo& inInfo)
    : mLocation(inInfo.mDownloadLocation)
{
}

CSoftwareUpdaterThread::~CSoftwareUpdaterThread() = default;

void CSoftwareUpdaterThread::PostMessage(SInt32 inKind, const void* inBytes, std::size_t inCount)
{
    // The message is built before the lock is taken, so the other side waits only for the push.
    SMessage message{inKind, {}};
    const auto* bytes = static_cast<const char*>(inBytes);
    message.mBytes.assign(bytes, bytes + inCount);
    // Every count matters to the progress: the fetch waits for the lock rather
    // than drop one (the drain holds it only to swap the queue out).
    std::lock_guard lock(mQueueMutex);
    mQueue.push_back(std::move(message));
}

void CSoftwareUpdaterThread::PostBytesRead(SInt64 inCount)
{
    // The payload is 32 bits wide, so larger counts are clamped, not wrapped: 3,000,000,000 is
    // posted as 2,147,483,647, and anything below -1 as -1.
    const SInt32 count = SInt32(std::clamp<SInt64>(inCount, -1, 0x7FFFFFFF));
    PostMessage(kBytesReceivedMessage, &count, sizeof count);
}

void CSoftwareUpdaterThread::DrainQueue()
{
    // Swapping the queue out keeps the lock short; the messages are then handled without it, while
    // the fetch may already post new ones.
    std::vector<SMessage> messages;
    {
        std::lock_guard lock(mQueueMutex);
        messages.swap(mQueue);
    }
    for (const SMessage& message : messages)
    {
        // The size must match exactly, because the memcpy below reads that many bytes. The end
        // mark of -1 passes this test but is not added to the sum.
        if (message.mKind != kBytesReceivedMessage || message.mBytes.size() != sizeof(SInt32))
            continue;
        SInt32 count = 0;
        std::memcpy(&count, message.mBytes.data(), sizeof count);
        if (count > 0)
            mReceived += count;
    }
    if (!messages.empty())
        ShowProgress();
}

void CSoftwareUpdaterThread::ShowProgress()
{
    LProgressBar* bar = mProgressWindow ? mProgressWindow->GetProgressBar() : nullptr;
    // 3,000,000 of 12,000,000 bytes gives 25. The test for a positive length prevents a division
    // by zero, and the cap holds the bar at 100 if more arrives than was announced.
    if (bar && mExpected > 0)
        bar->SetValue(SInt32(std::min<SInt64>(mReceived * 100 / mExpected, 100)));
}

void* CSoftwareUpdaterThread::Run()
{
    SUpdateDownload result;
    try
    {
        mProgressWindow = std::make_unique<CDownloadUpdateWindow>(this, mLocation);
        mCancel.store(false);
        result = Download();
    }
    catch (const CThread::CStopException&)
    {
        // The quit: no result to show.
        mProgressWindow.reset();
        return nullptr;
    }
    mProgressWindow.reset();
    // Nothing keeps the pointer: the result window deletes itself through the cleanup list, even
    // when it could not be opened. The progress window is gone by now, so the two are not on
    // screen together.
    new CUpdateResultWindow(result);
    return nullptr;
}

// Each failing step returns early with a reason or the cancelled mark, and nothing is written to
// disk before the last line. The order counts: scheme, transfer, cancel, final address and status
// are all settled before the save.
SUpdateDownload CSoftwareUpdaterThread::Download()
{
    SUpdateDownload download;
    if (!BeginsWithNoCase(mLocation, "https://"))
    {
        download.mReason = "The update's address is not an https address.";
        return download;
    }
    const std::string agent = UpdateUserAgent();
    const std::string authorities = UpdateTrustedCertificate();

    // The length, when the server tells it: the bar then shows the part done.
    {
        // The length is only a convenience: if this request fails, the download goes on and
        // mExpected stays 0. The block ends this fetcher before the real one is made, and without
        // an observer it posts no counts.
        CHTTPFetcher head(kFetchTimeout, false, nullptr);
        head.mCAFile = authorities;
        if (head.Head(mLocation.c_str(), agent.c_str(), "", "") == 0)
        {
            head.WaitUntilFinished();
            const std::string* length = FindHTTPHeader(head.mResponse.mHeaders, "content-length");
            SInt64 expected = 0;
            // from_chars reports bad input through its error code and does not throw. Text that is
            // no number, a value too large for 64 bits, zero or a negative value leaves the length
            // unknown.
            if (head.mSucceeded && IsSuccessStatus(head.mResponse.mStatusCode) && length &&
                std::from_chars(length->data(), length->data() + length->size(), expected).ec ==
                    std::errc() &&
                expected > 0)
                mExpected = expected;
        }
    }
    LProgressBar* bar = mProgressWindow ? mProgressWindow->GetProgressBar() : nullptr;
    // The range is 0 to 100 because ShowProgress sets percentages, whatever the archive's size.
    if (bar && mExpected > 0)
    {
        bar->SetMinValue(0);
        bar->SetMaxValue(100);
        bar->SetValue(0);
        bar->SetIndeterminate(false);
    }
    Yield();

    mReceived = 0;
    CHTTPFetcher fetcher(kFetchTimeout, false, this);
    fetcher.mCAFile = authorities;
    // The certificate file and the size limit are set before Get starts the transfer.
    fetcher.SetMaxBytes(kArchiveMaxBytes);
    if (fetcher.Get(mLocation.c_str(), agent.c_str(), "", "") != 0)
    {
        download.mReason = "The download could not be started.";
        return download;
    }
    // Makes sure the cancel is passed on once. The loop then still runs until the fetcher reports
    // its end, draining and yielding as before.
    bool cancelled = false;
    while (!fetcher.IsFinished())
    {
        DrainQueue();
        Yield();
        if (mCancel.load() && !cancelled)
        {
            fetcher.Cancel();
            cancelled = true;
        }
        // Asked again because the fetch may have ended during the yield; the sleep would then only
        // add delay.
        if (!fetcher.IsFinished())
            SleepWithoutToken(MonotonicClock::now() + kPassInterval);
    }
    fetcher.WaitUntilFinished();
    // What the fetch posted at its end: the bar shows the whole transfer for a
    // moment (the main thread draws it meanwhile) before it goes back to 0.
    DrainQueue();
    Yield();
    SleepWithoutToken(MonotonicClock::now() + kFinalShow);
    if (bar)
    {
        bar->SetValue(0);
        bar->SetIndeterminate(true);
    }

    // Tested before success, so a Cancel chosen as the last bytes came in still wins and nothing
    // is saved.
    if (mCancel.load())
    {
        download.mCancelled = true;
        return download;
    }
    CLDynamicBuffer data;
    if (!fetcher.mSucceeded || !fetcher.TakeData(data))
    {
        download.mReason =
            fetcher.mErrorText.empty() ? std::string("The download failed.") : fetcher.mErrorText;
        return download;
    }
    // The first address was https, but redirects may have led elsewhere; the address that finally
    // answered has to pass the same test.
    if (!BeginsWithNoCase(fetcher.mFinalURL.View(), "https://"))
    {
        download.mReason = "The server sent the download on to an address that is not https.";
        return download;
    }
    // An error page is also a completed transfer: without this test the body of a 404 answer would
    // be saved as the archive.
    if (!IsSuccessStatus(fetcher.mResponse.mStatusCode))
    {
        download.mReason = "The server answered " + fetcher.mResponse.mStatusLine;
        return download;
    }
    std::string bytes;
    // Joins the buffer's blocks into the single string the save takes. The comma expression
    // appends a block and then returns true to ask for the next.
    if (data.ForEachBlock([&](const char* inBytes, SInt64 inCount)
                          { return bytes.append(inBytes, std::size_t(inCount)), true; }) != noErr)
    {
        download.mReason = "The archive could not be read back.";
        return download;
    }
    FSSpec folder;
    if (GetDownloadFolder(folder) != noErr)
    {
        download.mReason = "There is no download folder.";
        return download;
    }
    // The folder's path is put together from parent and name, "/home/u" and "Downloads" giving
    // "/home/u/Downloads". The original address is passed on, not the one reached through
    // redirects.
    return SaveUpdateArchive(mLocation, folder.mParent + "/" + folder.mName, bytes);
}
