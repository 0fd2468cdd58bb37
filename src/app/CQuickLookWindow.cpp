/*
 * Shows one file at a time as a picture and, on a sheet, as a list of its words. SetFile drives
 * both halves: it makes the preview at once through RefreshPreviewAt, then starts a CWordsThread
 * that reports back through WordsFound. The request number ties each thread to the file it was
 * started for, so that only the latest file's words reach the view. The window may go before this
 * object or its threads do, so the pane pointers are cleared with it and threads are detached
 * before this object ends.
 */
#include "CQuickLookWindow.h"

#include "CHierOutlineTable.h"
#include "CQuickTimeView.h"
#include "CThread.h"
#include "CoreFoundation.h"
#include "FilePreview.h"
#include "FileTerms.h"
#include "LApplication.h"
#include "LControl.h"
#include "LTextEditView.h"
#include "LView.h"
#include "LWindow.h"
#include "TextEncoding.h"

#include <algorithm>

#include <sys/stat.h>

CQuickLookWindow* gQuickLookWindow = nullptr;

// Finds the words of one file, alphabetically, a word a line, and hands them to
// the window (unless the window went meanwhile).
class CQuickLookWindow::CWordsThread : public CThread
{
public:
    CWordsThread(CQuickLookWindow* inOwner, std::string inPath, UInt64 inRequest)
        : mOwner(inOwner), mPath(std::move(inPath)), mRequest(inRequest)
    {
    }
    void Detach() { mOwner = nullptr; }

protected:
    void* Run() override
    {
        std::optional<std::string> words;
        CFRef<CFStringRef> separator(CFStringCreateWithCString(nullptr, "\n", kCFStringEncodingUTF8));
        if (CFRef<CFStringRef> text(GetFileTerms(FSRef{mPath}, separator, true)); text)
            words = text.Get()->UTF8();
        // Tested only after the extraction, because the owner can be destroyed and call Detach
        // while the words are being found.
        if (mOwner)
            mOwner->WordsFound(this, mRequest, words);
        return nullptr;
    }

private:
    // Null once Detach has been called; the thread then finishes without reporting.
    CQuickLookWindow* mOwner;
    // A copy of its own, since SetFile may change the window's path while this thread still reads
    // the earlier file.
    std::string mPath;
    UInt64 mRequest;
};

CQuickLookWindow::CQuickLookWindow()
{
    mWindow.reset(LWindow::CreateWindow(kResourceID, LApplication::GetApplication()));
    // Leaves the pane pointers null, which is the state the other methods test for.
    if (!mWindow)
        return;
    mImageWell = mWindow->FindPaneByIDAs<CQuickTimeView>(kImageWellID);
    mWordsSheet = mWindow->FindPaneByIDAs<LView>(kWordsSheetID);
    mWordsView = mWindow->FindPaneByIDAs<LTextEditView>(kWordsViewID);
    for (LControl* button : {mWindow->FindPaneByIDAs<LControl>(kToggleWordsCommand),
                             mWindow->FindPaneByIDAs<LControl>(FOUR_CHAR_CODE("DONE"))})
        if (button)
            button->AddListener(this);
    mBoundsHandler.Install(mWindow.get(), kEventWindowBoundsChanged,
                           [this](SWindowEvent& ioEvent)
                           {
                               // The panes are laid out after the handlers: the well's
                               // new size is its size changed as much as the window's.
                               if ((ioEvent.attributes & kWindowBoundsChangeSizeChanged) && mImageWell)
                               {
                                   SDimension16 size;
                                   mImageWell->GetFrameSize(size);
                                   // For example, a well 300 wide in a window that grows from 400
                                   // to 460 gets a preview 300 + 460 - 400 = 360 wide.
                                   RefreshPreviewAt(size.width + RectWidth(ioEvent.currentBounds) -
                                                        RectWidth(ioEvent.previousBounds),
                                                    size.height + RectHeight(ioEvent.currentBounds) -
                                                        RectHeight(ioEvent.previousBounds));
                               }
                               return OSStatus(eventNotHandledErr);
                           });
    // A window deleted by others (all windows going at once) is not this object's
    // to delete again: from then on there is none.
    mClosedHandler.Install(mWindow.get(), kEventWindowClosed,
                           [this](SWindowEvent&)
                           {
                               (void)mWindow.release();
                               // These panes belong to the closing window. ProcessCommand relies
                               // on their being cleared together with mWindow: it tests only the
                               // sheet before it uses the window.
                               mImageWell = nullptr;
                               mWordsSheet = nullptr;
                               mWordsView = nullptr;
                               return OSStatus(eventNotHandledErr);
                           });
    if (mImageWell)
    {
        mImageWell->SetImageResource("Quillfin", "png");
        mImageWell->SetAccessibleName("Preview");
    }
}

// Threads still running are detached first, as they would otherwise call WordsFound on a destroyed
// object. The handlers come off before the window is deleted, so that neither runs during that
// deletion; the closed handler would release the very pointer being reset.
CQuickLookWindow::~CQuickLookWindow()
{
    for (CWordsThread* thread : mWordsThreads)
        thread->Detach();
    mBoundsHandler.Remove();
    mClosedHandler.Remove();
    mWindow.reset();
    if (gQuickLookWindow == this)
        gQuickLookWindow = nullptr;
}

void CQuickLookWindow::ScheduleCleanup()
{
    if (mWindow)
        mWindow->Hide();
    CCleanupObject::ScheduleCleanup();
}

void CQuickLookWindow::SetFile(const std::string& inPath)
{
    if (inPath.empty())
        return;
    mPath = inPath;
    // Takes what follows the last slash: "/tmp/a.txt" gives "a.txt". Without a slash, rfind
    // returns npos, and adding 1 wraps to 0, so the whole path is the name.
    const std::string name = UTF8ToProgramText(mPath.substr(mPath.rfind('/') + 1));
    if (mWindow)
        mWindow->SetDescriptorText(name);
    // The picture is an image to a screen reader: it says of what.
    if (mImageWell)
        mImageWell->SetAccessibleName("Preview of " + name);
    RefreshPreview();
    struct stat info;
    if (!mWindow || ::stat(mPath.c_str(), &info) != 0)
        return;
    // The number is raised before it is passed, so the newest thread's request equals
    // mWordsRequest and those of earlier threads no longer do.
    auto* thread = new CWordsThread(this, mPath, ++mWordsRequest);
    // Listed before it is resumed, so that WordsFound has an entry to erase whenever the thread
    // ends.
    mWordsThreads.push_back(thread);
    thread->Resume();
}

void CQuickLookWindow::RefreshPreview()
{
    if (!mImageWell)
        return;
    SDimension16 size;
    mImageWell->GetFrameSize(size);
    RefreshPreviewAt(size.width, size.height);
}

void CQuickLookWindow::RefreshPreviewAt(SInt32 inWidth, SInt32 inHeight)
{
    // The path is empty until the first SetFile; a resize before then keeps the icon and does not
    // bring the window up.
    if (!mWindow || !mImageWell || mPath.empty())
        return;
    std::unique_ptr<CImageImporter> preview = MakeFilePreview(mPath, inWidth, inHeight);
    // Without a preview the well keeps its picture and the window is not shown.
    if (!preview)
        return;
    SetImage(std::move(preview));
    mWindow->Show();
    mWindow->Select();
}

void CQuickLookWindow::SetImage(std::unique_ptr<CImageImporter> inImage)
{
    if (mImageWell)
        mImageWell->SetImage(std::move(inImage));
}

void CQuickLookWindow::SetWords(std::string_view inText)
{
    if (mWordsView)
        mWordsView->SetTextPtr(UTF8ToProgramText(inText));
}

std::string CQuickLookWindow::GetWords() const
{
    return mWordsView ? ProgramTextToUTF8(mWordsView->GetText()) : std::string();
}

bool CQuickLookWindow::IsWordsSheetVisible() const
{
    // Shown on the window, whether or not the window itself shows now.
    return mWordsSheet && mWordsSheet->GetVisibleState() != ETriState::Off;
}

OSStatus CQuickLookWindow::ProcessCommand(CommandT inCommand)
{
    if (inCommand != kToggleWordsCommand)
        return eventNotHandledErr;
    // Without a sheet the command still counts as handled, though nothing changes.
    if (!mWordsSheet)
        return noErr;
    // The sheet takes the picture's place while it shows.
    const bool show = !IsWordsSheetVisible();
    // The toggle button goes and comes back together with the picture.
    for (LPane* pane : {static_cast<LPane*>(mImageWell), mWindow->FindPaneByID(kToggleWordsCommand)})
        if (pane)
        {
            if (show)
                pane->Hide();
            else
                pane->Show();
        }
    if (show)
        mWordsSheet->Show();
    else
        mWordsSheet->Hide();
    return noErr;
}

void CQuickLookWindow::ListenToMessage(MessageT inMessage, void*)
{
    // The button's message is taken as a command number; one that is not the toggle has no effect,
    // and the result is dropped.
    ProcessCommand(inMessage);
}

void CQuickLookWindow::WordsFound(CWordsThread* inThread, UInt64 inRequest,
                                  const std::optional<std::string>& inWords)
{
    // Comes before the request test, so that outdated threads leave the list too. Otherwise
    // IsFindingWords would stay true and the destructor would call Detach on a thread that had
    // already reported. With files A (request 1) and B (request 2), A's end erases its entry, but
    // its words are dropped because 1 is not 2.
    mWordsThreads.erase(std::remove(mWordsThreads.begin(), mWordsThreads.end(), inThread),
                        mWordsThreads.end());
    // The words of a file clicked before the latest one are of no use any more.
    if (inRequest != mWordsRequest)
        return;
    SetWords(inWords ? *inWords : std::string());
}

void StartQuickLook()
{
    if (!gQuickLookWindow)
        gQuickLookWindow = new CQuickLookWindow;
    // The handler captures nothing and looks the window up at each click, so a click after the
    // window is deleted does nothing.
    CHierOutlineTable::SetQuickLookHandler(
        [](const std::string& inPath)
        {
            if (gQuickLookWindow)
                gQuickLookWindow->SetFile(inPath);
        });
}
