/*
 * Turns the left and right arrows into opening, closing and moving to the super item, and leaves
 * other keys to the base selector.
 */
#include "LOutlineKeySelector.h"

#include "LOutlineItem.h"
#include "LOutlineTable.h"

LOutlineKeySelector::LOutlineKeySelector(LOutlineTable* inOutlineTable)
    : LTableKeySelector(inOutlineTable), mOutlineTable(inOutlineTable)
{
}

bool LOutlineKeySelector::HandleKey(UInt8 inCharCode, UInt16 inModifiers)
{
    if (inCharCode != char_LeftArrow && inCharCode != char_RightArrow)
        return LTableKeySelector::HandleKey(inCharCode, inModifiers);
    const STableCell selected = mOutlineTable->GetFirstSelectedCell();
    LOutlineItem* item = mOutlineTable->FindItemForRow(selected.row);
    // The arrow counts as handled even when no item is selected.
    if (!item)
        return true;
    if (inCharCode == char_RightArrow)
    {
        if (inModifiers & optionKey)
            item->DeepExpand();
        else
            item->Expand();
    }
    else if (item->IsExpanded())
        item->Collapse();
    else if (LOutlineItem* super = item->GetSuperItem())
        SelectOnly(STableCell(mOutlineTable->FindRowForItem(super), selected.col));
    return true;
}
