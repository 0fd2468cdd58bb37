/*
 * Holds a grid of equal-sized cells in one byte buffer, row after row, and draws it, hit-tests it
 * and keeps one selected cell in it. Rows and columns count from 1, and a cell with row and column
 * 0 means no selection. Changes to the row or column count rework the buffer, shift or clear the
 * selection, note the change for accessibility, then resize the image and refresh. A click goes
 * from ClickSelf through GetCellHitBy and ClickRow to SelectCell; although one cell is stored, its
 * whole row is highlighted.
 */
#include "LTable.h"

#include "LStream.h"

#include <algorithm>
#include <cstring>

LTable::LTable(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, TableIndexT inRows,
               TableIndexT inCols, UInt16 inRowHeight, UInt16 inColWidth, UInt32 inCellDataSize)
    : LView(inPaneInfo, inViewInfo), mRowHeight(inRowHeight), mColWidth(inColWidth),
      mCellDataSize(inCellDataSize)
{
    // Columns come first, so that InsertRows already knows the full length of a row.
    InsertCols(inCols, 0, nullptr);
    InsertRows(inRows, 0, nullptr);
}

LTable::LTable(LStream* inStream) : LView(inStream)
{
    SInt32 rows = 0;
    SInt32 cols = 0;
    SInt16 rowHeight = 0;
    SInt16 colWidth = 0;
    SInt32 cellDataSize = 0;
    *inStream >> rows >> cols >> rowHeight >> colWidth >> cellDataSize;
    // Negative sizes become 0; cast straight to unsigned, -1 would turn into 65535.
    mRowHeight = UInt16(std::max<SInt16>(rowHeight, 0));
    mColWidth = UInt16(std::max<SInt16>(colWidth, 0));
    // Needed before the insertions below, which size the buffer from it.
    mCellDataSize = UInt32(std::max<SInt32>(cellDataSize, 0));
    InsertCols(TableIndexT(std::max<SInt32>(cols, 0)), 0, nullptr);
    InsertRows(TableIndexT(std::max<SInt32>(rows, 0)), 0, nullptr);
}

void LTable::GetTableSize(TableIndexT& outRows, TableIndexT& outCols) const
{
    outRows = mRows;
    outCols = mCols;
}

bool LTable::IsValidCell(const STableCell& inCell) const
{
    return inCell.row >= 1 && inCell.row <= mRows && inCell.col >= 1 && inCell.col <= mCols;
}

void LTable::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inCellData)
{
    if (inHowMany == 0)
        return;
    // 0 inserts above the first row; a number past the end appends.
    inAfterRow = std::min(inAfterRow, mRows);
    // One row serves as the pattern for all the new ones: each of its cells gets the same data, or
    // zeros when none is given.
    std::vector<UInt8> rowData(std::size_t(mCols) * mCellDataSize, 0);
    if (inCellData && mCellDataSize)
        for (TableIndexT col = 0; col < mCols; ++col)
            std::memcpy(rowData.data() + std::size_t(col) * mCellDataSize, inCellData, mCellDataSize);
    const std::size_t rowBytes = rowData.size();
    auto at = mData.begin() + std::ptrdiff_t(std::size_t(inAfterRow) * rowBytes);
    // Inserting may reallocate the buffer, so the position is taken anew from each insert's
    // result.
    for (UInt32 i = 0; i < inHowMany; ++i)
        at = mData.insert(at, rowData.begin(), rowData.end()) + std::ptrdiff_t(rowBytes);
    mRows += inHowMany;
    // A selection below the insertion stays with its data: with row 3 selected, 2 rows inserted
    // after row 1 make it row 5. No selection (row 0) is never moved.
    if (mSelectedCell.row > inAfterRow)
        mSelectedCell.row += inHowMany;
    NoteAccessibleChange({SAccessibleTableChange::kRowsInserted, inAfterRow, inHowMany});
    AdjustImageSize();
    Refresh();
}

void LTable::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inCellData)
{
    if (inHowMany == 0)
        return;
    inAfterCol = std::min(inAfterCol, mCols);
    std::vector<UInt8> cells(std::size_t(inHowMany) * mCellDataSize, 0);
    if (inCellData && mCellDataSize)
        for (UInt32 i = 0; i < inHowMany; ++i)
            std::memcpy(cells.data() + std::size_t(i) * mCellDataSize, inCellData, mCellDataSize);
    // A new column touches every row, so the buffer is rebuilt: the cells left of the insertion,
    // the new cells, then the rest. With 3 columns of 4 bytes and one inserted after column 1,
    // each row copies 4 bytes, adds 4 and copies 8.
    std::vector<UInt8> data;
    data.reserve(std::size_t(mRows) * (mCols + inHowMany) * mCellDataSize);
    const std::size_t oldRowBytes = std::size_t(mCols) * mCellDataSize;
    const std::size_t before = std::size_t(inAfterCol) * mCellDataSize;
    for (TableIndexT row = 0; row < mRows; ++row)
    {
        const auto rowStart = mData.begin() + std::ptrdiff_t(row * oldRowBytes);
        data.insert(data.end(), rowStart, rowStart + std::ptrdiff_t(before));
        data.insert(data.end(), cells.begin(), cells.end());
        data.insert(data.end(), rowStart + std::ptrdiff_t(before), rowStart + std::ptrdiff_t(oldRowBytes));
    }
    mData.swap(data);
    mCols += inHowMany;
    if (mSelectedCell.col > inAfterCol)
        mSelectedCell.col += inHowMany;
    NoteAccessibleChange({SAccessibleTableChange::kColsInserted, inAfterCol, inHowMany});
    AdjustImageSize();
    Refresh();
}

void LTable::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow)
{
    if (inHowMany == 0 || inFromRow < 1 || inFromRow > mRows)
        return;
    // Limited to the rows that exist: from row 8 of 10, a request for 5 removes 10 - 8 + 1 = 3.
    // The erase and the selection arithmetic below rely on this limit.
    inHowMany = std::min<UInt32>(inHowMany, mRows - inFromRow + 1);
    const std::size_t rowBytes = std::size_t(mCols) * mCellDataSize;
    const auto first = mData.begin() + std::ptrdiff_t((inFromRow - 1) * rowBytes);
    mData.erase(first, first + std::ptrdiff_t(inHowMany * rowBytes));
    mRows -= inHowMany;
    NoteAccessibleChange({SAccessibleTableChange::kRowsRemoved, inFromRow, inHowMany});
    // After removing 2 rows from row 3, a selection in row 5 moves to 3, one in row 3 or 4 is
    // cleared, and one above stays.
    if (mSelectedCell.row >= inFromRow + inHowMany)
        mSelectedCell.row -= inHowMany;
    else if (mSelectedCell.row >= inFromRow)
    {
        mSelectedCell = STableCell();
        NoteAccessibleChange({SAccessibleTableChange::kSelection, 0, 0});
    }
    AdjustImageSize();
    Refresh();
}

void LTable::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol)
{
    if (inHowMany == 0 || inFromCol < 1 || inFromCol > mCols)
        return;
    inHowMany = std::min<UInt32>(inHowMany, mCols - inFromCol + 1);
    std::vector<UInt8> data;
    const std::size_t oldRowBytes = std::size_t(mCols) * mCellDataSize;
    // Each row keeps the bytes before the cut and those after the gap. With 4 columns of 2 bytes,
    // removing 2 from column 2 gives a cut of 2 and a gap of 4, so bytes 0-1 and 6-7 remain.
    const std::size_t cut = std::size_t(inFromCol - 1) * mCellDataSize;
    const std::size_t gone = std::size_t(inHowMany) * mCellDataSize;
    for (TableIndexT row = 0; row < mRows; ++row)
    {
        const auto rowStart = mData.begin() + std::ptrdiff_t(row * oldRowBytes);
        data.insert(data.end(), rowStart, rowStart + std::ptrdiff_t(cut));
        data.insert(data.end(), rowStart + std::ptrdiff_t(cut + gone),
                    rowStart + std::ptrdiff_t(oldRowBytes));
    }
    mData.swap(data);
    mCols -= inHowMany;
    NoteAccessibleChange({SAccessibleTableChange::kColsRemoved, inFromCol, inHowMany});
    // The selection follows the same rule as in RemoveRows, by column.
    if (mSelectedCell.col >= inFromCol + inHowMany)
        mSelectedCell.col -= inHowMany;
    else if (mSelectedCell.col >= inFromCol)
    {
        mSelectedCell = STableCell();
        NoteAccessibleChange({SAccessibleTableChange::kSelection, 0, 0});
    }
    AdjustImageSize();
    Refresh();
}

void LTable::SetCellData(const STableCell& inCell, const void* inData)
{
    if (!IsValidCell(inCell) || mCellDataSize == 0)
        return;
    // Cells are numbered from 0 along the rows: in a table of 4 columns, row 2, column 3 is cell 1
    // * 4 + 2 = 6. Null data clears the cell to zeros.
    UInt8* cell = mData.data() + (std::size_t(inCell.row - 1) * mCols + (inCell.col - 1)) * mCellDataSize;
    if (inData)
        std::memcpy(cell, inData, mCellDataSize);
    else
        std::memset(cell, 0, mCellDataSize);
    NoteAccessibleChange({SAccessibleTableChange::kCellText, inCell.row, 1});
    RefreshCell(inCell);
}

void LTable::GetCellData(const STableCell& inCell, void* outData) const
{
    // For an invalid cell the caller's buffer is left untouched.
    if (!IsValidCell(inCell) || mCellDataSize == 0 || !outData)
        return;
    const UInt8* cell =
        mData.data() + (std::size_t(inCell.row - 1) * mCols + (inCell.col - 1)) * mCellDataSize;
    std::memcpy(outData, cell, mCellDataSize);
}

void LTable::SetCellDataSize(UInt32 inCellDataSize)
{
    if (inCellDataSize == mCellDataSize)
        return;
    const std::size_t cells = std::size_t(mRows) * mCols;
    std::vector<UInt8> data(cells * inCellDataSize, 0);
    // Each cell keeps its leading bytes: a larger size pads with zeros, a smaller one cuts off the
    // end.
    const std::size_t keep = std::min(inCellDataSize, mCellDataSize);
    for (std::size_t cell = 0; cell < cells; ++cell)
        std::memcpy(data.data() + cell * inCellDataSize, mData.data() + cell * mCellDataSize, keep);
    mData.swap(data);
    mCellDataSize = inCellDataSize;
}

void LTable::SetRowHeight(UInt16 inHeight)
{
    mRowHeight = inHeight;
    AdjustImageSize();
    Refresh();
}

void LTable::SetColWidth(UInt16 inWidth)
{
    mColWidth = inWidth;
    AdjustImageSize();
    Refresh();
}

void LTable::AdjustImageSize()
{
    // Has to run after a change of the counts or of the cell size, since the image's extent is
    // their product.
    ResizeImageTo(SInt32(mCols) * mColWidth, SInt32(mRows) * mRowHeight, false);
}

Boolean LTable::GetLocalCellRect(const STableCell& inCell, Rect& outRect) const
{
    // A row or column of 0 is placed like 1, which avoids unsigned wraparound; the result is still
    // false for such a cell.
    const SInt32 left = SInt32(inCell.col ? inCell.col - 1 : 0) * mColWidth;
    const SInt32 top = SInt32(inCell.row ? inCell.row - 1 : 0) * mRowHeight;
    Point topLeft;
    Point bottomRight;
    ImageToLocalPoint(SPoint32{left, top}, topLeft);
    ImageToLocalPoint(SPoint32{left + mColWidth, top + mRowHeight}, bottomRight);
    outRect = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    // The rectangle is filled in either way; the result says whether a valid cell overlaps the
    // visible frame. Merely touching does not count: with 50-wide columns scrolled by 100, column
    // 2 ends at 100 and is out of view.
    return IsValidCell(inCell) && left + mColWidth > mScrollPosition.h &&
           left < mScrollPosition.h + mFrameSize.width && top + mRowHeight > mScrollPosition.v &&
           top < mScrollPosition.v + mFrameSize.height;
}

Boolean LTable::GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const
{
    outCell = STableCell();
    // Negative points are refused before dividing, because division rounds toward zero and would
    // put them in row or column 1. Zero sizes would divide by zero.
    if (inImagePt.h < 0 || inImagePt.v < 0 || mRowHeight == 0 || mColWidth == 0)
        return false;
    // With rows 20 high, a point at 45 gives 45 / 20 + 1 = row 3.
    const STableCell cell(TableIndexT(inImagePt.v / mRowHeight + 1),
                          TableIndexT(inImagePt.h / mColWidth + 1));
    if (!IsValidCell(cell))
        return false;
    outCell = cell;
    return true;
}

void LTable::SelectCell(const STableCell& inCell)
{
    // An invalid cell becomes the null cell, so selecting one clears the selection.
    const STableCell cell = IsValidCell(inCell) ? inCell : STableCell();
    if (cell == mSelectedCell)
        return;
    // Done while mSelectedCell still names the old row.
    if (!mSelectedCell.IsNullCell())
        UnhiliteRow(mSelectedCell.row);
    mSelectedCell = cell;
    NoteAccessibleChange({SAccessibleTableChange::kSelection, 0, 0});
    if (!mSelectedCell.IsNullCell())
        RefreshCell(mSelectedCell);
}

void LTable::Draw(LCanvas& inCanvas)
{
    if (mRows == 0 || mCols == 0 || mRowHeight == 0 || mColWidth == 0)
        return;
    // Only cells in view are drawn. With rows 20 high, a scroll of 50 and a frame of 100, these
    // are rows 50 / 20 + 1 = 3 to 149 / 20 + 1 = 8. The - 1 leaves out a row that starts exactly
    // at the frame's bottom edge.
    const TableIndexT firstRow = TableIndexT(std::max<SInt32>(mScrollPosition.v, 0) / mRowHeight + 1);
    const TableIndexT lastRow = std::min<TableIndexT>(
        mRows, TableIndexT(std::max<SInt32>(mScrollPosition.v + mFrameSize.height - 1, 0) / mRowHeight + 1));
    const TableIndexT firstCol = TableIndexT(std::max<SInt32>(mScrollPosition.h, 0) / mColWidth + 1);
    const TableIndexT lastCol = std::min<TableIndexT>(
        mCols, TableIndexT(std::max<SInt32>(mScrollPosition.h + mFrameSize.width - 1, 0) / mColWidth + 1));
    for (TableIndexT row = firstRow; row <= lastRow; ++row)
        for (TableIndexT col = firstCol; col <= lastCol; ++col)
            DrawCellText(inCanvas, STableCell(row, col));
    // Comes after the cells, so the highlight is laid over their text.
    if (mSelectedCell.row >= firstRow && mSelectedCell.row <= lastRow)
        HiliteRow(inCanvas, mSelectedCell.row);
}

void LTable::RefreshCell(const STableCell&)
{
    // The peer redraws the whole visible part: one cell costs the same.
    Refresh();
}

void LTable::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    SPoint32 imagePt;
    LocalToImagePoint(inMouseDown.whereLocal, imagePt);
    STableCell cell;
    if (GetCellHitBy(imagePt, cell))
        ClickRow(cell, inMouseDown);
}

void LTable::ClickRow(const STableCell& inCell, const SMouseDownEvent&)
{
    SelectCell(inCell);
}

void LTable::HiliteRow(LCanvas& inCanvas, TableIndexT inRow)
{
    // Goes through every column, but GetLocalCellRect lets only the visible ones be painted.
    for (TableIndexT col = 1; col <= mCols; ++col)
        if (Rect rect; GetLocalCellRect(STableCell(inRow, col), rect))
            inCanvas.DrawSelection(rect, IsActive());
}

void LTable::UnhiliteRow(TableIndexT inRow)
{
    RefreshCell(STableCell(inRow, 1));
}

void LTable::ActivateSelf()
{
    // HiliteRow passes IsActive to the drawing, so the selection needs a redraw whenever that
    // changes. With nothing selected this still works, as RefreshCell ignores its cell.
    RefreshCell(mSelectedCell);
}

void LTable::DeactivateSelf()
{
    RefreshCell(mSelectedCell);
}

std::string LTable::GetCellAccessibleText(const STableCell& inCell) const
{
    if (!IsValidCell(inCell) || mCellDataSize == 0)
        return std::string();
    const UInt8* cell =
        mData.data() + (std::size_t(inCell.row - 1) * mCols + (inCell.col - 1)) * mCellDataSize;
    return AccessibleTextOfCellData(cell, mCellDataSize);
}

bool LTable::GetAccessibleCellRect(const STableCell& inCell, Rect& outRect) const
{
    if (!IsValidCell(inCell))
        return false;
    // The result is ignored on purpose: a valid cell scrolled out of view still has a rectangle to
    // report.
    GetLocalCellRect(inCell, outRect);
    return true;
}

bool LTable::IsAccessibleRowSelected(TableIndexT inRow) const
{
    // The lower limit keeps row 0 from matching an empty selection.
    return inRow >= 1 && mSelectedCell.row == inRow;
}

bool LTable::SelectAccessibleRow(TableIndexT inRow, bool)
{
    if (inRow < 1 || inRow > mRows || mCols == 0)
        return false;
    // Keeps the selected column, or takes column 1 when nothing was selected. The previous row is
    // always replaced, as there is a single selection.
    SelectCell(STableCell(inRow, mSelectedCell.col ? mSelectedCell.col : 1));
    return true;
}

bool LTable::UnselectAccessibleRow(TableIndexT inRow)
{
    if (!IsAccessibleRowSelected(inRow))
        return false;
    SelectCell(STableCell());
    return true;
}

bool LTable::UnselectAllAccessibleRows()
{
    // Succeeds even when nothing was selected; SelectCell then returns without a change.
    SelectCell(STableCell());
    return true;
}
