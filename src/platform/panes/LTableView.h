#pragma once
// The class library's table view: a view whose image is a grid of cells, rows
// and columns numbered from 1. Three parts it owns do the work: a geometry (row
// heights and column widths, LTableGeometry), a selector (which cells are
// selected, LTableSelector) and optionally a storage (the cells' data,
// LTableStorage). Inserting and removing rows and columns keeps the three in step
// and makes the image as large as the cells. A click selects through the selector
// and then goes to ClickCell; drawing goes cell by cell through DrawCell and then
// shows the selection.
//
// A table view that is also a commander becomes the target when clicked, so the
// key attachments on it (LTableKeySelector, LKeyScrollAttachment) get the keys.
//
// Assistive technology reads it as a CAccessibleTable: the cells' texts come
// from GetCellAccessibleText (by default the storage's text), the column headers
// from the heading that follows its scrolling.

#include "CAccessibleTable.h"
#include "LCanvas.h"
#include "LView.h"
#include "TableTypes.h"

class LTableGeometry;
class LTableSelector;
class LTableStorage;

// What follows a table's sideways scrolling (a heading above it). The table tells
// its follower when it scrolls and when it goes; a follower that goes first
// unlinks itself (SetScrollFollower(nullptr)).
class LTableScrollFollower
{
public:
    virtual ~LTableScrollFollower() = default;
    virtual void LeaderScrolledTo(SInt32 inLeft, Boolean inRefresh) = 0;
    virtual void LeaderGone() = 0;
    // The pane that heads the leader's column (a heading's button); null for none.
    virtual LPane* GetColumnHeaderPane(TableIndexT /*inCol*/) const { return nullptr; }
};

class LTableView : public LView, public LDrawable, public CAccessibleTable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("tabv");

    LTableView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);
    // The view's fields; the geometry, selector and storage are set by the maker.
    explicit LTableView(LStream* inStream);
    ~LTableView() override;

    // ---- parts (each owned; setting one deletes the previous)
    void SetTableGeometry(LTableGeometry* inGeometry);
    LTableGeometry* GetTableGeometry() const { return mTableGeometry; }
    void SetTableSelector(LTableSelector* inSelector);
    LTableSelector* GetTableSelector() const { return mTableSelector; }
    void SetTableStorage(LTableStorage* inStorage);
    LTableStorage* GetTableStorage() const { return mTableStorage; }

    // ---- rows and columns
    void GetTableSize(TableIndexT& outRows, TableIndexT& outCols) const;
    bool IsValidRow(TableIndexT inRow) const { return inRow >= 1 && inRow <= mRows; }
    bool IsValidCol(TableIndexT inCol) const { return inCol >= 1 && inCol <= mCols; }
    bool IsValidCell(const STableCell& inCell) const
    {
        return IsValidRow(inCell.row) && IsValidCol(inCell.col);
    }
    // Inserts rows after inAfterRow (0: at the top; past the end: at the end); each
    // new cell gets the data when there is a storage.
    virtual void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr = nullptr,
                            UInt32 inDataSize = 0, Boolean inRefresh = true);
    virtual void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr = nullptr,
                            UInt32 inDataSize = 0, Boolean inRefresh = true);
    virtual void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow, Boolean inRefresh = true);
    virtual void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol, Boolean inRefresh = true);
    void RemoveAllRows(Boolean inRefresh = true) { RemoveRows(mRows, 1, inRefresh); }
    void RemoveAllCols(Boolean inRefresh = true) { RemoveCols(mCols, 1, inRefresh); }

    // ---- cell data (nothing without a storage)
    void SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize);
    void GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const;

    // ---- geometry (0 and nothing without one)
    virtual UInt16 GetRowHeight(TableIndexT inRow) const;
    virtual void SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow);
    virtual UInt16 GetColWidth(TableIndexT inCol) const;
    virtual void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol);
    void GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop, SInt32& outRight,
                            SInt32& outBottom) const;
    // The cell's rectangle in local coordinates; true when it lies (at least in
    // part) in the frame.
    virtual Boolean GetLocalCellRect(const STableCell& inCell, Rect& outRect) const;
    // The cell under an image point; false when none is.
    Boolean GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const;
    // The image takes the cells' size (not while adjustments are deferred).
    virtual void AdjustImageSize(Boolean inRefresh);
    // While deferred, inserting and removing leave the image alone; ending the
    // deferral adjusts it once.
    void SetDeferAdjustment(bool inDefer);
    bool IsDeferringAdjustment() const { return mDeferAdjustment; }
    // Scrolls as little as needed to show the whole cell (its top-left when it is
    // larger than the frame).
    void ScrollCellIntoFrame(const STableCell& inCell);
    // What scrolls sideways with this table; null for none.
    void SetScrollFollower(LTableScrollFollower* inFollower) { mScrollFollower = inFollower; }
    void ScrollImageTo(SInt32 inLeft, SInt32 inTop, Boolean inRefresh) override;

    // ---- selection (nothing without a selector)
    Boolean CellIsSelected(const STableCell& inCell) const;
    STableCell GetFirstSelectedCell() const;
    virtual void SelectCell(const STableCell& inCell);
    virtual void UnselectCell(const STableCell& inCell);
    virtual void SelectAllCells();
    virtual void UnselectAllCells();
    // Told after every change of the selection; the default redraws the table.
    virtual void SelectionChanged();
    // Whether a click and drag sweeps a selection (off: it may start a drag).
    void SetUseDragSelect(bool inUse) { mUseDragSelect = inUse; }
    bool GetUseDragSelect() const { return mUseDragSelect; }

    // ---- drawing
    void Draw(LCanvas& inCanvas) override;
    bool ShowsScrollBars() const override { return true; }
    void RefreshCell(const STableCell& inCell);
    void RefreshRow(TableIndexT inRow);

    // ---- assistive technology (CAccessibleTable)
    TableIndexT CountAccessibleRows() const override { return mRows; }
    TableIndexT CountAccessibleCols() const override { return mCols; }
    // The storage's text of the cell (a length-prefixed or NUL-ended string);
    // tables that draw other texts say what they draw.
    std::string GetCellAccessibleText(const STableCell& inCell) const override;
    LPane* GetColumnHeaderPane(TableIndexT inCol) const override;
    bool GetAccessibleCellRect(const STableCell& inCell, Rect& outRect) const override;
    bool IsAccessibleRowSelected(TableIndexT inRow) const override;
    bool AllowsMultipleRowSelection() const override;
    bool SelectAccessibleRow(TableIndexT inRow, bool inExtend) override;
    bool UnselectAccessibleRow(TableIndexT inRow) override;
    bool UnselectAllAccessibleRows() override;
    bool SelectAllAccessibleRows() override;
    void ScrollAccessibleCellIntoFrame(const STableCell& inCell) override { ScrollCellIntoFrame(inCell); }

protected:
    void AccessibleChangesPending() override { Changed(kPaneCellsChanged); }
    // A click on the table: the target (for a commander), then the cell under it
    // through ClickSelect and ClickCell.
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    // The selection the click makes; false stops the click there.
    virtual Boolean ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown);
    virtual void ClickCell(const STableCell& /*inCell*/, const SMouseDownEvent& /*inMouseDown*/) {}
    // One cell's contents in its local rectangle.
    virtual void DrawCell(LCanvas& /*inCanvas*/, const STableCell& /*inCell*/, const Rect& /*inLocalRect*/) {}
    // The look of a selected cell, drawn after its contents.
    virtual void HiliteCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect);
    void ActivateSelf() override;
    void DeactivateSelf() override;

    LTableGeometry* mTableGeometry = nullptr;
    LTableSelector* mTableSelector = nullptr;
    LTableStorage* mTableStorage = nullptr;
    TableIndexT mRows = 0;
    TableIndexT mCols = 0;
    bool mDeferAdjustment = false;
    bool mUseDragSelect = true;
    LTableScrollFollower* mScrollFollower = nullptr;
};
