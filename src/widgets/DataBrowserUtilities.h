#pragma once
// Helpers over the platform's data browser (LDataBrowser.h) that the nib-built
// windows share: the selection of the root container (not recursive), edit
// commands, and column widths by index (from 0) or by property ID. They keep no
// state and throw nothing; a null browser gives paramErr, a control that is not a
// data browser errDataNotSupported.

#include "CFixedStringList.h"
#include "LDataBrowser.h"

// The number of selected items; with a list, their IDs are appended to it in the
// browser's order. memFullErr when no handle for the IDs can be had.
OSStatus GetSelectedItems(ControlRef inBrowser, UInt32& outCount, COSTypeList* ioList = nullptr);
// 0 on any error.
UInt32 CountSelectedItems(ControlRef inBrowser);
// A handle of the selected IDs (32 bits each) that the caller disposes of; null on error.
Handle CopySelectedItems(ControlRef inBrowser);
// The item when exactly one is selected, else 0.
DataBrowserItemID GetSingleSelectedItem(ControlRef inBrowser);
OSStatus SelectAllItems(ControlRef inBrowser);
OSStatus SelectOnlyItem(ControlRef inBrowser, DataBrowserItemID inItem);
// 'clea', 'copy', 'cut ', 'past', 'redo', 'sall' and 'undo' go to the browser
// (noErr); any other command is eventNotHandledErr. outEnabled (optional) tells
// whether the browser can do it now.
OSStatus ExecuteEditCommand(ControlRef inBrowser, UInt32 inCommand);
OSStatus EnableEditCommand(ControlRef inBrowser, UInt32 inCommand, Boolean* outEnabled = nullptr);

// The title of the column of that property (program text).
OSStatus SetColumnTitle(ControlRef inBrowser, DataBrowserPropertyID inProperty, ConstStr255Param inTitle);
OSStatus GetColumnMinWidth(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex, SInt32& outWidth);
OSStatus GetColumnMaxWidth(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex, SInt32& outWidth);
OSStatus SetColumnMaxWidth(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex, UInt16 inWidth);
// The maximum of every column but the first (SetColumnsMaxWidth), but the last
// (SetMaxWidthAllButLast), or of all; in index order, stopping at the first error.
OSStatus SetColumnsMaxWidth(ControlRef inBrowser, UInt16 inWidth);
OSStatus SetMaxWidthAllButLast(ControlRef inBrowser, UInt16 inWidth);
OSStatus SetAllColumnsMaxWidth(ControlRef inBrowser, UInt16 inWidth);
// Only the error of finding the column.
OSStatus SetColumnWidth(ControlRef inBrowser, DataBrowserTableViewColumnIndex inIndex, UInt16 inWidth);
// Fits the columns to the browser's width less the scroll bar: spare room or
// lack of it is spread one pixel at a time over the columns in turn from the
// first, never past a column's own minimum or maximum.
void FitColumnsToWidth(ControlRef inBrowser);
void WidenColumns(ControlRef inBrowser, SInt32 inTarget);
void ShrinkColumns(ControlRef inBrowser, SInt32 inTarget);
