// The bookmarks window and its outline, headless: rows sorted at every level, new
// items and their names, the one-shot clipboard, duplicates and self-moves refused,
// drops, renames in place, the commands a bookmark runs, the buttons following the
// selection, and every change saved with the backup kept.

#include "BookmarkActions.h"
#include "BookmarkTestSupport.h"
#include "BookmarksFile.h"
#include "BookmarksWindowClasses.h"
#include "CBookmarkItem.h"
#include "CBookmarksWindow.h"
#include "CFPreferences.h"
#include "CGroupItem.h"
#include "CHierBookmarkTable.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "CTextBuffer.h"
#include "Clipboard.h"
#include "CoreFoundation.h"
#include "Events.h"
#include "LControl.h"
#include "LInPlaceEditField.h"
#include "LWindow.h"
#include "PaneTestSupport.h"
#include "Preferences.h"
#include "TestSupport.h"
#include "UControlRegistry.h"
#include "UMouseTracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr ResIDT kBookmarksWindow = 1002;

struct SRecorded
{
    std::vector<std::tuple<SInt32, std::string, std::string>> grabbers;
    std::vector<std::string> searches;
    std::vector<std::string> browsed;
    int alerts = 0;
    int help = 0;
};

class BookmarkTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bookmark_test::UseBookmarksWindowDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
        fs::create_directories(mSandbox.Home() / ".config" / "Quillfin");
        mFile.mPath = (mSandbox.Root() / "Bookmarks2").string();
        CHierBookmarkTable::SetBookmarksFileOverride(&mFile);
        SBookmarkActions& actions = BookmarkActions();
        actions = SBookmarkActions{};
        actions.mOpenGrabber = [this](SInt32 inCommand, const std::string& inURL, const std::string& inConfig)
        { mRecorded.grabbers.emplace_back(inCommand, inURL, inConfig); };
        actions.mOpenSearch = [this](const std::string& inURL, const std::string&)
        { mRecorded.searches.push_back(inURL); };
        actions.mOpenInBrowser = [this](const std::string& inURL) { mRecorded.browsed.push_back(inURL); };
        actions.mDuplicateAlert = [this] { ++mRecorded.alerts; };
        actions.mOpenHelp = [this] { ++mRecorded.help; };
        ClearClipboard();
    }
    void TearDown() override
    {
        delete mWindow;
        mWindow = nullptr;
        CHierBookmarkTable::SetBookmarksFileOverride(nullptr);
        BookmarkActions() = SBookmarkActions{};
        LCommander::SwitchTarget(nullptr);
        UMouseTracking::SetSource(nullptr);
    }

    // The tree written to the bookmarks file, then the window opened on it.
    void Open(const CBookmarkGroup& inTree)
    {
        inTree.WriteBookmarksFile(mFile);
        Open();
    }
    void Open()
    {
        mWindow = LWindow::CreateWindow(kBookmarksWindow, nullptr);
        ASSERT_NE(mWindow, nullptr);
        mWindow->Show();
        mTable = mWindow->FindPaneByIDAs<CHierBookmarkTable>(2);
        ASSERT_NE(mTable, nullptr);
    }

    // Each row as its indent and its text.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        TableIndexT count = 0, cols = 0;
        mTable->GetTableSize(count, cols);
        for (TableIndexT row = 1; row <= count; ++row)
        {
            const LOutlineItem* item = mTable->FindItemForRow(row);
            rows.push_back(std::string(item->GetIndentDepth() * 2, ' ') + CHierBookmarkTable::RowText(item));
        }
        return rows;
    }
    LOutlineItem* Row(const std::string& inText) const
    {
        TableIndexT count = 0, cols = 0;
        mTable->GetTableSize(count, cols);
        for (TableIndexT row = 1; row <= count; ++row)
            if (CHierBookmarkTable::RowText(mTable->FindItemForRow(row)) == inText)
                return mTable->FindItemForRow(row);
        ADD_FAILURE() << "no row " << inText;
        return nullptr;
    }
    void Select(const std::string& inText) { mTable->SelectItem(Row(inText)); }
    void Expand(const std::string& inText) { Row(inText)->Expand(); }
    // The file as saved (read back into a tree).
    std::string Saved() const
    {
        CBookmarkGroup root;
        root.ReadBookmarksFile(mFile);
        return bookmark_test::Dump(root);
    }
    bool Enabled(CommandT inCommand) const
    {
        Boolean enabled = false, usesMark = false;
        UInt16 mark = 0;
        Str255 name{};
        mTable->FindCommandStatus(inCommand, enabled, usesMark, mark, name);
        return enabled;
    }
    // Ends the edit open on the row with the text typed.
    void Type(LOutlineItem* inItem, const std::string& inText)
    {
        auto* editable = dynamic_cast<LEditableOutlineItem*>(inItem);
        ASSERT_NE(editable, nullptr);
        LInPlaceEditField* field = editable->GetEditField();
        ASSERT_NE(field, nullptr);
        field->SetText(inText);
        field->FinishEdit(true);
    }

    testing_support::Sandbox mSandbox;
    FSRef mFile;
    LWindow* mWindow = nullptr;
    CHierBookmarkTable* mTable = nullptr;
    SRecorded mRecorded;
};

CBookmarkGroup SampleTree()
{
    CBookmarkGroup root;
    root.AddBookmark(ConfiguredURL("http://zeta.example/", "Deep"));
    root.AddBookmark(ConfiguredURL("http://Alpha.example/"));
    root.AddBookmark(ConfiguredURL("http://alpha.example/"));
    CBookmarkGroup* news = root.FindOrCreateChild(CGroupPathStep("News", ""));
    news->AddBookmark(ConfiguredURL("http://paper.example/"));
    news->AddBookmark(ConfiguredURL("http://daily.example/", "Default"));
    news->FindOrCreateChild(CGroupPathStep("Local", ""))->AddBookmark(ConfiguredURL("http://town.example/"));
    root.FindOrCreateChild(CGroupPathStep("empty", ""));
    return root;
}

TEST_F(BookmarkTableTest, RowsAreSortedByTextAtEveryLevelWithFoldersAmongBookmarks)
{
    Open(SampleTree());
    // Case counts only between texts otherwise equal; folders mix with bookmarks.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"empty", "http://Alpha.example/", "http://alpha.example/",
                                                "http://zeta.example/", "News"}));
    Expand("News");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"empty", "http://Alpha.example/", "http://alpha.example/",
                                                "http://zeta.example/", "News", "  http://daily.example/",
                                                "  http://paper.example/", "  Local"}));
    // An empty folder can open and shows nothing.
    Expand("empty");
    EXPECT_EQ(Rows().size(), 8u);
    EXPECT_EQ(CompareRowTexts("\xC3\xA9t\xC3\xA9", "ete"), 1); // accents count last
    EXPECT_LT(CompareRowTexts("\xC3\xA9t\xC3\xA9", "f"), 0);
}

TEST_F(BookmarkTableTest, NewItemsTakeTheNextUntitledNameInTheSelectedFolderAndEveryChangeIsSaved)
{
    Open(SampleTree());
    const fs::path backup = mSandbox.Home() / ".config" / "Quillfin" / kBookmarksBackupName;
    fs::remove(backup);
    Expand("News");
    Select("http://paper.example/");
    mTable->ObeyCommand(CHierBookmarkTable::kCmdNewBookmark, nullptr);
    // The new row is being edited in place; ending the edit unchanged keeps the name.
    auto* created = dynamic_cast<CBookmarkItem*>(Row("Untitled"));
    ASSERT_NE(created, nullptr);
    ASSERT_NE(created->GetEditField(), nullptr);
    created->GetEditField()->FinishEdit(false);
    EXPECT_EQ(created->GetSuperItem(), Row("News"));
    EXPECT_TRUE(fs::exists(backup)) << "the file before the change is kept";

    Select("http://paper.example/");
    mTable->ObeyCommand(CHierBookmarkTable::kCmdNewFolder, nullptr);
    Type(Row("Untitled 1"), "Untitled 1"); // "Untitled" is a bookmark there: the folder takes the next name
    Select("http://paper.example/");
    mTable->DoNewBookmark();
    Type(Row("Untitled 2"), "Untitled 2");
    const std::string saved = Saved();
    EXPECT_NE(saved.find("  - Untitled []"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  - Untitled 2 []"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  Untitled 1 []"), std::string::npos) << saved;

    // Without a selection they go to the top level.
    mTable->UnselectAllCells();
    mTable->DoNewFolder();
    EXPECT_NE(mTable->FindRowAtLevel(nullptr, "Untitled"), nullptr);
}

TEST_F(BookmarkTableTest, TheTablesClipboardServesOnePasteThenTheDesktopText)
{
    Open(SampleTree());
    Expand("News");
    Select("http://zeta.example/");
    mTable->ObeyCommand(CHierBookmarkTable::kCmdCopy, nullptr);
    EXPECT_FALSE(GetClipboardText().has_value()) << "copy leaves the desktop clipboard alone";
    Select("News");
    mTable->ObeyCommand(CHierBookmarkTable::kCmdPaste, nullptr);
    EXPECT_NE(Saved().find("  - http://zeta.example/ [Deep]"), std::string::npos) << Saved();
    EXPECT_EQ(mTable->GetClipboardKind(), CHierBookmarkTable::kClipboardEmpty);

    // Without desktop text the next paste does nothing and Paste is disabled.
    const std::string before = Saved();
    EXPECT_FALSE(Enabled(CHierBookmarkTable::kCmdPaste));
    mTable->DoPaste();
    EXPECT_EQ(Saved(), before);

    // Desktop text becomes one bookmark, however many lines, cut to 255 bytes.
    PutClipboardText("http://pasted.example/a\nsecond line" + std::string(300, 'x'));
    EXPECT_TRUE(Enabled(CHierBookmarkTable::kCmdPaste));
    mTable->UnselectAllCells();
    mTable->DoPaste();
    const std::string saved = Saved();
    const std::size_t at = saved.find("- http://pasted.example/a\nsecond line");
    ASSERT_NE(at, std::string::npos) << saved;
    EXPECT_EQ(saved.find(" []", at) - (at + 2), 255u);
}

TEST_F(BookmarkTableTest, DuplicatesAreRefusedWithTheAlertAndNothingChanges)
{
    Open(SampleTree());
    const std::string before = bookmark_test::Dump(mTable->GetRoot());
    Expand("News");
    // Pasting a bookmark into the folder that has it.
    Select("http://paper.example/");
    mTable->DoCopy(Row("http://paper.example/"));
    mTable->DoPaste();
    EXPECT_EQ(mRecorded.alerts, 1);
    // Pasting a folder beside a folder of its name.
    mTable->DoCopy(Row("Local"));
    Select("http://paper.example/");
    mTable->DoPaste();
    EXPECT_EQ(mRecorded.alerts, 2);
    // Renaming to the text of another row of the level.
    LOutlineItem* paper = Row("http://paper.example/");
    static_cast<CBookmarkItem*>(paper)->StartInPlaceEdit(STableCell(mTable->FindRowForItem(paper), 1));
    Type(paper, "http://daily.example/");
    EXPECT_EQ(mRecorded.alerts, 3);
    // ... or the same bookmark but for its arguments.
    paper = Row("http://paper.example/");
    static_cast<CBookmarkItem*>(paper)->StartInPlaceEdit(STableCell(mTable->FindRowForItem(paper), 1));
    Type(paper, "http://daily.example/?edition=2");
    EXPECT_EQ(mRecorded.alerts, 4);
    EXPECT_EQ(bookmark_test::Dump(mTable->GetRoot()), before);
    EXPECT_EQ(Saved(), before);
}

TEST_F(BookmarkTableTest, RenamingInPlaceRefilesTheRowAndAPasteAfterwardsPastesItAgain)
{
    Open(SampleTree());
    // A click on the text of the selected row edits it; the click that selects it does not.
    auto* zeta = static_cast<CBookmarkItem*>(Row("http://zeta.example/"));
    Rect cell;
    ASSERT_TRUE(mTable->GetLocalCellRect(STableCell(mTable->FindRowForItem(zeta), 1), cell));
    Point where{SInt16((cell.top + cell.bottom) / 2), SInt16(cell.left + 80)};
    mTable->LocalToPortPoint(where);
    UMouseTracking::BeginPress();
    mWindow->ClickInContent(where, 0, 1);
    EXPECT_EQ(mTable->GetSelectedItem(), zeta);
    EXPECT_EQ(zeta->GetEditField(), nullptr);
    UMouseTracking::BeginPress();
    mWindow->ClickInContent(where, 0, 1);
    ASSERT_NE(zeta->GetEditField(), nullptr);
    Type(zeta, "http://beta.example/");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"empty", "http://Alpha.example/", "http://alpha.example/",
                                                "http://beta.example/", "News"}));
    EXPECT_NE(Saved().find("- http://beta.example/ [Deep]"), std::string::npos) << Saved();
    EXPECT_EQ(Saved().find("zeta"), std::string::npos);
    // The renamed bookmark stays on the table's clipboard for one more paste.
    Select("News");
    mTable->DoPaste();
    EXPECT_NE(Saved().find("  - http://beta.example/ [Deep]"), std::string::npos) << Saved();
    // The configuration column edits the configuration name.
    LOutlineItem* beta = Row("http://beta.example/");
    static_cast<CBookmarkItem*>(beta)->StartInPlaceEdit(STableCell(mTable->FindRowForItem(beta), 3));
    Type(beta, "Images");
    EXPECT_NE(Saved().find("- http://beta.example/ [Images]"), std::string::npos) << Saved();

    LOutlineItem* news = Row("News");
    static_cast<CGroupItem*>(news)->StartInPlaceEdit(STableCell(mTable->FindRowForItem(news), 1));
    Type(news, "Apple news");
    EXPECT_EQ(Rows().front(), "Apple news");
    Expand("Apple news");
    const std::vector<std::string> rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "  http://daily.example/"), rows.end())
        << "the folder keeps its content";
}

TEST_F(BookmarkTableTest, DropsMoveCopyAndNeverPutAFolderIntoItself)
{
    Open(SampleTree());
    Expand("News");
    Expand("Local");
    // A folder dropped on a folder inside it: nothing moves.
    const std::string before = bookmark_test::Dump(mTable->GetRoot());
    Select("Local");
    mTable->DropText("", Row("News"), true);
    EXPECT_EQ(bookmark_test::Dump(mTable->GetRoot()), before);
    Select("News");
    mTable->DropText("", Row("News"), true);
    EXPECT_EQ(bookmark_test::Dump(mTable->GetRoot()), before);

    // A bookmark moved into a folder leaves its place.
    Select("Local");
    mTable->DropText("", Row("http://zeta.example/"), true);
    std::string saved = Saved();
    EXPECT_NE(saved.find("    - http://zeta.example/ [Deep]"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\n- http://zeta.example/"), std::string::npos) << saved;

    // With the option key (or from elsewhere) the text is added as a new bookmark.
    Select("empty");
    mTable->DropText("http://alpha.example/", nullptr, false);
    Expand("empty");
    saved = Saved();
    EXPECT_NE(saved.find("empty []\n  - http://alpha.example/ []"), std::string::npos) << saved;
    EXPECT_NE(saved.find("- http://alpha.example/ []"), std::string::npos);

    // A bookmark dropped on a row of its own level is a duplicate.
    Select("http://Alpha.example/");
    mTable->DropText("", Row("http://alpha.example/"), true);
    EXPECT_EQ(mRecorded.alerts, 1);
}

TEST_F(BookmarkTableTest, CutAndClearRemoveRowsAndTheirContentAndPasteBringsAFolderBackWhole)
{
    Open(SampleTree());
    Select("News");
    mTable->ObeyCommand(CHierBookmarkTable::kCmdCut, nullptr);
    EXPECT_EQ(Saved().find("News"), std::string::npos);
    // The same cell is selected again: the row that moved into its place.
    EXPECT_EQ(mTable->GetSelectedItem(), nullptr) << "News was the last row";
    Select("empty");
    mTable->DoPaste();
    EXPECT_NE(Saved().find("empty []\n  News []\n    - http://paper.example/ []\n    - http://daily.example/ "
                           "[Default]\n    Local []\n      - http://town.example/ []"),
              std::string::npos)
        << Saved();

    // Backspace and forward delete clear the selected row; Select All stays off.
    Select("http://zeta.example/");
    EventRecord key;
    key.what = keyDown;
    key.message = 8;
    EXPECT_TRUE(mTable->HandleKeyPress(key));
    EXPECT_EQ(Saved().find("zeta"), std::string::npos);
    Select("http://alpha.example/");
    key.message = 127;
    EXPECT_TRUE(mTable->HandleKeyPress(key));
    EXPECT_EQ(Saved().find("http://alpha"), std::string::npos);
    key.message = 'a';
    EXPECT_FALSE(mTable->HandleKeyPress(key));
    EXPECT_FALSE(Enabled(16));
}

TEST_F(BookmarkTableTest, BookmarkCommandsOpenTheirWindowsFilledAndTheButtonsFollowTheSelection)
{
    Open(SampleTree());
    Select("http://zeta.example/");
    for (SInt32 command : {10003, 10004, 10005, 10010})
        mTable->ObeyCommand(command, nullptr);
    ASSERT_EQ(mRecorded.grabbers.size(), 4u);
    EXPECT_EQ(mRecorded.grabbers[1],
              std::make_tuple(SInt32(10004), std::string("http://zeta.example/"), std::string("Deep")));
    mTable->ObeyCommand(10006, nullptr);
    mTable->ObeyCommand(10007, nullptr);
    EXPECT_EQ(mRecorded.searches, std::vector<std::string>{"http://zeta.example/"});
    EXPECT_EQ(mRecorded.browsed, std::vector<std::string>{"http://zeta.example/"});

    // Only web addresses go to the browser.
    for (const auto& [url, browsable] :
         std::vector<std::pair<std::string, bool>>{{"http://a.example/", true},
                                                   {"HTTPS://a.example/", true},
                                                   {"ftp://a.example/f", true},
                                                   {"file:///etc/passwd", false},
                                                   {"javascript:alert(1)", false},
                                                   {"-flag", false},
                                                   {"Untitled", false}})
        EXPECT_EQ(IsBrowsableURL(url), browsable) << url;

    // Double clicks by key: option, command, shift, control, right shift, none; other columns.
    const std::vector<std::tuple<TableIndexT, UInt16, SInt32>> clicks{
        {1, optionKey | cmdKey, 10005}, {1, cmdKey, 10004}, {1, shiftKey, 10007}, {1, controlKey, 10006},
        {1, 0x2000 | shiftKey, 10007},  {1, 0, 10003},      {2, cmdKey, 0},       {3, 0, 0}};
    for (const auto& [col, keys, command] : clicks)
        EXPECT_EQ(CBookmarkItem::DoubleClickCommand(col, keys), command) << col << " " << keys;

    auto enabled = [this](PaneIDT inID) { return mWindow->FindPaneByID(inID)->IsEnabled(); };
    EXPECT_TRUE(enabled(FOUR_CHAR_CODE("GRAB")));
    Select("News");
    for (const OSType id :
         {FOUR_CHAR_CODE("GRAB"), FOUR_CHAR_CODE("GRBQ"), FOUR_CHAR_CODE("DONE"), FOUR_CHAR_CODE("DPCT"),
          FOUR_CHAR_CODE("SRCH"), FOUR_CHAR_CODE("VIEW"), FOUR_CHAR_CODE("CONF")})
        EXPECT_FALSE(enabled(PaneIDT(id))) << id;
    EXPECT_TRUE(enabled(FOUR_CHAR_CODE("DLET")));
    mTable->UnselectAllCells();
    EXPECT_FALSE(enabled(FOUR_CHAR_CODE("DLET")));
    EXPECT_TRUE(enabled(FOUR_CHAR_CODE("BOOK")));

    // The help button opens the help page and runs no table command.
    auto* help = dynamic_cast<LControl*>(mWindow->FindPaneByID(FOUR_CHAR_CODE("HELP")));
    ASSERT_NE(help, nullptr);
    help->SimulateHotSpotClick(1);
    EXPECT_EQ(mRecorded.help, 1);
    // A button runs its command on the table.
    auto* folder = dynamic_cast<LControl*>(mWindow->FindPaneByID(FOUR_CHAR_CODE("FOLD")));
    folder->SimulateHotSpotClick(1);
    EXPECT_NE(Saved().find("Untitled []"), std::string::npos);
}

TEST_F(BookmarkTableTest, TheWindowKeepsItsColumnWidthsAndClosingItStopsShowingItAtStart)
{
    Open(SampleTree());
    auto* window = dynamic_cast<CBookmarksWindow*>(mWindow);
    ASSERT_NE(window, nullptr);
    TableIndexT rows = 0, cols = 0;
    window->GetHeading()->GetTableSize(rows, cols);
    ASSERT_EQ(cols, 3u);
    EXPECT_EQ(window->GetHeading()->GetColWidth(1), 300);
    EXPECT_EQ(window->GetHeading()->GetColWidth(2), 60);
    EXPECT_EQ(window->GetHeading()->GetColWidth(3), 190);

    CTextBuffer urls;
    window->AppendBookmarkURLs(urls);
    EXPECT_EQ(std::string(urls.c_str()),
              "http://zeta.example/\rhttp://Alpha.example/\rhttp://alpha.example/\r"
              "http://paper.example/\rhttp://daily.example/\rhttp://town.example/\r");

    window->ObeyCommand(4, nullptr);
    mWindow = nullptr;
    char* widths = GetPreference(kPrefBookmarkColumnWidths);
    ASSERT_NE(widths, nullptr);
    EXPECT_STREQ(widths, "300 60 190 ");
    delete[] widths;
    CFPropertyListRef shown =
        CFPreferencesCopyAppValue(CFSTR("Show Bookmarks"), kCFPreferencesCurrentApplication);
    EXPECT_EQ(shown, kCFBooleanFalse);
    if (shown)
        CFRelease(shown);

    // Widths read back: fewer than three set only those; words that are no numbers give 0.
    EXPECT_EQ(CBookmarksWindow::ParseColumnWidths("120 80"), (std::vector<UInt16>{120, 80}));
    EXPECT_EQ(CBookmarksWindow::ParseColumnWidths("a 70 90 999"), (std::vector<UInt16>{0, 70, 90}));
    SetPreference("250 40", kPrefBookmarkColumnWidths);
    Open();
    window = dynamic_cast<CBookmarksWindow*>(mWindow);
    EXPECT_EQ(window->GetHeading()->GetColWidth(1), 250);
    EXPECT_EQ(window->GetHeading()->GetColWidth(2), 40);
}
} // namespace
