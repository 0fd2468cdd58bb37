/*
 * Runs the batch window: it keeps a list of URLs, fills it from text, HTML, web pages, patterns,
 * history or an image search, and then downloads or images the entries. Commands arrive through
 * ListenToMessage; imports put their URLs into mList and end in RefreshList, which brings the
 * panes in line. A download runs on mThread, which reports back through EntryStarted,
 * EntryFinished and RunEnded, while imaging runs inside the command itself. mBusy covers both
 * kinds of run and blocks commands that would move rows, because a run refers to entries by row
 * number. Fetch progress does not touch panes: it is queued in mList and shown when DrainStatus
 * runs.
 */
#include "CBatchDownloadWindow.h"

#include "AsciiText.h"
#include "BatchFiles.h"
#include "BatchNames.h"
#include "BrowserQuery.h"
#include "CAppGlobals.h"
#include "CEntityTable.h"
#include "CHTTPFetcher.h"
#include "CHeadingTable.h"
#include "CTextBuffer.h"
#include "CoreFoundation.h"
#include "DateTime.h"
#include "DesktopOpen.h"
#include "DialogUtilities.h"
#include "ExtendedAttributes.h"
#include "FileChooser.h"
#include "FileSystem.h"
#include "Folders.h"
#include "HTTPFetch.h"
#include "Keychain.h"
#include "LCheckBox.h"
#include "LControl.h"
#include "LEditText.h"
#include "LProgressBar.h"
#include "MimeTypes.h"
#include "PosixIO.h"
#include "Preferences.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"
#include "StringExtensions.h"
#include "ThreadManager.h"
#include "TransferProgressText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// The one open window, or null. The constructor sets it and the destructor clears it, so Open and
// CloseForQuit need no other record of the window.
CBatchDownloadWindow* CBatchDownloadWindow::sWindow = nullptr;

namespace
{
// The server name under which the login's password is kept in the keyring. SetLogin stores with it
// and ShowLoginSheet searches with it, so a changed value would leave passwords already stored
// unfound.
constexpr const char* kLoginServer = "Quillfin-BatchDownload";
constexpr const char* kImageSearchAddressKey = "Image Search Address";
// 64 << 20 is 67,108,864 bytes. ReadTextFile refuses only what is larger, so a file of exactly
// this size is still read.
constexpr std::int64_t kMaxImportFile = 64 << 20;

// Holds the prompt inside a function, so it is constructed at first use, whatever the order in
// which other static objects start. Until SetPrompt is called it is empty, which is why
// AskImportURL and AskImageSearch test it before they call it.
CBatchDownloadWindow::Prompt& PromptFunction()
{
    static CBatchDownloadWindow::Prompt prompt;
    return prompt;
}

// Returns a preference as a string, or inAbsent when there is none. A preference that exists but
// is empty comes back empty, not as inAbsent.
std::string StringPreference(const char* inKey, const std::string& inAbsent = {})
{
    char* value = GetPreference(inKey);
    if (!value)
        return inAbsent;
    // GetPreference hands over an array that the caller must release, so the text is copied before
    // delete[] ends its life.
    std::string text = value;
    delete[] value;
    return text;
}

// Reads a whole file into memory. outText is changed only on success, and an empty file is a
// success with an empty text.
bool ReadTextFile(const std::string& inPath, std::string& outText)
{
    struct stat info
    {
    };
    // The type is checked before opening: a folder has no text to read, and a pipe or device could
    // block or go on without end. stat follows links, so a link to a regular file is accepted.
    if (stat(inPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxImportFile)
        return false;
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    // For an empty file this insertion sets the fail bit of the string stream, not of the file.
    // The bit is not tested, so the result is simply an empty string.
    text << in.rdbuf();
    outText = text.str();
    return true;
}

// A date as the list keeps it, from seconds since 1 January 2001.
std::string DateFromReferenceSeconds(double inSeconds)
{
    constexpr SInt64 kReferenceSinceUnix = 978307200;
    CFixedString256 text;
    // The fraction of a second is dropped before the shift. For 86400.7 the sum is 86400 +
    // 978307200 = 978393600 in Unix time, the start of 2 January 2001 in UTC, which is then turned
    // into Mac time for the formatter.
    FormatDateDescription(MacTimeFromUnixTime(SInt64(inSeconds) + kReferenceSinceUnix), text);
    return text.c_str();
}

// The stored date shown as the list shows it; a date that cannot be read unchanged.
std::string ShownDate(const std::string& inDate)
{
    struct tm parts
    {
    };
    // strptime returns null when the text does not fit the pattern. For example, "2024-03-05
    // 14:07:09 +0000" fits and is shown in an English locale as "Tue 05 Mar, 2024 02:07:09 PM
    // (+0000)".
    const char* end = strptime(inDate.c_str(), "%Y-%m-%d %H:%M:%S %z", &parts);
    if (!end)
        return inDate;
    char text[128];
    // strftime returns 0 when the result does not fit the buffer, and the buffer's content is then
    // undefined, so the stored text is used instead.
    if (strftime(text, sizeof text, "%a %d %b, %Y %I:%M:%S %p (%z)", &parts) == 0)
        return inDate;
    return text;
}

// Tests the byte range directly, so the answer does not depend on the locale and bytes above 127,
// negative where char is signed, are no problem.
constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Compares instead of subtracting, since a difference of two longs could overflow or be cut when
// it is returned as an int.
int CompareNumbers(long inA, long inB)
{
    return inA < inB ? -1 : (inA > inB ? 1 : 0);
}

// Names compared as a file manager does: case ignored, digit runs by value.
int CompareNatural(const std::string& inA, const std::string& inB)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < inA.size() && j < inB.size())
    {
        if (IsAsciiDigit(inA[i]) && IsAsciiDigit(inB[j]))
        {
            // Both digit runs are measured to their ends first, so that they are compared as whole
            // numbers and not digit by digit.
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < inA.size() && IsAsciiDigit(inA[endA]))
                ++endA;
            while (endB < inB.size() && IsAsciiDigit(inB[endB]))
                ++endB;
            std::string a = inA.substr(i, endA - i);
            std::string b = inB.substr(j, endB - j);
            // Leading zeros go, so "007" and "7" are equal. For a run of zeros only,
            // find_first_not_of gives npos and min turns that into the run's length, leaving an
            // empty string that stands for zero.
            a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
            b.erase(0, std::min(b.find_first_not_of('0'), b.size()));
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // sort as text. "img2" against "img10" gives "2" and "10", lengths 1 and 2, so "img2"
            // comes first. As nothing is converted to an integer, long runs cannot overflow.
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (const int order = a.compare(b))
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const char a = AsciiToLower(inA[i]);
        const char b = AsciiToLower(inB[j]);
        // Compared as unsigned bytes, so that UTF-8 bytes above 127 sort after ASCII whether or
        // not char is signed.
        if (a != b)
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is used up here, so the one with less left over comes first: "page" before "page2".
    // Names that differ only in case or leading zeros leave nothing over and compare as equal.
    return CompareNumbers(long(inA.size() - i), long(inB.size() - j));
}
} // namespace

// The imaging hooks, held like the prompt and empty until SetImager is called. ImageList tests
// each hook before using it, so a program without a web view can leave them unset.
CBatchDownloadWindow::SImager& ImagerServices()
{
    static CBatchDownloadWindow::SImager imager;
    return imager;
}

void CBatchDownloadWindow::SetImager(SImager inImager)
{
    ImagerServices() = std::move(inImager);
}

void CBatchDownloadWindow::SetPrompt(Prompt inPrompt)
{
    PromptFunction() = std::move(inPrompt);
}

std::string CBatchDownloadWindow::ImageSearchAddress()
{
    return StringPreference(kImageSearchAddressKey);
}

CBatchDownloadWindow::CBatchDownloadWindow(LStream* inStream) : LWindow(inStream)
{
    sWindow = this;
}

CBatchDownloadWindow::~CBatchDownloadWindow()
{
    // Repeating stops first, so that SpendTime is not called on a window that is being taken
    // apart. sWindow is cleared only if it still refers to this window.
    StopRepeating();
    if (sWindow == this)
        sWindow = nullptr;
}

// Shows the window, creating it only when there is none. The constructor sets sWindow, so the
// lines after the if can use it in both cases. The default folder is looked up again at each call,
// which replaces a folder set for one image search.
CBatchDownloadWindow* CBatchDownloadWindow::Open(LCommander* inSuper)
{
    if (!sWindow)
    {
        auto* window =
            CreateWindowOrThrow<CBatchDownloadWindow>(kBatchWindowResource, inSuper, "OpenBatchWindow");
        window->Show();
    }
    sWindow->ShowDefaultFolder();
    sWindow->Select();
    return sWindow;
}

void CBatchDownloadWindow::CloseForQuit()
{
    // Cleanup comes before DoClose so that a running download has been stopped and the list saved
    // while the window and its panes still exist.
    if (sWindow)
    {
        sWindow->ScheduleCleanup();
        sWindow->DoClose();
    }
}

// Prepares the window once its panes have been built: list and headings, listeners, then the
// stored list, filters and settings. RefreshList comes after the restore so that the count and the
// buttons match the restored entries, and repeating starts last, when everything SpendTime uses is
// ready.
void CBatchDownloadWindow::FinishCreateSelf()
{
    LWindow::FinishCreateSelf();
    mListView = FindPaneByIDAs<CBatchListView>(kListID);
    if (mListView)
    {
        mListView->SetSource(this);
        mListView->SetAccessibleName("Batch URLs");
    }
    if (auto* heading = FindPaneByIDAs<CHeadingTable>(kHeadingID))
    {
        heading->InsertCols(UInt32(CBatchListView::Columns().size()), 0);
        // Heading columns count from 1 and Columns() from 0, hence col - 1.
        for (TableIndexT col = 1; col <= CBatchListView::Columns().size(); ++col)
        {
            const auto& column = CBatchListView::Columns()[col - 1];
            Str255 title;
            // A Str255 holds its length in the first byte and has no closing zero. The characters
            // therefore start at title + 1, and a column title must not exceed 255 bytes.
            title[0] = UInt8(std::strlen(column.mTitle));
            std::memcpy(title + 1, column.mTitle, title[0]);
            heading->SetColumnHeading(col, title, 0, 4);
            heading->SetColWidth(column.mWidth, col, col);
        }
        heading->SetValue(1);
    }
    if (mListView)
        mListView->EnsureColumns();
    // Every control's message comes here.
    std::vector<LPane*> panes = GetSubPanes();
    // The vector grows while it is walked: the subpanes of each view are put at its end and
    // visited later, so nested panes are reached without recursion. The loop uses an index because
    // push_back may move the storage and invalidate iterators.
    for (std::size_t i = 0; i < panes.size(); ++i)
    {
        if (auto* view = dynamic_cast<LView*>(panes[i]))
            for (LPane* sub : view->GetSubPanes())
                panes.push_back(sub);
        // The list view is left out because it already has the window as its source; the other
        // broadcasters get the window as a listener.
        if (auto* broadcaster = dynamic_cast<LBroadcaster*>(panes[i]); broadcaster && panes[i] != mListView)
            broadcaster->AddListener(this);
    }
    for (const auto& [id, key] : {std::pair{kShowNamesID, kPrefBDDisplayDownloadFilename},
                                  std::pair{kShowDatesID, kPrefBDDisplayLastModified}})
        if (LControl* box = Control(id))
            box->SetValue(GetSwitchPreference(key, ESwitchRule::FalseRule) ? 1 : 0);
    if (GetRestoreBatch())
        mList.Restore();
    mFilters.SetMIMEText(StringPreference(kPrefBatchMIMEFilterText));
    mFilters.SetExtensionText(StringPreference(kPrefBatchExtensionFilterText));
    mUser = StringPreference(kPrefBatchDownloadLoginUsername);
    ShowDefaultFolder();
    SetProgressBar(0, false);
    if (LControl* pause = Control(kPauseID))
        pause->Disable();
    RefreshList();
    SetStatus("");
    StartRepeating();
}

LControl* CBatchDownloadWindow::Control(PaneIDT inID) const
{
    // The pane search is not a const member, hence the cast. The result is null when the window
    // has no such control, and callers test for that, so a layout without one of the controls
    // still works.
    return const_cast<CBatchDownloadWindow*>(this)->FindPaneByIDAs<LControl>(inID);
}

void CBatchDownloadWindow::SetStatus(const std::string& inText)
{
    mStatus = inText;
    if (LPane* status = FindPaneByID(kStatusID))
        status->SetDescriptorText(inText);
}

std::string CBatchDownloadWindow::GetStatus() const
{
    return mStatus;
}

void CBatchDownloadWindow::SetCaption(const std::string& inText)
{
    if (LPane* caption = FindPaneByID(kCountID))
        caption->SetDescriptorText(inText);
}

std::string CBatchDownloadWindow::GetCount() const
{
    const LPane* caption = const_cast<CBatchDownloadWindow*>(this)->FindPaneByID(kCountID);
    return caption ? caption->GetDescriptorText() : std::string();
}

// Writes the run's count, for example "3/8 (37%)": 3 * 100 / 8 is 37.5 and the conversion to int
// drops the fraction. A total of zero gives 0 percent instead of a division by zero.
void CBatchDownloadWindow::ShowRunCaption(std::size_t inStarted, std::size_t inTotal)
{
    const int percent = inTotal ? int(float(inStarted) * 100.0f / float(inTotal)) : 0;
    SetCaption(std::to_string(inStarted) + "/" + std::to_string(inTotal) + " (" + std::to_string(percent) +
               "%)");
}

void CBatchDownloadWindow::SetProgressBar(int inValue, bool inVisible)
{
    if (LControl* bar = Control(kProgressID))
    {
        bar->SetValue(inValue);
        if (inVisible)
            bar->Show();
        else
            bar->Hide();
    }
}

// Reports a problem in the status line and with a beep, and in a dialog if one can be shown. The
// message is recorded before the modal check, so it is not lost when the program runs without
// dialogs.
void CBatchDownloadWindow::Alert(const std::string& inMessage, const std::string& inExplanation)
{
    mLastAlert = inMessage;
    SetStatus(inMessage);
    SysBeep(30);
    if (!CanRunModalWindows())
        return;
    const CFRef<CFStringRef> message(CreateStringFromUTF8OrMacRoman(inMessage));
    const CFRef<CFStringRef> explanation(
        inExplanation.empty() ? nullptr : CreateStringFromUTF8OrMacRoman(inExplanation));
    RunOKAlert(message, explanation);
}

void CBatchDownloadWindow::LogLine(const std::string& inText)
{
    // Before the application's globals exist there is no log to write to, and the line is dropped.
    if (gAppGlobals)
        gAppGlobals->WriteLogLine(inText.c_str());
}

// ---- the list

void CBatchDownloadWindow::RefreshList()
{
    // Call this after any change to the entries: it rebuilds the view and brings the caption and
    // the Export and Delete buttons into line. It also resets the list's columns.
    mList.ResetColumns();
    if (mListView)
        mListView->Rebuild();
    // During a run the same caption pane shows the run's count, which ShowRunCaption writes, so it
    // is left alone then.
    if (!mBusy)
        SetCaption(std::to_string(mList.Count()) + (mList.Count() == 1 ? " Item" : " Items"));
    if (LControl* exporter = Control(kExportID))
    {
        if (mList.IsEmpty())
            exporter->Disable();
        else
            exporter->Enable();
    }
    ListSelectionChanged();
}

void CBatchDownloadWindow::ListSelectionChanged()
{
    if (LControl* remove = Control(kDeleteID))
    {
        if (mListView && !mListView->GetSelectedEntries().empty())
            remove->Enable();
        else
            remove->Disable();
    }
}

void CBatchDownloadWindow::DeleteSelected()
{
    // Rows may not be removed during a run: its items carry row numbers taken at the start, and
    // EntryFinished would write codes and progress to the wrong entries.
    if (!mListView || mBusy)
        return;
    const std::vector<std::size_t> selected = mListView->GetSelectedEntries();
    if (selected.empty())
        return;
    mList.RemoveRows(selected);
    // The selection is a set of row numbers. After the removal these would mean other entries or
    // none, so it is emptied before the panes are refreshed.
    mListView->SelectEntries({});
    RefreshList();
}

// Adds each line as an entry without asking the filters and without clearing the list first,
// unlike DropFile, which goes through the import.
void CBatchDownloadWindow::AddDroppedText(const std::string& inText)
{
    for (std::string& line : batch_imports::TextLines(inText))
        mList.Add({std::move(line), {}});
    RefreshList();
}

void CBatchDownloadWindow::DropFile(const std::string& inPath)
{
    std::string text;
    if (ReadTextFile(inPath, text))
        ImportText(text, inPath);
}

// Gives the text of one cell. A row past the end gives an empty text, so a view that still asks
// for a removed row does no harm.
std::string CBatchDownloadWindow::GetCellText(std::size_t inEntry, UInt32 inColumn) const
{
    if (inEntry >= mList.Count())
        return {};
    const SBatchEntry& entry = mList.At(inEntry);
    switch (inColumn)
    {
    case CBatchListView::kIndexColumn:
        return std::to_string(inEntry + 1);
    case CBatchListView::kURLColumn:
        // The login in a URL is masked for display. URLEdited compares with this same masked text,
        // so both must go on using the same function.
        return batch_names::MaskCredentials(entry.mURL);
    case CBatchListView::kNameColumn:
        if (!GetSwitchPreference(kPrefBDDisplayDownloadFilename, ESwitchRule::FalseRule))
            return "Display Name is OFF";
        // Making a name can add a page title to the list's cache, so this const method has to
        // cast. If the naming needs a title that is not cached yet, drawing this cell fetches the
        // page.
        return const_cast<CBatchDownloadWindow*>(this)->MakeFileName(entry.mURL, inEntry);
    case CBatchListView::kDateColumn:
        if (!GetSwitchPreference(kPrefBDDisplayLastModified, ESwitchRule::FalseRule))
            return "Display Date is OFF";
        return entry.mDate.empty() ? std::string() : ShownDate(entry.mDate);
    case CBatchListView::kCodeColumn:
    {
        const long code = mList.GetCode(inEntry);
        // The code column serves both kinds of run: the two imaging marks are shown as YES and NO,
        // and other values, such as an HTTP status, as their number.
        return code == CBatchList::kImaged ? "YES"
                                           : (code == CBatchList::kNotImaged ? "NO" : std::to_string(code));
    }
    case CBatchListView::kProgressColumn:
        return std::to_string(mList.GetProgress(inEntry)) + "%";
    case CBatchListView::kLinkNameColumn:
    {
        const auto found = mList.Names().find(entry.mURL);
        return found == mList.Names().end() ? std::string() : found->second;
    }
    default:
        return {};
    }
}

// Orders two entries for sorting by a column: negative, zero or positive. Both rows must exist,
// and columns without a case here count as equal.
int CBatchDownloadWindow::CompareEntries(std::size_t inA, std::size_t inB, UInt32 inColumn) const
{
    const SBatchEntry& a = mList.At(inA);
    const SBatchEntry& b = mList.At(inB);
    switch (inColumn)
    {
    case CBatchListView::kIndexColumn:
        return CompareNumbers(long(inA), long(inB));
    case CBatchListView::kURLColumn:
    {
        const int order = AsciiLowered(a.mURL).compare(AsciiLowered(b.mURL));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    case CBatchListView::kNameColumn:
    {
        // Sorting uses a fixed naming and the position 0 for both, not the member MakeFileName.
        // The order therefore does not depend on the naming preferences, and no page titles are
        // fetched in the middle of a sort.
        const std::string nameA = batch_names::MakeFileName(a.mURL, 0, {1, true});
        const std::string nameB = batch_names::MakeFileName(b.mURL, 0, {1, true});
        return CompareNatural(nameA, nameB);
    }
    case CBatchListView::kDateColumn:
        // The stored form sorts as text; entries without a date go last.
        if (a.mDate.empty() || b.mDate.empty())
            return a.mDate.empty() == b.mDate.empty() ? 0 : (a.mDate.empty() ? 1 : -1);
        return a.mDate < b.mDate ? -1 : (b.mDate < a.mDate ? 1 : 0);
    case CBatchListView::kCodeColumn:
        return CompareNumbers(mList.GetCode(inA), mList.GetCode(inB));
    default:
        return 0;
    }
}

void CBatchDownloadWindow::OpenEntries(const std::vector<std::size_t>& inEntries)
{
    for (const std::size_t entry : inEntries)
        if (entry < mList.Count())
            OpenURLWithDesktop(CBatchDownloadThread::WithScheme(mList.At(entry).mURL));
}

void CBatchDownloadWindow::URLEdited(std::size_t inEntry, const std::string& inShown,
                                     const std::string& inText)
{
    // A run may have started, or the list changed, while the field was open.
    if (!CanEditURLs())
    {
        Alert("The URL was not changed.", "It cannot be changed while a download is running.");
        return;
    }
    // The row number alone does not prove that it is still the same entry, since rows may have
    // been removed or added. The edit is accepted only if the cell still shows the text the user
    // started from.
    if (inEntry >= mList.Count() || GetCellText(inEntry, CBatchListView::kURLColumn) != inShown)
    {
        Alert("The URL was not changed.", "The list changed while it was edited.");
        return;
    }
    const batch_names::SCheckedURL checked = batch_names::CheckTypedURL(inText);
    if (checked.mURL.empty())
    {
        Alert("The URL was not changed.", checked.mProblem);
        return;
    }
    mList.SetURL(inEntry, checked.mURL);
    RefreshList();
    // The status comes after the change has been made: the URL is accepted without its login, and
    // the user is told where the login belongs.
    if (checked.mLoginDropped)
        SetStatus("The user name and password were taken out of the URL: give them in the login sheet.");
}

std::vector<SContextMenuItem> CBatchDownloadWindow::ContextMenuItems() const
{
    const std::size_t selected = mListView ? mListView->GetSelectedEntries().size() : 0;
    // While a run goes on only opening in the browser stays available, as the other commands would
    // change the list or start a second run. Editing needs exactly one selected entry.
    return {
        {"Open in Browser", cmd_OpenURLs, selected > 0},
        {"Edit URL", cmd_EditURL, selected == 1 && !mBusy},
        {"Download Selected", cmd_Download, selected > 0 && !mBusy},
        {"Delete", cmd_Delete, selected > 0 && !mBusy},
    };
}

// ---- commands

void CBatchDownloadWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // Controls and menu items all end up here. Some cases test mBusy themselves and others leave
    // it to the method they call, such as DeleteSelected and TogglePause, so a new command that
    // moves rows needs such a test too.
    switch (inMessage)
    {
    case cmd_OpenURLs:
        if (mListView)
            OpenEntries(mListView->GetSelectedEntries());
        break;
    case cmd_EditURL:
        if (const std::vector<std::size_t> selected =
                mListView ? mListView->GetSelectedEntries() : std::vector<std::size_t>();
            selected.size() == 1)
            mListView->EditURL(selected.front());
        break;
    case cmd_Download:
        StartOrStopDownload();
        break;
    case cmd_Image:
        // The same button starts and stops imaging. ImageList is still running further down the
        // stack when the second click arrives, so only a flag is set, which it reads after the
        // current entry.
        if (mImaging)
            mStopImaging = true;
        else if (mList.IsEmpty())
            Alert("There are no URLs to download.");
        else if (!mBusy)
            ImageList();
        break;
    case cmd_Reset:
        if (!mBusy && !mList.IsEmpty())
        {
            mList.ResetColumns();
            if (mListView)
                mListView->Refresh();
        }
        break;
    case cmd_Pause:
        TogglePause();
        break;
    case cmd_Login:
        ShowLoginSheet();
        break;
    case cmd_MIMEFilter:
    case cmd_ExtensionFilter:
        ShowFilterSheet(inMessage == cmd_MIMEFilter);
        break;
    case cmd_ChooseFolder:
    {
        SFileChooserRequest request;
        request.kind = SFileChooserRequest::kChooseFolder;
        request.title = "Choose a folder to save the downloaded files:";
        if (const auto chosen = RunFileChooser(request))
            SetFolder(*chosen, true);
        break;
    }
    case cmd_OpenFolder:
        if (!mFolder.empty())
            OpenFileWithDesktop(mFolder);
        break;
    case cmd_Delete:
        DeleteSelected();
        break;
    case cmd_SelectAll:
        if (mListView)
        {
            std::vector<std::size_t> all(mList.Count());
            for (std::size_t i = 0; i < all.size(); ++i)
                all[i] = i;
            mListView->SelectEntries(all);
        }
        break;
    case cmd_ShowNames:
    case cmd_ShowDates:
        if (LControl* box = Control(inMessage == cmd_ShowNames ? kShowNamesID : kShowDatesID))
        {
            // The preference is stored before the redraw because GetCellText reads the preference,
            // not the check box.
            SetPreference(box->GetValue() ? "true" : "false", inMessage == cmd_ShowNames
                                                                  ? kPrefBDDisplayDownloadFilename
                                                                  : kPrefBDDisplayLastModified);
            if (mListView)
                mListView->Refresh();
        }
        break;
    case cmd_Export:
    {
        if (mList.IsEmpty())
        {
            Alert("There are no URLs to export.");
            break;
        }
        SFileChooserRequest request;
        request.kind = SFileChooserRequest::kSaveFile;
        request.title = "Export URLs";
        request.defaultName = "Batch URLs.txt";
        if (const auto chosen = RunFileChooser(request))
            ExportList(*chosen);
        break;
    }
    case cmd_ImportFile:
    {
        SFileChooserRequest request;
        request.title = "Import URLs";
        if (const auto chosen = RunFileChooser(request))
            ImportFile(*chosen);
        break;
    }
    case cmd_ImportURL:
        AskImportURL();
        break;
    case cmd_ImportBrowserURL:
        ImportBrowserURL();
        break;
    case cmd_ImportHistory:
        ImportSafariHistory();
        break;
    case cmd_ImageSearch:
        AskImageSearch();
        break;
    case cmd_Help:
        OpenFileWithDesktop(
            FolderPath(kApplicationSupportFolderType)); // replaced by the application's help hook
        break;
    case msg_SortColumn:
        // A heading tells its column once or twice; a new column sorts ascending.
        if (mListView && ioParam && TableIndexT(*static_cast<SInt32*>(ioParam)) != mListView->GetSortColumn())
            mListView->SetSort(TableIndexT(*static_cast<SInt32*>(ioParam)), true);
        break;
    default:
        break;
    }
}

// Collects what a run works on: the selected entries, or the whole list when nothing is selected.
// The URLs are copied, so the run does not refer to the list's own strings, and mRow keeps the way
// back to each entry.
std::vector<SBatchRunItem> CBatchDownloadWindow::RunItems() const
{
    std::vector<std::size_t> entries =
        mListView ? mListView->GetSelectedEntries() : std::vector<std::size_t>();
    if (entries.empty())
    {
        entries.resize(mList.Count());
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = i;
    }
    std::vector<SBatchRunItem> items;
    items.reserve(entries.size());
    for (const std::size_t entry : entries)
        items.push_back({entry, mList.At(entry).mURL});
    return items;
}

// One button for both directions. Idle, it takes a snapshot of the entries and settings and starts
// a thread; during a run it only asks for a stop, and the controls are put back later in RunEnded.
void CBatchDownloadWindow::StartOrStopDownload()
{
    if (mList.IsEmpty())
    {
        Alert("There are no URLs to download.");
        return;
    }
    if (mBusy)
    {
        // A suspended thread could not notice the stop request, so a paused run is resumed first.
        if (mPaused)
            TogglePause();
        // While imaging, mBusy is set but there is no download thread, so this does nothing then.
        if (mThread)
            mThread->RequestStop();
        return;
    }
    mBusy = true;
    mPaused = false;
    mList.ResetColumns();
    std::vector<SBatchRunItem> items = RunItems();
    mRunSize = items.size();
    mStarted = 0;
    // The settings are copied for the run. A folder, login or renaming preference changed while it
    // goes on takes effect with the next run.
    SBatchRunSettings settings;
    settings.mFolder = mFolder;
    settings.mUser = mUser;
    settings.mPassword = mPassword;
    settings.mUserAgent = gAppGlobals ? gAppGlobals->mUserAgent.c_str() : "";
    settings.mRenameDuplicates = GetRenameDuplicates();
    settings.mObserver = this;
    if (LControl* pause = Control(kPauseID))
    {
        pause->SetDescriptorText("Pause");
        pause->Enable();
    }
    if (LControl* download = Control(kDownloadID))
    {
        mSavedDownloadTitle = download->GetDescriptorText();
        download->SetDescriptorText("Stop");
    }
    for (PaneIDT id : {kResetID, kImageID})
        if (LControl* control = Control(id))
            control->Disable();
    SetProgressBar(0, true);
    ShowRunCaption(0, mRunSize);
    if (mListView)
        mListView->Refresh();
    // The thread gets the window as its listener, and the fetches report to it as their observer,
    // so the window must outlive the run; ScheduleCleanup waits for that. mThread is assigned
    // before Resume because RunEnded sets it back to null.
    mThread = new CBatchDownloadThread(std::move(items), settings, *this);
    mThread->Resume();
}

void CBatchDownloadWindow::TogglePause()
{
    // Only a download can be paused. Imaging has no thread of its own and is ignored here.
    if (!mBusy || !mThread)
        return;
    if (mPaused)
    {
        mThread->Resume();
        mPaused = false;
        SetStatus("Download resumed");
        if (LControl* pause = Control(kPauseID))
            pause->SetDescriptorText("Pause");
    }
    else
    {
        mThread->Suspend();
        mPaused = true;
        SetStatus("Download paused");
        if (LControl* pause = Control(kPauseID))
            pause->SetDescriptorText("Resume");
    }
}

// Names a URL by the user's naming preferences. The list's cells, download runs and imaging all
// use it, so that they agree on a name for the same URL and position.
std::string CBatchDownloadWindow::MakeFileName(const std::string& inURL, std::size_t inPosition)
{
    batch_names::SNaming naming;
    naming.mMode = GetDownloadFilename();
    naming.mIncludeSearchArguments = GetIncludeSearchArguments();
    return batch_names::MakeFileName(inURL, inPosition, naming,
                                     [this](const std::string& inURL, const std::string&)
                                     {
                                         const auto found = mList.Titles().find(inURL);
                                         if (found != mList.Titles().end())
                                             return found->second;
                                         // The page's title, fetched once and kept.
                                         std::string title =
                                             PageTitleAsFileName(CBatchDownloadThread::WithScheme(inURL));
                                         // The title is kept under the URL as it stands in the
                                         // list, although the fetch adds a scheme. An empty title
                                         // is kept as well, so a page without one is not fetched
                                         // again for each redraw.
                                         mList.Titles()[inURL] = title;
                                         return title;
                                     });
}

std::string CBatchDownloadWindow::MakeRunFileName(const std::string& inURL, std::size_t inPosition)
{
    return MakeFileName(inURL, inPosition);
}

void CBatchDownloadWindow::EntryStarted(std::size_t inPosition, std::size_t inRow)
{
    (void)inPosition;
    // PostProgress does not know which entry is being fetched. This row is where its percentages
    // go, so it must be set before the entry's fetch starts.
    mList.SetCurrentRow(inRow);
    ++mStarted;
}

void CBatchDownloadWindow::EntryFinished(std::size_t inPosition, std::size_t inRow, long inCode)
{
    // A code of 0 means no answer came or the entry was skipped, and the code column then keeps
    // the value it had.
    if (inCode != 0)
        mList.SetCode(inRow, inCode);
    mList.SetProgress(inRow, 100);
    // Progress texts still queued are taken out before the status is cleared. Otherwise the next
    // SpendTime would show the text of a fetch that is already over.
    DrainStatus();
    SetStatus("");
    // The bar uses the position from 0, so four entries give 0, 25, 50 and 75; RunEnded then hides
    // it. The caption counts the started entries instead, and reaches 4/4.
    SetProgressBar(mRunSize ? int(inPosition * 100 / mRunSize) : 0, true);
    ShowRunCaption(mStarted, mRunSize);
    if (mListView)
        mListView->RefreshEntry(inRow);
}

bool CBatchDownloadWindow::ContinueWithoutNetwork()
{
    // With no way to ask, the answer is no, so a run without a user in front of it does not go on
    // without a network.
    if (!CanRunModalWindows())
        return false;
    SysBeep(30);
    return RunOKCancelAlert(CFSTR("This computer does not seem to be connected to the Internet."),
                            CFSTR("Do you want to continue downloading?")) == kAlertStdAlertOKButton;
}

void CBatchDownloadWindow::RunEnded(const SBatchRunSummary& inSummary)
{
    mList.TakeStatus(); // the last fetch's progress texts: the summary replaces them
    SetProgressBar(0, false);
    if (LControl* download = Control(kDownloadID))
        download->SetDescriptorText(mSavedDownloadTitle.empty() ? std::string("Download")
                                                                : mSavedDownloadTitle);
    // The window is made idle before the summary is shown. Alert may open a dialog, and commands
    // handled meanwhile must find no run and no pointer to the thread that is about to end.
    mBusy = false;
    mPaused = false;
    mThread = nullptr;
    if (LControl* pause = Control(kPauseID))
    {
        pause->SetDescriptorText("Pause");
        pause->Disable();
    }
    for (PaneIDT id : {kResetID, kImageID})
        if (LControl* control = Control(id))
            control->Enable();
    SetStatus(inSummary.Describe());
    ShowRunCaption(mStarted, mRunSize);
    // Failed fetches and HTTP errors stay in the status line. A dialog is shown only when files
    // could not be written or there was no folder, which concerns the user's disk and not one
    // address.
    if (inSummary.mSaveFailed > 0 || inSummary.mNoFolder)
        Alert(inSummary.Describe());
}

// Called with a fetch's progress, on the fetcher's thread, so it must not touch a pane: it leaves
// a percentage and a text in mList, and DrainStatus shows them later.
void CBatchDownloadWindow::PostProgress(SInt64 inTotal, SInt64 inExpected, SInt64 inRate)
{
    // Without a known size there is nothing to divide by, and only the text is posted. With one,
    // 250 of 1000 bytes gives 25.
    if (inTotal >= 0 && inExpected > 0)
        mList.SetCurrentProgress(int(float(inTotal) / float(inExpected) * 100.0f));
    mList.PostStatus(TransferProgressText(inTotal, inExpected, inRate));
}

void CBatchDownloadWindow::SpendTime(const EventRecord&)
{
    // Called again and again while the window is repeating; this is what brings queued progress to
    // the screen during a long fetch.
    DrainStatus();
}

void CBatchDownloadWindow::DrainStatus()
{
    const std::vector<std::string> texts = mList.TakeStatus();
    if (texts.empty())
        return;
    // Only the newest text is shown. TakeStatus has emptied the queue, so older ones are dropped
    // and a slow screen does not fall behind the fetch.
    SetStatus(texts.back());
    if (mListView && mBusy)
    {
        // The current row's progress.
        for (std::size_t row = 0; row < mList.Count(); ++row)
            if (mList.GetProgress(row) > 0 && mList.GetProgress(row) < 100)
                mListView->RefreshEntry(row);
    }
}

// Makes a folder the target of the next run. inStore is true for the user's own choice, which is
// kept as a preference; defaults and search folders are set without storing, so they do not
// replace that choice.
void CBatchDownloadWindow::SetFolder(const std::string& inPath, bool inStore)
{
    mFolder = inPath;
    if (LPane* path = FindPaneByID(kFolderPathID))
        path->SetDescriptorText(inPath);
    if (inStore)
        SetPreference(inPath.c_str(), kPrefBatchWindowDownloadFolder);
}

void CBatchDownloadWindow::ShowDefaultFolder()
{
    std::string folder = StringPreference(kPrefBatchWindowDownloadFolder);
    // A stored folder may have been deleted or be on a disk that is not mounted, so it is checked
    // and the Downloads folder used in its place.
    if (folder.empty() || !IsExistingFolder(folder))
        folder = FolderPath(kDownloadsFolderType);
    // If neither folder exists, mFolder stays as it was, which may be empty. ImageList tests for
    // that before it images anything.
    if (folder.empty() || !IsExistingFolder(folder))
    {
        SysBeep(30);
        return;
    }
    SetFolder(folder, false);
}

Boolean CBatchDownloadWindow::AllowClose()
{
    ScheduleCleanup();
    return true;
}

void CBatchDownloadWindow::ScheduleCleanup()
{
    // CloseForQuit cleans up before it closes the window, and AllowClose cleans up too. The flag
    // makes a second call do nothing, so the run is stopped and the list saved only once.
    if (mCleanedUp)
        return;
    mCleanedUp = true;
    StopRepeating();
    if (mBusy && mThread)
    {
        // A paused thread has to run again to see the stop request and reach RunEnded, which
        // clears mBusy. Without this the wait below would use up its full ten seconds.
        if (mPaused)
            TogglePause();
        mThread->RequestStop();
        // The thread is cooperative, so this wait has to yield to let it finish. The limit keeps a
        // fetch that will not end from holding up the closing for good.
        YieldUntil([this] { return !mBusy; }, std::chrono::seconds(10));
    }
    mList.Save();
}

// ---- imaging

void CBatchDownloadWindow::ImageList()
{
    // Images the entries one after the other, without a thread: the window stays alive only
    // through letScreenUpdate. Clicks handled there reach ListenToMessage while this method is
    // still running, hence mBusy and mImaging.
    const SImager& imager = ImagerServices();
    const auto letScreenUpdate = [&imager]
    {
        if (imager.mLetScreenUpdate)
            imager.mLetScreenUpdate();
    };
    // The format is the user's preference, else the imager's default, else "png". It serves both
    // as the file extension and as the argument to mSave.
    std::string format = StringPreference(kPrefBatchImagingFormat);
    if (format.empty() && imager.mDefaultFormat)
        format = imager.mDefaultFormat();
    if (format.empty())
        format = "png";
    // Taken before ResetColumns, so the run has its own copy of rows and URLs before anything on
    // the window changes.
    const std::vector<SBatchRunItem> items = RunItems();
    mBusy = mImaging = true;
    mStopImaging = false;
    mList.ResetColumns();
    mRunSize = items.size();
    mStarted = 0;
    LControl* image = Control(kImageID);
    const std::string savedTitle = image ? image->GetDescriptorText() : std::string();
    if (image)
        image->SetDescriptorText("Stop");
    for (PaneIDT id : {kResetID, kDownloadID})
        if (LControl* control = Control(id))
            control->Disable();
    SetProgressBar(0, true);
    ShowRunCaption(0, mRunSize);
    if (mListView)
        mListView->Refresh();
    letScreenUpdate();
    ShowDefaultFolder();
    const bool haveView = imager.mObtainView && imager.mObtainView();
    int imaged = 0;
    int notImaged = 0;
    std::string reason;
    for (std::size_t i = 0; !mFolder.empty() && i < items.size(); ++i)
    {
        const std::size_t row = items[i].mRow;
        mList.SetCurrentRow(row);
        ++mStarted;
        if (items[i].mURL.empty())
            break;
        const std::string url = CBatchDownloadThread::WithScheme(items[i].mURL);
        // The address to be shown with the image goes out without its login, while mLoad below
        // gets the full URL, as the page may need the login to open.
        if (imager.mSetImageURL)
            imager.mSetImageURL(batch_names::StripCredentials(url));
        SetStatus("Imaging URL: " + batch_names::MaskCredentials(url));
        letScreenUpdate();
        if (haveView && imager.mLoad && imager.mSave)
        {
            const bool loaded = imager.mLoad(url);
            std::string name = MakeFileName(url, i);
            const CFileDescriptor folder = batch_files::OpenFolder(mFolder);
            if (GetRenameDuplicates() && folder.IsOpen() && batch_files::NameExists(folder.Get(), name))
                name = batch_files::UniqueName(name);
            // SafeFileName is applied after the extension is added, so the complete name is what
            // gets cleaned and then tested for existence.
            name = batch_names::SafeFileName(name + "." + format);
            std::string error;
            // The order of the tests matters: mSave is called only if the page loaded, the folder
            // could be opened and no file has the final name, so an existing file is not
            // overwritten.
            const bool saved = loaded && folder.IsOpen() && !batch_files::NameExists(folder.Get(), name) &&
                               imager.mSave(mFolder, name, format, &error);
            mList.SetCode(row, saved ? CBatchList::kImaged : CBatchList::kNotImaged);
            if (saved)
                ++imaged;
            else
            {
                ++notImaged;
                // Only a reason that was given replaces the earlier one, so the closing status
                // names the last known cause even if later failures give none.
                if (!error.empty())
                    reason = error;
                SetStatus("This URL was not imaged: " + batch_names::MaskCredentials(url));
            }
            if (mListView)
                mListView->RefreshEntry(row);
            letScreenUpdate();
        }
        mList.SetProgress(row, 100);
        DrainStatus();
        SetProgressBar(int(i * 100 / items.size()), true);
        ShowRunCaption(mStarted, mRunSize);
        if (mListView)
            mListView->RefreshEntry(row);
        // Tested after the entry has been recorded, so a stop lets the current page finish and its
        // row show the result.
        if (mStopImaging)
            break;
        letScreenUpdate();
    }
    SetProgressBar(0, false);
    if (image)
        image->SetDescriptorText(savedTitle);
    for (PaneIDT id : {kResetID, kDownloadID})
        if (LControl* control = Control(id))
            control->Enable();
    mBusy = mImaging = false;
    // For two pages saved and one failed with the reason "disk full", the status reads "2 pages
    // imaged, 1 not imaged (disk full).".
    if (!haveView)
        SetStatus("Nothing was imaged: the web view is not available.");
    else
        SetStatus(std::to_string(imaged) + (imaged == 1 ? " page" : " pages") + " imaged" +
                  (notImaged ? ", " + std::to_string(notImaged) + " not imaged" +
                                   (reason.empty() ? "" : " (" + reason + ")")
                             : std::string()) +
                  ".");
    letScreenUpdate();
}

// ---- imports

void CBatchDownloadWindow::SetFilterTexts(const std::string& inMIME, const std::string& inExtensions)
{
    mFilters.SetMIMEText(inMIME);
    mFilters.SetExtensionText(inExtensions);
    SetPreference(inMIME.c_str(), kPrefBatchMIMEFilterText);
    SetPreference(inExtensions.c_str(), kPrefBatchExtensionFilterText);
}

// Asks a server for the type of a URL with a HEAD request, which brings the headers without the
// content. A failed request or a missing header gives an empty string. It waits for the answer, up
// to 30 seconds.
std::string CBatchDownloadWindow::ContentTypeOf(const std::string& inURL) const
{
    HTTPFetchRequest request;
    request.mURL = inURL;
    request.mMethod = "HEAD";
    request.mUserAgent = gAppGlobals ? gAppGlobals->mUserAgent.c_str() : "";
    request.mTotalTimeoutMs = 30'000;
    const HTTPFetchResult result = FetchHTTP(request);
    const std::string* type = result.Succeeded() ? result.FindHeader("content-type") : nullptr;
    return type ? *type : std::string();
}

bool CBatchDownloadWindow::PassesFilters(const std::string& inURL)
{
    // The type is passed as a function, not as a value, so a request goes out only if the filters
    // call it.
    return mFilters.Passes(inURL,
                           [this](const std::string& inCandidate) { return ContentTypeOf(inCandidate); });
}

// Empties the list before an import if the user wants that. The file, page and history imports
// call it only once they have something to import, so a failed read leaves the old list in place.
void CBatchDownloadWindow::ClearIfAsked()
{
    if (GetClearBatchOnImport())
        mList.Clear();
}

// Adds one entry without a date. The panes are not refreshed here; callers add all their URLs and
// then call RefreshList once.
void CBatchDownloadWindow::AddURL(std::string inURL)
{
    mList.Add({std::move(inURL), {}});
}

void CBatchDownloadWindow::ImportFile(const std::string& inPath)
{
    // Without a dot, rfind gives npos and min turns it into the length, so the extension is empty.
    // In the next statement a path without a slash gives npos + 1, which wraps to 0 and takes the
    // whole path as the name.
    const std::string extension = inPath.substr(std::min(inPath.rfind('.'), inPath.size()));
    const CMimeTypes::Mapping* mapping =
        CMimeTypes::Shared().FindFileName(inPath.substr(inPath.rfind('/') + 1));
    const std::string type = mapping ? mapping->mMIMEType : std::string();
    // This is only a notice. The extension or the type is enough to count as text, and the file is
    // read in either case.
    if (!EqualsNoCase(extension, ".txt") && !BeginsWithNoCase(type, "text/"))
        Alert("The chosen file does not appear to be textual, but the file will be processed anyway.");
    std::string text;
    if (!ReadTextFile(inPath, text))
    {
        Alert("The file could not be read.", std::strerror(errno));
        return;
    }
    ImportText(text, inPath);
}

// The content decides how a file is read, not its name: a ".txt" file that holds HTML has its
// links collected.
void CBatchDownloadWindow::ImportText(const std::string& inText, const std::string& inPath)
{
    if (batch_imports::LooksLikeHTML(inText))
        ImportHTMLFile(inText, inPath);
    else
        ImportPlainText(inText);
}

// Passes collected links through the filters into the list and logs the verdict on each. It can
// take long, because a filter may need a request per link.
void CBatchDownloadWindow::ImportLinks(const std::vector<std::string>& inLinks, bool inShowProgress)
{
    ClearIfAsked();
    LogLine(batch_imports::LinkLogHeader(inLinks.size()));
    LogLine("MIME Filter = " + mFilters.GetMIMEText());
    LogLine("Extension Filter = " + mFilters.GetExtensionText());
    for (std::size_t i = 0; i < inLinks.size(); ++i)
    {
        // The status and bar change at every 15th link only: with 120 links, the 30th sets the bar
        // to 25. Callers that pass true must show the bar before and hide it afterwards, as
        // ImportPageLinks does.
        if (inShowProgress && (i + 1) % 15 == 0)
        {
            SetStatus(batch_names::MaskCredentials(inLinks[i]));
            SetProgressBar(int((i + 1) * 100 / inLinks.size()), true);
        }
        const bool passed = PassesFilters(inLinks[i]);
        LogLine(batch_imports::LinkLogLine(i + 1, inLinks.size(), batch_names::MaskCredentials(inLinks[i]),
                                           passed));
        if (passed)
            AddURL(inLinks[i]);
    }
    RefreshList();
}

void CBatchDownloadWindow::ImportHTMLFile(const std::string& inText, const std::string& inPath)
{
    // Relative links need a base. It is taken from the page's own base tag, then from the file's
    // origin attribute, then from its comment; the first one found wins. With none of them the
    // import stops before the list is touched.
    std::string base = batch_imports::FindBaseHref(inText);
    if (base.empty() && !inPath.empty())
    {
        // Where the file came from, as a download keeps it.
        std::string comment;
        if (GetUserAttribute(inPath, kOriginURLAttribute, comment) == noErr ||
            GetUserAttribute(inPath, kCommentAttribute, comment) == noErr)
            base = comment;
    }
    if (base.empty())
    {
        Alert("The file does not have a base URL.",
              "Either add a base tag to the HTML header, or put a base URL into the file's comment. "
              "For example: <base href=\"https://www.example.com/\">");
        return;
    }
    ImportLinks(batch_imports::CollectLinks(inText, base), false);
}

void CBatchDownloadWindow::ImportPlainText(const std::string& inText)
{
    ClearIfAsked();
    LogLine("Filtering plain text import...");
    // The filters are given to PlainTextURLs, which returns each candidate with its verdict. A
    // candidate therefore needs no second test here, which could cost another request.
    for (const batch_imports::SCandidate& candidate : batch_imports::PlainTextURLs(
             inText, [this](const std::string& inURL) { return PassesFilters(inURL); }))
    {
        if (candidate.mLogged)
            LogLine(batch_names::MaskCredentials(candidate.mURL) +
                    (candidate.mPassed ? " (Passed)" : " (Failed)"));
        if (candidate.mPassed)
            AddURL(candidate.mURL);
    }
    RefreshList();
}

// Fetches a page and imports the links it holds, not the page's own URL. It waits for the fetch,
// which may take up to 60 seconds.
void CBatchDownloadWindow::ImportPageLinks(const std::string& inURL)
{
    SetProgressBar(0, true);
    std::string user;
    std::string password;
    HTTPFetchRequest request;
    // The login is cut out of the URL and handed over separately. User and password are then
    // chosen as a pair: if the URL names a user, its password is used even when empty, so the
    // window's password is not sent with another user's name.
    request.mURL = batch_names::StripCredentials(CBatchDownloadThread::WithScheme(inURL), &user, &password);
    request.mUser = user.empty() ? mUser : user;
    request.mPassword = user.empty() ? mPassword : password;
    request.mUserAgent = gAppGlobals ? gAppGlobals->mUserAgent.c_str() : "";
    request.mFollowRedirects = true;
    request.mTotalTimeoutMs = 60'000;
    const HTTPFetchResult page = FetchHTTP(request);
    if (!page.GotPage() || page.mBody.empty())
    {
        SetProgressBar(0, false);
        Alert("The URL could not be downloaded.", page.mErrorText);
        return;
    }
    std::string base = batch_imports::FindBaseHref(page.mBody);
    // Without a base tag, links are relative to the address the page finally came from. After a
    // redirect from /old to /new/index.html, a link "a.html" means /new/a.html.
    if (base.empty())
        base = page.mFinalURL.empty() ? request.mURL : page.mFinalURL;
    SetStatus("Extracting urls");
    ImportLinks(batch_imports::CollectLinks(page.mBody, base), true);
    SetProgressBar(0, false);
}

void CBatchDownloadWindow::ImportBrowserURL()
{
    SetStatus("Importing from browser URL");
    CFixedString256 url;
    CFixedString256 title;
    if (!GetFrontBrowserURLAndTitle(url, title) || url.IsEmpty())
    {
        SetStatus("The browser URL was empty");
        return;
    }
    ImportPageLinks(url.c_str());
    SetStatus("Finished importing from browser URL");
}

void CBatchDownloadWindow::AskImportURL()
{
    if (!PromptFunction())
        return;
    const std::string last = StringPreference(kPrefLastBatchImportURL, "http://");
    const auto entered =
        PromptFunction()("Enter a URL to import or expand:", last,
                         "Lists in braces and number ranges in square brackets are expanded, for example "
                         "https://www.example.com/{photos,maps}/page[1-20].html");
    if (!entered)
        return;
    // Stored before the pattern is expanded, so a refused pattern is offered again next time and
    // can be corrected.
    SetPreference(entered->c_str(), kPrefLastBatchImportURL);
    ImportPattern(*entered);
}

// A text that expands to one address is fetched and its links are imported; one that expands to
// several adds the addresses themselves. The prompt's example gives 2 words times 20 numbers, so
// 40 entries and no fetch.
void CBatchDownloadWindow::ImportPattern(const std::string& inPattern)
{
    const StringExpansion expansion = ExpandAll(inPattern);
    if (expansion.mStatus == StringExpansion::Status::kRefused)
    {
        Alert("The URL pattern cannot be expanded.", expansion.mNotice);
        return;
    }
    if (expansion.mStrings.size() == 1)
        ImportPageLinks(expansion.mStrings.front());
    else
        AddExpandedURLs(expansion.mStrings);
    // A capped expansion is still imported as far as it goes. The notice comes last, so that the
    // status set by the import does not replace it.
    if (expansion.mStatus == StringExpansion::Status::kCapped)
        Alert(expansion.mNotice);
}

void CBatchDownloadWindow::AddExpandedURLs(const std::vector<std::string>& inURLs)
{
    SetProgressBar(0, true);
    ClearIfAsked();
    // Goes from the last string to the first, so the entries reach the list in the reverse of the
    // expansion's order. The filters are not asked here.
    for (auto url = inURLs.rbegin(); url != inURLs.rend(); ++url)
        AddURL(*url);
    RefreshList();
    SetStatus("Finished importing expanded urls");
    SetProgressBar(0, false);
}

void CBatchDownloadWindow::ImportSafariHistory()
{
    const std::string home = FolderPath(kDocumentsFolderType);
    // HOME may be unset; the parent of the documents folder then serves as the home folder.
    const char* env = std::getenv("HOME");
    ImportHistoryFile(batch_imports::HistoryPath(env ? env : ParentPath(home)));
}

void CBatchDownloadWindow::ImportHistoryFile(const std::string& inPath)
{
    std::string bytes;
    // A file that cannot be read and one without usable items both end as an empty vector, so one
    // test covers both.
    const std::vector<batch_imports::SHistoryItem> items = ReadTextFile(inPath, bytes)
                                                               ? batch_imports::ParseHistory(bytes)
                                                               : std::vector<batch_imports::SHistoryItem>();
    if (items.empty())
    {
        SetStatus("No browser history was found to import.");
        return;
    }
    ClearIfAsked();
    std::size_t added = 0;
    for (const batch_imports::SHistoryItem& item : items)
    {
        if (!PassesFilters(item.mURL))
            continue;
        mList.Add({item.mURL, item.mVisited ? DateFromReferenceSeconds(*item.mVisited) : std::string()});
        if (item.mTitle)
        {
            std::string title = *item.mTitle;
            // Decoding works in the string's own buffer and may shorten the text, so the string is
            // cut afterwards at the new terminating zero. Otherwise its size would still count the
            // leftover bytes.
            DecodeEntitiesInPlace(title.data());
            title.resize(std::strlen(title.c_str()));
            // This fills the cache that MakeFileName searches, so an entry from the history gets
            // its title without its page being fetched.
            mList.Titles()[item.mURL] = batch_names::SafeFileName(title);
        }
        ++added;
    }
    SetStatus("Browser history found " + std::to_string(added) + " URLs");
    RefreshList();
}

void CBatchDownloadWindow::AskImageSearch()
{
    if (ImageSearchAddress().empty())
    {
        Alert("No image search service is set.",
              "Set the image search address (scheme and host) in the preferences to search for images.");
        return;
    }
    if (!PromptFunction())
        return;
    const auto terms = PromptFunction()(
        "Enter Google Image Search terms:", StringPreference(kPrefLastGoogleImageSearchTerms), "");
    if (!terms)
        return;
    SetPreference(terms->c_str(), kPrefLastGoogleImageSearchTerms);
    // A folder that cannot be made does not stop the search: MakeSearchFolder sets the folder only
    // on success, so the current one stays in use.
    if (GetCreateGoogleDownloadFolder() && !MakeSearchFolder(*terms))
        Alert("The Google Image Search download folder could not be created.",
              "The currently selected download folder will be used.");
    ImageSearch(*terms);
}

bool CBatchDownloadWindow::MakeSearchFolder(const std::string& inTerms)
{
    const std::string downloads = FolderPath(kDownloadsFolderType);
    const std::string name = batch_names::SafeFileName(inTerms);
    if (downloads.empty() || name.empty())
    {
        SysBeep(30);
        return false;
    }
    const CFileDescriptor folder = batch_files::OpenFolder(downloads);
    // The folder is made relative to the opened Downloads folder, so both calls work in the same
    // place even if the path changes meanwhile. EEXIST is accepted because an earlier search may
    // have made it, but a file or link gives the same error, which the check below sorts out.
    if (!folder.IsOpen() || (mkdirat(folder.Get(), name.c_str(), 0777) != 0 && errno != EEXIST))
    {
        SysBeep(30);
        return false;
    }
    // Only a real folder of that name, never a link planted there.
    struct stat info
    {
    };
    if (fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
    {
        SysBeep(30);
        return false;
    }
    // Not stored, so the user's chosen folder returns when ShowDefaultFolder next runs.
    SetFolder(JoinPath(downloads, name), false);
    return true;
}

void CBatchDownloadWindow::ImageSearch(const std::string& inTerms)
{
    for (PaneIDT id : {kDownloadID, kResetID, kImageID})
        if (LControl* control = Control(id))
            control->Disable();
    SetProgressBar(0, true);
    std::string escaped;
    // Escapes already in the terms are decoded first, so they are not escaped twice: "red car" and
    // "red%20car" both end as "red%20car". The bytes are unsigned so that the shift below gives an
    // index from 0 to 15.
    for (const unsigned char c : batch_names::DecodePercentEscapes(inTerms))
    {
        if (IsAsciiAlnum(char(c)) || c == '-' || c == '_' || c == '.' || c == '~')
            escaped += char(c);
        else
        {
            static constexpr char kHex[] = "0123456789ABCDEF";
            escaped += '%';
            // The high half of the byte is written first: 0xC3 gives 12 and 3, so "%C3". A
            // character of several UTF-8 bytes becomes several such groups.
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    ClearIfAsked();
    const std::string base = ImageSearchAddress();
    const SInt32 pages = GetGooglePages();
    std::size_t found = 0;
    for (SInt32 page = 0; page < pages; ++page)
    {
        HTTPFetchRequest request;
        // Result pages are asked for by offset, in steps of 20: 0, 20, 40 and so on. A page that
        // fails is skipped and the next one is still tried.
        request.mURL = base + "/images?q=" + escaped + "&start=" + std::to_string(page * 20);
        request.mFollowRedirects = true;
        const HTTPFetchResult result = FetchHTTP(request);
        if (!result.GotPage())
            continue;
        const std::string& text = result.mBody;
        for (std::size_t at = FindNoCaseIn(text, "imgurl="); at != std::string::npos;
             at = FindNoCaseIn(text, "imgurl=", at))
        {
            // "imgurl=" is 7 characters long, so the address starts at at + 7 and ends before the
            // next "&". Without an "&" the text may have been cut off, and the rest of this page
            // is left out.
            const std::size_t end = text.find('&', at + 7);
            if (end == std::string::npos)
                break;
            AddURL(text.substr(at + 7, end - at - 7));
            // The search goes on from the end of this address, so each match moves forward and the
            // loop must end.
            at = end;
            if (++found % 15 == 0)
                SetStatus("Google Image Search found " + std::to_string(found) + " images");
        }
    }
    RefreshList();
    for (PaneIDT id : {kDownloadID, kResetID, kImageID})
        if (LControl* control = Control(id))
            control->Enable();
    SetStatus("");
    SetProgressBar(0, false);
}

// Writes one URL per line. Logins are taken out of the URLs, since the file may be passed on.
void CBatchDownloadWindow::ExportList(const std::string& inPath)
{
    std::string text;
    for (const SBatchEntry& entry : mList.Entries())
        text += batch_names::StripCredentials(entry.mURL) + "\n";
    // Written whole and atomically, with the umask's mode.
    if (const OSErr error = WriteFileAtomically(inPath, text.data(), text.size()))
        Alert("The URLs could not be exported.", "Error " + std::to_string(error) + ".");
}

// ---- the sheets

void CBatchDownloadWindow::SetLogin(const std::string& inUser, const std::string& inPassword)
{
    mUser = inUser;
    mPassword = inPassword;
    // Only the user name goes into the preferences; the password is handed to the keyring alone.
    // If that fails, mPassword still serves the runs of this window.
    SetPreference(inUser.c_str(), kPrefBatchDownloadLoginUsername);
    if (!inUser.empty() && !inPassword.empty())
    {
        std::string reason;
        if (StoreKeychainPassword(kLoginServer, inUser.c_str(), inPassword.c_str(), &reason) != errSecSuccess)
            Alert("The password could not be kept in the keyring; it is used until the program quits.",
                  reason);
    }
}

void CBatchDownloadWindow::ShowLoginSheet()
{
    if (!CanRunModalWindows())
        return;
    LWindow* sheet = LWindow::CreateWindow(kBatchLoginSheetResource, nullptr);
    if (!sheet)
        return;
    auto* name = sheet->FindPaneByIDAs<LEditText>(1);
    auto* password = sheet->FindPaneByIDAs<LEditText>(2);
    std::string stored = mPassword;
    // The user name is restored with the window but the password is not, so it is looked up here.
    // What is found only fills the field; mPassword changes when the user confirms and SetLogin
    // runs.
    if (stored.empty() && !mUser.empty())
    {
        CFixedString256 found;
        if (FindKeychainPassword(kLoginServer, mUser.c_str(), found) == errSecSuccess)
            stored = found.c_str();
    }
    if (name)
        name->SetDescriptorText(mUser);
    if (password)
        password->SetDescriptorText(stored);
    StDialogHandler handler(sheet, this);
    for (;;)
    {
        const MessageT answer =
            handler.WaitForAnswer({FOUR_CHAR_CODE("ok  "), FOUR_CHAR_CODE("not!"), FOUR_CHAR_CODE("clea")});
        // Clear empties the fields and keeps the sheet open, so nothing is stored until the user
        // confirms. The other two answers both end the loop, and only "ok  " saves.
        if (answer == FOUR_CHAR_CODE("clea"))
        {
            if (name)
                name->SetDescriptorText("");
            if (password)
                password->SetDescriptorText("");
            continue;
        }
        if (answer == FOUR_CHAR_CODE("ok  "))
            SetLogin(name ? name->GetDescriptorText() : std::string(),
                     password ? password->GetDescriptorText() : std::string());
        return;
    }
}

// One sheet serves both filters; inMIME picks the texts and the filter to be edited.
void CBatchDownloadWindow::ShowFilterSheet(bool inMIME)
{
    if (!CanRunModalWindows())
        return;
    LWindow* sheet = LWindow::CreateWindow(kBatchFilterSheetResource, nullptr);
    if (!sheet)
        return;
    sheet->SetDescriptorText(inMIME ? "MIME Type Filter" : "Extension Filter");
    if (LPane* prompt = sheet->FindPaneByID(3))
        prompt->SetDescriptorText(inMIME ? "Import only URLs whose MIME type holds one of these words:"
                                         : "Import only URLs with one of these extensions (no dot):");
    auto* field = sheet->FindPaneByIDAs<LEditText>(1);
    if (field)
    {
        field->SetDescriptorText(inMIME ? mFilters.GetMIMEText() : mFilters.GetExtensionText());
        field->SetAccessibleName(inMIME ? "MIME types" : "Extensions");
    }
    StDialogHandler handler(sheet, this);
    for (;;)
    {
        const MessageT answer =
            handler.WaitForAnswer({FOUR_CHAR_CODE("ok  "), FOUR_CHAR_CODE("not!"), FOUR_CHAR_CODE("clea")});
        if (answer == FOUR_CHAR_CODE("clea"))
        {
            if (field)
                field->SetDescriptorText("");
            continue;
        }
        if (answer == FOUR_CHAR_CODE("ok  ") && field)
        {
            const std::string text = field->GetDescriptorText();
            // SetFilterTexts replaces both filters, so the one that was not edited is passed back
            // with its present text.
            SetFilterTexts(inMIME ? text : mFilters.GetMIMEText(),
                           inMIME ? mFilters.GetExtensionText() : text);
        }
        return;
    }
}
