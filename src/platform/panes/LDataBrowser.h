#pragma once
// The platform's data browser in list view, as the program's nib-built windows
// use it: items (32-bit IDs) in the root container in the browser's order, a
// selection, and columns each with a property ID and a header (title, width,
// minimum and maximum width). The rows' contents come from the window's
// callbacks, which the toolkit's list asks for; the model keeps no cell data.
// The Data Browser calls below work on it.

#include "CFBase.h"
#include "ControlData.h"
#include "LControl.h"
#include "MacMemory.h"

#include <string>
#include <vector>

using DataBrowserItemID = UInt32;
using DataBrowserPropertyID = UInt32;
using DataBrowserTableViewColumnIndex = UInt32;
using DataBrowserItemState = UInt32;
using DataBrowserSetOption = UInt32;

inline constexpr DataBrowserItemID kDataBrowserNoItem = 0;
enum : DataBrowserItemState
{
    kDataBrowserItemNoState = 0,
    kDataBrowserItemIsSelected = 1u << 0,
    kDataBrowserItemAnyState = 0xFFFFFFFFu,
};
enum : DataBrowserSetOption
{
    kDataBrowserItemsAdd = 0,
    kDataBrowserItemsAssign = 1,
    kDataBrowserItemsToggle = 2,
    kDataBrowserItemsRemove = 3,
};
enum : OSStatus
{
    errDataBrowserNotConfigured = -4970,
    errDataBrowserItemNotFound = -4971,
    errDataBrowserPropertyNotFound = -4972,
    errDataBrowserPropertyNotSupported = -4979,
};
// The theme's scroll bar width, which a list's columns leave room for.
enum : UInt32
{
    kThemeMetricScrollBarWidth = 0,
};

// A column's header as the platform describes it.
struct DataBrowserListViewHeaderDesc
{
    UInt32 version = 0;
    UInt16 minimumWidth = 0;
    UInt16 maximumWidth = 0;
    SInt16 titleOffset = 0;
    CFStringRef titleString = nullptr; // a read hands the caller a new one
};

class LDataBrowser : public LControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("dbrw");

    struct SColumn
    {
        DataBrowserPropertyID property = 0;
        std::string title;
        UInt16 width = 80;
        UInt16 minWidth = 16;
        UInt16 maxWidth = 400;
    };

    explicit LDataBrowser(const SPaneInfo& inPaneInfo);
    // The control's fields, then the columns (length-prefixed: entries separated
    // by ';', each "PROP,title,width,minimum,maximum" with a four-character property).
    explicit LDataBrowser(LStream* inStream);

    // ---- items of the root container, in the browser's order
    void AddItems(const std::vector<DataBrowserItemID>& inItems);
    void RemoveItems(const std::vector<DataBrowserItemID>& inItems);
    void RemoveAllItems();
    const std::vector<DataBrowserItemID>& GetItems() const { return mItems; }
    Boolean HasItem(DataBrowserItemID inItem) const;

    // ---- selection
    Boolean IsSelected(DataBrowserItemID inItem) const;
    // The selected items in the browser's order.
    std::vector<DataBrowserItemID> GetSelectedItems() const;
    // Unknown items are ignored.
    void SetSelectedItems(const std::vector<DataBrowserItemID>& inItems, DataBrowserSetOption inOption);

    // ---- columns
    void AddColumn(const SColumn& inColumn);
    UInt32 CountColumns() const { return UInt32(mColumns.size()); }
    // Null for an index outside the columns, or an unknown property.
    SColumn* ColumnAt(DataBrowserTableViewColumnIndex inIndex);
    SColumn* ColumnOf(DataBrowserPropertyID inProperty);

    // ---- edit commands ('sall' selects every item; the others belong to an
    // in-place edit, which the list runs itself)
    virtual Boolean EnableEditCommand(UInt32 inCommand) const;
    virtual void ExecuteEditCommand(UInt32 inCommand);

private:
    std::vector<DataBrowserItemID> mItems;
    std::vector<DataBrowserItemID> mSelection;
    std::vector<SColumn> mColumns;
};

// ---- the Data Browser calls (paramErr for a null browser, errDataNotSupported
// for a control that is not one)
OSStatus GetDataBrowserItemCount(ControlRef inBrowser, DataBrowserItemID inContainer, Boolean inRecurse,
                                 DataBrowserItemState inState, UInt32* outCount);
// Appends the IDs (32 bits each) to the handle.
OSStatus GetDataBrowserItems(ControlRef inBrowser, DataBrowserItemID inContainer, Boolean inRecurse,
                             DataBrowserItemState inState, Handle ioItems);
OSStatus SetDataBrowserSelectedItems(ControlRef inBrowser, UInt32 inCount, const DataBrowserItemID* inItems,
                                     DataBrowserSetOption inOption);
OSStatus GetDataBrowserTableViewColumnCount(ControlRef inBrowser, UInt32* outCount);
OSStatus GetDataBrowserTableViewColumnProperty(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex,
                                               DataBrowserPropertyID* outProperty);
OSStatus GetDataBrowserListViewHeaderDesc(ControlRef inBrowser, DataBrowserPropertyID inProperty,
                                          DataBrowserListViewHeaderDesc* outDesc);
OSStatus SetDataBrowserListViewHeaderDesc(ControlRef inBrowser, DataBrowserPropertyID inProperty,
                                          const DataBrowserListViewHeaderDesc* inDesc);
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef inBrowser, DataBrowserPropertyID inProperty,
                                                 UInt16* outWidth);
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef inBrowser, DataBrowserPropertyID inProperty,
                                                 UInt16 inWidth);
Boolean EnableDataBrowserEditCommand(ControlRef inBrowser, UInt32 inCommand);
OSStatus ExecuteDataBrowserEditCommand(ControlRef inBrowser, UInt32 inCommand);
OSStatus GetThemeMetric(UInt32 inMetric, SInt32* outValue);
// The control's bounds in its window (port coordinates).
Rect* GetControlBounds(ControlRef inControl, Rect* outBounds);
