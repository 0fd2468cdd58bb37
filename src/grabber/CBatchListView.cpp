/*
 * Shows the source's entries as a sortable table and turns clicks, keys, drops and edits into
 * calls on the source. Entries are numbered from 0 and rows from 1; mOrder translates between
 * them, and drawing, selection and editing go through it. Rebuild is the one place that refills
 * mOrder, so it must run after the source's list changes. An edit opened by EditURL ends in
 * ListenToMessage, which hands the text to the source; since the source may change the list in
 * that call, code that ends an edit has to look rows up again afterwards.
 */
#include "CBatchListView.h"

#include "DragManager.h"
#include "LEditableOutlineItem.h"
#include "LInPlaceEditField.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LWindow.h"

#include <algorithm>
#include <numeric>
#include <sys/stat.h>

namespace
{
constexpr UInt16 kRowHeight = 18;
constexpr SInt16 kTextInset = 4;
constexpr SInt16 kBaselineAboveBottom = 5;
// A dropped text longer than this (1 MiB) is not a list of URLs.
constexpr std::size_t kMaxDroppedText = std::size_t(1) << 20;

// Succeeds only when the whole flavor arrives: the size is asked first, the buffer made that long,
// and the size reported after the read must still match. A flavor of size 0 counts as read and
// gives an empty string.
bool ReadFlavor(DragReference inDrag, ItemReference inItem, FlavorType inType, std::string& outData)
{
    SInt64 size = 0;
    if (GetFlavorDataSize(inDrag, inItem, inType, &size) != noErr || size < 0)
        return false;
    outData.assign(std::size_t(size), '\0');
    return GetFlavorData(inDrag, inItem, inType, outData.data(), &size, 0) == noErr &&
           size == SInt64(outData.size());
}

// Takes absolute paths only. Links are followed by stat, and anything that exists and is not a
// directory passes.
bool IsPlainFile(const std::string& inPath)
{
    struct stat info
    {
    };
    return !inPath.empty() && inPath[0] == '/' && stat(inPath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}
} // namespace

const std::vector<CBatchListView::SColumn>& CBatchListView::Columns()
{
    static const std::vector<SColumn> columns = {
        {kIndexColumn, "#", 44},
        {kURLColumn, "URL", 276},
        {kNameColumn, "File Name", 140},
        {kDateColumn, "Date", 130},
        {kCodeColumn, "Status", 56},
        {kProgressColumn, "Progress", 90},
        {kLinkNameColumn, "Link Name", 100},
    };
    return columns;
}

CBatchListView::CBatchListView(LStream* inStream) : LTableView(inStream), LDragAndDrop(this) {}

CBatchListView::~CBatchListView() = default;

void CBatchListView::FinishCreateSelf()
{
    LTableView::FinishCreateSelf();
    SetTableGeometry(new LTableMultiGeometry(this, 100, kRowHeight));
    SetTableSelector(new LTableRowSelector(this));
    // The list takes the window's keys (Return edits a URL).
    if (LWindow* window = GetContainingWindow())
    {
        SetSuperCommander(window);
        window->SetLatentSub(this);
    }
}

namespace
{
// Looks the place up in Columns(), so the table can be reordered without touching the editing
// code. Places count from 1, which leaves 0 to mean that there is none.
TableIndexT URLColumn()
{
    const auto& columns = CBatchListView::Columns();
    for (TableIndexT col = 1; col <= columns.size(); ++col)
        if (columns[col - 1].mProperty == CBatchListView::kURLColumn)
            return col;
    return 0;
}
} // namespace

LInPlaceEditField* CBatchListView::EditURL(std::size_t inEntry)
{
    const TableIndexT row = RowOfEntry(inEntry);
    const TableIndexT col = URLColumn();
    // The column test also covers a table whose columns have not been made yet, where mCols is
    // still 0.
    if (!mSource || row == 0 || col == 0 || col > mCols || !mSource->CanEditURLs())
        return nullptr;
    FinishEditing(true);
    // Ending the previous edit can reach the source's URLEdited, and that may rebuild or re-sort
    // the list. The row found above is used only if the entry is still on it.
    if (!mSource || RowOfEntry(inEntry) != row)
        return nullptr; // the list changed with that edit's end
    SelectEntries({inEntry});
    const STableCell cell{row, col};
    ScrollCellIntoFrame(cell);
    SInt32 left = 0, top = 0, right = 0, bottom = 0;
    GetImageCellBounds(cell, left, top, right, bottom);
    SPaneInfo info;
    info.left = left;
    info.top = top;
    // The field is at least 40 wide, even over a narrower column.
    info.width = SInt16(std::max<SInt32>(right - left, 40));
    info.height = SInt16(bottom - top);
    info.superView = this;
    // Kept as an entry number, not a row, because that is what URLEdited is told when the edit
    // ends.
    mEditedEntry = inEntry;
    mEditField = new LInPlaceEditField(info, this, mSource->GetCellText(inEntry, kURLColumn),
                                       LEditableOutlineItem::kMaxEditChars, nullptr, cell);
    mEditField->SetAccessibleName("URL");
    mEditField->AddListener(this);
    mEditField->SelectAll();
    LCommander::SwitchTarget(mEditField);
    return mEditField;
}

void CBatchListView::FinishEditing(bool inKeepText)
{
    if (mEditField && !mEditField->IsFinished())
        mEditField->FinishEdit(inKeepText);
}

// Handles the end of an edit, and only for the field that is open now; other messages and other
// fields are ignored.
void CBatchListView::ListenToMessage(MessageT inMessage, void* ioParam)
{
    LInPlaceEditField* field = LInPlaceEditField::FromEndOfEdit(inMessage, ioParam);
    if (!field || field != mEditField)
        return;
    // Cleared before the source is called, so that a Rebuild made from URLEdited finds no open
    // edit to finish a second time. The texts are copied out of the field first for the same
    // reason.
    mEditField = nullptr;
    const std::string shown = field->GetOriginalText();
    const std::string typed = field->GetDescriptorText();
    // An edit that leaves the text as it was is not reported.
    if (mSource && typed != shown)
        mSource->URLEdited(mEditedEntry, shown, typed);
}

Boolean CBatchListView::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 key = UInt8(inKeyEvent.message & charCodeMask);
    if (key == char_Return || key == char_Enter)
    {
        const std::vector<std::size_t> selected = GetSelectedEntries();
        // When several rows are selected, or the source refuses the edit, the key goes on to the
        // commander chain.
        if (selected.size() == 1 && EditURL(selected.front()))
            return true;
    }
    return LCommander::HandleKeyPress(inKeyEvent);
}

bool CBatchListView::ContextMenuRequested(std::optional<Point> inWherePort)
{
    if (!mSource)
        return false;
    // Any open edit is kept and finished first, so the menu items are built from the list as it is
    // after that edit.
    FinishEditing(true);
    if (inWherePort)
    {
        // The row under the pointer is what the menu is about.
        Point local = *inWherePort;
        PortToLocalPoint(local);
        SPoint32 image;
        LocalToImagePoint(local, image);
        STableCell cell;
        // A row that is already selected leaves the selection alone, so the menu can act on
        // several rows at once.
        if (GetCellHitBy(image, cell) && !CellIsSelected(cell) && cell.row <= mOrder.size())
            SelectEntries({mOrder[cell.row - 1]});
        LCommander::SwitchTarget(this);
    }
    CBatchListSource* source = mSource;
    return ShowContextMenu(*this, inWherePort, source->ContextMenuItems(),
                           [source](MessageT inCommand) { source->ContextMenuCommand(inCommand); });
}

void CBatchListView::EnsureColumns()
{
    // Columns made earlier are kept; inserting again would double them.
    if (mCols > 0)
        return;
    InsertCols(UInt32(Columns().size()), 0, nullptr, 0, false);
    for (TableIndexT col = 1; col <= Columns().size(); ++col)
        SetColWidth(Columns()[col - 1].mWidth, col, col);
}

void CBatchListView::Rebuild()
{
    // The rows move: an open edit ends where it began, unchanged.
    FinishEditing(false);
    // Read before mOrder changes, since the selected rows mean entries only through the old order.
    const std::vector<std::size_t> selected = GetSelectedEntries();
    const std::size_t count = mSource ? mSource->CountEntries() : 0;
    SetDeferAdjustment(true);
    if (mRows > 0)
        RemoveRows(mRows, 1, false);
    mOrder.resize(count);
    // Starts from the source's own order (0, 1, 2 and so on), so a sort does not depend on the
    // order shown before.
    std::iota(mOrder.begin(), mOrder.end(), std::size_t(0));
    Sort();
    if (count > 0)
        InsertRows(UInt32(count), 0, nullptr, 0, false);
    SetDeferAdjustment(false);
    std::vector<std::size_t> kept;
    // Selection is carried over by entry number. If 1 and 4 were selected and 3 entries remain,
    // only 1 is kept, and it now means whatever entry the source has in that place.
    for (const std::size_t entry : selected)
        if (entry < count)
            kept.push_back(entry);
    SelectEntries(kept);
    Refresh();
}

void CBatchListView::Sort()
{
    if (!mSource || mSortColumn < 1 || mSortColumn > Columns().size())
        return;
    const UInt32 property = Columns()[mSortColumn - 1].mProperty;
    // Descending order turns the test around instead of reversing the result, so equal entries
    // stay in source order either way. For entries 0, 1, 2 with the values b, a, b, ascending
    // gives 1, 0, 2 and descending gives 0, 2, 1.
    std::stable_sort(mOrder.begin(), mOrder.end(),
                     [&](std::size_t inA, std::size_t inB)
                     {
                         const int order = mSource->CompareEntries(inA, inB, property);
                         return mAscending ? order < 0 : order > 0;
                     });
}

// A column out of range changes nothing and does not rebuild.
void CBatchListView::SetSort(TableIndexT inColumn, bool inAscending)
{
    if (inColumn < 1 || inColumn > Columns().size())
        return;
    mSortColumn = inColumn;
    mAscending = inAscending;
    Rebuild();
}

void CBatchListView::SortByColumn(TableIndexT inColumn)
{
    // Another column always starts ascending; only a repeat of the current one flips the
    // direction.
    SetSort(inColumn, inColumn == mSortColumn ? !mAscending : true);
}

// Returns 0 when the entry is not shown, which callers test as false. With mOrder holding 2, 0, 1,
// entry 0 is on row 2.
TableIndexT CBatchListView::RowOfEntry(std::size_t inEntry) const
{
    const auto found = std::find(mOrder.begin(), mOrder.end(), inEntry);
    return found == mOrder.end() ? 0 : TableIndexT(found - mOrder.begin() + 1);
}

std::vector<std::size_t> CBatchListView::GetSelectedEntries() const
{
    std::vector<std::size_t> entries;
    const auto* selector = dynamic_cast<const LTableRowSelector*>(GetTableSelector());
    if (!selector)
        return entries;
    for (const TableIndexT row : selector->GetSelectedRows())
        if (row >= 1 && row <= mOrder.size())
            entries.push_back(mOrder[row - 1]);
    // The result follows the source's order, not the order on screen, so it does not depend on the
    // sort column.
    std::sort(entries.begin(), entries.end());
    return entries;
}

void CBatchListView::SelectEntries(const std::vector<std::size_t>& inEntries)
{
    auto* selector = dynamic_cast<LTableRowSelector*>(GetTableSelector());
    if (!selector)
        return;
    selector->UnselectAllCells();
    // Entries that are not in mOrder are passed over. Column 1 stands for the row here, as the
    // selector works by rows.
    for (const std::size_t entry : inEntries)
        if (const TableIndexT row = RowOfEntry(entry))
            selector->SelectCell(STableCell(row, 1));
    SelectionChanged();
}

void CBatchListView::RefreshEntry(std::size_t inEntry)
{
    if (const TableIndexT row = RowOfEntry(inEntry))
        RefreshRow(row);
}

std::string CBatchListView::GetCellAccessibleText(const STableCell& inCell) const
{
    // Rows can briefly outnumber mOrder or lack a source, so both are checked before the lookup.
    if (!mSource || !IsValidCell(inCell) || inCell.row > mOrder.size())
        return {};
    const UInt32 property = Columns()[inCell.col - 1].mProperty;
    const std::size_t entry = mOrder[inCell.row - 1];
    if (property == kProgressColumn)
        return std::to_string(mSource->GetProgress(entry)) + "%";
    return mSource->GetCellText(entry, property);
}

void CBatchListView::SelectionChanged()
{
    LTableView::SelectionChanged();
    if (mSource)
        mSource->ListSelectionChanged();
}

void CBatchListView::DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect)
{
    if (!mSource || inCell.row > mOrder.size())
        return;
    const UInt32 property = Columns()[inCell.col - 1].mProperty;
    const std::size_t entry = mOrder[inCell.row - 1];
    inCanvas.EraseRect(inLocalRect);
    inCanvas.PushClip(inLocalRect);
    if (property == kProgressColumn)
    {
        // A bar: its frame, and the part done filled.
        const Rect frame{SInt16(inLocalRect.top + 4), SInt16(inLocalRect.left + 4),
                         SInt16(inLocalRect.bottom - 4), SInt16(inLocalRect.right - 4)};
        const int percent = std::clamp(mSource->GetProgress(entry), 0, 100);
        inCanvas.FrameRect(frame, RGBColor{0x9000, 0x9000, 0x9000});
        if (percent > 0)
        {
            Rect done = frame;
            // Multiplies before dividing to keep the integer result useful: a cell 90 wide has a
            // frame of 82, and 50 percent fills 82 * 50 / 100 = 41. Very small percents can round
            // down to no width.
            done.right = SInt16(frame.left + (frame.right - frame.left) * percent / 100);
            inCanvas.FillRect(done, RGBColor{0x3500, 0x8400, 0xE400});
        }
    }
    else
    {
        const std::string text = mSource->GetCellText(entry, property);
        inCanvas.DrawText(
            text,
            Point{SInt16(inLocalRect.bottom - kBaselineAboveBottom), SInt16(inLocalRect.left + kTextInset)},
            STextStyle{});
    }
    inCanvas.PopClip();
}

void CBatchListView::HiliteCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect)
{
    (void)inCell;
    inCanvas.DrawSelection(inLocalRect, IsActive());
}

void CBatchListView::ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    // A double click opens the whole selection, not just the row under the pointer.
    if (inMouseDown.clickCount == 2 && mSource && IsValidCell(inCell))
        mSource->OpenEntries(GetSelectedEntries());
}

// Text is tried first, as in ReceiveDragItem, so an item offering both flavors is treated as text.
// A file is accepted only if its path passes IsPlainFile now.
Boolean CBatchListView::AcceptsDragItem(DragReference inDrag, ItemReference inItem)
{
    std::string data;
    if (ReadFlavor(inDrag, inItem, kDragFlavorTypeText, data))
        return true;
    return ReadFlavor(inDrag, inItem, kDragFlavorTypeHFS, data) && IsPlainFile(data);
}

void CBatchListView::ReceiveDragItem(DragReference inDrag, DragAttributes, ItemReference inItem, Rect&)
{
    if (!mSource)
        return;
    std::string data;
    if (ReadFlavor(inDrag, inItem, kDragFlavorTypeText, data))
    {
        if (data.size() <= kMaxDroppedText)
            mSource->DropText(data);
        // Text that is too long is dropped here without trying the file flavor.
        return;
    }
    if (ReadFlavor(inDrag, inItem, kDragFlavorTypeHFS, data) && IsPlainFile(data))
        mSource->DropFile(data);
}
