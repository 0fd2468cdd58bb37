/*
 * Keeps a tree of items and the flat list of the rows now shown, mRowItems, in step with the base
 * table's own rows. Inserting and removing work out where a branch sits in the list, change
 * mRowItems, then tell the base table through InsertRows or RemoveRows. Rows count from 1 and the
 * list from 0, and row 0 stands for "no row" throughout. Clicks, drawing and accessibility queries
 * look up the row's item and pass the work to it.
 */
#include "LOutlineTable.h"

#include "LOutlineItem.h"
#include "LTableGeometry.h"

#include <algorithm>

LOutlineTable::LOutlineTable(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo)
    : LTableView(inPaneInfo, inViewInfo)
{
}

LOutlineTable::LOutlineTable(LStream* inStream) : LTableView(inStream) {}

LOutlineTable::~LOutlineTable()
{
    // The list only refers to items; they are owned through mFirstLevelItems and each item's sub
    // items.
    mRowItems.clear();
    for (LOutlineItem* item : mFirstLevelItems)
        delete item;
}

LOutlineItem* LOutlineTable::FindItemForRow(TableIndexT inRow) const
{
    return inRow >= 1 && inRow <= mRowItems.size() ? mRowItems[inRow - 1] : nullptr;
}

TableIndexT LOutlineTable::FindRowForItem(const LOutlineItem* inItem) const
{
    // A null item gives 0, which GetAccessibleParentRow relies on for top-level rows.
    if (!inItem)
        return 0;
    // Rows are mostly looked up just after they were made or found.
    if (const TableIndexT hint = inItem->mRowHint;
        hint >= 1 && hint <= mRowItems.size() && mRowItems[hint - 1] == inItem)
        return hint;
    // The hint goes stale when rows above are added or removed, so a mismatch falls back to a
    // linear search that renews it.
    const auto it = std::find(mRowItems.begin(), mRowItems.end(), inItem);
    if (it == mRowItems.end())
        return 0;
    inItem->mRowHint = TableIndexT(it - mRowItems.begin()) + 1;
    return inItem->mRowHint;
}

namespace
{
// The rows the item and its shown descendants take.
UInt32 ShownRows(const LOutlineItem* inItem)
{
    // Counts the item itself, then goes down only through open items; a closed item counts as one
    // row even if it has sub items.
    UInt32 rows = 1;
    if (inItem->IsExpanded())
        for (const LOutlineItem* sub : inItem->GetSubItems())
            rows += ShownRows(sub);
    return rows;
}
} // namespace

TableIndexT LOutlineTable::LastRowOfBranch(const LOutlineItem* inItem) const
{
    const TableIndexT row = FindRowForItem(inItem);
    // An item at row 4 with two closed sub items takes 3 rows, so its branch ends at row 6.
    return row ? row + ShownRows(inItem) - 1 : 0;
}

UInt32 LOutlineTable::InsertItemRows(LOutlineItem* inItem, TableIndexT inAfterRow)
{
    inAfterRow = std::min<TableIndexT>(inAfterRow, TableIndexT(mRowItems.size()));
    // A row number is also the list index just after that row: inserting after row 3 uses index 3
    // and makes row 4. The list changes before InsertRows, so a lookup made during that call finds
    // the new item.
    mRowItems.insert(mRowItems.begin() + std::ptrdiff_t(inAfterRow), inItem);
    inItem->mRowHint = inAfterRow + 1;
    InsertRows(1, inAfterRow, nullptr, 0, false);
    UInt32 rows = 1;
    if (inItem->IsExpanded())
        for (LOutlineItem* sub : inItem->mSubItems)
            rows += InsertItemRows(sub, inAfterRow + rows);
    return rows;
}

void LOutlineTable::RemoveSubItemRows(LOutlineItem* inItem)
{
    const TableIndexT row = FindRowForItem(inItem);
    if (!row)
        return;
    const TableIndexT last = LastRowOfBranch(inItem);
    if (last <= row)
        return;
    // The rows' items go first, so a selection change told meanwhile sees the table as it is.
    mRowItems.erase(mRowItems.begin() + std::ptrdiff_t(row), mRowItems.begin() + std::ptrdiff_t(last));
    RemoveRows(last - row, row + 1, false);
}

void LOutlineTable::InsertItem(LOutlineItem* inItem, LOutlineItem* inSuperItem, LOutlineItem* inAfterItem,
                               Boolean inRefresh, Boolean inAdjustImageSize)
{
    if (!inItem)
        return;
    inItem->mOutlineTable = this;
    inItem->mSuperItem = inSuperItem;
    inItem->mIndentDepth = inSuperItem ? inSuperItem->mIndentDepth + 1 : 0;
    std::vector<LOutlineItem*>& siblings = inSuperItem ? inSuperItem->mSubItems : mFirstLevelItems;
    std::size_t position = 0;
    if (inAfterItem)
    {
        const auto after = std::find(siblings.begin(), siblings.end(), inAfterItem);
        // An inAfterItem that is not among the siblings puts the new item last.
        position = after == siblings.end() ? siblings.size() : std::size_t(after - siblings.begin()) + 1;
    }
    siblings.insert(siblings.begin() + std::ptrdiff_t(position), inItem);

    // A row only when the super item's rows are shown.
    const TableIndexT superRow = inSuperItem ? FindRowForItem(inSuperItem) : 0;
    // The item is already in its super item's list, so it gets its row later, when Expand or
    // InsertItemRows reaches it.
    if (inSuperItem && !(inSuperItem->mExpanded && superRow))
        return;
    // A first sub item goes right below its super item, and a first top-level item after row 0.
    // Any other goes below the whole shown branch of the sibling before it, not just that
    // sibling's row.
    const TableIndexT afterRow = position == 0 ? superRow : LastRowOfBranch(siblings[position - 1]);
    // Saved and put back, so a deferral already in force outlasts this call.
    const bool deferred = mDeferAdjustment;
    mDeferAdjustment = deferred || !inAdjustImageSize;
    InsertItemRows(inItem, afterRow);
    mDeferAdjustment = deferred;
    if (inRefresh)
        Refresh();
}

void LOutlineTable::RemoveItem(LOutlineItem* inItem, Boolean inRefresh, Boolean inAdjustImageSize)
{
    if (!inItem || inItem->mOutlineTable != this)
        return;
    const bool deferred = mDeferAdjustment;
    mDeferAdjustment = deferred || !inAdjustImageSize;
    // The rows go while the branch is still intact, because LastRowOfBranch walks the sub items to
    // find its end. For rows 4 to 6 this erases indexes 3 to 5 and removes 3 rows from row 4.
    if (const TableIndexT row = FindRowForItem(inItem))
    {
        const TableIndexT last = LastRowOfBranch(inItem);
        mRowItems.erase(mRowItems.begin() + std::ptrdiff_t(row - 1),
                        mRowItems.begin() + std::ptrdiff_t(last));
        RemoveRows(last - row + 1, row, false);
    }
    mDeferAdjustment = deferred;
    std::vector<LOutlineItem*>& siblings =
        inItem->mSuperItem ? inItem->mSuperItem->mSubItems : mFirstLevelItems;
    // Unlinked before the deletion; otherwise the super item or the table would delete it a second
    // time.
    std::erase(siblings, inItem);
    delete inItem;
    if (inRefresh)
        Refresh();
}

Boolean LOutlineTable::ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    LOutlineItem* item = FindItemForRow(inCell.row);
    if (item && inCell.col == 1 && item->CanExpand())
    {
        Rect cellRect;
        GetLocalCellRect(inCell, cellRect);
        // Tested against the full cell rectangle, the same one DrawCell gives to CalcTriangleRect.
        if (PtInRect(inMouseDown.whereLocal, item->CalcTriangleRect(cellRect)))
        {
            const bool deep = (inMouseDown.macEvent.modifiers & optionKey) != 0;
            if (item->IsExpanded())
                item->Collapse();
            else if (deep)
                item->DeepExpand();
            else
                item->Expand();
            return false;
        }
    }
    return LTableView::ClickSelect(inCell, inMouseDown);
}

void LOutlineTable::ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    if (LOutlineItem* item = FindItemForRow(inCell.row))
        item->ClickCell(inCell, inMouseDown);
}

void LOutlineTable::DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect)
{
    if (LOutlineItem* item = FindItemForRow(inCell.row))
        item->DrawCell(inCanvas, inCell, inLocalRect);
}

void LOutlineTable::HiliteCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect)
{
    LOutlineItem* item = FindItemForRow(inCell.row);
    if (!item)
        return;
    SOutlineDrawContents contents;
    item->GetDrawContents(inCell, inLocalRect, contents);
    // The item decides per cell, so its contents have to be laid out before the base class may
    // draw the selection.
    if (contents.outShowSelection)
        LTableView::HiliteCell(inCanvas, inCell, inLocalRect);
}

void LOutlineTable::Draw(LCanvas& inCanvas)
{
    if (mTableGeometry && mRows && mCols)
    {
        // The adornments lie behind the whole row, so they come before every cell.
        const SInt32 frameBottom = mScrollPosition.v + mFrameSize.height;
        const TableIndexT firstRow = std::max<TableIndexT>(1, mTableGeometry->GetRowHitBy(mScrollPosition.v));
        UInt32 width = 0;
        UInt32 height = 0;
        mTableGeometry->GetTableDimensions(width, height);
        SInt32 left = 0;
        SInt32 top = 0;
        SInt32 right = 0;
        SInt32 bottom = 0;
        GetImageCellBounds(STableCell(firstRow, 1), left, top, right, bottom);
        for (TableIndexT row = firstRow; row <= mRows && top < frameBottom; ++row)
        {
            const SInt32 rowHeight = GetRowHeight(row);
            Point topLeft;
            Point bottomRight;
            ImageToLocalPoint(SPoint32{0, top}, topLeft);
            // Uses the width of the whole table, so one adornment spans all columns.
            ImageToLocalPoint(SPoint32{SInt32(width), top + rowHeight}, bottomRight);
            if (LOutlineItem* item = FindItemForRow(row))
                item->DrawRowAdornments(inCanvas, Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h});
            top += rowHeight;
        }
    }
    LTableView::Draw(inCanvas);
}

std::string LOutlineTable::GetCellAccessibleText(const STableCell& inCell) const
{
    LOutlineItem* item = FindItemForRow(inCell.row);
    if (!item || !IsValidCol(inCell.col))
        return std::string();
    Rect cellRect;
    GetLocalCellRect(inCell, cellRect);
    return item->GetAccessibleText(inCell, cellRect);
}

UInt32 LOutlineTable::GetAccessibleRowLevel(TableIndexT inRow) const
{
    const LOutlineItem* item = FindItemForRow(inRow);
    // Levels count from 1, so a top-level item with depth 0 gives 1, and 0 means the row has no
    // item.
    return item ? item->GetIndentDepth() + 1 : 0;
}

TableIndexT LOutlineTable::GetAccessibleParentRow(TableIndexT inRow) const
{
    const LOutlineItem* item = FindItemForRow(inRow);
    return item ? FindRowForItem(item->GetSuperItem()) : 0;
}

bool LOutlineTable::IsAccessibleRowExpandable(TableIndexT inRow) const
{
    const LOutlineItem* item = FindItemForRow(inRow);
    return item && item->CanExpand();
}

bool LOutlineTable::IsAccessibleRowExpanded(TableIndexT inRow) const
{
    const LOutlineItem* item = FindItemForRow(inRow);
    return item && item->CanExpand() && item->IsExpanded();
}

bool LOutlineTable::SetAccessibleRowExpanded(TableIndexT inRow, bool inExpanded)
{
    LOutlineItem* item = FindItemForRow(inRow);
    if (!item || !item->CanExpand())
        return false;
    if (inExpanded)
        item->Expand();
    else
        item->Collapse();
    // True also when the row was already in the wanted state, since Expand and Collapse then do
    // nothing.
    return true;
}

bool LOutlineTable::ActivateAccessibleCell(const STableCell& inCell)
{
    LOutlineItem* item = FindItemForRow(inCell.row);
    if (!item || !IsValidCol(inCell.col))
        return false;
    Rect cellRect;
    GetLocalCellRect(inCell, cellRect);
    SOutlineDrawContents contents;
    item->GetDrawContents(inCell, cellRect, contents);
    // Makes up a double click at the start of the text, halfway down the cell: a cell from 40 to
    // 60 gives v = 50. DoubleClick is called directly, because the item's ClickCell may first wait
    // for the mouse to move.
    SMouseDownEvent mouse;
    mouse.macEvent.what = mouseDown;
    mouse.whereLocal = Point{SInt16((cellRect.top + cellRect.bottom) / 2), contents.prTextFrame.left};
    mouse.wherePort = mouse.whereLocal;
    LocalToPortPoint(mouse.wherePort);
    mouse.clickCount = 2;
    item->DoubleClick(inCell, mouse, contents, true);
    return true;
}

void LOutlineTable::NoteRowExpansion(const LOutlineItem* inItem)
{
    // An item without a row is not reported. Expand and Collapse call this after changing
    // mExpanded, so a listener that asks gets the new state.
    if (const TableIndexT row = FindRowForItem(inItem))
        NoteAccessibleChange({SAccessibleTableChange::kExpansion, row, 1});
}
