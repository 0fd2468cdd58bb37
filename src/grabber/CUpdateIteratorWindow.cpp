/*
 * Runs one re-grab walk at a time over a chosen folder and shows its progress. Choosing a folder
 * enables Start; Start creates the CUpdateIterator and resumes it, and the walk then calls back
 * into AppendLog, ShowBusy and SetRunning from its own cooperative thread. The walk object deletes
 * itself, so mIterator is only borrowed: IteratorEnded, called from the walk's destructor, clears
 * it, and StopAndWait yields until that has happened. Both Stop and the window's destructor go
 * through StopAndWait.
 */
#include "CUpdateIteratorWindow.h"

#include "Bundle.h"
#include "CLiveResizeAttachment.h"
#include "CUpdateIterator.h"
#include "DesktopOpen.h"
#include "FileChooser.h"
#include "LCaption.h"
#include "LChasingArrows.h"
#include "LPushButton.h"
#include "LTextEditView.h"
#include "TextEncoding.h"
#include "ThreadManager.h"

#include <chrono>

#include <sys/stat.h>

namespace
{
// How long closing the window or Stop waits for the walk to end; the walk ends
// after the item in hand, whose fetch is bounded by its own time-out.
constexpr std::chrono::seconds kWalkEndWait{CUpdateIterator::kFetchTimeout + 10};

struct SHelpTag
{
    PaneIDT mPane;
    const char* mText;
};
constexpr SHelpTag kHelpTags[] = {
    {CUpdateIteratorWindow::kFolderButtonID, "Choose the folder of saved files to grab again"},
    {CUpdateIteratorWindow::kFolderCaptionID, "The folder whose files are grabbed again"},
    {CUpdateIteratorWindow::kStartButtonID,
     "Grab every file in the folder again from the address it was saved from"},
    {CUpdateIteratorWindow::kStopButtonID, "Stop after the file being grabbed"},
    {CUpdateIteratorWindow::kLogID, "What happened to each file"},
    {CUpdateIteratorWindow::kHelpButtonID, "Help for this window"},
};

// GetLogText returns a reference, so without a log pane it needs a string that outlives the call.
const std::string kEmptyText;

// The empty test comes first because a new window has no folder yet. Relative paths are refused,
// and since stat follows symbolic links, a link to a folder counts as a folder.
bool IsFolder(const std::string& inPath)
{
    struct stat info;
    return !inPath.empty() && inPath[0] == '/' && ::stat(inPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

CUpdateIteratorWindow::CUpdateIteratorWindow(LStream* inStream) : GGrayscaleWindow(inStream)
{
    SetStateKey("Update Window");
}

CUpdateIteratorWindow::~CUpdateIteratorWindow()
{
    // Waits while the object is still whole, since the walk may log and switch the busy indicator
    // until it ends.
    StopAndWait();
}

void CUpdateIteratorWindow::FinishCreateSelf()
{
    GGrayscaleWindow::FinishCreateSelf();
    mBusyIndicator = FindPaneByIDAs<LChasingArrows>(kBusyIndicatorID);
    if (mBusyIndicator)
    {
        mBusyIndicator->Stop();
        mBusyIndicator->Hide();
    }
    mFolderButton = FindPaneByIDAs<LPushButton>(kFolderButtonID);
    mFolderCaption = FindPaneByIDAs<LCaption>(kFolderCaptionID);
    mStartButton = FindPaneByIDAs<LPushButton>(kStartButtonID);
    mStopButton = FindPaneByIDAs<LPushButton>(kStopButtonID);
    mLog = FindPaneByIDAs<LTextEditView>(kLogID);
    mHelpButton = FindPaneByIDAs<LPushButton>(kHelpButtonID);
    for (LPushButton* button : {mFolderButton, mStartButton, mStopButton, mHelpButton})
        if (button)
            button->AddListener(this);
    // No walk without a folder; nothing to stop before a walk.
    if (mStartButton)
        mStartButton->Disable();
    if (mStopButton)
        mStopButton->Disable();
    if (mLog)
        mLog->SetAccessibleName("Log");
    AddAttachment(new CLiveResizeAttachment(this));
}

Boolean CUpdateIteratorWindow::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    for (const SHelpTag& tag : kHelpTags)
        if (tag.mPane == inPaneID)
        {
            ioText += tag.mText;
            return true;
        }
    return GGrayscaleWindow::GetHelpTag(inPaneID, ioText);
}

void CUpdateIteratorWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case kFolderButtonID:
        ChooseFolder();
        return;
    case kStartButtonID:
        Start();
        return;
    case kStopButtonID:
        Stop();
        return;
    case kHelpButtonID:
    {
        const std::string folder = BundleResourceFolder();
        const std::string page = folder + "/help/Updates.html";
        struct stat info;
        if (!folder.empty() && ::stat(page.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            OpenFileWithDesktop(page);
        return;
    }
    default:
        GGrayscaleWindow::ListenToMessage(inMessage, ioParam);
        return;
    }
}

void CUpdateIteratorWindow::ChooseFolder()
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFolder;
    request.title = "Choose a Folder of Saved Files";
    if (IsFolder(mFolder.mPath))
        request.folder = mFolder.mPath;
    if (const std::optional<std::string> chosen = RunFileChooser(request))
        SetFolder(*chosen);
}

void CUpdateIteratorWindow::SetFolder(const std::string& inPath)
{
    if (!IsFolder(inPath))
        return;
    mFolder = FSRef{inPath};
    if (mFolderCaption)
        mFolderCaption->SetDescriptorText(UTF8ToProgramText(inPath));
    if (mStartButton && !mIterator)
        mStartButton->Enable();
}

void CUpdateIteratorWindow::Start()
{
    // One walk at a time, and only over a folder.
    if (mIterator || !IsFolder(mFolder.mPath))
        return;
    if (mBusyIndicator)
        mBusyIndicator->Start();
    if (mStartButton)
        mStartButton->Disable();
    if (mStopButton)
        mStopButton->Enable();
    // Kept before Resume, so that IteratorEnded finds this pointer to clear however soon the walk
    // ends. mRunning is set here too, so IsWalking is true before the walk's body has first run.
    mIterator = new CUpdateIterator(mFolder, this);
    mRunning = true;
    mIterator->Resume();
}

void CUpdateIteratorWindow::Stop()
{
    // The arrows stop at once, because the wait below can last over a minute.
    if (mBusyIndicator)
        mBusyIndicator->Stop();
    StopAndWait();
    if (mStopButton)
        mStopButton->Disable();
    if (mStartButton && IsFolder(mFolder.mPath))
        mStartButton->Enable();
}

void CUpdateIteratorWindow::StopAndWait()
{
    if (!mIterator)
        return;
    // The walk inherits from both CThread and CDirectoryIterator; the qualified call sets the
    // directory walk's stop flag, which lets the item in hand finish.
    mIterator->CDirectoryIterator::Stop();
    // The walk needs the run token to finish its item and delete itself, so this wait has to
    // yield. The limit is 60 + 10 = 70 seconds: one whole fetch and some time to spare.
    YieldUntil([this] { return mIterator == nullptr; }, kWalkEndWait);
    // A walk held up somewhere unexpected is told the window is gone.
    if (mIterator)
    {
        mIterator->DetachWindow();
        mIterator = nullptr;
        mRunning = false;
    }
}

const std::string& CUpdateIteratorWindow::GetLogText() const
{
    return mLog ? mLog->GetText() : kEmptyText;
}

void CUpdateIteratorWindow::AppendLog(std::string_view inText)
{
    if (!mLog)
        return;
    std::string line(inText);
    // A text that already ends in a return, such as kSavingText, gets a second one and so leaves
    // an empty line after it.
    line += '\r';
    // The selection is moved to the end as an empty range, so the text is appended and replaces
    // nothing the user has selected.
    mLog->SetSelectionRange(mLog->GetTextLength(), mLog->GetTextLength());
    mLog->Insert(line.data(), SInt32(line.size()));
}

void CUpdateIteratorWindow::ShowBusy(bool inBusy)
{
    if (!mBusyIndicator)
        return;
    if (inBusy)
    {
        mBusyIndicator->Show();
        mBusyIndicator->Start();
    }
    else
    {
        mBusyIndicator->Stop();
        mBusyIndicator->Hide();
    }
}

void CUpdateIteratorWindow::IteratorEnded(CUpdateIterator* inIterator)
{
    // Clearing the pointer is what ends the wait in StopAndWait.
    if (mIterator == inIterator)
        mIterator = nullptr;
    mRunning = false;
}
