/*
 * Works out cell positions from row heights and column widths, and finds the cell under an image
 * point. No position is stored: each edge is summed from the two size vectors when asked for, so
 * changing, inserting or removing a size needs no further bookkeeping here. Rows and columns count
 * from 1 for callers and from 0 in the vectors, and 0 as a result means no row or column.
 */
#include "LTableGeometry.h"

#include <algorithm>
#include <numeric>

bool LTableGeometry::GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const
{
    outCell = STableCell(GetRowHitBy(inImagePt.v), GetColHitBy(inImagePt.h));
    if (outCell.IsNullCell())
    {
        // The two lookups run separately, so the reset keeps a leftover row or column number from
        // reaching the caller together with false.
        outCell = STableCell();
        return false;
    }
    return true;
}

LTableMultiGeometry::LTableMultiGeometry(LTableView* inTableView, UInt16 inColWidth, UInt16 inRowHeight)
    : LTableGeometry(inTableView), mDefaultColWidth(inColWidth), mDefaultRowHeight(inRowHeight)
{
}

// Adds up the heights of the rows before inRow. With heights 20, 30 and 20, row 3 starts at 50 and
// row 4, one past the last, gives the far edge 70. Row 0 counts as row 1, and larger numbers stop
// at the far edge.
SInt32 LTableMultiGeometry::RowTop(TableIndexT inRow) const
{
    const std::size_t end = std::min<std::size_t>(inRow ? inRow - 1 : 0, mRowHeights.size());
    return std::accumulate(mRowHeights.begin(), mRowHeights.begin() + std::ptrdiff_t(end), SInt32(0));
}

SInt32 LTableMultiGeometry::ColLeft(TableIndexT inCol) const
{
    const std::size_t end = std::min<std::size_t>(inCol ? inCol - 1 : 0, mColWidths.size());
    return std::accumulate(mColWidths.begin(), mColWidths.begin() + std::ptrdiff_t(end), SInt32(0));
}

void LTableMultiGeometry::GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop,
                                             SInt32& outRight, SInt32& outBottom) const
{
    outLeft = ColLeft(inCell.col);
    outTop = RowTop(inCell.row);
    // A column or row that does not exist has size 0, so its bounds come out with no width or no
    // height.
    outRight = outLeft + GetColWidth(inCell.col);
    outBottom = outTop + GetRowHeight(inCell.row);
}

namespace
{
// The 1-based index of the size whose span holds inPosition; 0 when none does.
TableIndexT IndexHitBy(const std::vector<UInt16>& inSizes, SInt32 inPosition)
{
    if (inPosition < 0)
        return 0;
    // Each span includes its first coordinate and excludes its end: with sizes 20 and 30, position
    // 19 gives 1, 20 gives 2 and 50 gives 0. An entry of size 0 is never hit, because it does not
    // move the edge.
    SInt32 edge = 0;
    for (std::size_t i = 0; i < inSizes.size(); ++i)
    {
        edge += inSizes[i];
        if (inPosition < edge)
            return TableIndexT(i + 1);
    }
    return 0;
}
} // namespace

TableIndexT LTableMultiGeometry::GetRowHitBy(SInt32 inImageV) const
{
    return IndexHitBy(mRowHeights, inImageV);
}

TableIndexT LTableMultiGeometry::GetColHitBy(SInt32 inImageH) const
{
    return IndexHitBy(mColWidths, inImageH);
}

void LTableMultiGeometry::GetTableDimensions(UInt32& outWidth, UInt32& outHeight) const
{
    // The start value sets the type of the sum; starting from a 16-bit zero would wrap past 65535.
    outWidth = std::accumulate(mColWidths.begin(), mColWidths.end(), UInt32(0));
    outHeight = std::accumulate(mRowHeights.begin(), mRowHeights.end(), UInt32(0));
}

UInt16 LTableMultiGeometry::GetRowHeight(TableIndexT inRow) const
{
    return inRow >= 1 && inRow <= mRowHeights.size() ? mRowHeights[inRow - 1] : 0;
}

void LTableMultiGeometry::SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow)
{
    // Both ends of the range are included. Starting at 1 or later keeps row - 1 from wrapping
    // below zero, and rows past the last are ignored.
    for (TableIndexT row = std::max<TableIndexT>(inFromRow, 1); row <= inToRow && row <= mRowHeights.size();
         ++row)
        mRowHeights[row - 1] = inHeight;
}

UInt16 LTableMultiGeometry::GetColWidth(TableIndexT inCol) const
{
    return inCol >= 1 && inCol <= mColWidths.size() ? mColWidths[inCol - 1] : 0;
}

void LTableMultiGeometry::SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol)
{
    for (TableIndexT col = std::max<TableIndexT>(inFromCol, 1); col <= inToCol && col <= mColWidths.size();
         ++col)
        mColWidths[col - 1] = inWidth;
}

void LTableMultiGeometry::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow)
{
    const std::size_t at = std::min<std::size_t>(inAfterRow, mRowHeights.size());
    mRowHeights.insert(mRowHeights.begin() + std::ptrdiff_t(at), inHowMany, mDefaultRowHeight);
}

void LTableMultiGeometry::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow)
{
    if (inFromRow < 1 || inFromRow > mRowHeights.size())
        return;
    // Erasing past the end is undefined, so the count is cut to the rows left: of 5 rows, removing
    // 10 from row 4 erases 5 - 3 = 2.
    const std::size_t count = std::min<std::size_t>(inHowMany, mRowHeights.size() - (inFromRow - 1));
    const auto first = mRowHeights.begin() + std::ptrdiff_t(inFromRow - 1);
    mRowHeights.erase(first, first + std::ptrdiff_t(count));
}

void LTableMultiGeometry::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol)
{
    const std::size_t at = std::min<std::size_t>(inAfterCol, mColWidths.size());
    mColWidths.insert(mColWidths.begin() + std::ptrdiff_t(at), inHowMany, mDefaultColWidth);
}

void LTableMultiGeometry::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol)
{
    if (inFromCol < 1 || inFromCol > mColWidths.size())
        return;
    const std::size_t count = std::min<std::size_t>(inHowMany, mColWidths.size() - (inFromCol - 1));
    const auto first = mColWidths.begin() + std::ptrdiff_t(inFromCol - 1);
    mColWidths.erase(first, first + std::ptrdiff_t(count));
}
