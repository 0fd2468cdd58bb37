#pragma once
// The input-item table of the Form panel ('ITBL'): two columns (name, value),
// one row per input item of a configuration's form. A row dragged out of the
// table carries "name,value" as text; text dropped in from elsewhere becomes a
// row: its first part up to a comma is the name, the next part (up to a further
// comma) the value. A row moved (or copied with the option key) inside the
// table keeps both cells whole, so a value holding a comma survives the move.
// A double click on a row edits it through the panel.

#include "CDragAndDropTable.h"

#include <string>
#include <utility>

class CInputItemList;
class CInputItemsPanel;

class CInputItemsTable : public CDragAndDropTable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("ITBL");
    static constexpr TableIndexT kNameColumn = 1;
    static constexpr TableIndexT kValueColumn = 2;

    // Name and value.
    using Row = std::pair<std::string, std::string>;

    explicit CInputItemsTable(LStream* inStream);

    void SetInputItemsPanel(CInputItemsPanel* inPanel) { mPanel = inPanel; }

    // One row per item in list order (each cell cut to 255 bytes); the first
    // row is selected.
    void FillFrom(const CInputItemList& inList);
    // The list emptied, then one item per row in row order.
    void StoreInto(CInputItemList& outList) const;
    // Every row removed.
    void RemoveAllRows();

    Row GetRow(TableIndexT inRow) const;
    void SetRow(TableIndexT inRow, const Row& inCells);
    // Inserts the row after inAfterRow (0: at the top), selects it and refreshes.
    void InsertRow(TableIndexT inAfterRow, const Row& inCells);
    // The selected row; 0 for none.
    TableIndexT GetSelectedRow() const;
    TableIndexT CountRows() const { return mRows; }

    // The text a row carries out of the table.
    static std::string OutwardText(const Row& inCells) { return inCells.first + "," + inCells.second; }
    // The cells a dropped text gives.
    static Row RowFromText(const std::string& inText);

    void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                         Rect& ioItemBounds) override;

protected:
    void FinishCreateSelf() override;
    void ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;

private:
    CInputItemsPanel* mPanel = nullptr;
    // The row being dragged out of this table, while its drag runs.
    Row mDraggedRow;
};
