/*
 * Keeps a grid of cells in step with the three parts it owns and turns clicks, drawing and
 * accessibility requests into calls on them. A change in rows or columns updates the table's own
 * count first, then the parts, then notes the change for assistive technology and resizes the
 * image from the geometry. A click goes through the geometry's hit test to the selector and then
 * to ClickCell, while Draw walks the visible cells and paints the selection over each selected
 * one. Each part may be null, so methods that need a part test for it and fall back to doing
 * nothing or to an empty answer. Rows and columns count from 1, and IsValidCell guards most ways
 * in.
 */
#include "LTableView.h"

#include "LCommander.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LTableStorage.h"

#include <algorithm>
#include <vector>

LTableView::LTableView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo)
    : LView(inPaneInfo, inViewInfo)
{
}

LTableView::LTableView(LStream* inStream) : LView(inStream) {}

LTableView::~LTableView()
{
    // The follower holds a link to this table, so it is told while the geometry, selector and
    // storage still exist and it can still ask for them.
    if (mScrollFollower)
        mScrollFollower->LeaderGone();
    delete mTableStorage;
    delete mTableSelector;
    delete mTableGeometry;
}

void LTableView::SetTableGeometry(LTableGeometry* inGeometry)
{
    // Setting the part already in place must return here: the delete below would otherwise destroy
    // the object about to be installed. SetTableSelector and SetTableStorage keep the same rule.
    // The image keeps its size until something calls AdjustImageSize.
    if (inGeometry == mTableGeometry)
        return;
    delete mTableGeometry;
    mTableGeometry = inGeometry;
}

void LTableView::SetTableSelector(LTableSelector* inSelector)
{
    if (inSelector == mTableSelector)
        return;
    delete mTableSelector;
    mTableSelector = inSelector;
}

void LTableView::SetTableStorage(LTableStorage* inStorage)
{
    if (inStorage == mTableStorage)
        return;
    delete mTableStorage;
    mTableStorage = inStorage;
}

void LTableView::GetTableSize(TableIndexT& outRows, TableIndexT& outCols) const
{
    outRows = mRows;
    outCols = mCols;
}

void LTableView::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr,
                            UInt32 inDataSize, Boolean inRefresh)
{
    if (inHowMany == 0)
        return;
    // Past the end means at the end: with 5 rows, inserting 2 after row 9 becomes after row 5, and
    // the new rows are 6 and 7. The parts and the accessibility note all get this clamped row.
    inAfterRow = std::min(inAfterRow, mRows);
    // The count grows before the parts are told, so a part that asks the table for its size during
    // its own InsertRows sees the new one.
    mRows += inHowMany;
    if (mTableGeometry)
        mTableGeometry->InsertRows(inHowMany, inAfterRow);
    if (mTableSelector)
        mTableSelector->InsertRows(inHowMany, inAfterRow);
    if (mTableStorage)
        mTableStorage->InsertRows(inHowMany, inAfterRow, inDataPtr, inDataSize);
    NoteAccessibleChange({SAccessibleTableChange::kRowsInserted, inAfterRow, inHowMany});
    // Passes false because the single Refresh below, if wanted, covers both the new cells and the
    // new image size.
    AdjustImageSize(false);
    if (inRefresh)
        Refresh();
}

void LTableView::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                            UInt32 inDataSize, Boolean inRefresh)
{
    if (inHowMany == 0)
        return;
    // Clamped as in InsertRows: 0 puts the columns at the left edge, and a value past the last
    // column appends them.
    inAfterCol = std::min(inAfterCol, mCols);
    mCols += inHowMany;
    if (mTableGeometry)
        mTableGeometry->InsertCols(inHowMany, inAfterCol);
    if (mTableSelector)
        mTableSelector->InsertCols(inHowMany, inAfterCol);
    if (mTableStorage)
        mTableStorage->InsertCols(inHowMany, inAfterCol, inDataPtr, inDataSize);
    NoteAccessibleChange({SAccessibleTableChange::kColsInserted, inAfterCol, inHowMany});
    AdjustImageSize(false);
    if (inRefresh)
        Refresh();
}

void LTableView::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow, Boolean inRefresh)
{
    if (!IsValidRow(inFromRow) || inHowMany == 0)
        return;
    // Limits the count to the rows that exist from inFromRow on: with 10 rows, removing 5 from row
    // 8 gives min(5, 10 - 8 + 1) = 3. Without it the unsigned mRows could wrap below zero.
    inHowMany = std::min<UInt32>(inHowMany, mRows - inFromRow + 1);
    mRows -= inHowMany;
    if (mTableGeometry)
        mTableGeometry->RemoveRows(inHowMany, inFromRow);
    if (mTableStorage)
        mTableStorage->RemoveRows(inHowMany, inFromRow);
    // The note names the first removed row, whereas the one for an insertion names the row before
    // the new ones.
    NoteAccessibleChange({SAccessibleTableChange::kRowsRemoved, inFromRow, inHowMany});
    // Last: a lost selection is told to the table, which may look at the cells.
    if (mTableSelector)
        mTableSelector->RemoveRows(inHowMany, inFromRow);
    AdjustImageSize(false);
    if (inRefresh)
        Refresh();
}

void LTableView::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol, Boolean inRefresh)
{
    if (!IsValidCol(inFromCol) || inHowMany == 0)
        return;
    // The same limit as for rows, so removing from column 1 with a count of mCols or more leaves
    // exactly 0 columns.
    inHowMany = std::min<UInt32>(inHowMany, mCols - inFromCol + 1);
    mCols -= inHowMany;
    if (mTableGeometry)
        mTableGeometry->RemoveCols(inHowMany, inFromCol);
    if (mTableStorage)
        mTableStorage->RemoveCols(inHowMany, inFromCol);
    NoteAccessibleChange({SAccessibleTableChange::kColsRemoved, inFromCol, inHowMany});
    // Last: a lost selection is told to the table, which may look at the cells.
    if (mTableSelector)
        mTableSelector->RemoveCols(inHowMany, inFromCol);
    AdjustImageSize(false);
    if (inRefresh)
        Refresh();
}

void LTableView::SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize)
{
    // Storage sees only cells inside the table. An invalid cell is ignored without a note or a
    // redraw.
    if (mTableStorage && IsValidCell(inCell))
    {
        mTableStorage->SetCellData(inCell, inDataPtr, inDataSize);
        NoteAccessibleChange({SAccessibleTableChange::kCellText, inCell.row, 1});
        RefreshCell(inCell);
    }
}

void LTableView::GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const
{
    // The else branch sets the size to 0, so a caller that reads ioDataSize afterwards finds an
    // empty cell rather than its own buffer size. The buffer itself is left untouched.
    if (mTableStorage && IsValidCell(inCell))
        mTableStorage->GetCellData(inCell, outDataPtr, ioDataSize);
    else
        ioDataSize = 0;
}

UInt16 LTableView::GetRowHeight(TableIndexT inRow) const
{
    return mTableGeometry ? mTableGeometry->GetRowHeight(inRow) : 0;
}

void LTableView::SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow)
{
    if (!mTableGeometry)
        return;
    // New heights move every row below them, so the image is resized and the whole view redrawn,
    // not just the rows in the range.
    mTableGeometry->SetRowHeight(inHeight, inFromRow, inToRow);
    AdjustImageSize(false);
    Refresh();
}

UInt16 LTableView::GetColWidth(TableIndexT inCol) const
{
    return mTableGeometry ? mTableGeometry->GetColWidth(inCol) : 0;
}

void LTableView::SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol)
{
    if (!mTableGeometry)
        return;
    mTableGeometry->SetColWidth(inWidth, inFromCol, inToCol);
    AdjustImageSize(false);
    Refresh();
}

void LTableView::GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop,
                                    SInt32& outRight, SInt32& outBottom) const
{
    // Cleared first so that a table without a geometry reports an empty rectangle at the image's
    // origin.
    outLeft = outTop = outRight = outBottom = 0;
    if (mTableGeometry)
        mTableGeometry->GetImageCellBounds(inCell, outLeft, outTop, outRight, outBottom);
}

Boolean LTableView::GetLocalCellRect(const STableCell& inCell, Rect& outRect) const
{
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
    GetImageCellBounds(inCell, left, top, right, bottom);
    Point topLeft;
    Point bottomRight;
    ImageToLocalPoint(SPoint32{left, top}, topLeft);
    ImageToLocalPoint(SPoint32{right, bottom}, bottomRight);
    // Filled in before the validity test, so outRect is set even when the result is false. Callers
    // that only need the position, such as GetAccessibleCellRect, can ignore the result.
    outRect = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    if (!IsValidCell(inCell))
        return false;
    // In the frame when the cell's image rectangle meets the frame's part of the image.
    return right > mScrollPosition.h && left < mScrollPosition.h + mFrameSize.width &&
           bottom > mScrollPosition.v && top < mScrollPosition.v + mFrameSize.height;
}

Boolean LTableView::GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const
{
    // Resets the caller's cell before the hit test. The geometry's answer is checked against the
    // table's own counts too, so true means a cell that exists.
    outCell = STableCell();
    return mTableGeometry && mTableGeometry->GetCellHitBy(inImagePt, outCell) && IsValidCell(outCell);
}

void LTableView::AdjustImageSize(Boolean inRefresh)
{
    // Every change to the grid ends here, which is why one flag is enough to hold back resizing
    // during a batch of insertions.
    if (mDeferAdjustment || !mTableGeometry)
        return;
    UInt32 width = 0;
    UInt32 height = 0;
    mTableGeometry->GetTableDimensions(width, height);
    ResizeImageTo(SInt32(width), SInt32(height), inRefresh);
}

void LTableView::SetDeferAdjustment(bool inDefer)
{
    if (inDefer == mDeferAdjustment)
        return;
    // The flag must change before AdjustImageSize runs, as that method returns at once while it is
    // set. Setting the same value again does nothing, so deferrals do not nest: the first false
    // ends them.
    mDeferAdjustment = inDefer;
    if (!inDefer)
        AdjustImageSize(true);
}

void LTableView::ScrollCellIntoFrame(const STableCell& inCell)
{
    if (!IsValidCell(inCell))
        return;
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
    GetImageCellBounds(inCell, left, top, right, bottom);
    // Works out one axis. With the scroll at 100 and a frame of 50, a cell at 160 to 180 gives 180
    // - 50 = 130, one at 90 to 110 gives 90, and one at 110 to 130 leaves 100. A cell longer than
    // the frame takes its near edge, tested first so that its far edge cannot win.
    const auto into = [](SInt32 inScroll, SInt32 inFrame, SInt32 inNear, SInt32 inFar)
    {
        if (inNear < inScroll || inFar - inNear > inFrame)
            return inNear;
        if (inFar > inScroll + inFrame)
            return inFar - inFrame;
        return inScroll;
    };
    ScrollImageTo(into(mScrollPosition.h, mFrameSize.width, left, right),
                  into(mScrollPosition.v, mFrameSize.height, top, bottom), true);
}

void LTableView::ScrollImageTo(SInt32 inLeft, SInt32 inTop, Boolean inRefresh)
{
    // The table scrolls before its follower is told. Only the horizontal position is passed on,
    // since the follower moves sideways only.
    LView::ScrollImageTo(inLeft, inTop, inRefresh);
    if (mScrollFollower)
        mScrollFollower->LeaderScrolledTo(inLeft, inRefresh);
}

Boolean LTableView::CellIsSelected(const STableCell& inCell) const
{
    return mTableSelector && mTableSelector->CellIsSelected(inCell);
}

STableCell LTableView::GetFirstSelectedCell() const
{
    return mTableSelector ? mTableSelector->GetFirstSelectedCell() : STableCell();
}

void LTableView::SelectCell(const STableCell& inCell)
{
    // Only valid cells may be selected, but UnselectCell passes its cell on unchecked.
    if (mTableSelector && IsValidCell(inCell))
        mTableSelector->SelectCell(inCell);
}

void LTableView::UnselectCell(const STableCell& inCell)
{
    if (mTableSelector)
        mTableSelector->UnselectCell(inCell);
}

void LTableView::SelectAllCells()
{
    if (mTableSelector)
        mTableSelector->SelectAllCells();
}

void LTableView::UnselectAllCells()
{
    if (mTableSelector)
        mTableSelector->UnselectAllCells();
}

void LTableView::SelectionChanged()
{
    // Noted with row 0 and count 0, as the change names no particular rows.
    NoteAccessibleChange({SAccessibleTableChange::kSelection, 0, 0});
    Refresh();
}

void LTableView::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    // LTableView is not a commander itself, so the cast succeeds only for a derived class that
    // also inherits LCommander. The target changes before the selection does, and even when the
    // click misses every cell.
    if (auto* commander = dynamic_cast<LCommander*>(this); commander && !commander->IsTarget())
        LCommander::SwitchTarget(commander);
    SPoint32 imagePt;
    LocalToImagePoint(inMouseDown.whereLocal, imagePt);
    STableCell cell;
    // A click outside the cells reaches neither the selector nor ClickCell, so the selection stays
    // as it was.
    if (GetCellHitBy(imagePt, cell) && ClickSelect(cell, inMouseDown))
        ClickCell(cell, inMouseDown);
}

Boolean LTableView::ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    if (mTableSelector)
        mTableSelector->ClickSelect(inCell, inMouseDown);
    // True even without a selector, so ClickCell still gets the click. An override returns false
    // to keep it from ClickCell.
    return true;
}

void LTableView::Draw(LCanvas& inCanvas)
{
    if (!mTableGeometry || mRows == 0 || mCols == 0)
        return;
    const SInt32 frameRight = mScrollPosition.h + mFrameSize.width;
    const SInt32 frameBottom = mScrollPosition.v + mFrameSize.height;
    // The hit test finds the row at the frame's top edge, so rows scrolled off above are skipped.
    // A result of 0 is raised to 1 because cells count from 1.
    const TableIndexT firstRow = std::max<TableIndexT>(1, mTableGeometry->GetRowHitBy(mScrollPosition.v));
    const TableIndexT firstCol = std::max<TableIndexT>(1, mTableGeometry->GetColHitBy(mScrollPosition.h));
    SInt32 left0 = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
    // The one bounds query gives the start of the first visible cell, which may lie above or left
    // of the frame. left0 is kept apart from left so that each row can start again from it.
    GetImageCellBounds(STableCell(firstRow, firstCol), left0, top, right, bottom);
    // Rows and columns are walked by adding their sizes: the geometry's bounds of
    // one cell may cost a walk over every row before it.
    for (TableIndexT row = firstRow; row <= mRows && top < frameBottom; ++row)
    {
        const SInt32 height = GetRowHeight(row);
        SInt32 left = left0;
        for (TableIndexT col = firstCol; col <= mCols && left < frameRight; ++col)
        {
            const SInt32 width = GetColWidth(col);
            const STableCell cell(row, col);
            Point topLeft;
            Point bottomRight;
            ImageToLocalPoint(SPoint32{left, top}, topLeft);
            ImageToLocalPoint(SPoint32{left + width, top + height}, bottomRight);
            const Rect local{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
            DrawCell(inCanvas, cell, local);
            // Comes after DrawCell so that the selection lies over the contents.
            if (CellIsSelected(cell))
                HiliteCell(inCanvas, cell, local);
            left += width;
        }
        top += height;
    }
}

void LTableView::HiliteCell(LCanvas& inCanvas, const STableCell&, const Rect& inLocalRect)
{
    inCanvas.DrawSelection(inLocalRect, IsActive());
}

void LTableView::RefreshCell(const STableCell&)
{
    // The peer redraws the whole visible part of a table: one cell costs the same.
    Refresh();
}

void LTableView::RefreshRow(TableIndexT)
{
    Refresh();
}

void LTableView::ActivateSelf()
{
    Refresh();
}

void LTableView::DeactivateSelf()
{
    Refresh();
}

std::string LTableView::GetCellAccessibleText(const STableCell& inCell) const
{
    if (!mTableStorage || !IsValidCell(inCell))
        return std::string();
    UInt32 size = 0;
    // A null buffer asks for the size alone. The second call then fills a buffer of just that
    // length, and size is again the cell's size when the text is made from it.
    mTableStorage->GetCellData(inCell, nullptr, size);
    std::vector<UInt8> data(size);
    mTableStorage->GetCellData(inCell, data.data(), size);
    return AccessibleTextOfCellData(data.data(), size);
}

LPane* LTableView::GetColumnHeaderPane(TableIndexT inCol) const
{
    return mScrollFollower && IsValidCol(inCol) ? mScrollFollower->GetColumnHeaderPane(inCol) : nullptr;
}

bool LTableView::GetAccessibleCellRect(const STableCell& inCell, Rect& outRect) const
{
    if (!IsValidCell(inCell))
        return false;
    // The result is ignored on purpose: a cell scrolled out of the frame still has a rectangle to
    // report.
    GetLocalCellRect(inCell, outRect);
    return true;
}

bool LTableView::IsAccessibleRowSelected(TableIndexT inRow) const
{
    if (!IsValidRow(inRow))
        return false;
    // One selected cell makes the whole row count as selected, whatever kind of selector is in
    // place.
    for (TableIndexT col = 1; col <= mCols; ++col)
        if (CellIsSelected(STableCell(inRow, col)))
            return true;
    return false;
}

bool LTableView::AllowsMultipleRowSelection() const
{
    // The selector's type decides. The cast of a null selector is null too, so a table without one
    // answers false.
    return dynamic_cast<LTableRowSelector*>(mTableSelector) != nullptr;
}

bool LTableView::SelectAccessibleRow(TableIndexT inRow, bool inExtend)
{
    if (!mTableSelector || !IsValidRow(inRow) || mCols == 0)
        return false;
    // Extending needs a selector that takes several rows. With any other, the old selection is
    // cleared first even when inExtend is true.
    if (!inExtend || !AllowsMultipleRowSelection())
        UnselectAllCells();
    SelectCell(STableCell(inRow, 1));
    // Reads the selection back instead of assuming success, since SelectCell is virtual and the
    // selector has the last word.
    return IsAccessibleRowSelected(inRow);
}

bool LTableView::UnselectAccessibleRow(TableIndexT inRow)
{
    if (!mTableSelector || !IsAccessibleRowSelected(inRow))
        return false;
    // Every column is cleared because a single cell left selected would keep the row selected.
    for (TableIndexT col = 1; col <= mCols; ++col)
        UnselectCell(STableCell(inRow, col));
    return !IsAccessibleRowSelected(inRow);
}

bool LTableView::UnselectAllAccessibleRows()
{
    if (!mTableSelector)
        return false;
    UnselectAllCells();
    return true;
}

bool LTableView::SelectAllAccessibleRows()
{
    if (!AllowsMultipleRowSelection())
        return false;
    SelectAllCells();
    return true;
}
