#pragma once
// Which cells of a table view are selected. The table owns its selector, asks it
// on clicks (ClickSelect) and tells it about inserted and removed rows and
// columns, so the selection stays on the same cells. Every change of the
// selection ends in the table's SelectionChanged.
//
// LTableSingleSelector: at most one cell. LTableRowSelector: whole rows, any
// number of them (a click selects one row, shift extends from the last clicked
// row, the command key adds or removes one). LOutlineRowSelector: the outline
// tables' row selector.

#include "PaneTypes.h"
#include "TableTypes.h"

#include <set>

class LTableView;

class LTableSelector
{
public:
    explicit LTableSelector(LTableView* inTableView) : mTableView(inTableView) {}
    virtual ~LTableSelector() = default;
    LTableSelector(const LTableSelector&) = delete;
    LTableSelector& operator=(const LTableSelector&) = delete;

    virtual bool CellIsSelected(const STableCell& inCell) const = 0;
    // The first selected cell in row order; a null cell when none is.
    virtual STableCell GetFirstSelectedCell() const = 0;
    virtual void SelectCell(const STableCell& inCell) = 0;
    virtual void SelectAllCells() = 0;
    virtual void UnselectCell(const STableCell& inCell) = 0;
    virtual void UnselectAllCells() = 0;
    // The selection a click on the cell makes, with the click's modifier keys.
    virtual void ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) = 0;

    virtual void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow) = 0;
    virtual void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) = 0;
    virtual void InsertCols(UInt32 /*inHowMany*/, TableIndexT /*inAfterCol*/) {}
    virtual void RemoveCols(UInt32 /*inHowMany*/, TableIndexT /*inFromCol*/) {}

protected:
    // Tells the table that the selection changed.
    void Changed();

    LTableView* mTableView;
};

class LTableSingleSelector : public LTableSelector
{
public:
    using LTableSelector::LTableSelector;

    bool CellIsSelected(const STableCell& inCell) const override;
    STableCell GetFirstSelectedCell() const override { return mSelectedCell; }
    void SelectCell(const STableCell& inCell) override;
    void SelectAllCells() override {}
    void UnselectCell(const STableCell& inCell) override;
    void UnselectAllCells() override;
    void ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;

    void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow) override;
    void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) override;
    void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol) override;
    void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) override;

private:
    STableCell mSelectedCell;
};

class LTableRowSelector : public LTableSelector
{
public:
    using LTableSelector::LTableSelector;

    bool CellIsSelected(const STableCell& inCell) const override;
    STableCell GetFirstSelectedCell() const override;
    void SelectCell(const STableCell& inCell) override;
    void SelectAllCells() override;
    void UnselectCell(const STableCell& inCell) override;
    void UnselectAllCells() override;
    void ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;

    void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow) override;
    void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) override;

    const std::set<TableIndexT>& GetSelectedRows() const { return mRows; }

private:
    std::set<TableIndexT> mRows;
    TableIndexT mAnchorRow = 0;
};

class LOutlineRowSelector : public LTableRowSelector
{
public:
    using LTableRowSelector::LTableRowSelector;
};
