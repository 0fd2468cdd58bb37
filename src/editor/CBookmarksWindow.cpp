/*
 * Ties the bookmark table to the heading above it and to a row of command buttons. Buttons() is
 * the shared map: it tells the other methods which controls to listen to, which table command a
 * message stands for, which buttons to enable and which help text to show. The column widths make
 * a round trip through a preference, read once the panes exist and written back by the destructor.
 * A pointer kept at file level lets other code reach the window while it lives.
 */
#include "CBookmarksWindow.h"

#include "BookmarkActions.h"
#include "CAppGlobals.h"
#include "CFPreferences.h"
#include "CHierBookmarkTable.h"
#include "CLiveResizeAttachment.h"
#include "CResizableHeading.h"
#include "CTextBuffer.h"
#include "CoreFoundation.h"
#include "LControl.h"
#include "LDrawingPort.h"
#include "LException.h"
#include "Preferences.h"
#include "TextConversions.h"

#include <cstdlib>
#include <sstream>

namespace
{
// Borrowed, not owned: the constructor stores the window here and the destructor takes it out
// again.
CBookmarksWindow* sWindow = nullptr;

// Used only when no widths are stored. They follow the order of the titles set below: 300 for URL,
// 60 for Search, 190 for Configuration.
constexpr UInt16 kDefaultWidths[3] = {300, 60, 190};
} // namespace

CBookmarksWindow* GetBookmarksWindowObject()
{
    return sWindow;
}

const std::array<CBookmarksWindow::SButton, 11>& CBookmarksWindow::Buttons()
{
    // A button's message must equal its mCommand, because ListenToMessage finds the entry by
    // comparing the two. HELP is the one entry whose command is not handed to the table.
    static const std::array<SButton, 11> kButtons{{
        {FOUR_CHAR_CODE("BOOK"), CHierBookmarkTable::kCmdNewBookmark, "Create a new bookmark"},
        {FOUR_CHAR_CODE("FOLD"), CHierBookmarkTable::kCmdNewFolder, "Create a new folder"},
        {FOUR_CHAR_CODE("GRAB"), CHierBookmarkTable::kCmdGrab, "Grab a selected website"},
        {FOUR_CHAR_CODE("GRBQ"), CHierBookmarkTable::kCmdGrabQuickly, "Grab a selected website quickly"},
        {FOUR_CHAR_CODE("DONE"), CHierBookmarkTable::kCmdDownloadOne,
         "Download just the first page and all its content"},
        {FOUR_CHAR_CODE("DPCT"), CHierBookmarkTable::kCmdMediaGrab, "Download media (images, movies,...)"},
        {FOUR_CHAR_CODE("SRCH"), CHierBookmarkTable::kCmdSearch, "Search the downloaded files"},
        {FOUR_CHAR_CODE("VIEW"), CHierBookmarkTable::kCmdView, "View the page"},
        {FOUR_CHAR_CODE("CONF"), CHierBookmarkTable::kCmdConfigure, "Select or remove a configuration"},
        {FOUR_CHAR_CODE("DLET"), CHierBookmarkTable::kCmdClear, "Delete a selected item"},
        {FOUR_CHAR_CODE("HELP"), kHelpMessage, "Help for this window"},
    }};
    return kButtons;
}

CBookmarksWindow::CBookmarksWindow(LStream* inStream) : GGrayscaleWindow(inStream)
{
    SetStateKey("Bookmarks Window");
    sWindow = this;
}

CBookmarksWindow::~CBookmarksWindow()
{
    // Without a heading there is nothing to measure, and the stored widths stay as they are.
    if (mHeading)
    {
        TableIndexT rows = 0, cols = 0;
        mHeading->GetTableSize(rows, cols);
        std::string widths;
        // Columns count from 1. A space follows each number, so the default widths are written as
        // "300 60 190 "; the last space does no harm, since ParseColumnWidths splits on
        // whitespace.
        for (TableIndexT col = 1; col <= cols; ++col)
            widths += std::to_string(mHeading->GetColWidth(col)) + " ";
        SetPreference(widths.c_str(), kPrefBookmarkColumnWidths);
    }
    // If another window has registered itself in the meantime, its pointer must survive the end of
    // this one.
    if (sWindow == this)
        sWindow = nullptr;
}

// Takes words until three are read, so "310 70 200 5" gives 310, 70 and 200. A word that does not
// begin with a number counts as 0, which is what strtol returns for it.
std::vector<UInt16> CBookmarksWindow::ParseColumnWidths(const char* inValue)
{
    std::vector<UInt16> widths;
    if (!inValue)
        return widths;
    std::istringstream words(inValue);
    std::string word;
    while (widths.size() < 3 && words >> word)
        widths.push_back(UInt16(std::strtol(word.c_str(), nullptr, 10)));
    return widths;
}

void CBookmarksWindow::FinishCreateSelf()
{
    GGrayscaleWindow::FinishCreateSelf();
    AddAttachment(new CLiveResizeAttachment(this));
    mTable = dynamic_cast<CHierBookmarkTable*>(FindPaneByID(kTableID));
    // The table is the one pane that must exist, so creation ends with an exception here; a
    // missing heading or button is merely skipped.
    if (!mTable)
        throw LException(FOUR_CHAR_CODE("nilP"), "FinishCreateSelf", __FILE__, __LINE__);
    mHeading = dynamic_cast<CResizableHeading*>(FindPaneByID(kHeadingID));
    if (mHeading)
    {
        TableIndexT rows = 0, cols = 0;
        mHeading->GetTableSize(rows, cols);
        // Columns the heading already has go first, so that the insertion leaves exactly three and
        // numbers 1 to 3 match the widths and titles.
        if (cols)
            mHeading->RemoveCols(cols, 1, false);
        mHeading->InsertCols(3, 0);
        char* stored = GetPreference(kPrefBookmarkColumnWidths);
        // The defaults replace a missing value, not a short one: "250 80" sets columns 1 and 2 and
        // leaves the third at the width it got on insertion.
        std::vector<UInt16> widths =
            stored ? ParseColumnWidths(stored) : std::vector<UInt16>(kDefaultWidths, kDefaultWidths + 3);
        // The numbers have been copied out by now, so the buffer can go; delete[] accepts the null
        // of a missing preference.
        delete[] stored;
        for (std::size_t i = 0; i < widths.size(); ++i)
            mHeading->SetColWidth(widths[i], TableIndexT(i + 1), TableIndexT(i + 1));
        const char* titles[3] = {"URL", "Search", "Configuration"};
        for (TableIndexT col = 1; col <= 3; ++col)
        {
            Str255 title;
            CStringToPString(titles[col - 1], title);
            mHeading->SetColumnHeading(col, title, teFlushLeft, col == 1 ? 20 : 5);
        }
    }
    for (const SButton& button : Buttons())
        if (auto* control = dynamic_cast<LControl*>(FindPaneByID(button.mPaneID)))
            control->AddListener(this);
    // Comes after mTable is set, because UpdateButtons returns at once without a table.
    UpdateButtons();
}

void CBookmarksWindow::UpdateButtons()
{
    if (!mTable)
        return;
    for (const SButton& button : Buttons())
    {
        // These three are never switched here, whatever the table would answer; they keep the
        // state they were created with.
        if (button.mCommand == kHelpMessage || button.mCommand == CHierBookmarkTable::kCmdNewBookmark ||
            button.mCommand == CHierBookmarkTable::kCmdNewFolder)
            continue;
        LPane* pane = FindPaneByID(button.mPaneID);
        if (!pane)
            continue;
        // Starts as false, so a command the table leaves unanswered gets a disabled button. The
        // mark and the name are needed for the call only.
        Boolean enabled = false;
        Boolean usesMark = false;
        UInt16 mark = 0;
        Str255 name{};
        mTable->FindCommandStatus(button.mCommand, enabled, usesMark, mark, name);
        if (enabled)
            pane->Enable();
        else
            pane->Disable();
    }
}

void CBookmarksWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // Caught before the loop because Buttons() lists this message too, and the loop would pass it
    // to the table as a command. With no help action set, the click does nothing.
    if (inMessage == kHelpMessage)
    {
        if (BookmarkActions().mOpenHelp)
            BookmarkActions().mOpenHelp();
        return;
    }
    for (const SButton& button : Buttons())
        if (button.mCommand == inMessage && mTable)
        {
            mTable->ObeyCommand(inMessage, ioParam);
            return;
        }
}

Boolean CBookmarksWindow::ObeyCommand(CommandT inCommand, void* ioParam)
{
    if (inCommand == 4) // close
    {
        // Stored and synchronized before the window goes. The destructor does not touch this
        // preference, so only this command records the window as closed.
        CFPreferencesSetAppValue(CFStringMakeConstant(kPrefShowBookmarks), kCFBooleanFalse,
                                 kCFPreferencesCurrentApplication);
        CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
        // No member may be used after this, and the caller must not touch the window once it gets
        // true.
        delete this;
        return true;
    }
    return GGrayscaleWindow::ObeyCommand(inCommand, ioParam);
}

void CBookmarksWindow::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                         UInt16& outMark, Str255 outName)
{
    // Answered here without asking the base class, which therefore cannot enable printing for this
    // window.
    if (inCommand == 9) // print
    {
        outEnabled = false;
        outUsesMark = false;
        return;
    }
    GGrayscaleWindow::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

Boolean CBookmarksWindow::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    if (inPaneID == kTableID)
    {
        ioText += "You can use drag and drop (on text, bookmarks) to add items.\r\rTo open items:\r\r"
                  "Load:Command click\r\rSearch:Control-Double click\rDownload One: Option-Double click\r"
                  "Download Quickly: Command-Double click\rConfigure: Option-Double click on preference icon";
        return true;
    }
    for (const SButton& button : Buttons())
        if (button.mPaneID == inPaneID)
        {
            ioText += button.mHelpTag;
            return true;
        }
    return false;
}

void CBookmarksWindow::AppendBookmarkURLs(CTextBuffer& ioText) const
{
    // Starts at the root, so the selection has no influence on the text; without a table the
    // buffer stays as it came.
    if (mTable)
        mTable->GetRoot().AppendBookmarkURLs(ioText);
}
