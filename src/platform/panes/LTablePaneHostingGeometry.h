#pragma once
// A table geometry whose cells may each hold a pane (a heading's buttons): the
// pane is a subpane of the table view and always lies exactly on its cell, so it
// moves and resizes when rows and columns change. A pane in a removed row or
// column is deleted with it.

#include "LTableGeometry.h"

#include <vector>

class LPane;

class LTablePaneHostingGeometry : public LTableMultiGeometry
{
public:
    using LTableMultiGeometry::LTableMultiGeometry;

    // Puts the pane in the cell (replacing no pane: a pane already there stays a
    // subpane but is no longer laid out) and places it there.
    void SetCellPane(const STableCell& inCell, LPane* inPane);
    LPane* GetCellPane(const STableCell& inCell) const;
    // Places every hosted pane on its cell again.
    void LayOutPanes();

    void SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow) override;
    void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol) override;
    void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow) override;
    void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) override;
    void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol) override;
    void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) override;

private:
    std::vector<std::vector<LPane*>> mPanes; // [row][col], as many as the geometry's rows and columns
};
