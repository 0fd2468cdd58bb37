#pragma once
// A table of text rows that the user reorders by dragging, copies to and from
// other places as text, and deletes by dragging to the trash ('D&DT'; the base
// of the configuration editor's tables and the configurations list). Each cell
// holds a length-prefixed string (at most 255 bytes). While a drag is over the
// table, the row boundary nearest the mouse (the insertion point, 0 above the
// first row to the row count below the last) shows as a line; a drop inside the
// table's own window without the option key moves the selected row there, any
// other drop inserts a copy of the dragged text.
//
// The rows of a table made from a description are the description's texts.

#include "LBroadcaster.h"
#include "LDragAndDrop.h"
#include "LTable.h"

#include <string>
#include <vector>

// The insertion point of a mouse at inImageV in a table of rows inRowHeight high:
// the row boundary nearest to it (boundary k lies at k row heights), a position
// exactly half-way going to the later one; at most inRows.
SInt32 CalcDropInsertionPoint(SInt32 inImageV, UInt16 inRowHeight, TableIndexT inRows);

class CDragAndDropTable : public LTable, public LDragAndDrop, public LBroadcaster
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("D&DT");

    // The table's fields, then the texts of its rows (a count and the texts).
    explicit CDragAndDropTable(LStream* inStream);
    ~CDragAndDropTable() override;

    // The insertion point shown while a drag is over the table; -1 when none.
    SInt32 GetDropRow() const { return mDropRow; }
    // The text of a cell (program text); empty for a cell that is not there.
    std::string GetCellText(const STableCell& inCell) const;
    void SetCellText(const STableCell& inCell, std::string_view inText);
    std::string GetCellAccessibleText(const STableCell& inCell) const override { return GetCellText(inCell); }

    void Draw(LCanvas& inCanvas) override;
    void DrawOverlay(LCanvas& inCanvas) override;

    // ---- the drop area
    Boolean AcceptsDragItem(DragReference inDrag, ItemReference inItem) override;
    void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                         Rect& ioItemBounds) override;
    void BeginDropTracking(DragReference inDrag, Boolean inDragHasLeftSender) override;
    void EndDropTracking(DragReference inDrag) override;
    void TrackDropPosition(DragReference inDrag) override;

protected:
    void FinishCreateSelf() override;
    // Selects the row; when the mouse then moves, drags its text (to the trash: the
    // row goes).
    void ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;
    void DrawCellText(LCanvas& inCanvas, const STableCell& inCell) override;
    void HiliteRow(LCanvas& inCanvas, TableIndexT inRow) override;
    // Drags inText out of the table from inCell's place on the screen; dropped on
    // the trash, the cell's row goes (true). While the drag runs, IsDraggingOut()
    // tells a drop on this very table from one that came from elsewhere.
    bool DragOut(const STableCell& inCell, const std::string& inText, const SMouseDownEvent& inMouseDown);
    bool IsDraggingOut() const { return mDraggingOut; }
    // The text a drop from elsewhere brings, at most inMaxBytes of it.
    static std::string DroppedText(DragReference inDrag, ItemReference inItem, SInt64 inMaxBytes);
    // Where a dropped row goes (outRow, a row to insert after; mRows for the end).
    // The selected row of this table (inSelected, 0 for none), moved without the
    // copy key, leaves its old place first; dropped onto itself it stays, and
    // nothing is to be inserted (false).
    bool MakeRoomForDrop(DragReference inDrag, TableIndexT inSelected, TableIndexT& outRow);

    SInt32 mDropRow = -1;

private:
    std::vector<std::string> mDescribedTexts; // the rows FinishCreateSelf makes
    bool mDraggingOut = false;
};
