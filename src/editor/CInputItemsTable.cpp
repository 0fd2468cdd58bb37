/*
 * Holds name and value pairs as text cells, one row per item, and passes them between an item
 * list, the panel and drags. FillFrom replaces the rows from a list and StoreInto writes them
 * back; changes made in between stay in the cells. Fills, inserts and drops all write their text
 * through SetRow. ClickRow starts a drag and leaves a copy of the row in mDraggedRow, which
 * ReceiveDragItem reads if the drop lands here. Rows count from 1; 0 stands for no row or the
 * place above the first.
 */
#include "CInputItemsTable.h"

#include "CInputItemList.h"
#include "CInputItemsPanel.h"
#include "EditorCells.h"
#include "LException.h"
#include "UDragAndDropUtils.h"
#include "UMouseTracking.h"

#include <algorithm>

namespace
{
using editor_cells::Cut;
using editor_cells::kMaxDroppedText;
} // namespace

CInputItemsTable::CInputItemsTable(LStream* inStream) : CDragAndDropTable(inStream) {}

void CInputItemsTable::FinishCreateSelf()
{
    // Two columns and no rows, whatever the description lists.
    InsertCols(2, 0, nullptr);
}

void CInputItemsTable::FillFrom(const CInputItemList& inList)
{
    RemoveAllRows();
    TableIndexT row = 0;
    for (const CInputItem& item : inList)
    {
        // The new row goes after row, so the first item is inserted after 0 and filled as row 1.
        InsertRows(1, row, nullptr);
        ++row;
        SetRow(row, {item.name.c_str(), item.value.c_str()});
    }
    if (mRows > 0)
        SelectCell(STableCell(1, 1));
    Refresh();
}

void CInputItemsTable::StoreInto(CInputItemList& outList) const
{
    outList.Clear();
    for (TableIndexT row = 1; row <= mRows; ++row)
    {
        // Rows with empty cells or repeated names are stored too.
        const Row cells = GetRow(row);
        CInputItem item;
        item.name = cells.first.c_str();
        item.value = cells.second.c_str();
        outList.Append(item);
    }
}

void CInputItemsTable::RemoveAllRows()
{
    if (mRows > 0)
        RemoveRows(mRows, 1);
    Refresh();
}

CInputItemsTable::Row CInputItemsTable::GetRow(TableIndexT inRow) const
{
    return {GetCellText(STableCell(inRow, kNameColumn)), GetCellText(STableCell(inRow, kValueColumn))};
}

void CInputItemsTable::SetRow(TableIndexT inRow, const Row& inCells)
{
    // Cut here, so edited and dropped texts keep the same length limit as filled ones.
    SetCellText(STableCell(inRow, kNameColumn), Cut(inCells.first));
    SetCellText(STableCell(inRow, kValueColumn), Cut(inCells.second));
    Refresh();
}

void CInputItemsTable::InsertRow(TableIndexT inAfterRow, const Row& inCells)
{
    InsertRows(1, inAfterRow, nullptr);
    SetRow(inAfterRow + 1, inCells);
    SelectCell(STableCell(inAfterRow + 1, 1));
    Refresh();
}

TableIndexT CInputItemsTable::GetSelectedRow() const
{
    const STableCell selected = GetSelectedCell();
    return IsValidCell(selected) ? selected.row : 0;
}

CInputItemsTable::Row CInputItemsTable::RowFromText(const std::string& inText)
{
    const std::size_t comma = inText.find(',');
    if (comma == std::string::npos)
        return {inText, std::string()};
    // "a,b,c" gives "a" and "b": the commas are at 1 and 3, so the value's length is 3 - 1 - 1 =
    // 1.
    const std::size_t next = inText.find(',', comma + 1);
    return {inText.substr(0, comma),
            inText.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1)};
}

void CInputItemsTable::ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    // The whole row is the unit: a click selects its first cell.
    // The selection alone: the drag below replaces the base table's.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    LTable::ClickRow(STableCell(inCell.row, 1), inMouseDown);
    // Without movement this was a plain click, and no drag starts.
    if (!UMouseTracking::WaitMouseMoved(inMouseDown.wherePort))
    {
        if (inMouseDown.clickCount > 1 && mPanel)
            mPanel->EditItem();
        return;
    }
    const TableIndexT row = GetSelectedRow();
    if (row == 0)
        return;
    // Set before DragOut, since a drop on this table reads it while the drag runs.
    mDraggedRow = GetRow(row);
    DragOut(STableCell(row, 1), OutwardText(mDraggedRow), inMouseDown);
    mDraggedRow = {};
}

void CInputItemsTable::ReceiveDragItem(DragReference inDrag, DragAttributes, ItemReference inItem, Rect&)
{
    // A row of this table: both cells whole, commas and all.
    const Row cells =
        IsDraggingOut() ? mDraggedRow : RowFromText(DroppedText(inDrag, inItem, kMaxDroppedText));
    // MakeRoomForDrop sets the row to insert after; when it returns false, nothing is inserted.
    TableIndexT row = 0;
    if (MakeRoomForDrop(inDrag, GetSelectedRow(), row))
        InsertRow(row, cells);
}
