/*
 * Shows one bookmark folder as an outline row and applies edits made in that row to the folder's
 * record. The row keeps its own copies of the name and configuration name beside pointers to the
 * record and its holder, so an edit must change both. Opening the row makes child rows that point
 * into the same record, and a rename hands the row back to the table to be filed anew.
 */
#include "CGroupItem.h"

#include "BookmarkActions.h"
#include "CAppGlobals.h"
#include "CBookmarkGroup.h"
#include "CBookmarkItem.h"
#include "CHierBookmarkTable.h"
#include "Events.h"
#include "Icons.h"
#include "LInPlaceEditField.h"

CGroupItem::CGroupItem(CBookmarkGroup* inHolder, CBookmarkGroup* inGroup, CHierBookmarkTable* inTable)
    : mText(inGroup->mName.c_str()), mTable(inTable), mConfigurationText(inGroup->mConfigurationName.c_str()),
      mHolder(inHolder), mGroup(inGroup)
{
}

void CGroupItem::GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents)
{
    if (inCell.col != 1)
        return;
    ioContents.outShowSelection = true;
    ioContents.outHasIcon = true;
    if (gAppGlobals)
        ioContents.outIconPath = IconRefPath(gAppGlobals->mFolderIcon);
    ioContents.outTextString = mText.empty() ? "-" : mText;
    ioContents.outTextTraits.face = kFaceBold;
    ioContents.outCanDoInPlaceEdit = true;
}

// The folder must already count as expanded here: InsertSorted deletes a row offered to a closed
// one.
void CGroupItem::ExpandSelf()
{
    // Sorted by the table as they go in.
    for (ConfiguredURL& bookmark : mGroup->mBookmarks)
        mTable->InsertSorted(new CBookmarkItem(mGroup, &bookmark, mTable), this);
    for (CBookmarkGroup& folder : mGroup->mSubgroups)
        mTable->InsertSorted(new CGroupItem(mGroup, &folder, mTable), this);
    mTable->SelectionChanged();
}

void CGroupItem::DoubleClick(const STableCell& inCell, const SMouseDownEvent&, const SOutlineDrawContents&,
                             Boolean)
{
    if (inCell.col == 1 && !IsExpanded())
        Expand();
}

// Listening to the field is what brings the end of the edit to ListenToMessage.
LInPlaceEditField* CGroupItem::StartInPlaceEdit(const STableCell& inCell)
{
    LInPlaceEditField* field = LEditableOutlineItem::StartInPlaceEdit(inCell);
    if (field)
        field->AddListener(this);
    return field;
}

void CGroupItem::ListenToMessage(MessageT inMessage, void* ioParam)
{
    LInPlaceEditField* field = LInPlaceEditField::FromEndOfEdit(inMessage, ioParam);
    if (!field || !mTable)
        return;
    const std::string text = field->GetText();
    const TableIndexT col = field->GetEditedCell().col;
    CHierBookmarkTable* table = mTable;
    if (col == 3)
    {
        if (!text.empty())
        {
            mConfigurationText = text;
            mGroup->mConfigurationName.Assign(text.c_str());
        }
    }
    else if (col == 1 && !text.empty() && text != mText)
    {
        // A null holder stands for the root. The records are asked as well as the rows, and the
        // folder's own record does not count as a duplicate.
        CBookmarkGroup* folder = mHolder ? mHolder : &table->GetRoot();
        const CBookmarkGroup* same = folder->FindChild(text.c_str());
        if (table->FindRowAtLevel(GetSuperItem(), text) || (same && same != mGroup))
            ShowDuplicateBookmarkAlert();
        else
        {
            // The record is renamed first because RefileRow copies it, removes this row and
            // inserts a new one. This object is gone afterwards, so the return must follow at
            // once; RefileRow has saved already.
            mGroup->mName.Assign(text.c_str());
            mText = text;
            table->RefileRow(this);
            return;
        }
    }
    table->SaveBookmarks();
}

// The click that selects a row does not edit it; a later single click on its text does, unless the
// Command key is down.
void CGroupItem::SingleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                             const SOutlineDrawContents& inContents, Boolean inHitText)
{
    if (inHitText && inContents.outCanDoInPlaceEdit && inMouseDown.clickCount == 1 && mTable &&
        mTable->WasSelectedBeforeClick() && (inMouseDown.macEvent.modifiers & cmdKey) == 0)
        StartInPlaceEdit(inCell);
}
