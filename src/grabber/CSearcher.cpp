/*
 * Runs the search window: turns what the user entered into a checked folder path and a query,
 * starts a search thread and shows what the thread reports. SearchOrStop creates the thread, which
 * reports through the caption, count and progress operations and finishes with SearchEnded. mBusy
 * and mSearchThread together tell the state: both set while searching, only the thread set while a
 * stopped search winds down, neither when idle. FinishCreateSelf looks up the panes, and a pane
 * not found stays null, so uses check for it. The fields hold program text, while paths and
 * queries are UTF-8.
 */
#include "CSearcher.h"

#include "Bundle.h"
#include "CDDTextField.h"
#include "CFPreferences.h"
#include "CHierOutlineTable.h"
#include "CLiveResizeAttachment.h"
#include "CResizableHeading.h"
#include "CSearchIterator.h"
#include "CoreFoundation.h"
#include "DesktopOpen.h"
#include "FileChooser.h"
#include "FileUtilities.h"
#include "Folders.h"
#include "LCaption.h"
#include "LChasingArrows.h"
#include "LDrawingPort.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "LRadioGroupView.h"
#include "Preferences.h"
#include "TextEncoding.h"
#include "ThreadManager.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include <sys/stat.h>

namespace
{
// How long closing the window waits for its search thread to end; the thread
// ends at its next item or wait, so this is only reached by a thread held up
// somewhere unexpected, which is then told the window is gone.
constexpr std::chrono::seconds kThreadEndWait{10};

struct SHelpTag
{
    PaneIDT mPane;
    const char* mText;
};
constexpr SHelpTag kHelpTags[] = {
    {CSearcher::kCaseSensitiveRadio, "Yes: distinguish between upper and lower case"},
    {CSearcher::kCaseInsensitiveRadio, "No: do not distinguish between upper and lower case"},
    {CSearcher::kAllTermsRadio, "Yes: all search terms must be present in the document for a match"},
    {CSearcher::kAnyTermRadio, "No: at least one search term must be present in the document for a match"},
    {CSearcher::kWholeWordsRadio, "Yes: search terms must exactly match document words"},
    {CSearcher::kSubstringsRadio, "No: search terms can match substrings of document words"},
    {CSearcher::kFolderButtonID, "Navigate to a directory of files to search"},
    {CSearcher::kDirectoryFieldID,
     "Enter the path name of the folder to search, or drag a folder into this field "
     "(for example: /home/yourname/Downloads)"},
    {CSearcher::kHelpButtonID, "Help for this window"},
    {CSearcher::kQueryFieldID, "Enter the search terms here, separating multiple terms with spaces"},
    {CSearcher::kResultsID,
     "Search results are shown here hierarchically by folder. Double click an item to open it in the "
     "proper application. Single click an item to view its preview and word list."},
    {CSearcher::kSearchButtonID, "Start/Stop the search"},
};

constexpr const char* kLastSearchDirectoryKey = "Last Search Directory";

// The last folder searched, kept as Unicode so that any folder name survives.
std::string LastSearchDirectory()
{
    CFRef<CFStringRef> key(
        CFStringCreateWithCString(nullptr, kLastSearchDirectoryKey, kCFStringEncodingUTF8));
    CFRef<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
    // A preference can hold any property list type, so the type is checked before the cast below.
    // A missing or foreign value gives an empty string, which FinishCreateSelf takes as nothing
    // stored.
    if (!value || CFGetTypeID(value) != kCFStringTypeID)
        return {};
    return UTF8ToProgramText(static_cast<CFStringRef>(value.Get())->UTF8());
}

void StoreLastSearchDirectory(std::string_view inProgramText)
{
    const std::string utf8 = ProgramTextToUTF8(inProgramText);
    CFRef<CFStringRef> key(
        CFStringCreateWithCString(nullptr, kLastSearchDirectoryKey, kCFStringEncodingUTF8));
    CFRef<CFStringRef> value(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                                     CFIndex(utf8.size()), kCFStringEncodingUTF8, false));
    // Bytes that are not valid UTF-8 make no string; the folder stored earlier then stays.
    if (!value)
        return;
    CFPreferencesSetAppValue(key, value.Get(), kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

// The window's page of the program's help (resources/help), in the desktop's
// browser; nothing when the page is not there.
void OpenHelpPage(const char* inPage)
{
    const std::string folder = BundleResourceFolder();
    if (folder.empty())
        return;
    const std::string page = folder + "/help/" + inPage;
    struct stat info;
    if (::stat(page.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        OpenFileWithDesktop(page);
}

// Clamps a 64-bit count to what the bar can hold: 3,000,000,000 items become 2,147,483,647. The
// range and the value both pass through here, so a count within the range never lands beyond the
// bar's end.
SInt32 ProgressValue(UInt64 inItems)
{
    return SInt32(std::min<UInt64>(inItems, UInt64(std::numeric_limits<SInt32>::max())));
}
} // namespace

CSearcher::CSearcher(LStream* inStream) : GGrayscaleWindow(inStream)
{
    SetStateKey("Search Window");
}

CSearcher::~CSearcher()
{
    if (mDirectoryField)
        StoreLastSearchDirectory(mDirectoryField->GetText());
    if (mSearchThread)
    {
        CSearchIterator* thread = mSearchThread;
        // The thread class has two Stop operations, so the call names its class: this one ends the
        // thread, while SearchOrStop uses the iterator's to end a search. Waiting by yielding lets
        // the thread run to its last steps; blocking here would keep it from getting there.
        thread->CThread::Stop();
        // The thread clears mSearchThread in its last steps, which never yield.
        YieldUntil([this] { return mSearchThread == nullptr; }, kThreadEndWait);
        if (mSearchThread)
            mSearchThread->DetachWindow();
        mSearchThread = nullptr;
    }
}

void CSearcher::FinishCreateSelf()
{
    GGrayscaleWindow::FinishCreateSelf();
    mBusy = false;

    mResults = FindPaneByIDAs<CHierOutlineTable>(kResultsID);
    mHeading = FindPaneByIDAs<CResizableHeading>(kHeadingID);
    if (mHeading)
    {
        static constexpr UInt16 kWidths[] = {400, 100, 200};
        static constexpr const char* kTitles[] = {"Name", "Size", "Last Modified"};
        static constexpr SInt16 kOffsets[] = {20, 5, 5};
        mHeading->InsertCols(3, 0, nullptr, 0, true);
        // Table columns count from 1 and the arrays from 0: column 2 takes kWidths[1] = 100,
        // "Size" and an offset of 5.
        for (TableIndexT column = 1; column <= 3; ++column)
        {
            mHeading->SetColWidth(kWidths[column - 1], column, column);
            Str255 title;
            TextToPString(kTitles[column - 1], title);
            mHeading->SetColumnHeading(column, title, teFlushLeft, kOffsets[column - 1]);
        }
    }

    mProgressBar = FindPaneByIDAs<LProgressBar>(kProgressBarID);
    mSearchButton = FindPaneByIDAs<LPushButton>(kSearchButtonID);
    if (mSearchButton)
    {
        // A button's message is its pane ID, which ListenToMessage switches on; without this call
        // a press would go unheard.
        mSearchButton->AddListener(this);
        mSearchButton->SetDefaultButton(true);
    }
    mBusyIndicator = FindPaneByIDAs<LChasingArrows>(kBusyIndicatorID);
    if (mBusyIndicator)
    {
        mBusyIndicator->Stop();
        mBusyIndicator->Hide();
    }
    mFileCaption = FindPaneByIDAs<LCaption>(kFileCaptionID);
    mMatchesCaption = FindPaneByIDAs<LCaption>(kMatchesCaptionID);
    mSearchedCaption = FindPaneByIDAs<LCaption>(kSearchedCaptionID);

    mFolderButton = FindPaneByIDAs<LPushButton>(kFolderButtonID);
    if (mFolderButton)
        mFolderButton->AddListener(this);
    // Listened to for its key presses, so that Return in the query starts or stops the search.
    mQueryField = FindPaneByIDAs<CDDTextField>(kQueryFieldID);
    if (mQueryField)
        mQueryField->AddListener(this);

    mDirectoryField = FindPaneByIDAs<CDDTextField>(kDirectoryFieldID);
    // With nothing stored, the field keeps the text it was built with.
    if (mDirectoryField)
        if (const std::string last = LastSearchDirectory(); !last.empty())
            mDirectoryField->SetText(last);

    if (mQueryField)
        LCommander::SwitchTarget(mQueryField);
    AddAttachment(new CLiveResizeAttachment(this));
    mHelpButton = FindPaneByIDAs<LPushButton>(kHelpButtonID);
    if (mHelpButton)
        mHelpButton->AddListener(this);

    // The options' radio buttons read "Yes" and "No" beside their caption; a
    // screen reader hears which option each answers.
    static constexpr struct
    {
        PaneIDT mRadio;
        const char* mName;
    } kRadioNames[] = {
        {kCaseSensitiveRadio, "Case sensitive: Yes"}, {kCaseInsensitiveRadio, "Case sensitive: No"},
        {kAllTermsRadio, "Match all terms: Yes"},     {kAnyTermRadio, "Match all terms: No"},
        {kWholeWordsRadio, "Whole words: Yes"},       {kSubstringsRadio, "Whole words: No"},
    };
    for (const auto& radio : kRadioNames)
        if (LPane* pane = FindPaneByID(radio.mRadio))
            pane->SetAccessibleName(radio.mName);
}

void CSearcher::SetDirectory(std::string_view inPath)
{
    if (mDirectoryField)
        mDirectoryField->SetText(inPath);
}

// Appends to ioText rather than replacing it, so text already there stays in front. Panes outside
// the table are left to the base class.
Boolean CSearcher::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    for (const SHelpTag& tag : kHelpTags)
        if (tag.mPane == inPaneID)
        {
            ioText += tag.mText;
            return true;
        }
    return GGrayscaleWindow::GetHelpTag(inPaneID, ioText);
}

void CSearcher::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case msg_FieldKeyPress:
        // The message carries a pointer to the typed character as an SInt16; without one there is
        // no key to look at. Enter and Return are different characters, and both count.
        if (ioParam)
        {
            const SInt16 character = *static_cast<const SInt16*>(ioParam);
            if (character == char_Enter || character == char_Return)
                SearchOrStop();
        }
        return;
    case kSearchButtonID:
        SearchOrStop();
        return;
    case kFolderButtonID:
        ChooseFolder();
        return;
    case kHelpButtonID:
        OpenHelpPage("SearchWindow.html");
        return;
    default:
        GGrayscaleWindow::ListenToMessage(inMessage, ioParam);
        return;
    }
}

// A "~" is replaced only when it stands alone or before a slash: "~/Music" becomes the home folder
// followed by "/Music". A text such as "~name" stays as typed and is then refused by SearchOrStop,
// since it does not begin with "/".
std::string CSearcher::DirectoryPath() const
{
    if (!mDirectoryField)
        return {};
    std::string path = ProgramTextToUTF8(mDirectoryField->GetText());
    if (path == "~" || path.rfind("~/", 0) == 0)
        path = HomeFolderPath() + path.substr(1);
    return path;
}

void CSearcher::SearchOrStop()
{
    if (!mQueryField || mQueryField->GetText().empty())
        return;

    if (mBusy)
    {
        // Cleared at once, while mSearchThread stays set until the thread reports its end. That
        // difference is what holds back a new search further down.
        mBusy = false;
        if (mSearchButton)
            mSearchButton->SetDescriptorText("Search");
        if (mSearchThread)
            mSearchThread->CDirectoryIterator::Stop();
        if (mBusyIndicator)
            mBusyIndicator->Stop();
        return;
    }
    // A stopped search still winding down: the next one waits for it.
    if (mSearchThread)
        return;

    const std::string path = DirectoryPath();
    struct stat info;
    // Only an absolute path is taken, so the result does not depend on the process's working
    // folder. A refused text is replaced in the field by the message.
    if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &info) != 0)
    {
        if (mDirectoryField)
            mDirectoryField->SetText(kInvalidDirectoryText);
        return;
    }
    // A path that names an existing file starts nothing, and the field keeps its text.
    if (!S_ISDIR(info.st_mode))
        return;

    mBusy = true;
    if (mSearchButton)
        mSearchButton->SetDescriptorText("Stop");
    if (mBusyIndicator)
        mBusyIndicator->Start();
    // The old results go before the new thread can add any.
    if (mResults)
        mResults->ClearResults();
    ShowCounting();

    // The field is set before the thread is resumed, because SearchEnded clears it only when it
    // names the ending thread. The window never deletes the thread; it only drops the pointer.
    mSearchThread = new CSearchIterator(FSRef{path}, this);
    mSearchThread->Resume();
}

// The dialog opens at the typed folder when that exists, and at the application support folder
// when the typed path is empty, relative or missing. A path that names a file sets no starting
// folder.
void CSearcher::ChooseFolder()
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFolder;
    request.title = "Choose a Folder to Search";
    const std::string typed = DirectoryPath();
    struct stat info;
    if (!typed.empty() && typed[0] == '/' && ::stat(typed.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            request.folder = typed;
    }
    else
    {
        FSRef support;
        if (FindAppSupportFolder(support))
            request.folder = support.mPath;
    }
    const std::optional<std::string> chosen = RunFileChooser(request);
    // No value means no folder was chosen; the field then stays as it was.
    if (!chosen || !mDirectoryField)
        return;
    mDirectoryField->SetText(UTF8ToProgramText(*chosen));
    mDirectoryField->SelectAll();
}

CSearchQuery CSearcher::MakeQuery() const
{
    CSearchQuery::SOptions options;
    const auto radio = [this](PaneIDT inGroup) -> PaneIDT
    {
        // The lookup is not a const operation, hence the cast; the group is only read. A group
        // that is not found gives 0, which is none of the radio IDs, so the switches below keep
        // the defaults: case ignored, all terms, whole words.
        const auto* group = const_cast<CSearcher*>(this)->FindPaneByIDAs<LRadioGroupView>(inGroup);
        return group ? group->GetCurrentRadioID() : 0;
    };
    // A group without a radio on leaves the option as it is.
    switch (radio(kCaseGroupID))
    {
    case kCaseSensitiveRadio:
        options.mCaseSensitive = true;
        break;
    case kCaseInsensitiveRadio:
        options.mCaseSensitive = false;
        break;
    default:
        break;
    }
    switch (radio(kAllOrAnyGroupID))
    {
    case kAllTermsRadio:
        options.mAllTerms = true;
        break;
    case kAnyTermRadio:
        options.mAllTerms = false;
        break;
    default:
        break;
    }
    switch (radio(kWholeWordsGroupID))
    {
    case kWholeWordsRadio:
        options.mWholeWords = true;
        break;
    case kSubstringsRadio:
        options.mWholeWords = false;
        break;
    default:
        break;
    }
    // Without a query field the query has no terms and so matches nothing.
    return CSearchQuery(mQueryField ? ProgramTextToUTF8(mQueryField->GetText()) : std::string(), options);
}

// Changes visibility together with the motion, whereas SearchOrStop only starts and stops the
// arrows and leaves them shown or hidden as they are.
void CSearcher::ShowBusy(bool inBusy)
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

void CSearcher::SetFileCaption(std::string_view inText)
{
    if (mFileCaption)
        mFileCaption->SetDescriptorText(inText);
}

void CSearcher::SetMatchCount(SInt32 inCount)
{
    if (mMatchesCaption)
        mMatchesCaption->SetDescriptorText(std::to_string(inCount));
}

void CSearcher::SetSearchedCount(SInt32 inCount)
{
    if (mSearchedCaption)
        mSearchedCaption->SetDescriptorText(std::to_string(inCount));
}

// Used while the number of items is still unknown, so the bar has no range to fill yet.
void CSearcher::ShowCounting()
{
    if (!mProgressBar)
        return;
    mProgressBar->SetIndeterminate(true);
    mProgressBar->Show();
}

void CSearcher::SetProgressRange(UInt64 inItems)
{
    if (!mProgressBar)
        return;
    // The range and the zero value are set while the bar is still indeterminate, so that it does
    // not show a position left from an earlier search when it switches over.
    mProgressBar->SetMinValue(0);
    mProgressBar->SetMaxValue(ProgressValue(inItems));
    mProgressBar->SetValue(0);
    mProgressBar->SetIndeterminate(false);
}

void CSearcher::SetProgressValue(UInt64 inItems)
{
    if (mProgressBar)
        mProgressBar->SetValue(ProgressValue(inItems));
}

// Must run to its end without yielding. The destructor waits for mSearchThread to become null, so
// a yield after that could let the window be deleted while the lines below still use it.
void CSearcher::SearchEnded(CSearchIterator* inThread)
{
    if (mSearchThread == inThread)
        mSearchThread = nullptr;
    if (mSearchButton)
        mSearchButton->SetDescriptorText("Search");
    // A stopped search has cleared this already; one that runs to its end is cleared here.
    mBusy = false;
    if (mResults)
        mResults->RefreshResults();
    if (mProgressBar)
        mProgressBar->Hide();
}
