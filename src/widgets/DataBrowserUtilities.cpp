/*
 * Wraps data browser calls into helpers for the selection, edit commands and column widths.
 * Selection helpers receive item IDs in a handle, take the count from its size and copy the IDs
 * out. Column helpers turn an index into a property ID first, because widths and headers are
 * looked up by property. Fitting compares the sum of the widths with the room inside the browser
 * and hands over to widening or shrinking, which share one stepping routine. Nothing is kept
 * between calls, so columns may come and go from one call to the next.
 */
#include "DataBrowserUtilities.h"

#include "CoreFoundation.h"
#include "WindowEvents.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Three parallel lists: one index means the same column in each. Signed 32-bit widths let the
// steps compare with the limits and leave the 16-bit range without wrapping.
struct SColumnWidths
{
    std::vector<DataBrowserPropertyID> properties;
    std::vector<SInt32> widths;
    std::vector<SInt32> limits; // the minima or the maxima
};

// Every column's property, width and one of its limits; false on any error.
bool ReadColumns(ControlRef inBrowser, bool inMaxima, SColumnWidths& outColumns)
{
    UInt32 count = 0;
    if (GetDataBrowserTableViewColumnCount(inBrowser, &count) != noErr)
        return false;
    for (UInt32 index = 0; index < count; ++index)
    {
        DataBrowserPropertyID property = 0;
        UInt16 width = 0;
        SInt32 limit = 0;
        // The width is asked for by property, so the property must be read first. On failure the
        // lists stay partly filled, and the caller must not use them.
        if (GetDataBrowserTableViewColumnProperty(inBrowser, index, &property) != noErr ||
            GetDataBrowserTableViewNamedColumnWidth(inBrowser, property, &width) != noErr ||
            (inMaxima ? GetColumnMaxWidth(inBrowser, index, limit)
                      : GetColumnMinWidth(inBrowser, index, limit)) != noErr)
            return false;
        outColumns.properties.push_back(property);
        outColumns.widths.push_back(width);
        outColumns.limits.push_back(limit);
    }
    return true;
}

// Steps the widths one pixel at a time towards the target, cycling from the first
// column, each column stopping at its limit; then sets every width.
void StepColumns(ControlRef inBrowser, SInt32 inTarget, bool inWiden)
{
    SColumnWidths columns;
    if (!ReadColumns(inBrowser, inWiden, columns) || columns.widths.empty())
        return;
    SInt64 sum = 0;
    SInt64 limitSum = 0;
    for (std::size_t i = 0; i < columns.widths.size(); ++i)
    {
        sum += columns.widths[i];
        limitSum += columns.limits[i];
    }
    const std::size_t count = columns.widths.size();
    const auto moving = [&](std::size_t i)
    { return inWiden ? columns.widths[i] < columns.limits[i] : columns.widths[i] > columns.limits[i]; };
    // Columns of 50 and 60 with maxima 52 and 100, widened to 118, go to 51 and 61, then 52 and
    // 62; the first has then reached its limit, so the second takes the last 4 pixels and ends at
    // 66.
    if (inWiden ? sum < limitSum : sum > limitSum)
    {
        // While the sum is short of the limits' sum some column can still move,
        // so this ends; it stops short of the target when the limits do.
        for (std::size_t i = 0;
             inWiden ? (sum < inTarget && sum < limitSum) : (sum > inTarget && sum > limitSum);
             i = (i + 1) % count)
        {
            if (!moving(i))
                continue;
            columns.widths[i] += inWiden ? 1 : -1;
            sum += inWiden ? 1 : -1;
        }
    }
    // Widths are set even when no step was taken. The clamp matters before the cast to 16 bits:
    // 65536 would otherwise wrap to 0, and -1 to 65535.
    for (std::size_t i = 0; i < count; ++i)
        SetDataBrowserTableViewNamedColumnWidth(inBrowser, columns.properties[i],
                                                UInt16(std::clamp<SInt32>(columns.widths[i], 0, 65535)));
}

// Finds the property at an index, then that column's header. On success the title string in the
// description is the caller's to release, which the functions below do.
OSStatus ColumnHeader(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex,
                      DataBrowserPropertyID& outProperty, DataBrowserListViewHeaderDesc& outDesc)
{
    if (const OSStatus error = GetDataBrowserTableViewColumnProperty(inBrowser, inIndex, &outProperty))
        return error;
    return GetDataBrowserListViewHeaderDesc(inBrowser, outProperty, &outDesc);
}

bool IsEditCommand(UInt32 inCommand)
{
    static const UInt32 kCommands[] = {FOUR_CHAR_CODE("clea"), FOUR_CHAR_CODE("copy"), FOUR_CHAR_CODE("cut "),
                                       FOUR_CHAR_CODE("past"), FOUR_CHAR_CODE("redo"), FOUR_CHAR_CODE("sall"),
                                       FOUR_CHAR_CODE("undo")};
    return std::find(std::begin(kCommands), std::end(kCommands), inCommand) != std::end(kCommands);
}

// Walks the half-open range from first to end, so the flags just move its two ends. Columns set
// before an error keep their new maximum.
OSStatus SetMaxWidths(ControlRef inBrowser, UInt16 inWidth, bool inSkipFirst, bool inSkipLast)
{
    UInt32 count = 0;
    if (const OSStatus error = GetDataBrowserTableViewColumnCount(inBrowser, &count))
        return error;
    const UInt32 first = inSkipFirst ? 1 : 0;
    // Without the count check, an empty browser would wrap 0 - 1 to 4294967295, and the loop would
    // ask for columns that do not exist.
    const UInt32 end = inSkipLast && count > 0 ? count - 1 : count;
    for (UInt32 index = first; index < end; ++index)
        if (const OSStatus error = SetColumnMaxWidth(inBrowser, index, inWidth))
            return error;
    return noErr;
}
} // namespace

OSStatus GetSelectedItems(ControlRef inBrowser, UInt32& outCount, COSTypeList* ioList)
{
    outCount = 0;
    if (!inBrowser)
        return paramErr;
    Handle items = NewHandle(0);
    if (!items)
        return memFullErr;
    const OSStatus error =
        GetDataBrowserItems(inBrowser, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, items);
    if (error == noErr)
    {
        // The handle holds bare IDs with no count in front: 12 bytes are 3 items of 4 bytes.
        outCount = UInt32(GetHandleSize(items) / SInt64(sizeof(DataBrowserItemID)));
        for (UInt32 i = 0; ioList && i < outCount; ++i)
        {
            DataBrowserItemID item = 0;
            std::memcpy(&item, *items + i * sizeof(DataBrowserItemID), sizeof(item));
            ioList->Append(item);
        }
    }
    DisposeHandle(items);
    return error;
}

UInt32 CountSelectedItems(ControlRef inBrowser)
{
    UInt32 count = 0;
    return GetDataBrowserItemCount(inBrowser, kDataBrowserNoItem, false, kDataBrowserItemIsSelected,
                                   &count) == noErr
               ? count
               : 0;
}

// The handle passes to the caller on success, even when it is empty; on failure it is disposed of
// here.
Handle CopySelectedItems(ControlRef inBrowser)
{
    Handle items = NewHandle(0);
    if (!items)
        return nullptr;
    if (GetDataBrowserItems(inBrowser, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, items) != noErr)
    {
        DisposeHandle(items);
        return nullptr;
    }
    return items;
}

DataBrowserItemID GetSingleSelectedItem(ControlRef inBrowser)
{
    Handle items = CopySelectedItems(inBrowser);
    if (!items)
        return 0;
    DataBrowserItemID item = 0;
    // The size test is the whole check: an empty handle, or one of 8 bytes for two items, leaves
    // the item at 0.
    if (GetHandleSize(items) == SInt64(sizeof(item)))
        std::memcpy(&item, *items, sizeof(item));
    DisposeHandle(items);
    return item;
}

// Collects the IDs of the root's items in whatever state and assigns them as the new selection.
// Items inside containers are not collected, since the query is not recursive.
OSStatus SelectAllItems(ControlRef inBrowser)
{
    Handle items = NewHandle(0);
    if (!items)
        return memFullErr;
    OSStatus error =
        GetDataBrowserItems(inBrowser, kDataBrowserNoItem, false, kDataBrowserItemAnyState, items);
    if (error == noErr)
    {
        const auto count = UInt32(GetHandleSize(items) / SInt64(sizeof(DataBrowserItemID)));
        std::vector<DataBrowserItemID> ids(count);
        if (count > 0)
            std::memcpy(ids.data(), *items, count * sizeof(DataBrowserItemID));
        error = SetDataBrowserSelectedItems(inBrowser, count, ids.data(), kDataBrowserItemsAssign);
    }
    DisposeHandle(items);
    return error;
}

OSStatus SelectOnlyItem(ControlRef inBrowser, DataBrowserItemID inItem)
{
    return SetDataBrowserSelectedItems(inBrowser, 1, &inItem, kDataBrowserItemsAssign);
}

// noErr says that the command is one for the browser, not that it changed anything; what the
// browser call returns is not looked at.
OSStatus ExecuteEditCommand(ControlRef inBrowser, UInt32 inCommand)
{
    if (!IsEditCommand(inCommand))
        return eventNotHandledErr;
    ExecuteDataBrowserEditCommand(inBrowser, inCommand);
    return noErr;
}

OSStatus EnableEditCommand(ControlRef inBrowser, UInt32 inCommand, Boolean* outEnabled)
{
    if (!IsEditCommand(inCommand))
        return eventNotHandledErr;
    const Boolean enabled = EnableDataBrowserEditCommand(inBrowser, inCommand);
    if (outEnabled)
        *outEnabled = enabled;
    return noErr;
}

OSStatus SetColumnTitle(ControlRef inBrowser, DataBrowserPropertyID inProperty, ConstStr255Param inTitle)
{
    if (!inBrowser || !inTitle)
        return paramErr;
    DataBrowserListViewHeaderDesc desc;
    if (const OSStatus error = GetDataBrowserListViewHeaderDesc(inBrowser, inProperty, &desc))
        return error;
    // The old title is released before its field is overwritten, as the reference would be lost
    // afterwards. The other header settings go back as they were read.
    if (desc.titleString)
        CFRelease(desc.titleString);
    desc.titleString = CreateCFStringFromProgramText(PStringToText(inTitle));
    const OSStatus error = SetDataBrowserListViewHeaderDesc(inBrowser, inProperty, &desc);
    // Creating the string gave this function a reference, which is dropped once the browser has
    // been handed the header.
    CFRelease(desc.titleString);
    return error;
}

OSStatus GetColumnMinWidth(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex, SInt32& outWidth)
{
    DataBrowserPropertyID property = 0;
    DataBrowserListViewHeaderDesc desc;
    if (const OSStatus error = ColumnHeader(inBrowser, inIndex, property, desc))
        return error;
    // The header comes with a title string that is not needed here; it is released so that reading
    // a width does not leak it.
    if (desc.titleString)
        CFRelease(desc.titleString);
    outWidth = desc.minimumWidth;
    return noErr;
}

OSStatus GetColumnMaxWidth(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex, SInt32& outWidth)
{
    DataBrowserPropertyID property = 0;
    DataBrowserListViewHeaderDesc desc;
    if (const OSStatus error = ColumnHeader(inBrowser, inIndex, property, desc))
        return error;
    if (desc.titleString)
        CFRelease(desc.titleString);
    outWidth = desc.maximumWidth;
    return noErr;
}

OSStatus SetColumnMaxWidth(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex, UInt16 inWidth)
{
    DataBrowserPropertyID property = 0;
    DataBrowserListViewHeaderDesc desc;
    if (const OSStatus error = ColumnHeader(inBrowser, inIndex, property, desc))
        return error;
    // The title goes back with the rest of the header, so it is released after the set call and
    // not before.
    desc.maximumWidth = inWidth;
    const OSStatus error = SetDataBrowserListViewHeaderDesc(inBrowser, property, &desc);
    if (desc.titleString)
        CFRelease(desc.titleString);
    return error;
}

OSStatus SetColumnsMaxWidth(ControlRef inBrowser, UInt16 inWidth)
{
    return SetMaxWidths(inBrowser, inWidth, true, false);
}

OSStatus SetMaxWidthAllButLast(ControlRef inBrowser, UInt16 inWidth)
{
    return SetMaxWidths(inBrowser, inWidth, false, true);
}

OSStatus SetAllColumnsMaxWidth(ControlRef inBrowser, UInt16 inWidth)
{
    return SetMaxWidths(inBrowser, inWidth, false, false);
}

OSStatus SetColumnWidth(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex, UInt16 inWidth)
{
    DataBrowserPropertyID property = 0;
    if (const OSStatus error = GetDataBrowserTableViewColumnProperty(inBrowser, inIndex, &property))
        return error;
    SetDataBrowserTableViewNamedColumnWidth(inBrowser, property, inWidth);
    return noErr;
}

void FitColumnsToWidth(ControlRef inBrowser)
{
    UInt32 count = 0;
    if (GetDataBrowserTableViewColumnCount(inBrowser, &count) != noErr || count == 0)
        return;
    Rect bounds;
    GetControlBounds(inBrowser, &bounds);
    SInt32 scrollBar = 0;
    GetThemeMetric(kThemeMetricScrollBarWidth, &scrollBar);
    // A browser narrower than the scroll bar gives a negative target; shrinking then stops at the
    // columns' minima.
    const SInt32 available = RectWidth(bounds) - scrollBar;
    SInt64 sum = 0;
    for (UInt32 index = 0; index < count; ++index)
    {
        DataBrowserPropertyID property = 0;
        UInt16 width = 0;
        if (GetDataBrowserTableViewColumnProperty(inBrowser, index, &property) == noErr &&
            GetDataBrowserTableViewNamedColumnWidth(inBrowser, property, &width) == noErr)
            sum += width;
    }
    // With bounds 300 wide and a scroll bar of 15, 285 are available: columns adding up to 300
    // shrink, those adding up to 200 widen, and exactly 285 is left alone.
    if (available < sum)
        ShrinkColumns(inBrowser, available);
    else if (sum < available)
        WidenColumns(inBrowser, available);
}

void WidenColumns(ControlRef inBrowser, SInt32 inTarget)
{
    StepColumns(inBrowser, inTarget, true);
}

void ShrinkColumns(ControlRef inBrowser, SInt32 inTarget)
{
    StepColumns(inBrowser, inTarget, false);
}
