/*
 * Adds column resizing by dragging to a table heading, within a minimum and maximum width per
 * column. Click finds the boundary under the mouse, stores its column in mResizeColumn and hands
 * the drag to a tracker view further up the view tree. The drag methods then change that column's
 * width, at each step when resizing is live or once at the end. The two limit lists run parallel
 * to the columns, so inserting and removing columns must keep them in step.
 */
#include "CResizableHeading.h"

#include "LStream.h"

#include <algorithm>

CResizableHeading::CResizableHeading(LStream* inStream) : CHeadingTable(inStream)
{
    SInt16 cursor = 0;
    SInt16 minWidth = 0;
    UInt8 resizing = 0;
    UInt8 live = 0;
    *inStream >> cursor >> minWidth >> resizing >> live;
    mResizeCursorID = cursor;
    // A negative minimum becomes 0; cast directly, -1 would turn into 65535.
    mDefaultMinWidth = UInt16(std::max<SInt16>(minWidth, 0));
    mResizingEnabled = resizing != 0;
    mLiveResizing = live != 0;
}

UInt16 CResizableHeading::GetMinColWidth(TableIndexT inColumn) const
{
    // Columns count from 1 and the list from 0. A column outside the list has no minimum.
    return inColumn >= 1 && inColumn <= mMinColWidths.size() ? mMinColWidths[inColumn - 1] : 0;
}

UInt16 CResizableHeading::GetMaxColWidth(TableIndexT inColumn) const
{
    return inColumn >= 1 && inColumn <= mMaxColWidths.size() ? mMaxColWidths[inColumn - 1] : kNoMaximum;
}

void CResizableHeading::SetColumnLimits(TableIndexT inColumn, UInt16 inMinWidth, UInt16 inMaxWidth)
{
    if (inColumn < 1 || inColumn > mMinColWidths.size())
        return;
    mMinColWidths[inColumn - 1] = inMinWidth;
    mMaxColWidths[inColumn - 1] = inMaxWidth;
    // Sets the current width again so that it is brought within the new limits at once. Equal
    // limits make a column of fixed width, which FindResizeColumn does not offer for dragging.
    SetColWidth(GetColWidth(inColumn), inColumn, inColumn);
}

void CResizableHeading::InsertHeadingCols(UInt32 inHowMany, TableIndexT inAfterCol, Boolean inRefresh)
{
    // One minimum and one maximum per column at all times, also for the columns
    // copied from the linked table at set-up.
    const std::size_t at = std::min<std::size_t>(inAfterCol, mMinColWidths.size());
    // The limits go in before the base call, so a width set while the columns are being inserted
    // already finds them.
    mMinColWidths.insert(mMinColWidths.begin() + std::ptrdiff_t(at), inHowMany, mDefaultMinWidth);
    mMaxColWidths.insert(mMaxColWidths.begin() + std::ptrdiff_t(at), inHowMany, kNoMaximum);
    CHeadingTable::InsertHeadingCols(inHowMany, inAfterCol, inRefresh);
}

void CResizableHeading::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                                   UInt32 inDataSize, Boolean inRefresh)
{
    // Clamped so that the loop below meets the columns just inserted: with 3 columns, a request to
    // insert 2 after column 10 becomes after column 3, and the loop covers 4 and 5.
    inAfterCol = std::min(inAfterCol, mCols);
    CHeadingTable::InsertCols(inHowMany, inAfterCol, inDataPtr, inDataSize, inRefresh);
    for (TableIndexT col = inAfterCol + 1; col <= inAfterCol + inHowMany; ++col)
        SetColWidth(GetColWidth(col), col, col);
}

void CResizableHeading::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol, Boolean inRefresh)
{
    if (inFromCol >= 1 && inFromCol <= mMinColWidths.size())
    {
        // Counts no further than the list's end: with 5 columns, removing 10 from column 4 erases
        // 2 entries. Both lists lose the same range.
        const std::size_t count = std::min<std::size_t>(inHowMany, mMinColWidths.size() - (inFromCol - 1));
        mMinColWidths.erase(mMinColWidths.begin() + std::ptrdiff_t(inFromCol - 1),
                            mMinColWidths.begin() + std::ptrdiff_t(inFromCol - 1 + count));
        mMaxColWidths.erase(mMaxColWidths.begin() + std::ptrdiff_t(inFromCol - 1),
                            mMaxColWidths.begin() + std::ptrdiff_t(inFromCol - 1 + count));
    }
    CHeadingTable::RemoveCols(inHowMany, inFromCol, inRefresh);
}

void CResizableHeading::SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol)
{
    UInt16 width = inWidth;
    for (TableIndexT col = std::max<TableIndexT>(inFromCol, 1); col <= inToCol && col <= mCols; ++col)
    {
        // The minimum is applied first and the maximum second, so the maximum wins if the two
        // conflict.
        width = std::max(width, GetMinColWidth(col));
        if (const UInt16 maximum = GetMaxColWidth(col); maximum != kNoMaximum)
            width = std::min(width, maximum);
        CHeadingTable::SetColWidth(width, col, col);
    }
}

// Returns the column whose right boundary lies at the point, or 0 for none. The strip is in local
// coordinates and is filled in before the fixed-width test, so it means something only when the
// result is not 0.
TableIndexT CResizableHeading::FindResizeColumn(Point inPortPt, Rect& outStrip)
{
    Point local = inPortPt;
    PortToLocalPoint(local);
    SPoint32 image;
    LocalToImagePoint(local, image);
    TableIndexT column = 0;
    SInt16 boundary = 0;
    Rect cell;
    STableCell hit;
    if (GetCellHitBy(image, hit))
    {
        GetLocalCellRect(hit, cell);
        // The left edge of a cell is the right boundary of the column before it. For a cell from
        // 100 to 150 in column 3, 101 gives column 2 and 149 gives column 3. At the left edge of
        // column 1 the result is 0, so nothing is resized there.
        if (local.h <= cell.left + 1)
        {
            column = hit.col - 1;
            boundary = cell.left;
        }
        else if (local.h >= cell.right - 1)
        {
            column = hit.col;
            boundary = cell.right;
        }
    }
    else if (mCols > 0 && mRows > 0 && image.v >= 0 && image.v < GetRowHeight(1))
    {
        // Just right of the last column.
        GetLocalCellRect(STableCell(1, mCols), cell);
        if (local.h >= cell.right - 1 && local.h <= cell.right + 1)
        {
            column = mCols;
            boundary = cell.right;
        }
    }
    if (column == 0)
        return 0;
    outStrip = cell;
    // Three pixels wide, centred on the boundary: 149 to 152 for a boundary at 150.
    outStrip.left = SInt16(boundary - 1);
    outStrip.right = SInt16(boundary + 2);
    // A column of one fixed width is never resized; when it is hidden (no width),
    // its boundary belongs to the nearest resizable column on its left.
    if (GetMinColWidth(column) == GetMaxColWidth(column))
    {
        if (GetColWidth(column) != 0)
            return 0;
        // Stops at 0 when no column to the left can be resized, which callers read as no boundary.
        while (column > 0 && GetMinColWidth(column) == GetMaxColWidth(column))
            --column;
    }
    return column;
}

SInt16 CResizableHeading::GetCursorAt(Point inPortPt)
{
    Rect strip;
    // Uses the same search as Click, so the resize cursor shows at the places where a drag can
    // find a column.
    return mResizingEnabled && FindResizeColumn(inPortPt, strip) != 0 ? mResizeCursorID : SInt16{0};
}

void CResizableHeading::Click(SMouseDownEvent& ioMouseDown)
{
    CResizerTrackerView* tracker = nullptr;
    // Takes the nearest tracker among the enclosing views. Without one, the click is handled as an
    // ordinary heading click.
    for (LView* view = mSuperView; view && !tracker; view = view->GetSuperView())
        tracker = dynamic_cast<CResizerTrackerView*>(view);
    Rect strip;
    TableIndexT column = 0;
    if (tracker && mResizingEnabled && IsVisible() && IsEnabled())
        column = FindResizeColumn(ioMouseDown.wherePort, strip);
    if (column == 0)
    {
        CHeadingTable::Click(ioMouseDown);
        return;
    }
    // Must be set before CalcResizeLimit, which reads it, and it stays set for ResizeColumnBy
    // during the drag.
    mResizeColumn = column;
    LRegion limit;
    CalcResizeLimit(limit);
    // The strip is converted to port coordinates, which the mouse point and the limit already use.
    Point topLeft{strip.top, strip.left};
    Point bottomRight{strip.bottom, strip.right};
    LocalToPortPoint(topLeft);
    LocalToPortPoint(bottomRight);
    tracker->TrackResizer(ioMouseDown.wherePort, CResizerTrackerView::kHorizontal, this,
                          Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h}, limit, mLiveResizing);
}

void CResizableHeading::CalcResizeLimit(LRegion& outRegion)
{
    Rect limit;
    CalcPortFrameRect(limit);
    if (LTableView* linked = GetLinkedTable())
    {
        Rect table;
        linked->CalcPortFrameRect(table);
        // The limit spans the heading and its linked table together, so the drag area reaches over
        // the table's rows too.
        limit = LRegion::Union(LRegion(limit), LRegion(table)).Bounds();
    }
    Rect cell;
    GetLocalCellRect(STableCell(1, mResizeColumn), cell);
    Point left{cell.top, cell.left};
    LocalToPortPoint(left);
    // The limits count from the column's left edge: with that edge at 100, a minimum of 40 and a
    // maximum of 200, the area runs from 140 to 300, or less far if the frames end sooner.
    limit.left = SInt16(left.h + GetMinColWidth(mResizeColumn));
    if (const UInt16 maximum = GetMaxColWidth(mResizeColumn);
        maximum != kNoMaximum && left.h + maximum < limit.right)
        limit.right = SInt16(left.h + maximum);
    outRegion = LRegion(limit);
}

bool CResizableHeading::ResizeColumnBy(Point inFrom, Point inTo)
{
    if (mResizeColumn == 0 || mResizeColumn > mCols || inFrom.h == inTo.h)
        return false;
    // Worked out in 32 bits and clamped before the cast. A width of 30 dragged 50 to the left
    // gives -20, which becomes 0 here and is then raised to the column's minimum by SetColWidth;
    // cast directly, it would be 65516.
    const SInt32 width =
        std::clamp<SInt32>(SInt32(GetColWidth(mResizeColumn)) + (inTo.h - inFrom.h), 0, 0xFFFF);
    SetColWidth(UInt16(width), mResizeColumn, mResizeColumn);
    return true;
}

void CResizableHeading::BeginResize(Point inStart)
{
    mStartPoint = inStart;
}

void CResizableHeading::TrackResize(Point inPrevious, Point inCurrent, const LRegion&)
{
    if (!mLiveResizing)
        return;
    // Each step adds only the distance since the previous point, as the earlier steps are already
    // in the width.
    ResizeColumnBy(inPrevious, inCurrent);
    if (mSuperView)
    {
        // The whole superview is redrawn at once, so views beside the heading follow the new width
        // during the drag.
        mSuperView->Refresh();
        mSuperView->UpdatePort();
    }
}

void CResizableHeading::EndResize(Point inEnd)
{
    // Applies the whole distance in one go: from 300 to 340 the column grows by 40, within its
    // limits. In live mode the steps have already done this, and doing it again would count the
    // drag twice.
    if (!mLiveResizing)
        ResizeColumnBy(mStartPoint, inEnd);
    mStartPoint = Point{};
}
