/*
 * Keeps a grid of pane pointers in step with the row and column sizes and lays each pane over its
 * cell. The overrides let the base class change the sizes first, then adjust the grid where rows
 * or columns come or go, and end in LayOutPanes. That method reads the sizes by grid index, so
 * grid and size vectors must agree by then.
 */
#include "LTablePaneHostingGeometry.h"

#include "LPane.h"

#include <algorithm>

void LTablePaneHostingGeometry::SetCellPane(const STableCell& inCell, LPane* inPane)
{
    if (inCell.row < 1 || inCell.row > mPanes.size() || inCell.col < 1 || inCell.col > mColWidths.size())
        return;
    // Only the pointer is replaced; the pane that was there is not deleted. A null pane empties
    // the cell. A stored pane must outlive its place in the grid, since every layout uses it.
    mPanes[inCell.row - 1][inCell.col - 1] = inPane;
    LayOutPanes();
}

LPane* LTablePaneHostingGeometry::GetCellPane(const STableCell& inCell) const
{
    if (inCell.row < 1 || inCell.row > mPanes.size() || inCell.col < 1 || inCell.col > mColWidths.size())
        return nullptr;
    return mPanes[inCell.row - 1][inCell.col - 1];
}

void LTablePaneHostingGeometry::LayOutPanes()
{
    // The edges are running sums, so one pass places all panes: with widths 40 and 60, a pane in
    // column 2 lies at left 40 and is 60 wide.
    SInt32 top = 0;
    for (std::size_t row = 0; row < mPanes.size(); ++row)
    {
        SInt32 left = 0;
        for (std::size_t col = 0; col < mPanes[row].size(); ++col)
        {
            if (LPane* pane = mPanes[row][col])
            {
                pane->PlaceInSuperImageAt(left, top, true);
                pane->ResizeFrameTo(SInt16(mColWidths[col]), SInt16(mRowHeights[row]), true);
            }
            left += mColWidths[col];
        }
        top += mRowHeights[row];
    }
}

void LTablePaneHostingGeometry::SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow)
{
    LTableMultiGeometry::SetRowHeight(inHeight, inFromRow, inToRow);
    LayOutPanes();
}

void LTablePaneHostingGeometry::SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol)
{
    LTableMultiGeometry::SetColWidth(inWidth, inFromCol, inToCol);
    LayOutPanes();
}

void LTablePaneHostingGeometry::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow)
{
    LTableMultiGeometry::InsertRows(inHowMany, inAfterRow);
    const std::size_t at = std::min<std::size_t>(inAfterRow, mPanes.size());
    // New rows need one empty slot per column, because cell lookups check the column against
    // mColWidths and then index the row directly.
    mPanes.insert(mPanes.begin() + std::ptrdiff_t(at), inHowMany,
                  std::vector<LPane*>(mColWidths.size(), nullptr));
    LayOutPanes();
}

void LTablePaneHostingGeometry::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow)
{
    LTableMultiGeometry::RemoveRows(inHowMany, inFromRow);
    if (inFromRow >= 1 && inFromRow <= mPanes.size())
    {
        const std::size_t count = std::min<std::size_t>(inHowMany, mPanes.size() - (inFromRow - 1));
        const auto first = mPanes.begin() + std::ptrdiff_t(inFromRow - 1);
        // The pointers are copied out and erased before any pane is deleted, so the grid no longer
        // holds a pane while its destructor runs.
        std::vector<std::vector<LPane*>> gone(first, first + std::ptrdiff_t(count));
        mPanes.erase(first, first + std::ptrdiff_t(count));
        for (const auto& row : gone)
            for (LPane* pane : row)
                delete pane;
    }
    LayOutPanes();
}

void LTablePaneHostingGeometry::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol)
{
    // Taken before the base class widens mColWidths. With 3 columns and 2 inserted after 9, this
    // gives 3; afterwards it would give 5, past the end of each 3-slot row.
    const std::size_t at = std::min<std::size_t>(inAfterCol, mColWidths.size());
    LTableMultiGeometry::InsertCols(inHowMany, inAfterCol);
    for (auto& row : mPanes)
        row.insert(row.begin() + std::ptrdiff_t(at), inHowMany, nullptr);
    LayOutPanes();
}

void LTablePaneHostingGeometry::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol)
{
    // The old count is needed below: after removing column 3 of 3 the new count is 2, and the
    // range check would skip the grid.
    const std::size_t cols = mColWidths.size();
    LTableMultiGeometry::RemoveCols(inHowMany, inFromCol);
    if (inFromCol >= 1 && inFromCol <= cols)
    {
        const std::size_t count = std::min<std::size_t>(inHowMany, cols - (inFromCol - 1));
        std::vector<LPane*> gone;
        for (auto& row : mPanes)
        {
            const auto first = row.begin() + std::ptrdiff_t(inFromCol - 1);
            // Panes are gathered from all the rows and deleted only once every row has been
            // shortened.
            gone.insert(gone.end(), first, first + std::ptrdiff_t(count));
            row.erase(first, first + std::ptrdiff_t(count));
        }
        for (LPane* pane : gone)
            delete pane;
    }
    LayOutPanes();
}
