#include "CHostsTable.h"

#include "CConfiguration.h"
#include "LEditableOutlineItem.h"
#include "LInPlaceEditField.h"
#include "LListener.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "TextEncoding.h"

#include <algorithm>

namespace
{
constexpr std::size_t kMaxHostBytes = 255;

// One host: its row shows the host the table holds at its row number.
class CHostItem : public LEditableOutlineItem, public LListener
{
public:
    LInPlaceEditField* StartInPlaceEdit(const STableCell& inCell) override
    {
        LInPlaceEditField* field = LEditableOutlineItem::StartInPlaceEdit(inCell);
        if (field)
            field->AddListener(this);
        return field;
    }

    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        LInPlaceEditField* field = LInPlaceEditField::FromEndOfEdit(inMessage, ioParam);
        if (!field || !mOutlineTable)
            return;
        const TableIndexT row = mOutlineTable->FindRowForItem(this);
        if (row != 0)
            static_cast<CHostsTable*>(mOutlineTable)->StoreHost(row, field->GetText());
    }

protected:
    void GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents) override
    {
        ioContents.outShowSelection = true;
        ioContents.outCanDoInPlaceEdit = true;
        const TableIndexT row = mOutlineTable ? mOutlineTable->FindRowForItem(this) : 0;
        ioContents.outTextString = static_cast<CHostsTable*>(mOutlineTable)->GetHost(row);
        (void)inCell;
    }

    void DoubleClick(const STableCell& inCell, const SMouseDownEvent&, const SOutlineDrawContents&,
                     Boolean) override
    {
        StartInPlaceEdit(inCell);
    }
};

// The first inMax bytes of the text, never ending inside a UTF-8 character.
std::string CutToBytes(const std::string& inText, std::size_t inMax)
{
    if (inText.size() <= inMax)
        return inText;
    std::size_t end = inMax;
    if (IsValidUTF8(inText))
        while (end > 0 && (static_cast<unsigned char>(inText[end]) & 0xC0) == 0x80)
            --end;
    return inText.substr(0, end);
}

std::string Trimmed(const std::string& inText)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t first = 0;
    std::size_t last = inText.size();
    while (first < last && blank(inText[first]))
        ++first;
    while (last > first && blank(inText[last - 1]))
        --last;
    return inText.substr(first, last - first);
}
} // namespace

CHostsTable::CHostsTable(LStream* inStream) : LOutlineTable(inStream)
{
    SDimension16 size;
    GetFrameSize(size);
    SetTableGeometry(new LTableMultiGeometry(this, UInt16(std::max<SInt16>(size.width, 16)), kRowHeight));
    SetTableSelector(new LTableSingleSelector(this));
    InsertCols(1, 0, nullptr, 0, false);
}

void CHostsTable::SetConfiguration(CConfiguration* inConfiguration)
{
    mConfiguration = inConfiguration;
    FillRows();
}

void CHostsTable::FillRows()
{
    UnselectAllCells();
    while (!GetFirstLevelItems().empty())
        RemoveItem(GetFirstLevelItems().back(), false);
    const SInt32 count = mConfiguration ? mConfiguration->offsiteHostCount : 0;
    LOutlineItem* last = nullptr;
    for (SInt32 i = 0; i < count; ++i)
    {
        auto* item = new CHostItem;
        InsertItem(item, nullptr, last, false);
        last = item;
    }
    ScrollImageTo(0, 0, false);
    Refresh();
}

std::string CHostsTable::GetHost(TableIndexT inRow) const
{
    if (!mConfiguration || inRow < 1 || SInt32(inRow) > mConfiguration->offsiteHostCount ||
        inRow > mConfiguration->offsiteHosts.size())
        return {};
    return mConfiguration->offsiteHosts[inRow - 1].c_str();
}

void CHostsTable::StoreHost(TableIndexT inRow, const std::string& inText)
{
    if (!mConfiguration || inRow < 1 || SInt32(inRow) > mConfiguration->offsiteHostCount ||
        inRow > mConfiguration->offsiteHosts.size())
        return;
    mConfiguration->offsiteHosts[inRow - 1].Assign(CutToBytes(Trimmed(inText), kMaxHostBytes).c_str());
    NoteAccessibleChange({SAccessibleTableChange::kCellText, inRow, 1});
    Refresh();
}

TableIndexT CHostsTable::GetSelectedRow() const
{
    return GetFirstSelectedCell().row;
}

void CHostsTable::SelectRow(TableIndexT inRow)
{
    UnselectAllCells();
    if (IsValidRow(inRow))
    {
        SelectCell(STableCell{inRow, 1});
        ScrollCellIntoFrame(STableCell{inRow, 1});
    }
}

LInPlaceEditField* CHostsTable::EditRow(TableIndexT inRow)
{
    auto* item = dynamic_cast<LEditableOutlineItem*>(FindItemForRow(inRow));
    if (!item)
        return nullptr;
    SelectRow(inRow);
    return item->StartInPlaceEdit(STableCell{inRow, 1});
}

void CHostsTable::FinishEditing()
{
    for (LOutlineItem* item : GetFirstLevelItems())
        if (auto* editable = dynamic_cast<LEditableOutlineItem*>(item))
            if (LInPlaceEditField* field = editable->GetEditField(); field && !field->IsFinished())
                field->FinishEdit(true);
}

void CHostsTable::Draw(LCanvas& inCanvas)
{
    Rect frame;
    CalcLocalFrameRect(frame);
    inCanvas.EraseRect(frame);
    LOutlineTable::Draw(inCanvas);
}

void CHostsTable::SelectionChanged()
{
    LOutlineTable::SelectionChanged();
    BroadcastMessage(msg_SelectionChanged);
}

Boolean CHostsTable::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 key = UInt8(inKeyEvent.message & charCodeMask);
    if ((key == char_Return || key == char_Enter) && GetSelectedRow() != 0)
    {
        EditRow(GetSelectedRow());
        return true;
    }
    return LCommander::HandleKeyPress(inKeyEvent);
}

bool CHostsTable::ActivateAccessibleCell(const STableCell& inCell)
{
    return EditRow(inCell.row) != nullptr;
}

void CHostsTable::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    LOutlineTable::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    SDimension16 size;
    GetFrameSize(size);
    SetColWidth(UInt16(std::max<SInt16>(size.width, 16)), 1, 1);
}

Boolean CHostsTable::ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    // The command key takes the selected row out of the selection.
    if ((inMouseDown.macEvent.modifiers & cmdKey) && CellIsSelected(inCell))
    {
        UnselectAllCells();
        return false;
    }
    LCommander::SwitchTarget(this);
    return LOutlineTable::ClickSelect(inCell, inMouseDown);
}
