#pragma once
// The class library's outline table: a table view whose rows are outline items
// (LOutlineItem), top-level items and the sub items of the open ones, each row
// directly below its super item's row and the rows of the sub items before it.
// The table owns its items (deleting the top-level ones deletes the rest).
// Clicks and drawing of a row go to its item. To assistive technology it is a
// tree: each row has its item's level, opens and closes, and its cells say
// what the item draws (LOutlineItem::GetAccessibleText).

#include "LTableView.h"

#include <vector>

class LOutlineItem;

class LOutlineTable : public LTableView
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("otab");

    LOutlineTable(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);
    explicit LOutlineTable(LStream* inStream);
    ~LOutlineTable() override;

    // Puts the item under inSuperItem (null: the top level) after inAfterItem (null:
    // first); it gets a row when its super item is open (or it is at the top level).
    // The table owns it from now on.
    virtual void InsertItem(LOutlineItem* inItem, LOutlineItem* inSuperItem, LOutlineItem* inAfterItem,
                            Boolean inRefresh = true, Boolean inAdjustImageSize = true);
    // Takes the item and its sub items out (with their rows) and deletes them.
    virtual void RemoveItem(LOutlineItem* inItem, Boolean inRefresh = true, Boolean inAdjustImageSize = true);

    const std::vector<LOutlineItem*>& GetFirstLevelItems() const { return mFirstLevelItems; }
    LOutlineItem* FindItemForRow(TableIndexT inRow) const;
    // 0 when the item has no row (its super item is closed).
    TableIndexT FindRowForItem(const LOutlineItem* inItem) const;

    void Draw(LCanvas& inCanvas) override;

    // ---- assistive technology (CAccessibleTable)
    bool IsAccessibleTree() const override { return true; }
    std::string GetCellAccessibleText(const STableCell& inCell) const override;
    UInt32 GetAccessibleRowLevel(TableIndexT inRow) const override;
    TableIndexT GetAccessibleParentRow(TableIndexT inRow) const override;
    bool IsAccessibleRowExpandable(TableIndexT inRow) const override;
    bool IsAccessibleRowExpanded(TableIndexT inRow) const override;
    bool SetAccessibleRowExpanded(TableIndexT inRow, bool inExpanded) override;
    // The item's double click on the cell.
    bool ActivateAccessibleCell(const STableCell& inCell) override;

protected:
    friend class LOutlineItem;

    // The item's row was opened or closed.
    void NoteRowExpansion(const LOutlineItem* inItem);

    // A click on the triangle opens or closes the row instead of selecting it.
    Boolean ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;
    void ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;
    void DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect) override;
    // The selection shows only on the cells whose item says so.
    void HiliteCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect) override;

    // Rows for the item and its open descendants, after row inAfterRow; returns
    // how many rows were made.
    UInt32 InsertItemRows(LOutlineItem* inItem, TableIndexT inAfterRow);
    // The row of the item's last shown descendant (its own row when it has none).
    TableIndexT LastRowOfBranch(const LOutlineItem* inItem) const;
    // Removes the rows of the item's shown descendants (not its own).
    void RemoveSubItemRows(LOutlineItem* inItem);

    std::vector<LOutlineItem*> mFirstLevelItems;
    std::vector<LOutlineItem*> mRowItems; // the item of each row, row 1 first
};
