// What tables note for assistive technology, headless: changes that follow on
// from each other merged into one (rows added one by one at the end, removed
// one by one at the same place or walking back), others kept in order, too many
// becoming one "everything changed"; the text of a cell's stored bytes; and the
// simple and the row-selecting tables' selection as rows.

#include "CAccessibleTable.h"
#include "LTable.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LTableStorage.h"
#include "LTableView.h"
#include "LWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Change = SAccessibleTableChange;

// The smallest concrete table: it reports no rows, columns or text, so the tests that use it
// exercise only the noting and merging that CAccessibleTable does itself. The using-declaration
// lets a test call NoteAccessibleChange directly.
class NotingTable : public CAccessibleTable
{
public:
    using CAccessibleTable::NoteAccessibleChange;
    // Counts the calls of AccessibleChangesPending. It should rise once for each batch of notes,
    // not once for each note.
    int mPendingCalls = 0;

    TableIndexT CountAccessibleRows() const override { return 0; }
    TableIndexT CountAccessibleCols() const override { return 0; }
    std::string GetCellAccessibleText(const STableCell&) const override { return {}; }
    bool GetAccessibleCellRect(const STableCell&, Rect&) const override { return false; }
    bool IsAccessibleRowSelected(TableIndexT) const override { return false; }
    bool SelectAccessibleRow(TableIndexT, bool) override { return false; }
    bool UnselectAccessibleRow(TableIndexT) override { return false; }
    bool UnselectAllAccessibleRows() override { return false; }

protected:
    void AccessibleChangesPending() override { ++mPendingCalls; }
};

// The count defaults to one row. Notes of kSelection and kReset pass 0 for both place and count,
// because the tests compare changes as whole values.
Change Note(Change::EKind inKind, TableIndexT inAt, UInt32 inCount = 1)
{
    return Change{inKind, inAt, inCount};
}
} // namespace

TEST(AccessibleTableChanges, FollowingChangesMergeOthersStayInOrder)
{
    // An insertion's place is the row it follows, 0 being the top, while a removal's place is the
    // first row removed. So insertions at 3, 4 and 5 become three rows at 3. Removals of row 5, of
    // row 4 and of two rows at 2 cover rows 2 to 5 and become four rows at 2. Texts of two
    // different rows fall back to place 0, and a reset swallows the notes on both sides of it.
    const struct
    {
        const char* name;
        std::vector<Change> notes;
        std::vector<Change> expected;
    } cases[] = {
        {"rows added one by one at the end",
         {Note(Change::kRowsInserted, 3), Note(Change::kRowsInserted, 4), Note(Change::kRowsInserted, 5)},
         {Note(Change::kRowsInserted, 3, 3)}},
        {"rows added one by one at the top",
         {Note(Change::kRowsInserted, 0), Note(Change::kRowsInserted, 0)},
         {Note(Change::kRowsInserted, 0, 2)}},
        {"rows added apart",
         {Note(Change::kRowsInserted, 3), Note(Change::kRowsInserted, 9)},
         {Note(Change::kRowsInserted, 3), Note(Change::kRowsInserted, 9)}},
        {"rows removed at one place",
         {Note(Change::kRowsRemoved, 2), Note(Change::kRowsRemoved, 2, 2)},
         {Note(Change::kRowsRemoved, 2, 3)}},
        {"rows removed walking back",
         {Note(Change::kRowsRemoved, 5), Note(Change::kRowsRemoved, 4), Note(Change::kRowsRemoved, 2, 2)},
         {Note(Change::kRowsRemoved, 2, 4)}},
        {"a removal after an insertion",
         {Note(Change::kRowsInserted, 0), Note(Change::kRowsRemoved, 1)},
         {Note(Change::kRowsInserted, 0), Note(Change::kRowsRemoved, 1)}},
        {"selections",
         {Note(Change::kSelection, 0, 0), Note(Change::kSelection, 0, 0)},
         {Note(Change::kSelection, 0, 0)}},
        {"texts of two rows",
         {Note(Change::kCellText, 2), Note(Change::kCellText, 5)},
         {Note(Change::kCellText, 0)}},
        {"two rows opened",
         {Note(Change::kExpansion, 2), Note(Change::kExpansion, 2), Note(Change::kExpansion, 3)},
         {Note(Change::kExpansion, 2), Note(Change::kExpansion, 3)}},
        {"everything after everything changed",
         {Note(Change::kRowsInserted, 0), Note(Change::kReset, 0, 0), Note(Change::kRowsRemoved, 1)},
         {Note(Change::kReset, 0, 0)}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new table for each case, so that the count of pending calls starts at zero.
        NotingTable table;
        for (const Change& note : test.notes)
            table.NoteAccessibleChange(note);
        // Taking the changes also empties the list, which the last check of the loop confirms.
        EXPECT_EQ(table.TakeAccessibleChanges(), test.expected);
        EXPECT_EQ(table.mPendingCalls, 1); // told once, on the first note
        EXPECT_FALSE(table.HasAccessibleChanges());
    }
}

TEST(AccessibleTableChanges, TooManyChangesBecomeEverythingChanged)
{
    NotingTable table;
    // Places ten rows apart (10, 20, 30 and so on) keep the one-row insertions from touching, so
    // none merge and the list passes kMaxChanges by exactly one.
    for (TableIndexT row = 1; row <= CAccessibleTable::kMaxChanges + 1; ++row)
        table.NoteAccessibleChange(Note(Change::kRowsInserted, row * 10));
    EXPECT_EQ(table.TakeAccessibleChanges(), std::vector<Change>{Note(Change::kReset, 0, 0)});
    table.NoteAccessibleChange(Note(Change::kSelection, 0, 0));
    // One call for the first note of the full batch, one for the first note after the changes were
    // taken: taking them arms the call again.
    EXPECT_EQ(table.mPendingCalls, 2);
}

TEST(AccessibleTableChanges, TheTextOfStoredBytes)
{
    // A first byte is a length only if that many bytes follow it. In the binary case 5 is more
    // than the four bytes left, and the bytes before the NUL are control characters, so neither
    // reading gives text. In "ab" there is no NUL, so reading has to stop at the cell's size.
    const struct
    {
        const char* name;
        std::vector<UInt8> bytes;
        const char* text;
    } cases[] = {
        {"a length-prefixed string", {3, 'o', 'n', 'e', 0, 0, 0, 0}, "one"},
        {"an empty one", {0, 0, 0, 0}, ""},
        {"a NUL-ended string", {'t', 'w', 'o', 0, 0, 9, 9, 9}, "two"},
        {"a string that fills the cell", {'a', 'b'}, "ab"},
        {"binary data", {5, 0x01, 0x02, 0, 7}, ""},
        {"nothing", {}, ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // For the empty case data() may be null, so the function has to accept a null pointer with
        // size 0.
        EXPECT_EQ(AccessibleTextOfCellData(test.bytes.data(), UInt32(test.bytes.size())), test.text);
    }
}

TEST(AccessibleTableChanges, TablesTellTheirRowsAndSelectionAsRows)
{
    // Declared before both tables, which name it as their super view, so it is destroyed after
    // them.
    LWindow window;
    // The simple table: one selected cell, its row selected.
    LTable simple(SPaneInfo{1, 0, 0, 200, 100, true, true, {}, 0, &window}, SViewInfo{}, 0, 2, 20, 100, 8);
    // Drops whatever construction noted, so that the next take shows the insertion alone.
    simple.TakeAccessibleChanges();
    const char cellData[8] = "abc"; // the cells' size
    simple.InsertRows(3, 0, cellData);
    EXPECT_EQ(simple.TakeAccessibleChanges(), std::vector<Change>{Note(Change::kRowsInserted, 0, 3)});
    EXPECT_EQ(simple.GetCellAccessibleText(STableCell(2, 2)), "abc");
    // The second argument asks to add to the selection. This table holds one selected cell, so it
    // selects column 1 of the row whatever is asked.
    EXPECT_TRUE(simple.SelectAccessibleRow(2, true));
    EXPECT_EQ(simple.GetSelectedCell(), STableCell(2, 1));
    EXPECT_FALSE(simple.AllowsMultipleRowSelection());
    EXPECT_EQ(simple.TakeAccessibleChanges(), std::vector<Change>{Note(Change::kSelection, 0, 0)});
    // Old row 3 now becomes row 2 and must not inherit the selection. The removal is noted before
    // the selection change, so a reader that applies them in order has the new rows first.
    simple.RemoveRows(1, 2); // the selected row goes: so does the selection
    EXPECT_EQ(simple.TakeAccessibleChanges(),
              (std::vector<Change>{Note(Change::kRowsRemoved, 2), Note(Change::kSelection, 0, 0)}));
    EXPECT_FALSE(simple.IsAccessibleRowSelected(2));

    // A table view with a row selector: rows added to the selection, and taken out.
    LTableView view(SPaneInfo{2, 0, 0, 200, 100, true, true, {}, 0, &window}, SViewInfo{});
    // The view gets its geometry, selector and storage before any column or row is inserted.
    view.SetTableGeometry(new LTableMultiGeometry(&view, 100, 20));
    view.SetTableSelector(new LTableRowSelector(&view));
    view.SetTableStorage(new LTableArrayStorage(&view, 0));
    view.InsertCols(2, 0);
    // A length byte and four letters with no NUL after them, so the text can only come out right
    // through the length.
    const UInt8 text[] = {4, 'r', 'o', 'w', 's'};
    view.InsertRows(4, 0, text, sizeof text);
    // The last row and second column: inserting rows puts the same data in each cell of the new
    // rows.
    EXPECT_EQ(view.GetCellAccessibleText(STableCell(4, 2)), "rows");
    EXPECT_TRUE(view.AllowsMultipleRowSelection());
    EXPECT_TRUE(view.SelectAccessibleRow(1, false));
    EXPECT_TRUE(view.SelectAccessibleRow(3, true));
    EXPECT_TRUE(view.IsAccessibleRowSelected(1) && view.IsAccessibleRowSelected(3));
    // With false the new row replaces the selection, so rows 1 and 3 drop out; with true, as
    // above, row 3 joined row 1.
    EXPECT_TRUE(view.SelectAccessibleRow(4, false));
    EXPECT_FALSE(view.IsAccessibleRowSelected(1));
    EXPECT_TRUE(view.UnselectAccessibleRow(4));
    EXPECT_FALSE(view.IsAccessibleRowSelected(4));
    // There are four rows, so row 5 is refused rather than clamped to the last one.
    EXPECT_FALSE(view.SelectAccessibleRow(5, false));
}
