/*
 * Keeps a flat list of item IDs, the selected ones among them and the column headers, and serves
 * the platform's Data Browser calls from that model. The calls resolve their control reference
 * through Browser, which also supplies the error for a wrong one, then read or change the
 * LDataBrowser behind it. Selected IDs are a subset of the items: selecting skips unknown IDs, and
 * removing an item also drops it from the selection. Methods that alter the model call Changed
 * once their update is complete, while the column setters edit a column through a pointer and call
 * Changed themselves.
 */
#include "LDataBrowser.h"

#include "ControlData.h"
#include "CoreFoundation.h"
#include "LStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// The error is chosen before the cast because a null reference and a control of another class both
// come out of dynamic_cast as null. Callers return outError when the result is null, so the two
// cases stay distinct: paramErr for null, errDataNotSupported for the wrong class.
LDataBrowser* Browser(ControlRef inBrowser, OSStatus& outError)
{
    outError = inBrowser ? OSStatus(errDataNotSupported) : OSStatus(paramErr);
    auto* browser = dynamic_cast<LDataBrowser*>(inBrowser);
    if (browser)
        outError = noErr;
    return browser;
}

// Empty fields are kept so that positions stay meaningful: "a,,b" gives three parts, and "a;"
// gives "a" and an empty one. Empty text gives no parts at all. The loop admits start == size for
// the empty part after a trailing separator, and ends once start passes the size.
std::vector<std::string> Split(const std::string& inText, char inSeparator)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; !inText.empty() && start <= inText.size();)
    {
        std::size_t end = inText.find(inSeparator, start);
        if (end == std::string::npos)
            end = inText.size();
        parts.push_back(inText.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
} // namespace

LDataBrowser::LDataBrowser(const SPaneInfo& inPaneInfo) : LControl(inPaneInfo, msg_Nothing, 0, 0, 0) {}

LDataBrowser::LDataBrowser(LStream* inStream) : LControl(inStream)
{
    Str255 columns;
    inStream->ReadPString(columns);
    // A trailing ';' produces an empty entry, which splits into no fields and is dropped by the
    // check below.
    for (const std::string& entry : Split(PStringToText(columns), ';'))
    {
        const std::vector<std::string> fields = Split(entry, ',');
        // A malformed entry is skipped and the rest are still read. A title cannot contain ',' or
        // ';': a comma makes a sixth field, and the whole column is left out.
        if (fields.size() != 5 || fields[0].size() != 4)
            continue;
        SColumn column;
        // Packs the four characters with the first in the highest byte, so "name" becomes
        // 0x6E616D65. The UInt8 cast keeps a character above 0x7F from being sign-extended over
        // the bytes already packed.
        for (char c : fields[0])
            column.property = (column.property << 8) | UInt8(c);
        column.title = fields[1];
        // Text without leading digits converts to 0 rather than to the default width in SColumn.
        column.width = UInt16(std::strtoul(fields[2].c_str(), nullptr, 10));
        column.minWidth = UInt16(std::strtoul(fields[3].c_str(), nullptr, 10));
        column.maxWidth = UInt16(std::strtoul(fields[4].c_str(), nullptr, 10));
        AddColumn(column);
    }
}

// Keeps mItems free of duplicates and of the reserved ID 0, which names the root container.
// HasItem sees the items pushed earlier in the same loop, so adding 5, 0, 5, 7 to an empty browser
// leaves 5, 7.
void LDataBrowser::AddItems(const std::vector<DataBrowserItemID>& inItems)
{
    for (DataBrowserItemID item : inItems)
        if (item != kDataBrowserNoItem && !HasItem(item))
            mItems.push_back(item);
    Changed(kPaneValueChanged);
}

void LDataBrowser::RemoveItems(const std::vector<DataBrowserItemID>& inItems)
{
    for (DataBrowserItemID item : inItems)
    {
        std::erase(mItems, item);
        // Without this the selection would keep an ID that is no longer listed, and adding the
        // same ID again later would bring it back already selected.
        std::erase(mSelection, item);
    }
    Changed(kPaneValueChanged | kPaneSelectionChanged);
}

void LDataBrowser::RemoveAllItems()
{
    mItems.clear();
    mSelection.clear();
    Changed(kPaneValueChanged | kPaneSelectionChanged);
}

Boolean LDataBrowser::HasItem(DataBrowserItemID inItem) const
{
    return std::find(mItems.begin(), mItems.end(), inItem) != mItems.end();
}

Boolean LDataBrowser::IsSelected(DataBrowserItemID inItem) const
{
    return std::find(mSelection.begin(), mSelection.end(), inItem) != mSelection.end();
}

// Walks mItems rather than returning mSelection, which is in the order of selecting. With items 1,
// 2, 3 and a selection made as 3 then 1, the result is 1, 3. Each item costs a search of the
// selection, so the time grows with the product of both sizes.
std::vector<DataBrowserItemID> LDataBrowser::GetSelectedItems() const
{
    std::vector<DataBrowserItemID> selected;
    for (DataBrowserItemID item : mItems)
        if (IsSelected(item))
            selected.push_back(item);
    return selected;
}

// Assign is a clear followed by an add. With items 1, 2, 3 and 2, 3 selected, toggling 1 and 2
// adds 1 and erases 2, leaving 3, 1 in mSelection. An ID given twice is added only once by add or
// assign, but a toggle flips it twice and so leaves its state unchanged.
void LDataBrowser::SetSelectedItems(const std::vector<DataBrowserItemID>& inItems,
                                    DataBrowserSetOption inOption)
{
    if (inOption == kDataBrowserItemsAssign)
        mSelection.clear();
    for (DataBrowserItemID item : inItems)
    {
        if (!HasItem(item))
            continue;
        const bool selected = IsSelected(item);
        if ((inOption == kDataBrowserItemsRemove || (inOption == kDataBrowserItemsToggle && selected)))
            std::erase(mSelection, item);
        else if (!selected && inOption != kDataBrowserItemsRemove)
            mSelection.push_back(item);
    }
    Changed(kPaneSelectionChanged);
}

void LDataBrowser::AddColumn(const SColumn& inColumn)
{
    mColumns.push_back(inColumn);
    Changed(kPaneValueChanged);
}

// The index counts from 0. The pointer leads into mColumns, so it must not be kept across
// AddColumn, which can move the columns.
LDataBrowser::SColumn* LDataBrowser::ColumnAt(DataBrowserTableViewColumnIndex inIndex)
{
    return inIndex < mColumns.size() ? &mColumns[inIndex] : nullptr;
}

// When columns share a property the first one added is found. As with ColumnAt, the pointer does
// not outlive a change to the column list.
LDataBrowser::SColumn* LDataBrowser::ColumnOf(DataBrowserPropertyID inProperty)
{
    for (SColumn& column : mColumns)
        if (column.property == inProperty)
            return &column;
    return nullptr;
}

Boolean LDataBrowser::EnableEditCommand(UInt32 inCommand) const
{
    return inCommand == FOUR_CHAR_CODE("sall") && !mItems.empty();
}

void LDataBrowser::ExecuteEditCommand(UInt32 inCommand)
{
    // Passing mItems by reference works because SetSelectedItems modifies only mSelection while it
    // loops.
    if (inCommand == FOUR_CHAR_CODE("sall"))
        SetSelectedItems(mItems, kDataBrowserItemsAssign);
}

// The unnamed Boolean asks for recursion and has no effect, since the list has no nested
// containers. Only a state equal to kDataBrowserItemIsSelected narrows the count; other values
// count all items.
OSStatus GetDataBrowserItemCount(ControlRef inBrowser, DataBrowserItemID inContainer, Boolean,
                                 DataBrowserItemState inState, UInt32* outCount)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    if (!outCount)
        return paramErr;
    // Only the root container holds items in a list.
    if (inContainer != kDataBrowserNoItem)
        *outCount = 0;
    else if (inState == kDataBrowserItemIsSelected)
        *outCount = UInt32(browser->GetSelectedItems().size());
    else
        *outCount = UInt32(browser->GetItems().size());
    return noErr;
}

OSStatus GetDataBrowserItems(ControlRef inBrowser, DataBrowserItemID inContainer, Boolean,
                             DataBrowserItemState inState, Handle ioItems)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    if (!ioItems)
        return paramErr;
    // Stays empty for a container other than the root, so that request succeeds and appends
    // nothing.
    std::vector<DataBrowserItemID> items;
    if (inContainer == kDataBrowserNoItem)
        items = inState == kDataBrowserItemIsSelected ? browser->GetSelectedItems() : browser->GetItems();
    // The IDs go after whatever the handle already holds: with 8 bytes in it and three items, it
    // grows to 20 bytes and the copy starts at offset 8. If growing fails, the error is returned
    // before anything is copied.
    const SInt64 old = GetHandleSize(ioItems);
    const SInt64 added = SInt64(items.size() * sizeof(DataBrowserItemID));
    if (const OSErr grown = SetHandleSize(ioItems, old + added))
        return grown;
    // The handle is dereferenced only after the resize, because resizing may move its block. The
    // test avoids a copy from an empty vector, whose data pointer may be null.
    if (added > 0)
        std::memcpy(*ioItems + old, items.data(), std::size_t(added));
    return noErr;
}

OSStatus SetDataBrowserSelectedItems(ControlRef inBrowser, UInt32 inCount, const DataBrowserItemID* inItems,
                                     DataBrowserSetOption inOption)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    // A null array is accepted with a count of 0. Together with kDataBrowserItemsAssign that is
    // how a caller clears the selection.
    if (inCount > 0 && !inItems)
        return paramErr;
    browser->SetSelectedItems(std::vector<DataBrowserItemID>(inItems, inItems + inCount), inOption);
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnCount(ControlRef inBrowser, UInt32* outCount)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    if (!outCount)
        return paramErr;
    *outCount = browser->CountColumns();
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnProperty(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex,
                                               DataBrowserPropertyID* outProperty)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    // The column is looked up before the output pointer is checked, so a bad index reports
    // errDataBrowserPropertyNotFound even when outProperty is null.
    const LDataBrowser::SColumn* column = browser->ColumnAt(inIndex);
    if (!column)
        return errDataBrowserPropertyNotFound;
    if (!outProperty)
        return paramErr;
    *outProperty = column->property;
    return noErr;
}

OSStatus GetDataBrowserListViewHeaderDesc(ControlRef inBrowser, DataBrowserPropertyID inProperty,
                                          DataBrowserListViewHeaderDesc* outDesc)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    const LDataBrowser::SColumn* column = browser->ColumnOf(inProperty);
    if (!column)
        return errDataBrowserPropertyNotFound;
    if (!outDesc)
        return paramErr;
    // Only these three fields are filled; version and titleOffset keep what the caller had in
    // them. The title is a newly created string that the caller has to release.
    outDesc->minimumWidth = column->minWidth;
    outDesc->maximumWidth = column->maxWidth;
    outDesc->titleString = CreateCFStringFromProgramText(column->title);
    return noErr;
}

OSStatus SetDataBrowserListViewHeaderDesc(ControlRef inBrowser, DataBrowserPropertyID inProperty,
                                          const DataBrowserListViewHeaderDesc* inDesc)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    LDataBrowser::SColumn* column = browser->ColumnOf(inProperty);
    if (!column)
        return errDataBrowserPropertyNotFound;
    if (!inDesc)
        return paramErr;
    // Both limits are replaced on each call, so a caller changing only one should read the
    // description first. A null title means the existing one is kept. The column's current width
    // is not touched here.
    column->minWidth = inDesc->minimumWidth;
    column->maxWidth = inDesc->maximumWidth;
    if (inDesc->titleString)
        column->title = ProgramTextFromCFString(inDesc->titleString);
    browser->Changed(kPaneValueChanged);
    return noErr;
}

OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef inBrowser, DataBrowserPropertyID inProperty,
                                                 UInt16* outWidth)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    const LDataBrowser::SColumn* column = browser->ColumnOf(inProperty);
    if (!column)
        return errDataBrowserPropertyNotFound;
    if (!outWidth)
        return paramErr;
    *outWidth = column->width;
    return noErr;
}

OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef inBrowser, DataBrowserPropertyID inProperty,
                                                 UInt16 inWidth)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    LDataBrowser::SColumn* column = browser->ColumnOf(inProperty);
    if (!column)
        return errDataBrowserPropertyNotFound;
    column->width = inWidth;
    browser->Changed(kPaneValueChanged);
    return noErr;
}

// The result has no room for an error code, so a null reference or a control that is not a browser
// simply answers false.
Boolean EnableDataBrowserEditCommand(ControlRef inBrowser, UInt32 inCommand)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    return browser && browser->EnableEditCommand(inCommand);
}

OSStatus ExecuteDataBrowserEditCommand(ControlRef inBrowser, UInt32 inCommand)
{
    OSStatus error = noErr;
    LDataBrowser* browser = Browser(inBrowser, error);
    if (!browser)
        return error;
    browser->ExecuteEditCommand(inCommand);
    return noErr;
}

// Knows a single metric; for another one it returns paramErr and leaves outValue unwritten.
OSStatus GetThemeMetric(UInt32 inMetric, SInt32* outValue)
{
    if (!outValue || inMetric != kThemeMetricScrollBarWidth)
        return paramErr;
    *outValue = 15;
    return noErr;
}

// Returns the caller's own pointer, so the call can be used inside an expression. With a null
// control the rectangle keeps its previous contents.
Rect* GetControlBounds(ControlRef inControl, Rect* outBounds)
{
    if (inControl && outBounds)
        inControl->CalcPortFrameRect(*outBounds);
    return outBounds;
}
