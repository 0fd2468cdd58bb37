// Outline tables, headless: items inserted, expanded (their sub items built then),
// collapsed (rows and items gone), deep-expanded and removed; the row of each
// item; the click rules (triangle, single, double, drag); what a row draws; and
// the outline key selector.

#include "LOutlineTable.h"
#include "LCommander.h"
#include "LOutlineItem.h"
#include "LOutlineKeySelector.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LWindow.h"
#include "UMouseTracking.h"

#include "RecordingCanvas.h"
#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using testing_support::RecordingCanvas;

namespace
{
// The tree the items show: a name's children (names with children are folders).
const std::map<std::string, std::vector<std::string>> kTree = {
    {"A", {"A1", "A2"}},
    {"A2", {"A2a"}},
    {"B", {}},
    {"C", {"C1"}},
};

// The log the items write to. The fixture points it at its own vector. The destructor checks it
// for null, but the click methods don't, so clicks need a running fixture.
std::vector<std::string>* gEvents = nullptr;

class TreeItem : public LOutlineItem
{
public:
    explicit TreeItem(std::string inName) : mName(std::move(inName)) {}
    ~TreeItem() override
    {
        if (gEvents)
            gEvents->push_back("delete " + mName);
    }
    const std::string& Name() const { return mName; }
    // Goes by the name being a key of kTree, not by having children: B has an empty list and can
    // still open, while A1 or a made-up name such as "D" cannot.
    Boolean CanExpand() const override { return kTree.count(mName) != 0; }

protected:
    // Builds one level; deeper levels come when a child is itself expanded. The at() throws for a
    // name that is no key of kTree, so this relies on CanExpand being asked first.
    void ExpandSelf() override
    {
        // Null puts the first child at the front; after that each child follows the one before it,
        // which keeps the order of the list.
        LOutlineItem* after = nullptr;
        for (const std::string& child : kTree.at(mName))
        {
            auto* item = new TreeItem(child);
            mOutlineTable->InsertItem(item, this, after);
            after = item;
        }
    }
    void GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents) override
    {
        // Column 1 is the one that asks for the selection to be shown. The drawing test counts on
        // column 2 leaving that alone and expects a single selection rectangle.
        if (inCell.col == 1)
        {
            ioContents.outShowSelection = true;
            ioContents.outHasIcon = true;
            ioContents.outIconPath = CanExpand() ? "folder.png" : "file.png";
            ioContents.outTextString = mName;
            ioContents.outTextTraits.face = CanExpand() ? kFaceBold : kFaceNormal;
        }
        else
        {
            ioContents.outTextString = "-";
            // Narrowing the cell from the left shifts what is drawn in it: column 2 starts at 150,
            // so its text lands at 150 + 10 + 2 = 162.
            ioContents.ioCellBounds.left = SInt16(ioContents.ioCellBounds.left + 10);
        }
    }
    // Leaves one recognizable "fill" call per row, by which the drawing test can tell that
    // adornments come before all other drawing.
    void DrawRowAdornments(LCanvas& inCanvas, const Rect& inRowRect) override
    {
        inCanvas.FillRect(inRowRect, RGBColor{0xDDDD, 0xDDDD, 0xDDDD});
    }
    void SingleClick(const STableCell& inCell, const SMouseDownEvent&, const SOutlineDrawContents&,
                     Boolean) override
    {
        gEvents->push_back("single " + mName + " " + std::to_string(inCell.col));
    }
    void DoubleClick(const STableCell& inCell, const SMouseDownEvent&, const SOutlineDrawContents&,
                     Boolean) override
    {
        gEvents->push_back("double " + mName + " " + std::to_string(inCell.col));
    }

private:
    std::string mName;
};

using Outline = testing_support::TestOutline;

class OutlineTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any item exists, so that no deletion or click goes unrecorded.
        gEvents = &mEvents;
        mWindow = std::make_unique<LWindow>();
        mWindow->Show();
        mOutline = new Outline(mWindow.get());
        LOutlineItem* after = nullptr;
        // Passing the previous item keeps the order A, B, C. With null each time every new item
        // would go to the front and the rows would read C, B, A.
        for (const char* name : {"A", "B", "C"})
        {
            auto* item = new TreeItem(name);
            mOutline->InsertItem(item, nullptr, after);
            after = item;
        }
    }
    void TearDown() override
    {
        // The window goes first, while gEvents still points at a live vector, since item
        // destructors that run with it write there.
        mWindow.reset();
        gEvents = nullptr;
        // A scripted mouse is a local of the test that set it and no longer exists here, so its
        // pointer must not stay behind for the next test.
        UMouseTracking::SetSource(nullptr);
        LCommander::SwitchTarget(nullptr);
    }

    // The shown rows as text, one leading space per level, so "  A2a" is an item two levels down.
    // Each call also checks that looking up an item's row gives back the row it was found at, so
    // every comparison of rows tests both directions.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        TableIndexT count = 0, cols = 0;
        mOutline->GetTableSize(count, cols);
        for (TableIndexT row = 1; row <= count; ++row)
        {
            // The cast holds because the tests put nothing but TreeItems into this outline.
            auto* item = static_cast<TreeItem*>(mOutline->FindItemForRow(row));
            rows.push_back(std::string(item->GetIndentDepth(), ' ') + item->Name());
            EXPECT_EQ(mOutline->FindRowForItem(item), row);
        }
        return rows;
    }
    // Searches the shown rows from the top, so an item inside a closed one is not found and gives
    // null. Callers use the result directly and must ask for rows that are showing.
    TreeItem* Item(const std::string& inName) const
    {
        TableIndexT count = 0, cols = 0;
        mOutline->GetTableSize(count, cols);
        for (TableIndexT row = 1; row <= count; ++row)
            if (auto* item = static_cast<TreeItem*>(mOutline->FindItemForRow(row)); item->Name() == inName)
                return item;
        return nullptr;
    }
    // A click on the row of the item, in column inCol, at inH pixels into the cell.
    void Click(const std::string& inName, TableIndexT inCol, SInt16 inH, UInt16 inModifiers = 0,
               UInt16 inClicks = 1)
    {
        // Row 0 means the item has no row. The assertion leaves this helper, not the test that
        // called it, so the test's later checks still run.
        const TableIndexT row = mOutline->FindRowForItem(Item(inName));
        ASSERT_NE(row, 0u) << inName;
        UMouseTracking::BeginPress();
        // Aims at the middle of a row 20 high, in columns 150 wide: row 2, column 2 and inH 60
        // give v = 30 and h = 210. This holds while the outline sits unscrolled at the window's
        // top left.
        mWindow->ClickInContent(Point{SInt16((row - 1) * 20 + 10), SInt16((inCol - 1) * 150 + inH)},
                                inModifiers, inClicks);
    }

    // Deletions, single clicks and double clicks in the order they happened; tests clear it
    // between steps.
    std::vector<std::string> mEvents;
    std::unique_ptr<LWindow> mWindow;
    Outline* mOutline = nullptr;
};

using testing_support::Key;
} // namespace

TEST_F(OutlineTableTest, ExpandCollapseDeepExpandAndRemove)
{
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
    // Items are looked up by name at each use, because collapsing deletes the sub items and a kept
    // pointer to one would dangle.
    Item("A")->Expand();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A1", " A2", "B", "C"}));
    Item("A2")->Expand();
    Item("C")->Expand();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A1", " A2", "  A2a", "B", "C", " C1"}));
    SDimension32 image;
    mOutline->GetImageSize(image);
    // Seven rows of 20 pixels: the image counts the rows showing at every level.
    EXPECT_EQ(image.height, 7 * 20);

    Item("A")->Collapse(); // the rows and items of the whole branch go
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C", " C1"}));
    // The order is part of the check: both children of A go before A2a, the child of A2. C1 is not
    // listed, since C stays open beside the closed branch.
    EXPECT_EQ(mEvents, (std::vector<std::string>{"delete A1", "delete A2", "delete A2a"}));
    EXPECT_FALSE(Item("A")->IsExpanded());

    // The old sub items are deleted, so opening A has to run ExpandSelf again for A and for A2.
    Item("A")->DeepExpand(); // built afresh, every level open
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A1", " A2", "  A2a", "B", "C", " C1"}));

    // A and its three rows stand above B, which puts C in row 6. Removing A takes those four rows
    // away, so the selection has to move to row 2 to stay on C.
    mOutline->SelectCell(STableCell(6, 1)); // C
    mOutline->RemoveItem(Item("A"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B", "C", " C1"}));
    EXPECT_EQ(mOutline->GetFirstSelectedCell(), STableCell(2, 1)); // still C
    mOutline->GetImageSize(image);
    EXPECT_EQ(image.height, 3 * 20);
}

TEST_F(OutlineTableTest, ItemsPutUnderAClosedItemAppearWhenItOpens)
{
    // This name is no key of kTree, so the item can only come from here and not from ExpandSelf.
    auto* extra = new TreeItem("B-extra");
    mOutline->InsertItem(extra, Item("B"), nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
    // Row 0 stands for "not shown"; the item is in the tree all the same.
    EXPECT_EQ(mOutline->FindRowForItem(extra), 0u);
    auto* last = new TreeItem("D");
    mOutline->InsertItem(last, nullptr, Item("C"));
    auto* first = new TreeItem("0");
    // With neither a super item nor an item to follow, it goes to the very top, above A.
    mOutline->InsertItem(first, nullptr, nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0", "A", "B", "C", "D"}));
    // 0, A, B, C and D. B-extra does not count, as it lies one level down.
    EXPECT_EQ(mOutline->GetFirstLevelItems().size(), 5u);
    // B has no children of its own but counts as a folder here: it opens and shows the extra item.
    Item("B")->Expand();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0", "A", "B", " B-extra", "C", "D"}));
}

TEST_F(OutlineTableTest, ClickRules)
{
    const SInt16 triangle = 8; // inside row A's triangle (depth 0)
    const SInt16 text = 60;    // on the text
    // A click on the triangle of a closed item opens it one level: A2a stays away, unlike with the
    // option key below.
    Click("A", 1, triangle);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A1", " A2", "B", "C"}));
    EXPECT_TRUE(mOutline->GetFirstSelectedCell().IsNullCell()); // the triangle selects nothing
    EXPECT_TRUE(mEvents.empty());

    Click("A1", 1, 8); // A1's triangle room (depth 1 starts at 16): an ordinary click
    // A click count of 2 runs the double click alone; no second "single" is logged before it.
    Click("A1", 2, text, 0, 2);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"single A1 1", "double A1 2"}));
    mEvents.clear();

    // A command-click that selects a row still counts as a single click on it; one that deselects
    // the row does not. Two clicks therefore leave one entry in the log.
    Click("B", 1, text, cmdKey); // adds B
    Click("B", 1, text, cmdKey); // takes B out again: no single click
    EXPECT_EQ(mEvents, (std::vector<std::string>{"single B 1"}));
    mEvents.clear();

    // A is still open from the first click of this test, so this one closes it and the next finds
    // it closed.
    Click("A", 1, triangle, optionKey); // closes A
    Click("A", 1, triangle, optionKey); // option: the whole branch opens
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A1", " A2", "  A2a", "B", "C"}));
    mEvents.clear(); // the closed branch's items were deleted

    // With drag selection off, a click that moves the mouse starts a drag: no click runs.
    mOutline->SetUseDragSelect(false);
    // Has to outlive the clicks below, which follow the mouse through the pointer given to
    // SetSource.
    CScriptedMouse mouse;
    UMouseTracking::SetSource(&mouse);
    mouse.MoveTo(60, 105);
    Click("B", 1, text);
    EXPECT_TRUE(mEvents.empty());
    // The press selects B before the drag begins, although no click is reported. B is in row 5,
    // because A's deep-opened branch fills rows 1 to 4.
    EXPECT_TRUE(mOutline->CellIsSelected(STableCell(5, 1)));
    mouse.ReleaseAt(60, 101); // released where it went down: a click
    Click("C", 1, text);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"single C 1"}));
}

TEST_F(OutlineTableTest, DrawingShowsIndentTrianglesIconsTextsAndAdornments)
{
    // Gives the rows A, A1, A2, B and C, which the indexes below rely on.
    Item("A")->Expand();
    mOutline->SelectCell(STableCell(2, 1)); // A1
    RecordingCanvas canvas;
    mOutline->Draw(canvas);
    // Adornments first, one per row over every column.
    ASSERT_GE(canvas.mCalls.size(), 5u);
    // The first five calls must be the fills, or an adornment would cover content drawn before it.
    // Each is 300 wide, both columns of 150 together.
    for (int row = 0; row < 5; ++row)
    {
        EXPECT_EQ(canvas.mCalls[std::size_t(row)].kind, "fill");
        EXPECT_EQ(canvas.mCalls[std::size_t(row)].rect, MakeRect(0, row * 20, 300, row * 20 + 20));
    }
    const auto triangles = canvas.Calls("triangle");
    ASSERT_EQ(triangles.size(), 4u); // A, A2, B, C can open; A1 cannot
    // A 16-pixel triangle centred in a row of 20 leaves 2 pixels above and below. The flag tells
    // whether the item is open.
    EXPECT_EQ(triangles[0].rect, MakeRect(0, 2, 16, 18));
    EXPECT_TRUE(triangles[0].flag);
    // Row 3 starts at 40, so the triangle runs from 42 to 58, moved right by one indent of 16.
    EXPECT_EQ(triangles[1].rect, MakeRect(16, 42, 32, 58)); // A2, one level in
    EXPECT_FALSE(triangles[1].flag);
    const auto pictures = canvas.Calls("picture");
    // One per row, since column 2 asks for no icon.
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(pictures[1].text, "file.png");
    EXPECT_EQ(pictures[1].rect, MakeRect(34, 22, 50, 38)); // A1: indent 16, triangle 16, margin 2
    const auto texts = canvas.Calls("text");
    // Five rows with two columns each, drawn row by row: index 2 is A1's name and index 3 the dash
    // beside it.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[2].text, "A1");
    // The icon ends at 50 and the text starts 4 pixels further on, at 54. Its baseline is 14
    // pixels below the row's top at 20.
    EXPECT_EQ(texts[2].point, (Point{SInt16(20 + 14), 54}));
    EXPECT_EQ(texts[2].style.face, kFaceNormal);
    EXPECT_EQ(texts[0].style.face, kFaceBold);
    EXPECT_EQ(texts[3].text, "-");
    EXPECT_EQ(texts[3].point.h, 150 + 10 + 2); // column 2's content moved 10 pixels right
    const auto selections = canvas.Calls("selection");
    ASSERT_EQ(selections.size(), 1u); // column 2 does not show the selection
    // The selection fills the whole cell from its left edge, indent and triangle room included,
    // not just the text.
    EXPECT_EQ(selections[0].rect, MakeRect(0, 20, 150, 40));
}

TEST_F(OutlineTableTest, OutlineKeySelector)
{
    mOutline->AddAttachment(new LOutlineKeySelector(mOutline));
    struct Case
    {
        UInt8 key;
        UInt16 modifiers;
        std::vector<std::string> rows;
        std::string selected;
    };
    // The cases form one sequence: each key acts on the rows and selection the one before it left,
    // so they can't be reordered or run alone. The first starts with nothing selected, and the
    // down arrow then picks the first row. Left on the open A closes it, while opening and closing
    // both leave A selected.
    const Case cases[] = {
        {char_DownArrow, 0, {"A", "B", "C"}, "A"},
        {char_RightArrow, 0, {"A", " A1", " A2", "B", "C"}, "A"},
        {char_DownArrow, 0, {"A", " A1", " A2", "B", "C"}, "A1"},
        {char_LeftArrow, 0, {"A", " A1", " A2", "B", "C"}, "A"}, // A1 is closed: its super item
        {char_LeftArrow, 0, {"A", "B", "C"}, "A"},
        {char_RightArrow, optionKey, {"A", " A1", " A2", "  A2a", "B", "C"}, "A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("key " + std::to_string(c.key));
        EXPECT_TRUE(mOutline->ProcessKeyPress(Key(c.key, c.modifiers)));
        EXPECT_EQ(Rows(), c.rows);
        // Looked up after the key, since opening and closing rows changes which item a row number
        // means.
        const auto* selected =
            static_cast<TreeItem*>(mOutline->FindItemForRow(mOutline->GetFirstSelectedCell().row));
        // Stops the test before the name is read through a null pointer.
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->Name(), c.selected);
    }
}

TEST_F(OutlineTableTest, AssistiveTechnologyReadsTheTreeAndOpensAndClosesRows)
{
    using Change = SAccessibleTableChange;
    // Drops what SetUp's insertions recorded, so that the next call returns just the changes made
    // by opening A.
    mOutline->TakeAccessibleChanges();
    ASSERT_TRUE(mOutline->IsAccessibleTree());
    ASSERT_TRUE(mOutline->SetAccessibleRowExpanded(1, true));
    // An insertion names the row that the new rows follow: A1 and A2 become rows 2 and 3 and are
    // reported as 1, 2. The removal further down names the first row that goes, which is 2.
    EXPECT_EQ(mOutline->TakeAccessibleChanges(),
              (std::vector<Change>{{Change::kRowsInserted, 1, 2}, {Change::kExpansion, 1, 1}}));

    // Levels count from 1, unlike GetIndentDepth, which gives 0 for A. Parent row 0 means there is
    // none. B and C are expandable and closed, while A1 is neither expandable nor expanded.
    const struct
    {
        const char* text;
        UInt32 level;
        TableIndexT parent;
        bool expandable;
        bool expanded;
    } rows[] = {
        {"A", 1, 0, true, true},  {"A1", 2, 1, false, false}, {"A2", 2, 1, true, false},
        {"B", 1, 0, true, false}, {"C", 1, 0, true, false},
    };
    ASSERT_EQ(mOutline->CountAccessibleRows(), 5u);
    for (TableIndexT row = 1; row <= 5; ++row)
    {
        const auto& expected = rows[row - 1];
        SCOPED_TRACE(expected.text);
        EXPECT_EQ(mOutline->GetCellAccessibleText(STableCell(row, 1)), expected.text);
        EXPECT_EQ(mOutline->GetCellAccessibleText(STableCell(row, 2)), "-");
        EXPECT_EQ(mOutline->GetAccessibleRowLevel(row), expected.level);
        EXPECT_EQ(mOutline->GetAccessibleParentRow(row), expected.parent);
        EXPECT_EQ(mOutline->IsAccessibleRowExpandable(row), expected.expandable);
        EXPECT_EQ(mOutline->IsAccessibleRowExpanded(row), expected.expanded);
    }
    // The refusal must record no change either, because the next list taken holds the closing of A
    // alone.
    EXPECT_FALSE(mOutline->SetAccessibleRowExpanded(2, true)); // A1 holds nothing

    // Activating a cell is the item's double click; closing a row takes its rows.
    EXPECT_TRUE(mOutline->ActivateAccessibleCell(STableCell(4, 1)));
    // With A open, row 4 is B.
    EXPECT_EQ(mEvents.back(), "double B 1");
    ASSERT_TRUE(mOutline->SetAccessibleRowExpanded(1, false));
    EXPECT_EQ(mOutline->TakeAccessibleChanges(),
              (std::vector<Change>{{Change::kRowsRemoved, 2, 2}, {Change::kExpansion, 1, 1}}));
    // Five rows less A1 and A2.
    EXPECT_EQ(mOutline->CountAccessibleRows(), 3u);
}
