/*
 * Moves a table's selection with the arrow keys. ExecuteSelf takes the character code out of the
 * key event, HandleKey picks the target cell from the first selected one, and SelectOnly selects
 * it and scrolls to it.
 */
#include "LTableKeySelector.h"

#include "LTableView.h"

LTableKeySelector::LTableKeySelector(LTableView* inTableView)
    : LAttachment(msg_KeyPress, true), mTableView(inTableView)
{
}

void LTableKeySelector::ExecuteSelf(MessageT, void* ioParam)
{
    const auto* event = static_cast<const EventRecord*>(ioParam);
    // A handled key turns the host's own handling off; a null event or an unhandled key leaves it
    // on.
    mExecuteHost = !(event && HandleKey(UInt8(event->message & charCodeMask), event->modifiers));
}

bool LTableKeySelector::HandleKey(UInt8 inCharCode, UInt16)
{
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    mTableView->GetTableSize(rows, cols);
    if (rows == 0 || cols == 0)
        return false;
    const STableCell current = mTableView->GetFirstSelectedCell();
    STableCell next = current;
    switch (inCharCode)
    {
    case char_UpArrow:
        // With nothing selected, up starts from the last row and the other arrows from the first
        // cell. At an edge the target stays put, yet the key still counts as handled.
        next = current.IsNullCell() ? STableCell(rows, 1)
                                    : STableCell(current.row > 1 ? current.row - 1 : 1, current.col);
        break;
    case char_DownArrow:
        next = current.IsNullCell() ? STableCell(1, 1)
                                    : STableCell(current.row < rows ? current.row + 1 : rows, current.col);
        break;
    case char_LeftArrow:
        next = current.IsNullCell() ? STableCell(1, 1)
                                    : STableCell(current.row, current.col > 1 ? current.col - 1 : 1);
        break;
    case char_RightArrow:
        next = current.IsNullCell() ? STableCell(1, 1)
                                    : STableCell(current.row, current.col < cols ? current.col + 1 : cols);
        break;
    default:
        return false;
    }
    SelectOnly(next);
    return true;
}

void LTableKeySelector::SelectOnly(const STableCell& inCell)
{
    if (!(mTableView->CellIsSelected(inCell) && mTableView->GetFirstSelectedCell() == inCell))
    {
        // Clearing comes first because a row selector's SelectCell adds to the rows already
        // selected.
        mTableView->UnselectAllCells();
        mTableView->SelectCell(inCell);
    }
    mTableView->ScrollCellIntoFrame(inCell);
}
