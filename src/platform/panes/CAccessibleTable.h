#pragma once
// What a table that draws itself (a simple table, a table view, an outline)
// tells assistive technology: a screen reader, or a test that drives the program
// through AT-SPI. The toolkit's layer reads the rows, columns, cell texts,
// selection and outline structure from here when it is asked, and makes the
// table's accessible cells from them; a table view's rows are its rows, so
// 10,000 rows cost nothing until someone asks for one of them.
//
// The table also notes what changed since the toolkit's layer last looked (rows
// inserted or removed, the selection, a row opened or closed, a cell's text), in
// order and merged where changes follow on from each other, so that a crawl
// inserting rows one by one is told as one insertion at the next pass of the loop.
// Past kMaxChanges separate changes the notes become one "everything changed".
//
// Rows and columns count from 1, as the tables' do. Texts are program texts.
// Whoever holds the run token may change a table; the toolkit's layer reads it
// on the main thread with the token held.

#include "PaneTypes.h"
#include "TableTypes.h"

#include <string>
#include <vector>

class LPane;

struct SAccessibleTableChange
{
    enum EKind : UInt8
    {
        kRowsInserted, // count rows now follow row `at` (0: at the top)
        kRowsRemoved,  // count rows from row `at` went
        kColsInserted, // count columns now follow column `at`
        kColsRemoved,  // count columns from column `at` went
        kSelection,    // the selection changed
        kExpansion,    // row `at` was opened or closed
        kCellText,     // the texts of row `at` changed (0: any row)
        kReset,        // anything may have changed: start afresh
    };
    EKind kind = kReset;
    TableIndexT at = 0;
    UInt32 count = 0;
    friend bool operator==(const SAccessibleTableChange&, const SAccessibleTableChange&) = default;
};

class CAccessibleTable
{
public:
    static constexpr std::size_t kMaxChanges = 64;

    virtual ~CAccessibleTable() = default;

    // False for a table that is not one to its users (a heading's row of buttons).
    virtual bool IsAccessibleTable() const { return true; }
    // An outline: rows have levels and may open and close.
    virtual bool IsAccessibleTree() const { return false; }

    virtual TableIndexT CountAccessibleRows() const = 0;
    virtual TableIndexT CountAccessibleCols() const = 0;
    // The text of a cell for assistive technology: what the cell shows, in words.
    virtual std::string GetCellAccessibleText(const STableCell& inCell) const = 0;
    // The pane that heads the column (a heading's button); null when none does.
    virtual LPane* GetColumnHeaderPane(TableIndexT /*inCol*/) const { return nullptr; }
    // The cell's rectangle in the table's local coordinates; false for a cell
    // that is not there.
    virtual bool GetAccessibleCellRect(const STableCell& inCell, Rect& outRect) const = 0;

    // ---- selection: whole rows, as the tables show it
    virtual bool IsAccessibleRowSelected(TableIndexT inRow) const = 0;
    virtual bool AllowsMultipleRowSelection() const { return false; }
    // Selects the row (in addition to the others when inExtend and the table
    // allows several); false when the row is not there.
    virtual bool SelectAccessibleRow(TableIndexT inRow, bool inExtend) = 0;
    virtual bool UnselectAccessibleRow(TableIndexT inRow) = 0;
    virtual bool UnselectAllAccessibleRows() = 0;
    virtual bool SelectAllAccessibleRows() { return false; }

    // ---- outline structure (a plain table has none)
    // 1 for a top-level row, 2 below it, ...; 0 for a row that is not there.
    virtual UInt32 GetAccessibleRowLevel(TableIndexT inRow) const
    {
        return IsValidAccessibleRow(inRow) ? 1 : 0;
    }
    // The row the row sits under; 0 for a top-level row.
    virtual TableIndexT GetAccessibleParentRow(TableIndexT /*inRow*/) const { return 0; }
    virtual bool IsAccessibleRowExpandable(TableIndexT /*inRow*/) const { return false; }
    virtual bool IsAccessibleRowExpanded(TableIndexT /*inRow*/) const { return false; }
    // Opens or closes the row; false when it cannot.
    virtual bool SetAccessibleRowExpanded(TableIndexT /*inRow*/, bool /*inExpanded*/) { return false; }

    // What a double click on the cell does; false when it does nothing.
    virtual bool ActivateAccessibleCell(const STableCell& /*inCell*/) { return false; }
    // Scrolls the table so that the cell shows (before it is clicked).
    virtual void ScrollAccessibleCellIntoFrame(const STableCell& /*inCell*/) {}

    bool IsValidAccessibleRow(TableIndexT inRow) const
    {
        return inRow >= 1 && inRow <= CountAccessibleRows();
    }

    // ---- changes
    // The changes since the last call, in order; emptied.
    std::vector<SAccessibleTableChange> TakeAccessibleChanges();
    bool HasAccessibleChanges() const { return !mChanges.empty(); }

protected:
    // Notes a change, merged with the one before when it follows on from it.
    void NoteAccessibleChange(SAccessibleTableChange inChange);
    // Told when the first change since the last TakeAccessibleChanges is noted
    // (the pane asks for an update of its peer).
    virtual void AccessibleChangesPending() {}

private:
    std::vector<SAccessibleTableChange> mChanges;
};

// The text of a cell's stored bytes: a length-prefixed string when the bytes
// hold one, else the bytes up to the first NUL when they are all text; else empty.
std::string AccessibleTextOfCellData(const void* inData, UInt32 inSize);
