#pragma once
// The realm table of the Authentication panel ('RTBL'): three columns (realm,
// user name, password), one row per realm entry of a configuration. The
// password column is drawn masked and is read to assistive technology as
// masked too. A row dragged out of the table carries "realm,user" as text:
// the password never leaves the table. A row moved (or copied with the option
// key) inside the table keeps all three cells without passing through text.
// Text dropped in from elsewhere becomes a row: its parts between commas fill
// the realm, user name and password cells (empty parts skipped, a fourth part
// and beyond dropped).

#include "CDragAndDropTable.h"

#include <array>
#include <string>

class CRealmList;
class CRealmsPanel;

class CRealmsTable : public CDragAndDropTable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("RTBL");
    static constexpr TableIndexT kRealmColumn = 1;
    static constexpr TableIndexT kUserColumn = 2;
    static constexpr TableIndexT kPasswordColumn = 3;

    using Row = std::array<std::string, 3>;

    explicit CRealmsTable(LStream* inStream);

    void SetRealmsPanel(CRealmsPanel* inPanel) { mPanel = inPanel; }

    // One row per entry in list order (each cell cut to 255 bytes); the first
    // row is selected.
    void FillFrom(const CRealmList& inList);
    // The list emptied, then one entry per row in row order.
    void StoreInto(CRealmList& outList) const;

    Row GetRow(TableIndexT inRow) const;
    void SetRow(TableIndexT inRow, const Row& inCells);
    // Inserts the row after inAfterRow (0: at the top), selects it and refreshes.
    void InsertRow(TableIndexT inAfterRow, const Row& inCells);
    // The selected row; 0 for none.
    TableIndexT GetSelectedRow() const;

    // The text a row carries out of the table: realm and user name, no password.
    static std::string OutwardText(const Row& inCells);
    // The cells a dropped text gives.
    static Row RowFromText(const std::string& inText);

    std::string GetCellAccessibleText(const STableCell& inCell) const override;
    void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                         Rect& ioItemBounds) override;

protected:
    void FinishCreateSelf() override;
    void ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;
    void DrawCellText(LCanvas& inCanvas, const STableCell& inCell) override;

private:
    CRealmsPanel* mPanel = nullptr;
    // The row being dragged out of this table, while its drag runs.
    Row mDraggedRow;
};
