// The bookmarks window on an X server of its own: made, renamed in place through
// GTK's own entry, a double click opening a filled grabber
// window, moves and copies into a folder, cut and paste; and 1,000 bookmarks
// opened and drawn (the time it takes is printed).

#include "BookmarkActions.h"
#include "BookmarksWindowClasses.h"
#include "CBookmarkItem.h"
#include "CBookmarksWindow.h"
#include "CGroupItem.h"
#include "CGtkPeerHost.h"
#include "CHierBookmarkTable.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "GtkTestFixture.h"
#include "LInPlaceEditField.h"
#include "LWindow.h"
#include "PaneTestSupport.h"
#include "SystemLibraryLeaks.h"
#include "TestSupport.h"
#include "UControlRegistry.h"
#include "UMouseTracking.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtk/gtk.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// Each test works on a bookmarks file inside its own sandbox, and the two callbacks the window
// would use to reach the rest of the program are replaced by recorders. A test can then read in
// mGrabbers and mAlerts what the table asked for, without a grabber window or an alert appearing.
class GtkBookmarksWindow : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        bookmark_test::UseBookmarksWindowDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
        // The override gets the address of a member, so the path is set first and TearDown
        // withdraws the override before the fixture is destroyed.
        mFile.mPath = (mSandbox.Root() / "Bookmarks2").string();
        CHierBookmarkTable::SetBookmarksFileOverride(&mFile);
        // The callbacks capture this, so TearDown must put back a plain SBookmarkActions;
        // otherwise they would outlive the fixture they write into.
        BookmarkActions().mOpenGrabber =
            [this](SInt32 inCommand, const std::string& inURL, const std::string& inConfiguration)
        { mGrabbers.emplace_back(inCommand, inURL, inConfiguration); };
        BookmarkActions().mDuplicateAlert = [this] { ++mAlerts; };
    }
    void TearDown() override
    {
        // The base class is torn down first, while the file override and the recorders are still
        // in place. Only then are the mouse source, the override and the callbacks reset.
        GtkFixture::TearDown();
        UMouseTracking::SetSource(nullptr);
        CHierBookmarkTable::SetBookmarksFileOverride(nullptr);
        BookmarkActions() = SBookmarkActions{};
    }

    // The file at mFile is what the window shows, so a test that wants existing bookmarks writes
    // them before calling this. A failure to show is recorded without ending the test, which is
    // why callers assert on the table they get.
    CHierBookmarkTable* Open()
    {
        LWindow* window = Keep(LWindow::CreateWindow(1002, nullptr));
        EXPECT_TRUE(ShowLaidOut(window));
        return window->FindPaneByIDAs<CHierBookmarkTable>(2);
    }
    // A null inSuper searches the top level. The check does not stop the test, so a caller that
    // goes on to use the item has to assert that it is not null.
    LOutlineItem* Row(CHierBookmarkTable* inTable, LOutlineItem* inSuper, const std::string& inText)
    {
        LOutlineItem* item = inTable->FindRowAtLevel(inSuper, inText);
        EXPECT_NE(item, nullptr) << inText;
        return item;
    }

    testing_support::Sandbox mSandbox;
    FSRef mFile;
    std::vector<std::tuple<SInt32, std::string, std::string>> mGrabbers;
    int mAlerts = 0;
};

TEST_F(GtkBookmarksWindow, BookmarksAreMadeRenamedInPlaceOpenedMovedCopiedCutAndPasted)
{
    CHierBookmarkTable* table = Open();
    ASSERT_NE(table, nullptr);
    // New folder, named through GTK's entry as a user types.
    table->DoNewFolder();
    // The cast gives null both for a missing row and for a row that is not a folder, so the
    // assertion below covers the two cases.
    auto* folder = dynamic_cast<CGroupItem*>(Row(table, nullptr, "Untitled"));
    ASSERT_NE(folder, nullptr);
    LInPlaceEditField* field = folder->GetEditField();
    ASSERT_NE(field, nullptr);
    // The entry widget appears only as the main loop runs, so the test waits until it exists and
    // is mapped before it types.
    ASSERT_TRUE(RunUntil([&] { return Widget(field) && GTK_IS_ENTRY(Widget(field)) && Mapped(field); }));
    gtk_entry_set_text(GTK_ENTRY(Widget(field)), "Reading");
    // The typed text must have reached the field before FinishEdit, or the edit could be finished
    // with the old name.
    ASSERT_TRUE(RunUntil([&] { return field->GetText() == "Reading"; }));
    field->FinishEdit(true);
    ASSERT_TRUE(RunUntil([&] { return table->FindRowAtLevel(nullptr, "Reading") != nullptr; }));

    // A bookmark at the top level, renamed in place.
    table->UnselectAllCells();
    // With nothing selected the bookmark is made at the top level rather than in the new folder.
    // The folder has its own name by now, so "Untitled" can only match the bookmark.
    table->DoNewBookmark();
    auto* bookmark = dynamic_cast<CBookmarkItem*>(Row(table, nullptr, "Untitled"));
    ASSERT_NE(bookmark, nullptr);
    field = bookmark->GetEditField();
    ASSERT_TRUE(RunUntil([&] { return Widget(field) && Mapped(field); }));
    gtk_entry_set_text(GTK_ENTRY(Widget(field)), "http://site.example/");
    ASSERT_TRUE(RunUntil([&] { return field->GetText() == "http://site.example/"; }));
    field->FinishEdit(true);
    LOutlineItem* site = Row(table, nullptr, "http://site.example/");
    ASSERT_NE(site, nullptr);

    // A double click on its row opens the standard grabber window filled.
    const TableIndexT row = table->FindRowForItem(site);
    Rect cell;
    ASSERT_TRUE(table->GetLocalCellRect(STableCell(row, 1), cell));
    // A Point takes the vertical value first: the middle of the row, then 80 pixels in from the
    // cell's left edge. A cell from 20 to 38 gives 29 as the vertical value.
    Point where{SInt16((cell.top + cell.bottom) / 2), SInt16(cell.left + 80)};
    table->LocalToPortPoint(where);
    // A double click is two presses at the same place, the first with click count 1 and the second
    // with 2. BeginPress has to come before each of them.
    UMouseTracking::BeginPress();
    table->GetContainingWindow()->ClickInContent(where, 0, 1);
    UMouseTracking::BeginPress();
    table->GetContainingWindow()->ClickInContent(where, 0, 2);
    ASSERT_TRUE(RunUntil([&] { return !mGrabbers.empty(); }, 10s));
    EXPECT_EQ(mGrabbers.front(),
              std::make_tuple(SInt32(10003), std::string("http://site.example/"), std::string()));

    // Dragged into the folder with the option key: a copy; without: a move.
    table->SelectItem(Row(table, nullptr, "Reading"));
    // The drop goes into the selected folder. No source item is given, so the bookmark at the top
    // level stays and both levels hold the URL afterwards.
    table->DropText("http://site.example/", nullptr, false);
    EXPECT_NE(Row(table, Row(table, nullptr, "Reading"), "http://site.example/"), nullptr);
    EXPECT_NE(table->FindRowAtLevel(nullptr, "http://site.example/"), nullptr);
    table->SelectItem(Row(table, nullptr, "Reading"));
    // This time the item itself is the source and the drop is a move. The folder already holds the
    // URL, so the move is refused with one alert and the item stays at the top level, where it is
    // selected again below.
    table->DropText("", Row(table, nullptr, "http://site.example/"), true);
    EXPECT_EQ(mAlerts, 1) << "the folder has that bookmark already";
    table->ObeyCommand(CHierBookmarkTable::kCmdClear, nullptr); // the folder goes, its copy with it
    table->SelectItem(Row(table, nullptr, "http://site.example/"));

    // Cut, then pasted back at the top level.
    table->ObeyCommand(CHierBookmarkTable::kCmdCut, nullptr);
    // The folder and its copy were cleared before, so nothing else at this level could match and
    // hide a failed cut.
    EXPECT_EQ(table->FindRowAtLevel(nullptr, "http://site.example/"), nullptr);
    table->UnselectAllCells();
    table->ObeyCommand(CHierBookmarkTable::kCmdPaste, nullptr);
    EXPECT_NE(table->FindRowAtLevel(nullptr, "http://site.example/"), nullptr);
    EXPECT_TRUE(WaitUntilLaidOut(table->GetContainingWindow()));
    const fs::path picture = fs::path(QUILLFIN_TEST_OUTPUT_DIR) / "bookmarks-window.png";
    // Only the success of the capture is checked. The picture is left in the output folder to be
    // looked at.
    EXPECT_EQ(Capture(table->GetContainingWindow(), picture.string()), noErr);
}

TEST_F(GtkBookmarksWindow, AThousandBookmarksOpenAndDrawAtOnce)
{
    // The file is written through the bookmark classes alone, before any window exists, so the
    // measured time below does not include making the data.
    CBookmarkGroup root;
    for (int i = 0; i < 1000; ++i)
        root.mBookmarks.Append(ConfiguredURL(("site-" + std::to_string(i) + ".example/page").c_str()));
    for (int i = 0; i < 20; ++i)
        root.FindOrCreateChild(CGroupPathStep(("Folder " + std::to_string(i)).c_str(), ""));
    root.WriteBookmarksFile(mFile);

    // The time runs from before the window is created until Open has seen it laid out. It is
    // printed and never compared, so a slow machine does not fail the test.
    const auto start = std::chrono::steady_clock::now();
    CHierBookmarkTable* table = Open();
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_NE(table, nullptr);
    TableIndexT rows = 0, cols = 0;
    table->GetTableSize(rows, cols);
    // 1,000 bookmarks and 20 empty folders, all at the top level, give one row each: 1,020.
    EXPECT_EQ(rows, 1020u);
    std::printf(
        "1,000 bookmarks: window open and first drawn in %lld ms\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown - start).count()));
    // Scrolling to the end and back draws at once too.
    table->ScrollCellIntoFrame(STableCell(rows, 1));
    // Cells count from 1, so the jumps go to row 1,020 and back to row 1, and the layout has to
    // settle after each.
    EXPECT_TRUE(WaitUntilLaidOut(table->GetContainingWindow()));
    table->ScrollCellIntoFrame(STableCell(1, 1));
    EXPECT_TRUE(WaitUntilLaidOut(table->GetContainingWindow()));
}
} // namespace
