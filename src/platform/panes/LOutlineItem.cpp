/*
 * Opens and closes branches of an outline, lays out and draws their cells and handles clicks on
 * them. The item holds the tree links and the open state while the table holds the flat list of
 * rows, so opening and closing update both and the order of steps matters. GetDrawContents does
 * the layout for drawing, clicks and accessible text alike, so hit testing uses the same frames as
 * the drawing.
 */
#include "LOutlineItem.h"

#include "LOutlineTable.h"
#include "UMouseTracking.h"

#include <algorithm>

namespace
{
// Room between the content's parts and the cell's edges.
constexpr SInt16 kContentMargin = 2;
constexpr SInt16 kIconTextGap = 4;
} // namespace

LOutlineItem::~LOutlineItem()
{
    for (LOutlineItem* item : mSubItems)
        delete item;
}

void LOutlineItem::Expand()
{
    if (mExpanded || !CanExpand() || !mOutlineTable)
        return;
    // Set before ExpandSelf, because LOutlineTable::InsertItem makes rows only under a super item
    // already marked open.
    mExpanded = true;
    // Items put under this one while it was closed get their rows now.
    if (const TableIndexT row = mOutlineTable->FindRowForItem(this))
    {
        // Each call returns the rows it made, so the next sibling lands below the whole branch:
        // under row 3, a first item taking two rows fills 4 and 5, and the next gets 6. This runs
        // before ExpandSelf, so the items inserted there don't get rows twice.
        TableIndexT after = row;
        for (LOutlineItem* item : mSubItems)
            after += mOutlineTable->InsertItemRows(item, after);
    }
    ExpandSelf();
    mOutlineTable->NoteRowExpansion(this);
    mOutlineTable->Refresh();
}

void LOutlineItem::Collapse()
{
    if (!mExpanded || !mOutlineTable)
        return;
    CollapseSelf();
    // Must run while mExpanded is still true: the table counts descendants only under open items
    // and would otherwise find no rows to remove.
    mOutlineTable->RemoveSubItemRows(this);
    mExpanded = false;
    mOutlineTable->NoteRowExpansion(this);
    // Emptied before the deletions, so the item holds no pointer to a deleted sub item.
    std::vector<LOutlineItem*> gone;
    gone.swap(mSubItems);
    for (LOutlineItem* item : gone)
        delete item;
    mOutlineTable->Refresh();
}

void LOutlineItem::DeepExpand()
{
    Expand();
    // A copy: expanding may insert further items.
    const std::vector<LOutlineItem*> subItems = mSubItems;
    for (LOutlineItem* item : subItems)
        item->DeepExpand();
}

void LOutlineItem::DeepCollapse()
{
    // No recursion is needed, since Collapse deletes the whole branch below.
    Collapse();
}

Rect LOutlineItem::CalcTriangleRect(const Rect& inCellRect) const
{
    const SInt16 left = SInt16(inCellRect.left + SInt16(mIndentDepth) * kIndentWidth);
    const SInt16 top = SInt16(inCellRect.top + (RectHeight(inCellRect) - kTriangleWidth) / 2);
    return Rect{top, left, SInt16(top + kTriangleWidth), SInt16(left + kTriangleWidth)};
}

void LOutlineItem::GetDrawContents(const STableCell& inCell, const Rect& inCellRect,
                                   SOutlineDrawContents& ioContents)
{
    ioContents = SOutlineDrawContents{};
    ioContents.ioCellBounds = inCellRect;
    GetDrawContentsSelf(inCell, ioContents);

    // Column 1 leaves room for the indentation and the triangle.
    SInt16 left = SInt16(ioContents.ioCellBounds.left + kContentMargin);
    // At depth 2 in a cell whose left is 0, the content starts at max(2, 32 + 16 + 2) = 50; an
    // icon then takes 50 to 66 and the text starts at 70.
    if (inCell.col == 1)
        left = SInt16(std::max<SInt32>(left, inCellRect.left + SInt32(mIndentDepth) * kIndentWidth +
                                                 kTriangleWidth + kContentMargin));
    const Rect& cell = ioContents.ioCellBounds;
    if (ioContents.outHasIcon)
    {
        const SInt16 top = SInt16(cell.top + (RectHeight(cell) - kIconSize) / 2);
        ioContents.prIconFrame = Rect{top, left, SInt16(top + kIconSize), SInt16(left + kIconSize)};
        left = SInt16(left + kIconSize + kIconTextGap);
    }
    // The max keeps the frame's width from going negative in a column too narrow for the
    // indentation.
    ioContents.prTextFrame = Rect{cell.top, left, cell.bottom, std::max(left, cell.right)};
}

std::string LOutlineItem::GetAccessibleText(const STableCell& inCell, const Rect& inCellRect)
{
    SOutlineDrawContents contents;
    GetDrawContents(inCell, inCellRect, contents);
    return contents.outTextString;
}

void LOutlineItem::DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inCellRect)
{
    SOutlineDrawContents contents;
    GetDrawContents(inCell, inCellRect, contents);
    inCanvas.PushClip(inCellRect);
    if (inCell.col == 1 && CanExpand())
        inCanvas.DrawDisclosureTriangle(CalcTriangleRect(inCellRect), mExpanded);
    if (contents.outHasIcon && !contents.outIconPath.empty())
        inCanvas.DrawPictureFile(contents.outIconPath, contents.prIconFrame);
    if (!contents.outTextString.empty())
    {
        // The baseline sits a little below the middle of the row, as a 12-point line's does.
        const SInt16 baseline = SInt16(inCellRect.bottom - (RectHeight(inCellRect) - 12) / 2 - 2);
        inCanvas.DrawText(contents.outTextString, Point{baseline, contents.prTextFrame.left},
                          contents.outTextTraits);
    }
    inCanvas.PopClip();
}

void LOutlineItem::ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    Rect cellRect;
    mOutlineTable->GetLocalCellRect(inCell, cellRect);
    SOutlineDrawContents contents;
    GetDrawContents(inCell, cellRect, contents);
    const Boolean hitText = inMouseDown.whereLocal.h >= contents.prTextFrame.left;
    // With drag selection off, a click that moves the mouse is a drag: the table's.
    if (!mOutlineTable->GetUseDragSelect() && UMouseTracking::WaitMouseMoved(inMouseDown.wherePort))
        return;
    if (inMouseDown.clickCount >= 2)
        DoubleClick(inCell, inMouseDown, contents, hitText);
    else if (mOutlineTable->CellIsSelected(inCell))
        SingleClick(inCell, inMouseDown, contents, hitText);
}
