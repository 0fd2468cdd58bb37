#pragma once
// The batch window's list ('BtLV'): one row per entry of the window's list, in
// the order of the chosen sort column, with the columns the window names
// (index, URL, file name, date, status code, progress, link name). The cells
// come from the window (CBatchListSource); assistive technology reads the same
// texts. Dropped text adds its lines, dropped files are imported, and a row
// double-clicked opens its URL.
//
// The URL column is edited in place: Return or Enter on the one selected row (or
// the context menu's item) opens its URL in a field over the cell; Return, Enter
// or a click elsewhere ends the edit with the typed text, Escape drops it. The
// secondary button (or the menu key) shows the source's context menu, the row
// under the pointer selected first when it was not.

#include "ContextMenu.h"
#include "LCommander.h"
#include "LDragAndDrop.h"
#include "LListener.h"
#include "LTableView.h"

#include <string>
#include <vector>

class CBatchListSource
{
public:
    virtual ~CBatchListSource() = default;
    virtual std::size_t CountEntries() const = 0;
    // The text of the entry's cell in the column (a property ID); the progress
    // column's text is its percent.
    virtual std::string GetCellText(std::size_t inEntry, UInt32 inColumn) const = 0;
    virtual int GetProgress(std::size_t inEntry) const = 0;
    // How the column sorts two entries: negative, 0 or positive.
    virtual int CompareEntries(std::size_t inA, std::size_t inB, UInt32 inColumn) const = 0;
    virtual void OpenEntries(const std::vector<std::size_t>& inEntries) = 0;
    virtual void DropText(const std::string& inText) = 0;
    virtual void DropFile(const std::string& inPath) = 0;
    virtual void ListSelectionChanged() = 0;
    // Whether an entry's URL may be edited now.
    virtual bool CanEditURLs() const = 0;
    // The end of an edit of the entry's URL: inShown is the text the edit began
    // with (the cell's), inText the text typed.
    virtual void URLEdited(std::size_t inEntry, const std::string& inShown, const std::string& inText) = 0;
    // The context menu's items for the selection as it is, and what the chosen
    // item's command does.
    virtual std::vector<SContextMenuItem> ContextMenuItems() const = 0;
    virtual void ContextMenuCommand(MessageT inCommand) = 0;
};

class LInPlaceEditField;

class CBatchListView : public LTableView,
                       public LDragAndDrop,
                       public LCommander,
                       public LListener,
                       public CContextMenuHost
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("BtLV");

    // The columns, in their order on screen.
    static constexpr UInt32 kIndexColumn = FOUR_CHAR_CODE("indx");
    static constexpr UInt32 kURLColumn = FOUR_CHAR_CODE("turl");
    static constexpr UInt32 kNameColumn = FOUR_CHAR_CODE("name");
    static constexpr UInt32 kDateColumn = FOUR_CHAR_CODE("Msal");
    static constexpr UInt32 kCodeColumn = FOUR_CHAR_CODE("code");
    static constexpr UInt32 kProgressColumn = FOUR_CHAR_CODE("prog");
    static constexpr UInt32 kLinkNameColumn = FOUR_CHAR_CODE("urln");
    struct SColumn
    {
        UInt32 mProperty;
        const char* mTitle;
        UInt16 mWidth;
    };
    static const std::vector<SColumn>& Columns();

    explicit CBatchListView(LStream* inStream);
    ~CBatchListView() override;

    void SetSource(CBatchListSource* inSource) { mSource = inSource; }
    // The columns, when a heading above has not made them already.
    void EnsureColumns();
    // Shows the source's entries again (after the list changed), sorted, the
    // selection kept where its entries are still there.
    void Rebuild();
    // Sorts by the column (its place from 1); the same column again turns the order.
    void SortByColumn(TableIndexT inColumn);
    TableIndexT GetSortColumn() const { return mSortColumn; }
    bool IsSortAscending() const { return mAscending; }
    void SetSort(TableIndexT inColumn, bool inAscending);

    // The entry shown in the row (from 1); the rows of the selected entries.
    std::size_t EntryOfRow(TableIndexT inRow) const { return mOrder.at(inRow - 1); }
    TableIndexT RowOfEntry(std::size_t inEntry) const;
    std::vector<std::size_t> GetSelectedEntries() const;
    void SelectEntries(const std::vector<std::size_t>& inEntries);
    void RefreshEntry(std::size_t inEntry);

    std::string GetCellAccessibleText(const STableCell& inCell) const override;
    void SelectionChanged() override;

    // Opens the entry's URL for editing in place (the source allowing it); null
    // when it does not.
    LInPlaceEditField* EditURL(std::size_t inEntry);
    // The field of the edit that is open; null when none is.
    LInPlaceEditField* GetEditField() const { return mEditField; }
    // Ends an open edit: with the typed text, or with the text it began with.
    void FinishEditing(bool inKeepText);
    // Return and Enter edit the one selected row's URL.
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    bool ContextMenuRequested(std::optional<Point> inWherePort) override;

    Boolean AcceptsDragItem(DragReference inDrag, ItemReference inItem) override;
    void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                         Rect& ioItemBounds) override;

protected:
    void FinishCreateSelf() override;
    void DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect) override;
    void HiliteCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inLocalRect) override;
    void ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;

private:
    void Sort();

    CBatchListSource* mSource = nullptr;
    LInPlaceEditField* mEditField = nullptr;
    std::size_t mEditedEntry = 0;
    std::vector<std::size_t> mOrder; // row - 1 -> entry
    TableIndexT mSortColumn = 1;
    bool mAscending = true;
};
