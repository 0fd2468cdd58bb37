/*
 * Draws one bookmark's row and turns clicks and in-place edits on it into table commands or
 * changes to the bookmark. The row keeps its own copies of the URL and configuration texts for
 * drawing, while mBookmark points at the record in the tree, so an edit has to update both. Column
 * 1 is the URL, column 2 the search icon and column 3 the configuration. A finished edit comes
 * back through ListenToMessage, which checks it, stores it and has the table save or file the row
 * again.
 */
#include "CBookmarkItem.h"

#include "BookmarkActions.h"
#include "CAppGlobals.h"
#include "CBookmarkGroup.h"
#include "CBookmarkIconCache.h"
#include "CHierBookmarkTable.h"
#include "ConfiguredURL.h"
#include "Events.h"
#include "Icons.h"
#include "LInPlaceEditField.h"

namespace
{
constexpr RGBColor kBookmarkRowGray{0xEFEF, 0xEFEF, 0xEFEF};
constexpr UInt16 kRightShiftKey = 0x2000;

// Gives an empty path while the program's globals do not exist.
std::string IconPath(IconRef CAppGlobals::*inIcon)
{
    return gAppGlobals ? IconRefPath(gAppGlobals->*inIcon) : std::string();
}
} // namespace

// inBookmark must not be null, as its texts are copied here; inHolder may be, for a bookmark at
// the top level.
CBookmarkItem::CBookmarkItem(CBookmarkGroup* inHolder, ConfiguredURL* inBookmark, CHierBookmarkTable* inTable)
    : mText(inBookmark->mURLText.c_str()), mConfigurationText(inBookmark->mConfigurationName.c_str()),
      mTable(inTable), mHolder(inHolder), mBookmark(inBookmark)
{
}

void CBookmarkItem::GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents)
{
    switch (inCell.col)
    {
    case 1:
        ioContents.outShowSelection = true;
        ioContents.outHasIcon = true;
        ioContents.outIconPath = IconPath(&CAppGlobals::mInternetLocationIcon);
        // An empty URL shows as a dash, so the cell still has text to draw and click.
        ioContents.outTextString = mText.empty() ? "-" : mText;
        ioContents.outCanDoInPlaceEdit = true;
        break;
    case 2:
        ioContents.outShowSelection = true;
        ioContents.outHasIcon = true;
        ioContents.outIconPath = IconPath(&CAppGlobals::mSearchIcon);
        ioContents.ioCellBounds.left += 10;
        break;
    case 3:
        ioContents.outShowSelection = true;
        ioContents.outHasIcon = true;
        ioContents.outIconPath = IconPath(&CAppGlobals::mPreferencesIcon);
        ioContents.outTextString = mConfigurationText;
        ioContents.outCanDoInPlaceEdit = true;
        ioContents.ioCellBounds.left += 10;
        break;
    default:
        break;
    }
}

void CBookmarkItem::DrawRowAdornments(LCanvas& inCanvas, const Rect& inRowRect)
{
    // Leaves one pixel free at the top, left and right but none at the bottom: a row of top 20,
    // left 0, bottom 38, right 300 is filled from 21, 1 to 38, 299.
    const Rect inset{SInt16(inRowRect.top + 1), SInt16(inRowRect.left + 1), inRowRect.bottom,
                     SInt16(inRowRect.right - 1)};
    inCanvas.FillRect(inset, kBookmarkRowGray);
}

void CBookmarkItem::DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inCellRect)
{
    // The inherited drawing comes first, since the site's icon has to land on top of the generic
    // one.
    LOutlineItem::DrawCell(inCanvas, inCell, inCellRect);
    if (inCell.col != 1 || !mTable)
        return;
    // The site's icon over the generic one, once it has come.
    if (const CBitmapContext* icon = mTable->GetIconCache().Lookup(mText))
    {
        // The contents are worked out again only to learn prIconFrame, the place where the generic
        // icon sits.
        SOutlineDrawContents contents;
        GetDrawContents(inCell, inCellRect, contents);
        const Rect& frame = contents.prIconFrame;
        // Centres the icon in the frame: one 12 pixels high in a frame 16 high starts (16 - 12) /
        // 2 = 2 below its top. An empty frame draws nothing.
        if (frame.right > frame.left)
            inCanvas.DrawPixels(icon->Data(), icon->Width(), icon->Height(),
                                Point{SInt16(frame.top + (frame.bottom - frame.top - icon->Height()) / 2),
                                      SInt16(frame.left + (frame.right - frame.left - icon->Width()) / 2)});
    }
}

std::string CBookmarkItem::GetAccessibleText(const STableCell& inCell, const Rect& inCellRect)
{
    // Column 2 draws an icon and no text, so it needs a spoken name of its own.
    if (inCell.col == 2)
        return "Search";
    return LOutlineItem::GetAccessibleText(inCell, inCellRect);
}

// The tests run in order and the first match wins, so option with command held gives
// kCmdDownloadOne. Without a tested key the result is kCmdGrab.
SInt32 CBookmarkItem::DoubleClickCommand(TableIndexT inColumn, UInt16 inModifiers)
{
    if (inColumn != 1)
        return 0;
    if (inModifiers & optionKey)
        return CHierBookmarkTable::kCmdDownloadOne;
    if (inModifiers & cmdKey)
        return CHierBookmarkTable::kCmdGrabQuickly;
    if (inModifiers & shiftKey)
        return CHierBookmarkTable::kCmdView;
    if (inModifiers & controlKey)
        return CHierBookmarkTable::kCmdSearch;
    if ((inModifiers & kRightShiftKey) == kRightShiftKey)
        return CHierBookmarkTable::kCmdConfigure;
    return CHierBookmarkTable::kCmdGrab;
}

void CBookmarkItem::DoubleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                                const SOutlineDrawContents&, Boolean)
{
    const UInt16 modifiers = inMouseDown.macEvent.modifiers;
    switch (inCell.col)
    {
    case 1:
        mTable->DoBookmarkCommand(DoubleClickCommand(1, modifiers));
        break;
    case 2:
        if (BookmarkActions().mOpenSearch)
            BookmarkActions().mOpenSearch(mText, mConfigurationText);
        break;
    case 3:
        // Option edits the configuration already named in the row, so an empty name does nothing;
        // without option the user picks one.
        if (modifiers & optionKey)
        {
            if (!mConfigurationText.empty() && BookmarkActions().mEditConfiguration)
                BookmarkActions().mEditConfiguration(mConfigurationText);
        }
        else
            mTable->DoChooseConfiguration(this);
        break;
    default:
        break;
    }
}

LInPlaceEditField* CBookmarkItem::StartInPlaceEdit(const STableCell& inCell)
{
    LInPlaceEditField* field = LEditableOutlineItem::StartInPlaceEdit(inCell);
    // Without this registration the end of the edit would not reach ListenToMessage, and the typed
    // text would be lost.
    if (field)
        field->AddListener(this);
    return field;
}

void CBookmarkItem::ListenToMessage(MessageT inMessage, void* ioParam)
{
    LInPlaceEditField* field = LInPlaceEditField::FromEndOfEdit(inMessage, ioParam);
    if (!field || !mTable)
        return;
    const std::string text = field->GetText();
    const TableIndexT col = field->GetEditedCell().col;
    CHierBookmarkTable* table = mTable;
    if (col == 3)
    {
        // An empty configuration text is ignored and the old one stays, in the row and in the
        // record.
        if (!text.empty())
        {
            mConfigurationText = text;
            mBookmark->mConfigurationName.Assign(text.c_str());
            table->Refresh();
        }
    }
    else if (col == 1 && !text.empty() && text != mText)
    {
        // A null holder stands for the top level, whose bookmarks are in the root's own list.
        CBookmarkGroup* folder = mHolder ? mHolder : &table->GetRoot();
        const ConfiguredURL renamed(text.c_str(), mConfigurationText.c_str());
        const ConfiguredURL* same = folder->mBookmarks.Find(renamed);
        if (table->FindRowAtLevel(GetSuperItem(), text) || (same && same != mBookmark) ||
            renamed.WasRefused())
            ShowDuplicateBookmarkAlert();
        else
        {
            // The record is changed before the row is filed again, and only once all checks have
            // passed, so a rejected text leaves both record and row as they were.
            mBookmark->CURL::Assign(text.c_str());
            mText = text;
            // Filed again in its sorted place; the row goes (this object with it).
            table->RefileRow(this);
            // Nothing of this object may be used after RefileRow, so the method leaves here and
            // does not reach the save below.
            return; // PasteInto saved
        }
    }
    table->SaveBookmarks();
}

void CBookmarkItem::SingleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                                const SOutlineDrawContents& inContents, Boolean inHitText)
{
    // Only a single click on the text of a row that was already selected starts an edit: the click
    // that selects the row does not, nor does the second click of a double click, nor one with the
    // command key held.
    if (inHitText && inContents.outCanDoInPlaceEdit && inMouseDown.clickCount == 1 && mTable &&
        mTable->WasSelectedBeforeClick() && (inMouseDown.macEvent.modifiers & cmdKey) == 0)
        StartInPlaceEdit(inCell);
}
