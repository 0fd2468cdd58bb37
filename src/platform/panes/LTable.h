#pragma once
// The class library's simple table: rows and columns of cells of one fixed data
// size, every row as high and every column as wide as the others, and at most
// one selected cell. The program's drag-and-drop tables build on it. A click on a
// cell goes to ClickRow (which selects it); drawing goes cell by cell through
// DrawCellText and then shows the selected row with HiliteRow. Assistive
// technology reads it as a CAccessibleTable (the cells' texts from
// GetCellAccessibleText, by default the cell data's text).

#include "CAccessibleTable.h"
#include "LCanvas.h"
#include "LView.h"
#include "TableTypes.h"

#include <vector>

class LTable : public LView, public LDrawable, public CAccessibleTable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("tabl");

    LTable(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, TableIndexT inRows, TableIndexT inCols,
           UInt16 inRowHeight, UInt16 inColWidth, UInt32 inCellDataSize);
    // The view's fields, then rows, columns (32), row height, column width (16)
    // and the cell data size (32).
    explicit LTable(LStream* inStream);

    // ---- rows, columns and data
    void GetTableSize(TableIndexT& outRows, TableIndexT& outCols) const;
    bool IsValidCell(const STableCell& inCell) const;
    // Rows after inAfterRow (0: at the top; past the end: at the end); each new cell
    // gets a copy of the cell data size's bytes at inCellData (zeros when null).
    virtual void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inCellData);
    virtual void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inCellData);
    virtual void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow);
    virtual void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol);
    UInt32 GetCellDataSize() const { return mCellDataSize; }
    // Copies the cell data size's bytes in or out; nothing for a cell that is not there.
    void SetCellData(const STableCell& inCell, const void* inData);
    void GetCellData(const STableCell& inCell, void* outData) const;

    // ---- geometry
    UInt16 GetRowHeight() const { return mRowHeight; }
    UInt16 GetColWidth() const { return mColWidth; }
    void SetRowHeight(UInt16 inHeight);
    void SetColWidth(UInt16 inWidth);
    // The cell's rectangle in local coordinates; true when it lies (in part) in the frame.
    Boolean GetLocalCellRect(const STableCell& inCell, Rect& outRect) const;
    // The cell under an image point; false when none is.
    Boolean GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const;

    // ---- selection (one cell; a null cell is none)
    STableCell GetSelectedCell() const { return mSelectedCell; }
    virtual void SelectCell(const STableCell& inCell);

    // ---- drawing
    void Draw(LCanvas& inCanvas) override;
    bool ShowsScrollBars() const override { return true; }
    virtual void RefreshCell(const STableCell& inCell);

    // ---- assistive technology (CAccessibleTable)
    TableIndexT CountAccessibleRows() const override { return mRows; }
    TableIndexT CountAccessibleCols() const override { return mCols; }
    // The cell data's text (a length-prefixed or NUL-ended string); tables that
    // draw other texts say what they draw.
    std::string GetCellAccessibleText(const STableCell& inCell) const override;
    bool GetAccessibleCellRect(const STableCell& inCell, Rect& outRect) const override;
    bool IsAccessibleRowSelected(TableIndexT inRow) const override;
    bool SelectAccessibleRow(TableIndexT inRow, bool inExtend) override;
    bool UnselectAccessibleRow(TableIndexT inRow) override;
    bool UnselectAllAccessibleRows() override;

protected:
    void AccessibleChangesPending() override { Changed(kPaneCellsChanged); }
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    // The click on a cell; the default selects it.
    virtual void ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown);
    // One cell's contents.
    virtual void DrawCellText(LCanvas& /*inCanvas*/, const STableCell& /*inCell*/) {}
    // The selected row's look, drawn after the contents; UnhiliteRow takes it off.
    virtual void HiliteRow(LCanvas& inCanvas, TableIndexT inRow);
    virtual void UnhiliteRow(TableIndexT inRow);
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void AdjustImageSize();
    // Gives every cell the new size, keeping what fits of its data (zeros after it).
    void SetCellDataSize(UInt32 inCellDataSize);

    TableIndexT mRows = 0;
    TableIndexT mCols = 0;
    UInt16 mRowHeight = kTableDefaultRowHeight;
    UInt16 mColWidth = kTableDefaultColWidth;
    UInt32 mCellDataSize = 0;
    STableCell mSelectedCell;

private:
    std::vector<UInt8> mData; // rows × cols × cell data size, row by row
};
