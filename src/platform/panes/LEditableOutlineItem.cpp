/*
 * Opens an edit field over one cell of an outline row. StartInPlaceEdit finds the row, ends any
 * edit still open on it, asks the row for the cell's text and frame, and makes the new field the
 * target.
 */
#include "LEditableOutlineItem.h"

#include "LInPlaceEditField.h"
#include "LOutlineTable.h"
#include "LWindow.h"

LEditableOutlineItem::~LEditableOutlineItem()
{
    if (mEditField)
        mEditField->Abandon();
}

LInPlaceEditField* LEditableOutlineItem::StartInPlaceEdit(const STableCell& inCell)
{
    if (!mOutlineTable)
        return nullptr;
    const TableIndexT row = mOutlineTable->FindRowForItem(this);
    TableIndexT rows = 0, cols = 0;
    mOutlineTable->GetTableSize(rows, cols);
    if (row == 0 || inCell.col < 1 || inCell.col > cols)
        return nullptr;
    // The earlier edit ends before mEditField is overwritten and before the cell's text is read.
    if (mEditField)
        mEditField->FinishEdit(true);

    // Only the column comes from the caller; the row is the item's present one.
    const STableCell cell{row, inCell.col};
    Rect cellRect;
    mOutlineTable->GetLocalCellRect(cell, cellRect);
    SOutlineDrawContents contents;
    GetDrawContents(cell, cellRect, contents);
    const Rect& text = contents.prTextFrame;
    SPoint32 imageTopLeft;
    // The field becomes a subpane of the table, so its position is given in the table's image
    // coordinates.
    mOutlineTable->LocalToImagePoint(Point{text.top, text.left}, imageTopLeft);

    LCommander* super = dynamic_cast<LCommander*>(mOutlineTable);
    if (!super)
        super = mOutlineTable->GetContainingWindow();
    SPaneInfo info;
    info.left = imageTopLeft.h;
    info.top = imageTopLeft.v;
    info.width = RectWidth(text);
    info.height = RectHeight(text);
    info.superView = mOutlineTable;
    mEditField = new LInPlaceEditField(info, super, contents.outTextString, kMaxEditChars, this, cell);
    mEditField->SelectAll();
    LCommander::SwitchTarget(mEditField);
    return mEditField;
}
