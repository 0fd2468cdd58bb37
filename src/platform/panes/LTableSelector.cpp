/*
 * Keeps the selection as row and column numbers and renumbers them when the table gains or loses
 * rows or columns. One selector holds a single cell, the other an ordered set of rows plus an
 * anchor for shift clicks. Changed runs after the selector's own state is updated, so the table
 * can ask for the new selection from within SelectionChanged. Mere renumbering is not reported,
 * but losing a selected cell or row is.
 */
#include "LTableSelector.h"

#include "LTableView.h"

#include <algorithm>

namespace
{
// Where index inIndex goes when inHowMany are inserted after inAfter.
TableIndexT AfterInsert(TableIndexT inIndex, UInt32 inHowMany, TableIndexT inAfter)
{
    // Inserting 2 after row 3 leaves row 3 alone and moves row 4 to 6.
    return inIndex > inAfter ? inIndex + inHowMany : inIndex;
}

// Where inIndex goes when inHowMany are removed from inFrom; 0 when it is removed.
TableIndexT AfterRemove(TableIndexT inIndex, UInt32 inHowMany, TableIndexT inFrom)
{
    // Removing 2 from row 3 keeps row 2, gives 0 for rows 3 and 4, and moves row 5 to 3.
    if (inIndex < inFrom)
        return inIndex;
    if (inIndex < inFrom + inHowMany)
        return 0;
    return inIndex - inHowMany;
}
} // namespace

void LTableSelector::Changed()
{
    mTableView->SelectionChanged();
}

// ---- LTableSingleSelector

bool LTableSingleSelector::CellIsSelected(const STableCell& inCell) const
{
    return !mSelectedCell.IsNullCell() && inCell == mSelectedCell;
}

void LTableSingleSelector::SelectCell(const STableCell& inCell)
{
    // Selecting the same cell again reports nothing. A null cell passed while one is selected
    // clears the selection.
    if (inCell == mSelectedCell)
        return;
    mSelectedCell = inCell;
    Changed();
}

void LTableSingleSelector::UnselectCell(const STableCell& inCell)
{
    if (CellIsSelected(inCell))
        UnselectAllCells();
}

void LTableSingleSelector::UnselectAllCells()
{
    if (mSelectedCell.IsNullCell())
        return;
    mSelectedCell = STableCell();
    Changed();
}

void LTableSingleSelector::ClickSelect(const STableCell& inCell, const SMouseDownEvent&)
{
    SelectCell(inCell);
}

void LTableSingleSelector::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow)
{
    if (!mSelectedCell.IsNullCell())
        mSelectedCell.row = AfterInsert(mSelectedCell.row, inHowMany, inAfterRow);
}

void LTableSingleSelector::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow)
{
    if (mSelectedCell.IsNullCell())
        return;
    mSelectedCell.row = AfterRemove(mSelectedCell.row, inHowMany, inFromRow);
    if (mSelectedCell.row == 0)
    {
        // The row is already 0 here; resetting the whole cell also drops the old column.
        mSelectedCell = STableCell();
        Changed();
    }
}

void LTableSingleSelector::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol)
{
    if (!mSelectedCell.IsNullCell())
        mSelectedCell.col = AfterInsert(mSelectedCell.col, inHowMany, inAfterCol);
}

void LTableSingleSelector::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol)
{
    if (mSelectedCell.IsNullCell())
        return;
    mSelectedCell.col = AfterRemove(mSelectedCell.col, inHowMany, inFromCol);
    if (mSelectedCell.col == 0)
    {
        mSelectedCell = STableCell();
        Changed();
    }
}

// ---- LTableRowSelector

bool LTableRowSelector::CellIsSelected(const STableCell& inCell) const
{
    // The column is ignored, since a selected row covers all its cells.
    return mRows.count(inCell.row) != 0;
}

STableCell LTableRowSelector::GetFirstSelectedCell() const
{
    // The set is sorted, so its first entry is the topmost selected row; column 1 stands for the
    // whole row.
    return mRows.empty() ? STableCell() : STableCell(*mRows.begin(), 1);
}

void LTableRowSelector::SelectCell(const STableCell& inCell)
{
    // The insert fails for a row already selected, and then neither the anchor nor the table hears
    // of it. Row 0 is no row.
    if (inCell.row == 0 || !mRows.insert(inCell.row).second)
        return;
    mAnchorRow = inCell.row;
    Changed();
}

void LTableRowSelector::SelectAllCells()
{
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    mTableView->GetTableSize(rows, cols);
    // Rows are only added below, so comparing counts is enough to see whether anything changed.
    const std::size_t before = mRows.size();
    for (TableIndexT row = 1; row <= rows; ++row)
        mRows.insert(row);
    if (mRows.size() != before)
        Changed();
}

void LTableRowSelector::UnselectCell(const STableCell& inCell)
{
    if (mRows.erase(inCell.row))
        Changed();
}

void LTableRowSelector::UnselectAllCells()
{
    if (mRows.empty())
        return;
    mRows.clear();
    Changed();
}

void LTableRowSelector::ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    const UInt16 modifiers = inMouseDown.macEvent.modifiers;
    if (modifiers & cmdKey)
    {
        // The command key adds the row or takes it out.
        if (!mRows.erase(inCell.row))
            mRows.insert(inCell.row);
        // The anchor moves here even when the click took the row out, so a following shift click
        // extends from it.
        mAnchorRow = inCell.row;
    }
    else if ((modifiers & shiftKey) && mAnchorRow != 0)
    {
        // Shift extends from the last clicked row to this one.
        const TableIndexT from = std::min(mAnchorRow, inCell.row);
        const TableIndexT to = std::max(mAnchorRow, inCell.row);
        // The range replaces the old selection and the anchor stays: with anchor 3, a shift click
        // on 6 selects 3 to 6, and another on 1 selects 1 to 3.
        mRows.clear();
        for (TableIndexT row = from; row <= to; ++row)
            mRows.insert(row);
    }
    else
    {
        if (mRows.size() == 1 && *mRows.begin() == inCell.row)
            return; // already the one selected row: nothing changes
        // A shift click with no anchor also ends up here and acts as a plain click.
        mRows.clear();
        mRows.insert(inCell.row);
        mAnchorRow = inCell.row;
    }
    Changed();
}

void LTableRowSelector::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow)
{
    // Renumbered rows go into a second set, because entries of a set cannot be changed in place.
    std::set<TableIndexT> rows;
    for (TableIndexT row : mRows)
        rows.insert(AfterInsert(row, inHowMany, inAfterRow));
    mRows.swap(rows);
    if (mAnchorRow)
        mAnchorRow = AfterInsert(mAnchorRow, inHowMany, inAfterRow);
}

void LTableRowSelector::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow)
{
    std::set<TableIndexT> rows;
    for (TableIndexT row : mRows)
        if (const TableIndexT moved = AfterRemove(row, inHowMany, inFromRow))
            rows.insert(moved);
    // Surviving rows keep distinct numbers, so a smaller set means a selected row was removed.
    const bool lost = rows.size() != mRows.size();
    mRows.swap(rows);
    // A removed anchor becomes 0, which makes the next shift click select a single row.
    mAnchorRow = AfterRemove(mAnchorRow, inHowMany, inFromRow);
    if (lost)
        Changed();
}
