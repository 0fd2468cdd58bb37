/*
 * Stores rows of text as length-prefixed strings and turns drags into moves, copies and deletions
 * of rows. ClickRow hands a moving click to DragOut, which waits for the drag to end; a drop on
 * the table itself is handled during that wait, a drop on the trash after it. While a drag hovers,
 * TrackDropPosition keeps mDropRow at the boundary nearest the mouse, DrawOverlay draws the line
 * from it and the drop code inserts there. A value of -1 means no boundary, which the drop code
 * takes as the end of the table.
 */
#include "CDragAndDropTable.h"

#include "LDragTask.h"
#include "LException.h"
#include "LStream.h"
#include "LWindow.h"
#include "UDragAndDropUtils.h"
#include "UMouseTracking.h"

#include <algorithm>
#include <cstring>

namespace
{
// A cell holds a length-prefixed string.
constexpr UInt32 kCellDataSize = sizeof(Str255);
// The row text's place in its cell.
constexpr SInt16 kTextBaselineAboveBottom = 3;
constexpr SInt16 kTextLeftInset = 4;
// The most of a dropped text a row keeps.
constexpr SInt64 kMaxRowText = 255;
} // namespace

SInt32 CalcDropInsertionPoint(SInt32 inImageV, UInt16 inRowHeight, TableIndexT inRows)
{
    if (inRowHeight == 0)
        return 0;
    const SInt32 height = inRowHeight;
    const SInt32 q = (inImageV - 1) / height; // truncates toward zero: a v of 0 gives 0
    // With rows 16 high, v 7 gives 0, v 8 gives 1, v 16 still gives 1 and v 24 gives 2.
    const SInt32 point = inImageV >= q * height + height / 2 ? q + 1 : q;
    // Above the table the point comes out negative: with 16-pixel rows, v -40 gives q -2 and point
    // -2, which becomes 0 here.
    return std::min<SInt32>(std::max<SInt32>(point, 0), SInt32(inRows));
}

CDragAndDropTable::CDragAndDropTable(LStream* inStream) : LTable(inStream), LDragAndDrop(this)
{
    // A cell is 256 bytes, the length byte and 255 characters, so whole Str255 buffers go in and
    // out.
    SetCellDataSize(kCellDataSize);
    UInt16 count = 0;
    *inStream >> count;
    // The texts only wait here; FinishCreateSelf makes rows of them in stream order, once a column
    // exists to hold them.
    for (UInt16 i = 0; i < count; ++i)
    {
        Str255 text;
        inStream->ReadPString(text);
        mDescribedTexts.push_back(PStringToText(text));
    }
}

CDragAndDropTable::~CDragAndDropTable() = default;

void CDragAndDropTable::FinishCreateSelf()
{
    if (mCols == 0)
        InsertCols(1, 0, nullptr);
    for (const std::string& text : mDescribedTexts)
    {
        Str255 cell;
        TextToPString(text, cell);
        InsertRows(1, mRows, cell);
    }
    mDescribedTexts.clear();
}

std::string CDragAndDropTable::GetCellText(const STableCell& inCell) const
{
    if (!IsValidCell(inCell))
        return std::string();
    Str255 text;
    GetCellData(inCell, text);
    return PStringToText(text);
}

void CDragAndDropTable::SetCellText(const STableCell& inCell, std::string_view inText)
{
    Str255 text;
    TextToPString(inText, text);
    SetCellData(inCell, text);
}

void CDragAndDropTable::Draw(LCanvas& inCanvas)
{
    Rect frame;
    CalcLocalFrameRect(frame);
    inCanvas.EraseRect(frame);
    LTable::Draw(inCanvas);
}

void CDragAndDropTable::DrawOverlay(LCanvas& inCanvas)
{
    // The insertion line, one pixel above boundary k, across the column.
    if (mDropRow >= 0)
    {
        // With 16-pixel rows, boundary 3 puts the line at image v 47, the bottom pixel of row 3.
        // The conversion allows for scrolling, and the clip keeps a boundary that is out of view
        // from being drawn outside the table.
        Point left;
        ImageToLocalPoint(SPoint32{0, mDropRow * SInt32(mRowHeight) - 1}, left);
        Point right;
        ImageToLocalPoint(SPoint32{SInt32(mColWidth), mDropRow * SInt32(mRowHeight) - 1}, right);
        Rect frame;
        CalcLocalFrameRect(frame);
        inCanvas.PushClip(frame);
        inCanvas.PaintXORRegion(LRegion(Rect{left.v, left.h, SInt16(left.v + 1), right.h}));
        inCanvas.PopClip();
    }
    // The drag hilite: a frame just inside the table's frame.
    if (IsDropHilited())
    {
        Rect frame;
        CalcLocalFrameRect(frame);
        inCanvas.DrawSelection(frame, false);
        inCanvas.DrawSelection(Rect{SInt16(frame.top + 1), SInt16(frame.left + 1), SInt16(frame.bottom - 1),
                                    SInt16(frame.right - 1)},
                               false);
    }
}

void CDragAndDropTable::DrawCellText(LCanvas& inCanvas, const STableCell& inCell)
{
    Rect rect;
    if (!GetLocalCellRect(inCell, rect))
        return;
    inCanvas.EraseRect(rect);
    inCanvas.DrawText(
        GetCellText(inCell),
        Point{SInt16(rect.bottom - kTextBaselineAboveBottom), SInt16(rect.left + kTextLeftInset)},
        STextStyle{});
}

void CDragAndDropTable::HiliteRow(LCanvas& inCanvas, TableIndexT inRow)
{
    // Active: the highlight colour; inactive: an outline (as the XOR pen drew it).
    for (TableIndexT col = 1; col <= mCols; ++col)
        if (Rect rect; GetLocalCellRect(STableCell(inRow, col), rect))
            inCanvas.DrawSelection(rect, IsActive());
}

void CDragAndDropTable::ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    // The base class selects first, so the drag below carries the row selected after this click. A
    // mouse released without moving ends as a plain selection.
    LTable::ClickRow(inCell, inMouseDown);
    if (!UMouseTracking::WaitMouseMoved(inMouseDown.wherePort))
        return;
    const STableCell selected = GetSelectedCell();
    if (IsValidCell(selected))
        DragOut(selected, GetCellText(selected), inMouseDown);
}

bool CDragAndDropTable::DragOut(const STableCell& inCell, const std::string& inText,
                                const SMouseDownEvent& inMouseDown)
{
    Rect rect;
    GetLocalCellRect(inCell, rect);
    LDragTask drag(inMouseDown.macEvent, LocalToGlobalRect(rect), 1, kDragFlavorTypeText, inText.data(),
                   SInt64(inText.size()), 0);
    drag.SetSourcePane(this);
    // A drop on this table is delivered before DoDrag returns, and MakeRoomForDrop needs the flag
    // at that moment.
    mDraggingOut = true;
    drag.DoDrag();
    mDraggingOut = false;
    // Only a drop in the trash removes a row here. A move inside the table has already taken the
    // old row out in the drop code, and removing again would lose another one.
    if (!DroppedInTrash(drag.GetDragReference()))
        return false;
    RemoveRows(1, inCell.row);
    Refresh();
    return true;
}

Boolean CDragAndDropTable::AcceptsDragItem(DragReference inDrag, ItemReference inItem)
{
    FlavorFlags flags = 0;
    return IsVisible() && IsEnabled() && GetFlavorFlags(inDrag, inItem, kDragFlavorTypeText, &flags) == noErr;
}

void CDragAndDropTable::ReceiveDragItem(DragReference inDrag, DragAttributes, ItemReference inItem, Rect&)
{
    FlavorFlags flags = 0;
    if (const OSErr error = GetFlavorFlags(inDrag, inItem, kDragFlavorTypeText, &flags))
        throw LException(error, "ReceiveDragItem", __FILE__, __LINE__);
    char data[kMaxRowText];
    // Goes in as the room in the buffer and comes back as the bytes delivered, so a longer text is
    // cut at 255.
    SInt64 got = kMaxRowText;
    if (const OSErr error = GetFlavorData(inDrag, inItem, kDragFlavorTypeText, data, &got, 0))
        throw LException(error, "ReceiveDragItem", __FILE__, __LINE__);
    SInt64 size = 0;
    if (const OSErr error = GetFlavorDataSize(inDrag, inItem, kDragFlavorTypeText, &size))
        throw LException(error, "ReceiveDragItem", __FILE__, __LINE__);
    // The first 255 bytes of a longer text.
    const std::string text(data, std::size_t(std::min({got, size, kMaxRowText})));
    Str255 row;
    TextToPString(text, row);

    SInt32 point = mDropRow;
    const bool copy = !DragIsInsideSenderWindow(inDrag) || DragHasOptionKey(inDrag);
    if (!copy)
    {
        // A move takes the old row out before inserting, which shifts the boundaries below it up
        // by one. Row 2 dropped at boundary 4: row 2 goes, point becomes 3 and the text lands as
        // row 4. Dropped at boundary 1, it is removed and put back in the same place.
        const STableCell selected = GetSelectedCell();
        if (IsValidCell(selected))
        {
            if (mDropRow == SInt32(selected.row))
            {
                Refresh(); // dropped just below itself: it stays where it is
                return;
            }
            RemoveRows(1, selected.row);
            if (mDropRow > SInt32(selected.row))
                --point;
        }
    }
    // The row count is read after any removal, so the end is that of the table as it now stands.
    const TableIndexT after = point < 0 ? mRows : TableIndexT(point);
    InsertRows(1, after, row);
    SelectCell(STableCell(after + 1, 1));
    Refresh();
}

void CDragAndDropTable::BeginDropTracking(DragReference inDrag, Boolean inDragHasLeftSender)
{
    LDragAndDrop::BeginDropTracking(inDrag, inDragHasLeftSender);
    mDropRow = -1;
}

void CDragAndDropTable::EndDropTracking(DragReference inDrag)
{
    if (mDropRow >= 0)
        Refresh(); // the line goes
    mDropRow = -1;
    LDragAndDrop::EndDropTracking(inDrag);
}

void CDragAndDropTable::TrackDropPosition(DragReference inDrag)
{
    LDragAndDrop::TrackDropPosition(inDrag);
    Point mouse;
    Point pinned;
    if (GetDragMouse(inDrag, &mouse, &pinned) != noErr)
        return;
    // The drag reports the mouse in global coordinates. Row boundaries are multiples of the row
    // height only in image coordinates, so the point is converted step by step, the last step
    // allowing for scrolling.
    GlobalToPortPoint(mouse);
    PortToLocalPoint(mouse);
    SPoint32 image;
    LocalToImagePoint(mouse, image);
    const SInt32 point = CalcDropInsertionPoint(image.v, mRowHeight, mRows);
    if (point != mDropRow)
    {
        mDropRow = point;
        Refresh();
    }
}

std::string CDragAndDropTable::DroppedText(DragReference inDrag, ItemReference inItem, SInt64 inMaxBytes)
{
    FlavorFlags flags = 0;
    if (const OSErr error = GetFlavorFlags(inDrag, inItem, kDragFlavorTypeText, &flags))
        throw LException(error, "ReceiveDragItem", __FILE__, __LINE__);
    // The buffer is as large as the limit, a negative limit counting as 0; the resize below trims
    // it to the bytes that arrived, so no padding zeros are returned.
    std::string data(std::size_t(std::max<SInt64>(inMaxBytes, 0)), '\0');
    SInt64 got = SInt64(data.size());
    if (const OSErr error = GetFlavorData(inDrag, inItem, kDragFlavorTypeText, data.data(), &got, 0))
        throw LException(error, "ReceiveTextDragItem", __FILE__, __LINE__);
    data.resize(std::size_t(std::clamp<SInt64>(got, 0, SInt64(data.size()))));
    return data;
}

// Decides as ReceiveDragItem does but leaves the insertion to the caller, and treats a drop as a
// move only while this table is itself dragging out. With row 2 selected, boundaries 1 and 2 leave
// it in place, boundary 4 removes it and gives outRow 3, and boundary 0 gives 0. When the result
// is false, outRow is not set.
bool CDragAndDropTable::MakeRoomForDrop(DragReference inDrag, TableIndexT inSelected, TableIndexT& outRow)
{
    SInt32 point = mDropRow;
    const bool copy = !IsDraggingOut() || !DragIsInsideSenderWindow(inDrag) || DragHasOptionKey(inDrag);
    if (!copy)
    {
        const TableIndexT selected = inSelected;
        if (selected != 0)
        {
            if (mDropRow == SInt32(selected) || mDropRow == SInt32(selected) - 1)
            {
                Refresh(); // dropped onto itself: it stays where it is
                return false;
            }
            RemoveRows(1, selected);
            if (mDropRow > SInt32(selected))
                --point;
        }
    }
    outRow = point < 0 ? mRows : TableIndexT(point);
    return true;
}
