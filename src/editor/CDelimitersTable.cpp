/*
 * Shows delimiter pairs as rows of two text cells, the start in column 1 and the end in column 2.
 * FillFrom and StoreInto convert between the rows and a CDelimiterList. Rows can also be dragged:
 * ClickRow sends a row out as text, and ReceiveDragItem splits dropped text into a pair and
 * inserts it, first removing the selected row when the drag is a move.
 */
#include "CDelimitersTable.h"

#include "CDelimiterList.h"
#include "LException.h"
#include "UDragAndDropUtils.h"
#include "UMouseTracking.h"

#include <algorithm>

namespace
{
constexpr SInt64 kMaxDroppedText = 255;
} // namespace

CDelimitersTable::CDelimitersTable(LStream* inStream) : CDragAndDropTable(inStream) {}

void CDelimitersTable::FinishCreateSelf()
{
    InsertCols(2, 0, nullptr);
}

void CDelimitersTable::FillFrom(const CDelimiterList& inList)
{
    if (mRows > 0)
        RemoveRows(mRows, 1);
    // Counts the rows made so far. InsertRows gets the row to insert after, and the increment then
    // makes the number that of the new row.
    TableIndexT row = 0;
    inList.ForEach(
        [&](const CDelimiterPair& inPair)
        {
            InsertRows(1, row, nullptr);
            ++row;
            SetRow(row, {inPair.start.c_str(), inPair.end.c_str()});
        });
    if (mRows > 0)
        SelectCell(STableCell(1, 1));
    Refresh();
}

void CDelimitersTable::StoreInto(CDelimiterList& outList) const
{
    // The rows replace the list's contents. Each pair is built with true as its third argument, so
    // that value does not come from the table.
    outList.Clear();
    for (TableIndexT row = 1; row <= mRows; ++row)
    {
        const Row cells = GetRow(row);
        outList.Append(CDelimiterPair(cells.first.c_str(), cells.second.c_str(), true));
    }
}

CDelimitersTable::Row CDelimitersTable::GetRow(TableIndexT inRow) const
{
    return {GetCellText(STableCell(inRow, 1)), GetCellText(STableCell(inRow, 2))};
}

void CDelimitersTable::SetRow(TableIndexT inRow, const Row& inRowCells)
{
    // Each cell keeps at most 255 bytes; the rest of a longer text is dropped.
    SetCellText(STableCell(inRow, 1), inRowCells.first.substr(0, 255));
    SetCellText(STableCell(inRow, 2), inRowCells.second.substr(0, 255));
    Refresh();
}

void CDelimitersTable::InsertRow(TableIndexT inAfterRow, const Row& inRowCells)
{
    InsertRows(1, inAfterRow, nullptr);
    SetRow(inAfterRow + 1, inRowCells);
    SelectCell(STableCell(inAfterRow + 1, 1));
    Refresh();
}

TableIndexT CDelimitersTable::GetSelectedRow() const
{
    const STableCell selected = GetSelectedCell();
    return IsValidCell(selected) ? selected.row : 0;
}

CDelimitersTable::Row CDelimitersTable::RowFromText(const std::string& inText)
{
    std::string parts[2];
    std::size_t part = 0;
    std::size_t at = 0;
    while (part < 2 && at < inText.size())
    {
        // Skips a whole run of commas, so empty parts vanish: ",,a,,b,c" gives "a" and "b", and
        // "a" alone gives "a" and an empty end.
        const std::size_t from = inText.find_first_not_of(',', at);
        if (from == std::string::npos)
            break;
        std::size_t to = inText.find(',', from);
        if (to == std::string::npos)
            to = inText.size();
        parts[part++] = inText.substr(from, to - from);
        at = to;
    }
    return {parts[0], parts[1]};
}

void CDelimitersTable::ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    // The whole row is the unit: a click selects its first cell.
    // The selection alone: the drag below replaces the base table's.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    LTable::ClickRow(STableCell(inCell.row, 1), inMouseDown);
    // A click without movement ends here, with only the selection changed.
    if (!UMouseTracking::WaitMouseMoved(inMouseDown.wherePort))
        return;
    const TableIndexT row = GetSelectedRow();
    if (row == 0)
        return;
    DragOut(STableCell(row, 1), RowText(GetRow(row)), inMouseDown);
}

void CDelimitersTable::ReceiveDragItem(DragReference inDrag, DragAttributes, ItemReference inItem, Rect&)
{
    FlavorFlags flags = 0;
    if (GetFlavorFlags(inDrag, inItem, kDragFlavorTypeText, &flags) != noErr)
        return; // not text: ignored
    char data[kMaxDroppedText];
    // Goes in as the size of the buffer and may be changed by the call; the clamp below keeps the
    // length between 0 and 255, within data.
    SInt64 got = kMaxDroppedText;
    if (const OSErr error = GetFlavorData(inDrag, inItem, kDragFlavorTypeText, data, &got, 0))
        throw LException(error, "ReceiveTextDragItem", __FILE__, __LINE__);
    const Row cells =
        RowFromText(std::string(data, std::size_t(std::clamp<SInt64>(got, 0, kMaxDroppedText))));
    SInt32 point = mDropRow;
    // A drag from elsewhere or with the Option key copies; any other drag moves the row.
    const bool copy = !DragIsInsideSenderWindow(inDrag) || DragHasOptionKey(inDrag);
    if (!copy)
    {
        const TableIndexT selected = GetSelectedRow();
        if (selected != 0)
        {
            // Both positions mean no change: for selected row 3, inserting after row 3 or after
            // row 2 puts it back where it was.
            if (mDropRow == SInt32(selected) || mDropRow == SInt32(selected) - 1)
            {
                Refresh(); // dropped onto itself: it stays where it is
                return;
            }
            RemoveRows(1, selected);
            // Rows below the removed one move up: taking row 2 to the place after row 4 means
            // inserting after row 3 once row 2 is gone.
            if (mDropRow > SInt32(selected))
                --point;
        }
    }
    // A negative drop row appends; mRows is read after the removal, so it is the current last row.
    InsertRow(point < 0 ? mRows : TableIndexT(point), cells);
}
