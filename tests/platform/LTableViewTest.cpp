// Table views, headless: geometry per row and column, cell rectangles and hit
// testing, rows and columns inserted and removed with their data and selection,
// the selectors' click rules, drawing of the visible cells only, and the key
// attachments.

#include "LTableView.h"
#include "LCommander.h"
#include "LKeyScrollAttachment.h"
#include "LTable.h"
#include "LTableGeometry.h"
#include "LTableKeySelector.h"
#include "LTableSelector.h"
#include "LTableStorage.h"
#include "LWindow.h"

#include "RecordingCanvas.h"
#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::RecordingCanvas;

namespace
{
// A table view that is a commander (so it takes keys) and shows each cell's data as text.
class TextTable : public LTableView, public LCommander
{
public:
    // The table sits 10 pixels right and 20 down in its super view, which the click tests add to
    // their points. The cast passes the super view on as super commander if it is one, and null
    // otherwise.
    TextTable(LView* inSuper, SInt16 inWidth, SInt16 inHeight)
        : LTableView(SPaneInfo{7, 10, 20, inWidth, inHeight, true, true, {}, 0, inSuper}, SViewInfo{}),
          LCommander(dynamic_cast<LCommander*>(inSuper))
    {
        // Columns are 100 wide and rows 20 high unless a test changes them; the expected numbers
        // below are built on these sizes.
        SetTableGeometry(new LTableMultiGeometry(this, 100, 20));
        SetTableSelector(new LTableSingleSelector(this));
        SetTableStorage(new LTableArrayStorage(this, 0));
    }
    // Stores the characters without a closing zero; their number is stored with them and is what
    // Text relies on.
    void SetText(TableIndexT inRow, TableIndexT inCol, const std::string& inText)
    {
        SetCellData(STableCell(inRow, inCol), inText.data(), UInt32(inText.size()));
    }
    // The size goes in as the room in the buffer and comes back as the length of the data. Texts
    // longer than 64 characters would not come back whole.
    std::string Text(TableIndexT inRow, TableIndexT inCol) const
    {
        char buffer[64];
        UInt32 size = sizeof buffer;
        GetCellData(STableCell(inRow, inCol), buffer, size);
        return std::string(buffer, size);
    }
    // Counts the notice and passes it on, so the base class still does its own part.
    void SelectionChanged() override
    {
        ++mSelectionChanges;
        LTableView::SelectionChanged();
    }

    std::vector<STableCell> mClicked;
    int mSelectionChanges = 0;

protected:
    void ClickCell(const STableCell& inCell, const SMouseDownEvent&) override { mClicked.push_back(inCell); }
    // One text call per cell, naming its row and column, lets the canvas show which cells were
    // drawn and in what order.
    void DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inRect) override
    {
        inCanvas.DrawText(Text(inCell.row, inCell.col), Point{SInt16(inRect.bottom - 4), inRect.left},
                          STextStyle{});
    }
};

class TableViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SWindowInfo info;
        info.bounds = MakeRect(100, 100, 600, 500);
        mWindow = std::make_unique<LWindow>(info);
        mWindow->Show();
        mTable = new TextTable(mWindow.get(), 250, 100);
        // The arguments are how many and after which one; 0 puts them before the first.
        mTable->InsertCols(3, 0);
        mTable->InsertRows(10, 0);
        // Ten rows and three columns make an image of 300 by 200, larger than the frame of 250 by
        // 100, so there is something to scroll both ways.
        for (TableIndexT row = 1; row <= 10; ++row)
            for (TableIndexT col = 1; col <= 3; ++col)
                mTable->SetText(row, col, "r" + std::to_string(row) + "c" + std::to_string(col));
    }
    void TearDown() override
    {
        mWindow.reset();
        // A click can make the table the target, and no later test may start with that.
        LCommander::SwitchTarget(nullptr);
    }

    std::unique_ptr<LWindow> mWindow;
    TextTable* mTable = nullptr; // the window's
};

using testing_support::Key;
} // namespace

TEST_F(TableViewTest, GeometryGivesCellBoundsHitsAndImageSize)
{
    // Width first, then the first and last column it applies to; the row heights below work the
    // same way.
    mTable->SetColWidth(50, 2, 2);
    mTable->SetRowHeight(30, 3, 4);
    SDimension32 image;
    mTable->GetImageSize(image);
    EXPECT_EQ(image.width, 250); // 100 + 50 + 100
    EXPECT_EQ(image.height, 8 * 20 + 2 * 30);

    SInt32 left = 0, top = 0, right = 0, bottom = 0;
    // Rows 1 to 3 take 20 + 20 + 30 = 70 pixels, and row 4 is 30 high, so it ends at 100.
    mTable->GetImageCellBounds(STableCell(4, 3), left, top, right, bottom);
    EXPECT_EQ(left, 150);
    EXPECT_EQ(top, 70);
    EXPECT_EQ(right, 250);
    EXPECT_EQ(bottom, 100);

    struct Hit
    {
        SInt32 h;
        SInt32 v;
        STableCell cell;
    };
    // A cell owns its left and top edges but not its right and bottom ones: h = 99 is still column
    // 1 and h = 100 already column 2. At 250 and 220 the image ends, and there, as left of 0, no
    // cell is hit.
    const Hit hits[] = {
        {0, 0, STableCell(1, 1)},    {99, 19, STableCell(1, 1)},    {100, 20, STableCell(2, 2)},
        {149, 39, STableCell(2, 2)}, {150, 40, STableCell(3, 3)},   {150, 69, STableCell(3, 3)},
        {150, 70, STableCell(4, 3)}, {249, 219, STableCell(10, 3)}, {250, 0, STableCell()},
        {0, 220, STableCell()},      {-1, 5, STableCell()},
    };
    for (const Hit& hit : hits)
    {
        SCOPED_TRACE(std::to_string(hit.h) + "," + std::to_string(hit.v));
        STableCell cell;
        EXPECT_EQ(mTable->GetCellHitBy(SPoint32{hit.h, hit.v}, cell), !hit.cell.IsNullCell());
        EXPECT_EQ(cell, hit.cell);
    }
}

TEST_F(TableViewTest, LocalCellRectsFollowTheScrollAndTellWhatIsInTheFrame)
{
    Rect rect;
    EXPECT_TRUE(mTable->GetLocalCellRect(STableCell(1, 1), rect));
    EXPECT_EQ(rect, MakeRect(0, 0, 100, 20));
    // Row 6 runs from 100 to 120 and so starts exactly where the frame ends; touching the edge is
    // not enough.
    EXPECT_FALSE(mTable->GetLocalCellRect(STableCell(6, 1), rect)); // the frame is 100 high: rows 1-5
    // The cell is below and right of the frame, so both directions scroll, by just enough to show
    // all of it.
    mTable->ScrollCellIntoFrame(STableCell(8, 3));
    SPoint32 scroll;
    mTable->GetScrollPosition(scroll);
    EXPECT_EQ(scroll.v, 160 - 100); // row 8's bottom at the frame's bottom
    EXPECT_EQ(scroll.h, 300 - 250);
    EXPECT_TRUE(mTable->GetLocalCellRect(STableCell(8, 3), rect));
    EXPECT_EQ(rect, MakeRect(200, 140, 300, 160)); // local coordinates are the image's here
    // Row 2 lies between 20 and 40, above the scrolled frame's top at 60.
    EXPECT_FALSE(mTable->GetLocalCellRect(STableCell(2, 1), rect));
    mTable->ScrollCellIntoFrame(STableCell(1, 1));
    mTable->GetScrollPosition(scroll);
    EXPECT_EQ(scroll, (SPoint32{0, 0}));
}

TEST_F(TableViewTest, InsertingAndRemovingKeepsDataSelectionAndImageInStep)
{
    mTable->SelectCell(STableCell(5, 2));
    // Taken after the selection is made, so that the later checks count just what inserting and
    // removing cause.
    const int changes = mTable->mSelectionChanges;
    // Two rows after row 3, the same text in all their cells. The old row 4 becomes row 6 and the
    // selected row 5 becomes row 7.
    mTable->InsertRows(2, 3, "new", 3);
    EXPECT_EQ(mTable->Text(4, 1), "new");
    EXPECT_EQ(mTable->Text(5, 3), "new");
    EXPECT_EQ(mTable->Text(6, 1), "r4c1");
    EXPECT_EQ(mTable->GetFirstSelectedCell(), STableCell(7, 2)); // it moved with its row
    // Takes three rows starting at row 1: the first inserted row moves up to row 1 and the
    // selected one from 7 to 4.
    mTable->RemoveRows(3, 1);
    EXPECT_EQ(mTable->Text(1, 1), "new");
    EXPECT_EQ(mTable->GetFirstSelectedCell(), STableCell(4, 2));
    EXPECT_EQ(mTable->mSelectionChanges, changes); // moving is no change of the selection
    // The new first column pushes the others right, so the selected cell goes from column 2 to 3.
    mTable->InsertCols(1, 0, "x", 1);
    EXPECT_EQ(mTable->Text(1, 1), "x");
    EXPECT_EQ(mTable->Text(1, 2), "new");
    EXPECT_EQ(mTable->GetFirstSelectedCell(), STableCell(4, 3));
    // One row, starting at row 4, which is the selected one.
    mTable->RemoveRows(1, 4); // the selected row goes: the selection is empty and said so
    EXPECT_TRUE(mTable->GetFirstSelectedCell().IsNullCell());
    EXPECT_EQ(mTable->mSelectionChanges, changes + 1);
    TableIndexT rows = 0, cols = 0;
    mTable->GetTableSize(rows, cols);
    // 10 + 2 - 3 - 1 rows remain, which is also why the image is 8 * 20 = 160 high.
    EXPECT_EQ(rows, 8u);
    EXPECT_EQ(cols, 4u);
    SDimension32 image;
    mTable->GetImageSize(image);
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 160);
    mTable->RemoveAllRows();
    mTable->GetImageSize(image);
    EXPECT_EQ(image.height, 0);
}

TEST_F(TableViewTest, DeferredAdjustmentSizesTheImageOnceAtTheEnd)
{
    mTable->SetDeferAdjustment(true);
    // The rows are added at once, but the image keeps the height of the first ten until deferring
    // is turned off; then it takes in all 100 rows.
    mTable->InsertRows(90, 10);
    SDimension32 image;
    mTable->GetImageSize(image);
    EXPECT_EQ(image.height, 200);
    mTable->SetDeferAdjustment(false);
    mTable->GetImageSize(image);
    EXPECT_EQ(image.height, 2000);
}

TEST_F(TableViewTest, RowSelectorClickRules)
{
    // Replaces the single-cell selector from the constructor.
    mTable->SetTableSelector(new LTableRowSelector(mTable));
    // All ten rows together are 200 high, so none needs scrolling before it can be clicked.
    mTable->ResizeFrameTo(250, 220, false); // every row in the frame
    struct Step
    {
        TableIndexT row;
        UInt16 modifiers;
        std::vector<TableIndexT> selected;
    };
    // Each step starts from the selection the one before it left. Shift selects from the row last
    // clicked without shift: from 3 to 6 first, and later from 4 to 2, where rows 5 and 6 drop out
    // because the new range replaces the old selection. Command takes a single row out or puts it
    // back.
    const Step steps[] = {
        {3, 0, {3}},
        {6, shiftKey, {3, 4, 5, 6}},
        {4, cmdKey, {3, 5, 6}},
        {4, cmdKey, {3, 4, 5, 6}},
        {2, shiftKey, {2, 3, 4}},
        {8, 0, {8}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE("row " + std::to_string(step.row) + " modifiers " + std::to_string(step.modifiers));
        // The table's top at 20 plus 5 pixels into the row: row 6 gives v = 125. The 15 across is
        // 5 pixels into column 1.
        mWindow->ClickInContent(Point{SInt16(20 + (step.row - 1) * 20 + 5), 15}, step.modifiers);
        std::vector<TableIndexT> selected;
        // Asks about column 2 although the clicks are in column 1, which shows that whole rows are
        // selected.
        for (TableIndexT row = 1; row <= 10; ++row)
            if (mTable->CellIsSelected(STableCell(row, 2)))
                selected.push_back(row);
        EXPECT_EQ(selected, step.selected);
    }
}

TEST_F(TableViewTest, AClickSelectsGoesToTheCellAndMakesTheTableTheTarget)
{
    // Within the table the point is 45 down and 150 across: row 3 covers 40 to 60 and column 2
    // covers 100 to 200.
    mWindow->ClickInContent(Point{SInt16(20 + 45), SInt16(10 + 150)});
    EXPECT_EQ(mTable->GetFirstSelectedCell(), STableCell(3, 2));
    ASSERT_EQ(mTable->mClicked.size(), 1u);
    EXPECT_EQ(mTable->mClicked[0], STableCell(3, 2));
    EXPECT_TRUE(mTable->IsTarget());
}

TEST_F(TableViewTest, DrawingCoversTheVisibleCellsAndShowsTheSelection)
{
    mTable->ScrollImageTo(50, 30, false);
    mTable->SelectCell(STableCell(3, 2));
    RecordingCanvas canvas;
    mTable->Draw(canvas);
    // Rows 2 to 7 meet the frame (image 30 to 130), columns 1 to 3 (50 to 300).
    std::vector<std::string> expected;
    // Row 2 (20 to 40) and row 7 (120 to 140) are cut by the frame's edges but still have to be
    // drawn. The cells come row by row, 18 in all.
    for (int row = 2; row <= 7; ++row)
        for (int col = 1; col <= 3; ++col)
            expected.push_back("r" + std::to_string(row) + "c" + std::to_string(col));
    EXPECT_EQ(canvas.Texts(), expected);
    const auto selections = canvas.Calls("selection");
    ASSERT_EQ(selections.size(), 1u);
    // Given in the image's coordinates, so the scroll position does not show in it.
    EXPECT_EQ(selections[0].rect, MakeRect(100, 40, 200, 60));
    EXPECT_TRUE(selections[0].flag);
    // In an inactive window the selection is still drawn, but with its flag off. The fresh canvas
    // keeps the two drawings apart.
    mWindow->Deactivate();
    RecordingCanvas inactive;
    mTable->Draw(inactive);
    ASSERT_EQ(inactive.Calls("selection").size(), 1u);
    EXPECT_FALSE(inactive.Calls("selection")[0].flag);
}

TEST_F(TableViewTest, KeySelectorAndKeyScrollAttachment)
{
    mTable->AddAttachment(new LTableKeySelector(mTable));
    mTable->AddAttachment(new LKeyScrollAttachment(mTable));
    struct Case
    {
        UInt8 key;
        STableCell selected;
        SInt32 scrollV;
    };
    // The frame shows 5 rows; the key selector scrolls the new cell into view.
    const Case cases[] = {
        {char_DownArrow, STableCell(1, 1), 0},  {char_DownArrow, STableCell(2, 1), 0},
        {char_RightArrow, STableCell(2, 2), 0}, {char_UpArrow, STableCell(1, 2), 0},
        {char_UpArrow, STableCell(1, 2), 0},    {char_PageDown, STableCell(1, 2), 99},
        {char_End, STableCell(1, 2), 100},      {char_Home, STableCell(1, 2), 0},
        {char_LeftArrow, STableCell(1, 1), 0},  {char_LeftArrow, STableCell(1, 1), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("key " + std::to_string(c.key));
        EXPECT_TRUE(mTable->ProcessKeyPress(Key(c.key)));
        EXPECT_EQ(mTable->GetFirstSelectedCell(), c.selected);
        SPoint32 scroll;
        mTable->GetScrollPosition(scroll);
        EXPECT_EQ(scroll.v, c.scrollV);
    }
    // Seven steps from row 1 lead to row 8, whose bottom at 160 must come to the bottom of the
    // 100-pixel frame: 160 - 100 = 60.
    for (int i = 0; i < 7; ++i)
        mTable->ProcessKeyPress(Key(char_DownArrow));
    SPoint32 scroll;
    mTable->GetScrollPosition(scroll);
    EXPECT_EQ(mTable->GetFirstSelectedCell(), STableCell(8, 1));
    EXPECT_EQ(scroll.v, 60);
    EXPECT_FALSE(mTable->ProcessKeyPress(Key('a'))); // other keys go on to the commander chain
}

// ---- the simple table

namespace
{
class SimpleTable : public LTable
{
public:
    // Starts with no rows and one column, rows 20 high, the column 200 wide and 4 bytes of data
    // per cell. The frame of 60 pixels shows three rows.
    explicit SimpleTable(LView* inSuper)
        : LTable(SPaneInfo{8, 0, 0, 200, 60, true, true, {}, 0, inSuper}, SViewInfo{}, 0, 1, 20, 200, 4)
    {
    }
    std::vector<STableCell> mDrawn;
    std::vector<TableIndexT> mHilited;

protected:
    // Notes the cell and draws nothing; the test needs just which cells were asked for.
    void DrawCellText(LCanvas&, const STableCell& inCell) override { mDrawn.push_back(inCell); }
    // Passes the call on after noting the row, because the base class draws the selection that the
    // test looks for on the canvas.
    void HiliteRow(LCanvas& inCanvas, TableIndexT inRow) override
    {
        mHilited.push_back(inRow);
        LTable::HiliteRow(inCanvas, inRow);
    }
};

// No size is passed along, so the table's cells must be exactly as large as a UInt32, as the
// constructor above sets them.
UInt32 Number(const LTable& inTable, TableIndexT inRow)
{
    UInt32 value = 0;
    inTable.GetCellData(STableCell(inRow, 1), &value);
    return value;
}
} // namespace

TEST(LTable, RowsDataSelectionClicksAndDrawing)
{
    LWindow window;
    window.Show();
    auto* table = new SimpleTable(&window);
    // Inserting after row value - 1 appends, so row n holds the number n.
    for (UInt32 value = 1; value <= 5; ++value)
        table->InsertRows(1, value - 1, &value);
    EXPECT_EQ(Number(*table, 1), 1u);
    EXPECT_EQ(Number(*table, 5), 5u);
    SDimension32 image;
    table->GetImageSize(image);
    EXPECT_EQ(image.height, 100);

    window.ClickInContent(Point{45, 10}); // row 3
    EXPECT_EQ(table->GetSelectedCell(), STableCell(3, 1));
    // The selection follows its row from 3 to 2, and the number read there is still 3.
    table->RemoveRows(1, 1);
    EXPECT_EQ(table->GetSelectedCell(), STableCell(2, 1));
    EXPECT_EQ(Number(*table, 2), 3u);
    const UInt32 zero = 0;
    // A row put in at the top pushes the selected one back down to row 3.
    table->InsertRows(1, 0, &zero);
    EXPECT_EQ(table->GetSelectedCell(), STableCell(3, 1));
    // Removes the selected row itself, so nothing stays selected. The rows left hold 0, 2, 4 and
    // 5.
    table->RemoveRows(1, 3);
    EXPECT_TRUE(table->GetSelectedCell().IsNullCell());

    Rect rect;
    EXPECT_TRUE(table->GetLocalCellRect(STableCell(3, 1), rect));
    EXPECT_EQ(rect, MakeRect(0, 40, 200, 60));
    EXPECT_FALSE(table->GetLocalCellRect(STableCell(4, 1), rect)); // below the 60-pixel frame
    table->SelectCell(STableCell(2, 1));
    RecordingCanvas canvas;
    table->Draw(canvas);
    // The table has four rows, but the fourth starts at 60, where the frame ends, and is not
    // drawn.
    EXPECT_EQ(table->mDrawn, (std::vector<STableCell>{STableCell(1, 1), STableCell(2, 1), STableCell(3, 1)}));
    EXPECT_EQ(table->mHilited, (std::vector<TableIndexT>{2}));
    ASSERT_EQ(canvas.Calls("selection").size(), 1u);
    EXPECT_EQ(canvas.Calls("selection")[0].rect, MakeRect(0, 20, 200, 40));
}
