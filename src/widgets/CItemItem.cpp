/*
 * Shows one found file as a row of three text columns. The constructor turns the entry into
 * ready-made strings, so drawing and speech only read them back, while the icon waits for the
 * first call that needs it. Clicks work from the stored file reference, not from the displayed
 * name.
 */
#include "CItemItem.h"

#include "CHierOutlineTable.h"
#include "CustomIcons.h"
#include "DateTime.h"
#include "LaunchServices.h"
#include "StringExtensions.h"

#include <string>

CItemItem::CItemItem(const CResultFileEntry& inEntry) : mFile(inEntry.file)
{
    TextToPString(inEntry.name.View(), mName);
    // The full size in plain digits, however large.
    TextToPString(std::to_string(inEntry.size), mSize);
    CFixedString256 date;
    FormatDateTimeLong(inEntry.modified, date);
    TextToPString(date.View(), mDate);
}

IconRef CItemItem::GetIcon()
{
    // Looked up when the row first shows: a search's end builds thousands of rows,
    // of which a window shows a few dozen.
    if (!mIconLookedUp)
    {
        // Set before the lookup, so that a file without an icon is not looked up again at every
        // draw.
        mIconLookedUp = true;
        FSSpec fileRecord;
        IconRef icon = nullptr;
        if (FSGetFSSpec(mFile, fileRecord) == noErr && GetFileIconSuite(fileRecord, icon) == noErr)
            mIcon = icon;
    }
    return mIcon;
}

CItemItem::~CItemItem()
{
    // The row owns the reference its lookup gave and releases it once, here.
    if (mIcon)
        ReleaseIconRef(mIcon);
}

void CItemItem::GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents)
{
    switch (inCell.col)
    {
    case 1:
        // GetIcon has to run before mIcon is read below, since it is what fills mIcon.
        ioContents.outHasIcon = GetIcon() != nullptr;
        if (mIcon)
            ioContents.outIconPath = IconRefPath(mIcon);
        ioContents.outTextString = PStringToText(mName);
        break;
    case 2:
        ioContents.outTextString = PStringToText(mSize);
        break;
    case 3:
        ioContents.outTextString = PStringToText(mDate);
        break;
    default:
        // Other columns leave the contents as they came, without the selection and face set below.
        return;
    }
    ioContents.outShowSelection = true;
    ioContents.outTextTraits.face = kFaceNormal;
}

std::string CItemItem::GetAccessibleText(const STableCell& inCell, const Rect& inCellRect)
{
    // The size column shows plain digits under "Size"; spoken, it says what they count.
    if (inCell.col == 2)
        return PStringToText(mSize) + " bytes";
    return LOutlineItem::GetAccessibleText(inCell, inCellRect);
}

void CItemItem::DrawRowAdornments(LCanvas& inCanvas, const Rect& inRowRect)
{
    // The band leaves one pixel free at the top, left and right: a row from 20 to 40 and 0 to 300
    // is filled from 21 to 40 and 1 to 299.
    const Rect band{SInt16(inRowRect.top + 1), SInt16(inRowRect.left + 1), inRowRect.bottom,
                    SInt16(inRowRect.right - 1)};
    inCanvas.FillRect(band, kBandColor);
}

void CItemItem::SingleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean)
{
    // The handler may be empty, and calling an empty std::function throws.
    const CHierOutlineTable::QuickLookHandler& quickLook = CHierOutlineTable::GetQuickLookHandler();
    if (!quickLook)
        return;
    // A file whose path cannot be found shows nothing.
    if (const std::optional<std::string> path = StringWithFSRef(&mFile))
        quickLook(*path);
}

void CItemItem::DoubleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean)
{
    OpenWithLaunchServices(mFile);
}
