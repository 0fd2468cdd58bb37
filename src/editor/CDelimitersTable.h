#pragma once
// The table of link delimiter pairs ('DTBL'): two columns (start, end), one
// row per pair. A row is dragged as the text "start,end"; dropped text becomes
// a row from its first two comma-separated parts (empty parts skipped, an
// empty end when there is no second part).

#include "CDragAndDropTable.h"

#include <string>
#include <utility>

class CDelimiterList;

class CDelimitersTable : public CDragAndDropTable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("DTBL");
    using Row = std::pair<std::string, std::string>;

    explicit CDelimitersTable(LStream* inStream);

    // One row per pair in list order; the first row is selected.
    void FillFrom(const CDelimiterList& inList);
    // The list replaced by one pair per row, each in use.
    void StoreInto(CDelimiterList& outList) const;

    Row GetRow(TableIndexT inRow) const;
    void SetRow(TableIndexT inRow, const Row& inRowCells);
    // Inserts the row after inAfterRow (0: at the top), selects it and refreshes.
    void InsertRow(TableIndexT inAfterRow, const Row& inRowCells);
    // The selected row; 0 for none.
    TableIndexT GetSelectedRow() const;

    static std::string RowText(const Row& inRowCells) { return inRowCells.first + "," + inRowCells.second; }
    static Row RowFromText(const std::string& inText);

    void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                         Rect& ioItemBounds) override;

protected:
    void FinishCreateSelf() override;
    void ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;
};
