#pragma once
// The bookmarks window's outline ('CHBT'): the bookmark tree as rows (bookmarks
// and folders mixed, sorted by text at every level), and every operation on it:
// new bookmark and folder (named "Untitled", "Untitled 1", ... and edited in
// place), cut, copy, paste, clear, the grabber, search and browser commands on a
// bookmark, drags within the table (a move; with the option key a copy), out of it
// as text (to the trash: a cut) and text dropped in. The table's own clipboard
// serves one paste; the next takes the desktop clipboard's text. Every change
// saves the whole tree to the bookmarks file.
//
// Main thread only.
#include "CBookmarkGroup.h"
#include "ConfiguredURL.h"
#include "FSRef.h"
#include "LCommander.h"
#include "LDragAndDrop.h"
#include "LOutlineTable.h"
#include <functional>
#include <string>

class CBookmarkItem;
class CGroupItem;
class CBookmarkIconCache;

class CHierBookmarkTable : public LOutlineTable, public LCommander, public LDragAndDrop
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("CHBT");
    static constexpr UInt16 kColumnWidth = 250;
    static constexpr UInt16 kRowHeight = 20;

    enum : SInt32
    {
        kCmdCut = 12,
        kCmdCopy = 13,
        kCmdPaste = 14,
        kCmdClear = 15,
        kCmdSelectAll = 16,
        kCmdNewFolder = 10001,
        kCmdNewBookmark = 10002,
        kCmdGrab = 10003,
        kCmdGrabQuickly = 10004,
        kCmdDownloadOne = 10005,
        kCmdSearch = 10006,
        kCmdView = 10007,
        kCmdConfigure = 10008,
        kCmdMediaGrab = 10010,
    };
    enum EClipboardKind : SInt16
    {
        kClipboardEmpty = 0,
        kClipboardBookmark = 1,
        kClipboardFolder = 2,
    };

    // Reads the bookmarks file that the program's settings name.
    explicit CHierBookmarkTable(LStream* inStream);
    ~CHierBookmarkTable() override;

    // The file the table reads and saves; empty: the one of the program's settings.
    static void SetBookmarksFileOverride(const FSRef* inFile);

    CBookmarkGroup& GetRoot() { return mRoot; }
    const FSRef& GetBookmarksFile() const { return mFile; }
    EClipboardKind GetClipboardKind() const { return mClipboardKind; }
    SInt32 GetDropRow() const { return mDropRow; }

    // ---- rows
    // Files the item under its super item (null: the top level) in its sorted place.
    // A row of that level with the same text takes its place: the new item is
    // deleted and that row is the result. An item under a folder row that is not
    // open is deleted too (opening the folder makes its rows): the result is null.
    LOutlineItem* InsertSorted(LOutlineItem* inItem, LOutlineItem* inSuperItem);
    void InsertItem(LOutlineItem* inItem, LOutlineItem* inSuperItem, LOutlineItem* inAfterItem,
                    Boolean inRefresh = true, Boolean inAdjustImageSize = true) override;
    // The text a row shows in column 1 and its kind (0 for no row).
    static const std::string& RowText(const LOutlineItem* inItem);
    static UInt32 RowKind(const LOutlineItem* inItem);
    // The row of the level under inSuperItem whose text is inText, or null.
    LOutlineItem* FindRowAtLevel(LOutlineItem* inSuperItem, const std::string& inText) const;
    LOutlineItem* GetSelectedItem() const;
    void SelectItem(const LOutlineItem* inItem);

    // ---- commands
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    void SelectionChanged() override;

    void DoCopy(LOutlineItem* inItem);
    void DoClear(LOutlineItem* inItem);
    void DoCut(LOutlineItem* inItem);
    void DoPaste();
    void DoNewBookmark();
    void DoNewFolder();
    bool AddNewBookmark(const ConfiguredURL& inBookmark, bool inEdit);
    bool AddNewFolder(const std::string& inName);
    void DoBookmarkCommand(CommandT inCommand);
    void DoChooseConfiguration(LOutlineItem* inItem);
    // Pastes the table's clipboard (or the desktop's text) into the folder of
    // inSuperItem's row (null: the top level); used by the paste command and by the
    // end of an in-place edit, which files the edited row again.
    void PasteInto(CBookmarkGroup* inFolder, LOutlineItem* inSuperItem);
    // Files an edited row again in its sorted place (a cut and a paste into its
    // folder); the table's clipboard keeps the item for the next paste.
    void RefileRow(LOutlineItem* inItem);
    // Saves the tree; a failure is told on stderr and in the log (the change in
    // memory stays).
    void SaveBookmarks();

    // ---- drags
    Boolean AcceptsDragItem(DragReference inDrag, ItemReference inItem) override;
    void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                         Rect& ioItemBounds) override;
    void EndDropTracking(DragReference inDrag) override;
    void TrackDropPosition(DragReference inDrag) override;
    // Drops text as a user's drop does (tests and assistive technology); inMove: a
    // move of the row inDragged within this table.
    void DropText(const std::string& inText, LOutlineItem* inDragged, bool inMove);
    // Runs a drag of the row's text (from column inCol); a drag that ends on the
    // trash cuts the row.
    void DragRow(LOutlineItem* inItem, TableIndexT inCol, const SMouseDownEvent& inMouseDown);

    // The clicked row was selected before the click (a click on its text then edits it).
    bool WasSelectedBeforeClick() const { return mWasSelectedBeforeClick; }

    // The table's row icons come from here (site icons fetched in the background).
    CBookmarkIconCache& GetIconCache();

protected:
    void FinishCreateSelf() override;
    void ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;
    Boolean ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;

private:
    // The folder new items go into and the row they go under (see the .cpp).
    CBookmarkGroup* FindTarget(LOutlineItem*& outSuperItem) const;
    void RemoveRowOf(LOutlineItem* inItem);
    void UpdateButtons();

    CBookmarkGroup mRoot;
    SInt32 mDropRow = -1;
    LOutlineItem* mDragItem = nullptr; // the row last dragged out of the table, while it lives
    EClipboardKind mClipboardKind = kClipboardEmpty;
    ConfiguredURL mClipboardBookmark;
    CBookmarkGroup mClipboardGroup;
    FSRef mFile;
    bool mWasSelectedBeforeClick = false;
};
