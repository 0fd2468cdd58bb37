/*
 * Keeps a configuration's realm entries as rows of text cells for editing, and lets rows be
 * dragged within, into and out of the table. FillFrom and StoreInto are the two ends of the path,
 * with SetRow and GetRow carrying the cells between them; the code here changes a CRealmList only
 * in StoreInto. Rows and columns count from 1, and row 0 stands for no row or the place above the
 * first. ClickRow leaves the dragged cells in mDraggedRow, where ReceiveDragItem finds them if the
 * drop lands on this same table.
 */
#include "CRealmsTable.h"

#include "CRealmList.h"
#include "CRealmsPanel.h"
#include "EditorCells.h"
#include "LCanvas.h"
#include "LException.h"
#include "UDragAndDropUtils.h"
#include "UMouseTracking.h"

#include <algorithm>

namespace
{
using editor_cells::Cut;
using editor_cells::kMaxDroppedText;
// One fixed text for every password, so the mask does not give away a password's length.
constexpr const char* kMask = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
} // namespace

CRealmsTable::CRealmsTable(LStream* inStream) : CDragAndDropTable(inStream) {}

void CRealmsTable::FinishCreateSelf()
{
    // Three columns and no rows, whatever the description lists.
    InsertCols(3, 0, nullptr);
}

void CRealmsTable::FillFrom(const CRealmList& inList)
{
    // The old rows go first: the loop below inserts from the top and would otherwise push them
    // down and keep them.
    if (mRows > 0)
        RemoveRows(mRows, 1);
    TableIndexT row = 0;
    inList.ForEach(
        [&](const CRealm& inRealm)
        {
            // InsertRows puts the new row after the one given, so row is raised only afterwards:
            // the first entry goes in after 0 and is filled as row 1.
            InsertRows(1, row, nullptr);
            ++row;
            SetRow(row, {inRealm.realm.c_str(), inRealm.user.c_str(), inRealm.password.c_str()});
        });
    if (mRows > 0)
        SelectCell(STableCell(1, 1));
    Refresh();
}

void CRealmsTable::StoreInto(CRealmList& outList) const
{
    outList.Clear();
    for (TableIndexT row = 1; row <= mRows; ++row)
    {
        const Row cells = GetRow(row);
        CRealm realm;
        realm.realm = cells[0].c_str();
        realm.user = cells[1].c_str();
        realm.password = cells[2].c_str();
        outList.Append(realm);
    }
}

CRealmsTable::Row CRealmsTable::GetRow(TableIndexT inRow) const
{
    return {GetCellText(STableCell(inRow, kRealmColumn)), GetCellText(STableCell(inRow, kUserColumn)),
            GetCellText(STableCell(inRow, kPasswordColumn))};
}

void CRealmsTable::SetRow(TableIndexT inRow, const Row& inCells)
{
    // Columns count from 1 but the array from 0: column 3 takes inCells[2].
    for (TableIndexT col = 1; col <= 3; ++col)
        SetCellText(STableCell(inRow, col), Cut(inCells[col - 1]));
    Refresh();
}

void CRealmsTable::InsertRow(TableIndexT inAfterRow, const Row& inCells)
{
    InsertRows(1, inAfterRow, nullptr);
    SetRow(inAfterRow + 1, inCells);
    SelectCell(STableCell(inAfterRow + 1, 1));
    Refresh();
}

TableIndexT CRealmsTable::GetSelectedRow() const
{
    const STableCell selected = GetSelectedCell();
    return IsValidCell(selected) ? selected.row : 0;
}

std::string CRealmsTable::OutwardText(const Row& inCells)
{
    return inCells[0] + "," + inCells[1];
}

CRealmsTable::Row CRealmsTable::RowFromText(const std::string& inText)
{
    Row cells;
    std::size_t part = 0;
    std::size_t at = 0;
    // Each pass skips a run of commas and takes the text up to the next: "a,,b,c,d" gives a, b and
    // c. A skipped part leaves no empty cell, so in "a,,b" the b becomes the user name.
    while (part < cells.size() && at < inText.size())
    {
        const std::size_t from = inText.find_first_not_of(',', at);
        if (from == std::string::npos)
            break;
        std::size_t to = inText.find(',', from);
        if (to == std::string::npos)
            to = inText.size();
        cells[part++] = inText.substr(from, to - from);
        at = to;
    }
    return cells;
}

std::string CRealmsTable::GetCellAccessibleText(const STableCell& inCell) const
{
    if (inCell.col == kPasswordColumn)
        return GetCellText(inCell).empty() ? std::string() : std::string("password");
    return GetCellText(inCell);
}

void CRealmsTable::DrawCellText(LCanvas& inCanvas, const STableCell& inCell)
{
    if (inCell.col != kPasswordColumn || GetCellText(inCell).empty())
    {
        CDragAndDropTable::DrawCellText(inCanvas, inCell);
        return;
    }
    // The password drawn masked, placed as the other cells' texts are.
    Rect rect;
    if (!GetLocalCellRect(inCell, rect))
        return;
    inCanvas.EraseRect(rect);
    inCanvas.DrawText(kMask, Point{SInt16(rect.bottom - 3), SInt16(rect.left + 4)}, STextStyle{});
}

void CRealmsTable::ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    // The whole row is the unit: a click selects its first cell.
    const STableCell first(inCell.row, 1);
    // The selection alone: the drag below replaces the base table's.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    LTable::ClickRow(first, inMouseDown);
    // No movement means a plain click, or the second of a double click, which opens the entry for
    // editing. mPanel is null until SetRealmsPanel is called.
    if (!UMouseTracking::WaitMouseMoved(inMouseDown.wherePort))
    {
        if (inMouseDown.clickCount > 1 && mPanel)
            mPanel->EditEntry();
        return;
    }
    const TableIndexT row = GetSelectedRow();
    if (row == 0)
        return;
    // Copied before the drag starts, since ReceiveDragItem reads it while DragOut runs and the
    // rows may change by then. It is emptied afterwards so that the password does not stay behind
    // in this member.
    mDraggedRow = GetRow(row);
    DragOut(STableCell(row, 1), OutwardText(mDraggedRow), inMouseDown);
    mDraggedRow = {};
}

void CRealmsTable::ReceiveDragItem(DragReference inDrag, DragAttributes, ItemReference inItem, Rect&)
{
    // A row of this table: the password comes along, as no text carries it.
    const Row cells =
        IsDraggingOut() ? mDraggedRow : RowFromText(DroppedText(inDrag, inItem, kMaxDroppedText));
    // Set by MakeRoomForDrop to the row to insert after. When that returns false, nothing is
    // inserted.
    TableIndexT row = 0;
    if (MakeRoomForDrop(inDrag, GetSelectedRow(), row))
        InsertRow(row, cells);
}
