/*
 * Keeps a tree of bookmark records in mRoot and an outline of rows that point into it, and carries
 * out the edit, open and drag commands on both. The constructor reads the file and
 * FinishCreateSelf makes the top rows; deeper rows are made when a folder opens. A new record goes
 * into the tree first and its row second, while removal takes the row away before the record. The
 * selection decides where new items go, so drags set it as their drop target. Changes end in
 * SaveBookmarks, and cut, paste, moving and refiling share the table's own clipboard.
 */
#include "CHierBookmarkTable.h"

#include "BookmarkActions.h"
#include "BookmarksFile.h"
#include "CAppGlobals.h"
#include "CBookmarkIconCache.h"
#include "CBookmarkItem.h"
#include "CBookmarksWindow.h"
#include "CGroupItem.h"
#include "Clipboard.h"
#include "DragManager.h"
#include "LDragTask.h"
#include "LException.h"
#include "LKeyScrollAttachment.h"
#include "LOutlineKeySelector.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LWindow.h"
#include "UDragAndDropUtils.h"
#include "UMouseTracking.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Only the pointer is kept, so the caller's FSRef must live until the table has been constructed,
// which is when it is read.
const FSRef* sFileOverride = nullptr;

// Limits the text taken from the system clipboard or from a drag to this many bytes.
constexpr std::size_t kMaxRowBytes = 255;

// The text cut to inMax bytes, never inside a UTF-8 character.
std::string CutText(std::string inText, std::size_t inMax)
{
    if (inText.size() <= inMax)
        return inText;
    std::size_t end = inMax;
    // UTF-8 continuation bytes have the bits 10xxxxxx, so the cut moves back until it stands
    // before a character's first byte. With a limit of 255 and a three-byte character at offsets
    // 254 to 256, the byte at 255 is a continuation and 254 is not, so 254 bytes remain.
    while (end > 0 && (static_cast<unsigned char>(inText[end]) & 0xC0) == 0x80)
        --end;
    inText.resize(end);
    return inText;
}

// Null for a null item or a row of another kind, so callers can test the result alone. The kind is
// checked before the static_cast relies on it.
CBookmarkItem* AsBookmark(LOutlineItem* inItem)
{
    return CHierBookmarkTable::RowKind(inItem) == CBookmarkItem::kKind ? static_cast<CBookmarkItem*>(inItem)
                                                                       : nullptr;
}

CGroupItem* AsGroup(LOutlineItem* inItem)
{
    return CHierBookmarkTable::RowKind(inItem) == CGroupItem::kKind ? static_cast<CGroupItem*>(inItem)
                                                                    : nullptr;
}

} // namespace

void CHierBookmarkTable::SetBookmarksFileOverride(const FSRef* inFile)
{
    sFileOverride = inFile;
}

// The override comes before the application's file. With neither, mFile stays without a path: the
// tree starts empty and SaveBookmarks writes nothing.
CHierBookmarkTable::CHierBookmarkTable(LStream* inStream) : LOutlineTable(inStream), LDragAndDrop(this)
{
    SetTableGeometry(new LTableMultiGeometry(this, kColumnWidth, kRowHeight));
    SetTableSelector(new LOutlineRowSelector(this));
    AddAttachment(new LOutlineKeySelector(this));
    AddAttachment(new LKeyScrollAttachment(this));
    if (sFileOverride)
        mFile = *sFileOverride;
    else if (gAppGlobals)
        mFile = gAppGlobals->mBookmarksFile;
    if (!mFile.mPath.empty())
        mRoot.ReadBookmarksFile(mFile);
}

CHierBookmarkTable::~CHierBookmarkTable()
{
    // The cache is shared and its handler captures this table, so the handler must go before the
    // table does.
    GetIconCache().SetChangedHandler(nullptr);
    // The rows point into the tree: they go first.
    std::vector<LOutlineItem*> items = mFirstLevelItems;
    // Goes through a copy of the list because RemoveItem changes mFirstLevelItems while the loop
    // runs.
    for (LOutlineItem* item : items)
        LOutlineTable::RemoveItem(item, false, false);
}

CBookmarkIconCache& CHierBookmarkTable::GetIconCache()
{
    return CBookmarkIconCache::Shared();
}

// Makes rows for the top level only, with a null holder standing for the root. The records were
// read by the constructor, so this has to run after it.
void CHierBookmarkTable::FinishCreateSelf()
{
    LOutlineTable::FinishCreateSelf();
    SetUseDragSelect(false);
    SetAccessibleName("Bookmarks");
    if (LWindow* window = GetContainingWindow())
    {
        SetSuperCommander(window);
        window->SetLatentSub(this);
    }
    mDropRow = -1;
    mClipboardKind = kClipboardEmpty;
    // Holds back the table's adjustment while many rows go in, so it is not repeated for each one.
    SetDeferAdjustment(true);
    for (ConfiguredURL& bookmark : mRoot.mBookmarks)
        InsertSorted(new CBookmarkItem(nullptr, &bookmark, this), nullptr);
    for (CBookmarkGroup& folder : mRoot.mSubgroups)
        InsertSorted(new CGroupItem(nullptr, &folder, this), nullptr);
    SetDeferAdjustment(false);
    // An icon can reach the cache after its row was drawn; the redraw then shows it.
    GetIconCache().SetChangedHandler([this] { Refresh(); });
}

// ---- rows

const std::string& CHierBookmarkTable::RowText(const LOutlineItem* inItem)
{
    static const std::string kNone;
    if (const auto* bookmark = dynamic_cast<const CBookmarkItem*>(inItem))
        return bookmark->GetText();
    if (const auto* group = dynamic_cast<const CGroupItem*>(inItem))
        return group->GetText();
    return kNone;
}

UInt32 CHierBookmarkTable::RowKind(const LOutlineItem* inItem)
{
    if (const auto* bookmark = dynamic_cast<const CBookmarkItem*>(inItem))
        return bookmark->GetKind();
    if (const auto* group = dynamic_cast<const CGroupItem*>(inItem))
        return group->GetKind();
    return 0;
}

// A null super item means the top level. This looks at existing rows, so a folder that has not
// been opened yet yields nothing; AddNewBookmark and AddNewFolder therefore ask the folder's
// records too.
LOutlineItem* CHierBookmarkTable::FindRowAtLevel(LOutlineItem* inSuperItem, const std::string& inText) const
{
    const std::vector<LOutlineItem*>& level = inSuperItem ? inSuperItem->GetSubItems() : mFirstLevelItems;
    for (LOutlineItem* item : level)
        if (RowText(item) == inText)
            return item;
    return nullptr;
}

// Takes ownership of inItem, and the caller must go on with the returned row instead. That is the
// new row, the row already there when the texts compare equal, or null when the folder is closed.
// Bookmarks and folders are compared by text alone, so they are sorted together and an equal text
// of either kind counts as present.
LOutlineItem* CHierBookmarkTable::InsertSorted(LOutlineItem* inItem, LOutlineItem* inSuperItem)
{
    if (inSuperItem && !inSuperItem->IsExpanded())
    {
        delete inItem; // the folder's rows are made when it opens
        return nullptr;
    }
    const std::vector<LOutlineItem*>& level = inSuperItem ? inSuperItem->GetSubItems() : mFirstLevelItems;
    const std::string& text = RowText(inItem);
    LOutlineItem* after = nullptr;
    for (LOutlineItem* item : level)
    {
        const int order = CompareRowTexts(RowText(item), text);
        if (order == 0)
        {
            delete inItem;
            return item;
        }
        // Remembers the last row that sorts before the new one. If the first row compares lower
        // and the next two higher, the new row goes after the first; if none is lower, after stays
        // null and it goes to the front.
        if (order < 0)
            after = item;
    }
    // The class name is needed here: the table's own InsertItem calls InsertSorted, so an
    // unqualified call would recurse without end.
    LOutlineTable::InsertItem(inItem, inSuperItem, after, true, true);
    return inItem;
}

// The position and the two flags of the base signature are ignored, since the sort order alone
// decides where a row goes.
void CHierBookmarkTable::InsertItem(LOutlineItem* inItem, LOutlineItem* inSuperItem, LOutlineItem*, Boolean,
                                    Boolean)
{
    // A bookmark row given as the super item stands for its level.
    if (AsBookmark(inSuperItem))
        inSuperItem = inSuperItem->GetSuperItem();
    InsertSorted(inItem, inSuperItem);
}

LOutlineItem* CHierBookmarkTable::GetSelectedItem() const
{
    const STableCell cell = GetFirstSelectedCell();
    return cell.row ? FindItemForRow(cell.row) : nullptr;
}

// With a null item, or one that has no row, the selection is just cleared.
void CHierBookmarkTable::SelectItem(const LOutlineItem* inItem)
{
    const TableIndexT row = inItem ? FindRowForItem(inItem) : 0;
    UnselectAllCells();
    if (row)
    {
        SelectCell(STableCell(row, 1));
        ScrollCellIntoFrame(STableCell(row, 1));
    }
}

// Finds the folder that receives new items, and through outSuperItem the row they go under. A
// selected folder receives them itself, a selected bookmark passes them to the folder that holds
// it, and without a selection they go to the root with a null super item.
CBookmarkGroup* CHierBookmarkTable::FindTarget(LOutlineItem*& outSuperItem) const
{
    LOutlineItem* selected = GetSelectedItem();
    if (CBookmarkItem* bookmark = AsBookmark(selected))
    {
        outSuperItem = bookmark->GetSuperItem();
        return bookmark->GetHolder() ? bookmark->GetHolder() : const_cast<CBookmarkGroup*>(&mRoot);
    }
    if (CGroupItem* group = AsGroup(selected))
    {
        outSuperItem = group;
        return group->GetGroup();
    }
    outSuperItem = nullptr;
    return const_cast<CBookmarkGroup*>(&mRoot);
}

// ---- commands

Boolean CHierBookmarkTable::ObeyCommand(CommandT inCommand, void* ioParam)
{
    switch (inCommand)
    {
    case kCmdCut:
    case kCmdClear:
        // The cell is kept by number because the item no longer exists after the removal. The same
        // number is then selected again: clearing row 3 of 5 selects the row that moved up to 3,
        // while clearing row 5 of 5 leaves 4 rows and selects none.
        if (const STableCell cell = GetFirstSelectedCell(); cell.row)
        {
            LOutlineItem* item = FindItemForRow(cell.row);
            if (inCommand == kCmdCut)
                DoCut(item);
            else
                DoClear(item);
            TableIndexT rows = 0, cols = 0;
            GetTableSize(rows, cols);
            if (cell.row <= rows)
                SelectCell(cell);
        }
        return true;
    case kCmdCopy:
        if (LOutlineItem* item = GetSelectedItem())
            DoCopy(item);
        return true;
    case kCmdPaste:
        DoPaste();
        return true;
    case kCmdNewFolder:
        DoNewFolder();
        return true;
    case kCmdNewBookmark:
        DoNewBookmark();
        return true;
    case kCmdGrab:
    case kCmdGrabQuickly:
    case kCmdDownloadOne:
    case kCmdSearch:
    case kCmdView:
    case kCmdConfigure:
    case kCmdMediaGrab:
        DoBookmarkCommand(inCommand);
        return true;
    default:
        return LCommander::ObeyCommand(inCommand, ioParam);
    }
}

void CHierBookmarkTable::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                           UInt16& outMark, Str255 outName)
{
    switch (inCommand)
    {
    case kCmdCut:
    case kCmdCopy:
    case kCmdClear:
        outEnabled = GetSelectedItem() != nullptr;
        break;
    case kCmdPaste:
        // The table's own clipboard is enough to paste from; when it is empty, text on the system
        // clipboard will do.
        outEnabled = mClipboardKind != kClipboardEmpty || GetClipboardText().has_value();
        break;
    case kCmdSelectAll:
        outEnabled = false;
        break;
    case kCmdNewFolder:
    case kCmdNewBookmark:
        outEnabled = true;
        break;
    case kCmdGrab:
    case kCmdGrabQuickly:
    case kCmdDownloadOne:
    case kCmdSearch:
    case kCmdView:
    case kCmdConfigure:
    case kCmdMediaGrab:
        outEnabled = AsBookmark(GetSelectedItem()) != nullptr;
        break;
    default:
        LCommander::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
        break;
    }
}

Boolean CHierBookmarkTable::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 character = UInt8(inKeyEvent.message & charCodeMask);
    // Backspace (8) and forward delete (127) both clear the selected row, without copying it
    // first.
    if (character == 8 || character == 127)
    {
        ObeyCommand(kCmdClear, nullptr);
        return true;
    }
    return false;
}

void CHierBookmarkTable::SelectionChanged()
{
    LOutlineTable::SelectionChanged();
    UpdateButtons();
}

void CHierBookmarkTable::UpdateButtons()
{
    if (auto* window = dynamic_cast<CBookmarksWindow*>(GetContainingWindow()))
        window->UpdateButtons();
}

// Copies the record by value, so the clipboard outlives the row and the record it came from. A
// null item leaves the clipboard as it was.
void CHierBookmarkTable::DoCopy(LOutlineItem* inItem)
{
    if (CBookmarkItem* bookmark = AsBookmark(inItem))
    {
        mClipboardBookmark = *bookmark->GetBookmark();
        mClipboardKind = kClipboardBookmark;
    }
    else if (CGroupItem* group = AsGroup(inItem))
    {
        mClipboardGroup = *group->GetGroup();
        // The copied parent pointer would still lead to the source's parent, to which the copy
        // does not belong.
        mClipboardGroup.mParent = nullptr;
        mClipboardKind = kClipboardFolder;
    }
}

void CHierBookmarkTable::RemoveRowOf(LOutlineItem* inItem)
{
    // The removal may happen in the middle of a drag. DragRow tests mDragItem when the drag
    // returns, and without this it would use a row that is gone.
    if (mDragItem == inItem)
        mDragItem = nullptr;
    LOutlineTable::RemoveItem(inItem, true, true);
}

// Holder and record are fetched from the row first, because removing the row ends access to them.
// The row goes before the record so that no row points at a deleted record. An item that is
// neither bookmark nor folder changes and saves nothing.
void CHierBookmarkTable::DoClear(LOutlineItem* inItem)
{
    if (CBookmarkItem* bookmark = AsBookmark(inItem))
    {
        CBookmarkGroup* holder = bookmark->GetHolder() ? bookmark->GetHolder() : &mRoot;
        ConfiguredURL* record = bookmark->GetBookmark();
        RemoveRowOf(inItem);
        // Compares addresses, not values, so exactly the record behind this row is removed.
        for (auto* node = holder->mBookmarks.Head(); node; node = node->mNext)
            if (&node->mValue == record)
            {
                holder->mBookmarks.RemoveNode(node);
                break;
            }
    }
    else if (CGroupItem* group = AsGroup(inItem))
    {
        CBookmarkGroup* holder = group->GetHolder() ? group->GetHolder() : &mRoot;
        CBookmarkGroup* record = group->GetGroup();
        RemoveRowOf(inItem);
        holder->mSubgroups.Remove(record);
    }
    else
        return;
    SaveBookmarks();
    SelectionChanged();
}

void CHierBookmarkTable::DoCut(LOutlineItem* inItem)
{
    DoCopy(inItem);
    DoClear(inItem);
}

// Opens a selected closed folder before looking for the target, since InsertSorted drops a row
// meant for a closed one.
void CHierBookmarkTable::DoPaste()
{
    LOutlineItem* super = nullptr;
    CBookmarkGroup* folder = &mRoot;
    if (LOutlineItem* selected = GetSelectedItem())
    {
        if (CGroupItem* group = AsGroup(selected); group && !group->IsExpanded())
            group->Expand();
        folder = FindTarget(super);
    }
    PasteInto(folder, super);
}

// Adds the clipboard's content to inFolder and shows it under inSuperItem; the two must stand for
// the same folder. A name already in the folder adds nothing and brings the alert.
void CHierBookmarkTable::PasteInto(CBookmarkGroup* inFolder, LOutlineItem* inSuperItem)
{
    LOutlineItem* added = nullptr;
    bool duplicate = false;
    const CBookmarkGroup* holder = inFolder == &mRoot ? nullptr : inFolder;
    switch (mClipboardKind)
    {
    case kClipboardEmpty:
    // The table's own bookmark goes before the system clipboard, whose text is used only when
    // nothing was copied here. That text is cut to kMaxRowBytes and becomes a bookmark without a
    // configuration given.
    case kClipboardBookmark:
    {
        ConfiguredURL bookmark;
        if (mClipboardKind == kClipboardBookmark)
            bookmark = mClipboardBookmark;
        else if (const std::optional<std::string> text = GetClipboardText(); text && !text->empty())
            bookmark = ConfiguredURL(CutText(*text, kMaxRowBytes).c_str());
        else
            break;
        if (bookmark.mURLText.IsEmpty())
            break;
        if (inFolder->mBookmarks.Contains(bookmark))
        {
            duplicate = true;
            break;
        }
        inFolder->mBookmarks.Append(bookmark);
        // The row must point at the record inside the list, not at the local copy that ends with
        // this block. Append has just put it at the tail.
        added = InsertSorted(new CBookmarkItem(const_cast<CBookmarkGroup*>(holder),
                                               &inFolder->mBookmarks.Tail()->mValue, this),
                             inSuperItem);
        break;
    }
    case kClipboardFolder:
        if (inFolder->FindChild(mClipboardGroup.mName.c_str()))
        {
            duplicate = true;
            break;
        }
        {
            CBookmarkGroup* copy = inFolder->AppendSubgroup(mClipboardGroup);
            added =
                InsertSorted(new CGroupItem(const_cast<CBookmarkGroup*>(holder), copy, this), inSuperItem);
        }
        break;
    }
    // What was copied serves for one paste, even one refused as a duplicate; after that a paste
    // takes system text.
    mClipboardKind = kClipboardEmpty;
    if (duplicate)
        ShowDuplicateBookmarkAlert();
    if (added && !inSuperItem)
        ScrollCellIntoFrame(STableCell(FindRowForItem(added), 1));
    SaveBookmarks();
    Refresh();
}

// Cuts the row and pastes it back into the same folder, which moves it to its sorted place after a
// new name. Folder and super item are read before the cut, which deletes inItem. PasteInto is
// called with them directly, because DoPaste would go by the selection.
void CHierBookmarkTable::RefileRow(LOutlineItem* inItem)
{
    LOutlineItem* super = inItem->GetSuperItem();
    CBookmarkGroup* folder = &mRoot;
    if (CBookmarkItem* bookmark = AsBookmark(inItem); bookmark && bookmark->GetHolder())
        folder = bookmark->GetHolder();
    else if (CGroupItem* group = AsGroup(inItem); group && group->GetHolder())
        folder = group->GetHolder();
    DoCut(inItem);
    const EClipboardKind kind = mClipboardKind;
    PasteInto(folder, super);
    mClipboardKind = kind;
}

// Tries names until one is accepted: with "Untitled" and "Untitled 1" taken, the third try gives
// "Untitled 2". It gives up after 100000 tries.
void CHierBookmarkTable::DoNewBookmark()
{
    for (int counter = 0; counter < 100000; ++counter)
    {
        const std::string name = counter == 0 ? "Untitled" : "Untitled " + std::to_string(counter);
        if (AddNewBookmark(ConfiguredURL(name.c_str()), true))
            return;
    }
}

// Adds to the folder chosen by the selection and returns false, changing nothing, if the text is
// empty or already used there by a bookmark, a subfolder or a row. The tests come before the
// folder is opened, so a refusal leaves it closed.
bool CHierBookmarkTable::AddNewBookmark(const ConfiguredURL& inBookmark, bool inEdit)
{
    LOutlineItem* super = nullptr;
    CBookmarkGroup* folder = FindTarget(super);
    const std::string text = inBookmark.mURLText.c_str();
    if (text.empty() || folder->FindChild(text.c_str()) || folder->mBookmarks.Contains(inBookmark) ||
        FindRowAtLevel(super, text))
        return false;
    if (CGroupItem* group = AsGroup(super); group && !group->IsExpanded())
        group->Expand();
    folder->mBookmarks.Append(inBookmark);
    LOutlineItem* row = InsertSorted(
        new CBookmarkItem(folder == &mRoot ? nullptr : folder, &folder->mBookmarks.Tail()->mValue, this),
        super);
    if (row)
    {
        ScrollCellIntoFrame(STableCell(FindRowForItem(row), 1));
        if (inEdit)
            static_cast<CBookmarkItem*>(row)->StartInPlaceEdit(STableCell(FindRowForItem(row), 1));
    }
    SaveBookmarks();
    return true;
}

void CHierBookmarkTable::DoNewFolder()
{
    for (int counter = 0; counter < 100000; ++counter)
        if (AddNewFolder(counter == 0 ? "Untitled" : "Untitled " + std::to_string(counter)))
            return;
}

// Applies the same name test as AddNewBookmark, so a folder and a bookmark at one level do not
// share a name. A folder made here goes straight into editing its name.
bool CHierBookmarkTable::AddNewFolder(const std::string& inName)
{
    LOutlineItem* super = nullptr;
    CBookmarkGroup* folder = FindTarget(super);
    if (folder->FindChild(inName.c_str()) || folder->mBookmarks.Contains(ConfiguredURL(inName.c_str())) ||
        FindRowAtLevel(super, inName))
        return false;
    if (CGroupItem* group = AsGroup(super); group && !group->IsExpanded())
        group->Expand();
    // FindChild found no such name above, so this call creates the folder, with an empty
    // configuration name.
    CBookmarkGroup* created = folder->FindOrCreateChild(CGroupPathStep{inName.c_str(), ""});
    LOutlineItem* row =
        InsertSorted(new CGroupItem(folder == &mRoot ? nullptr : folder, created, this), super);
    if (row)
    {
        ScrollCellIntoFrame(STableCell(FindRowForItem(row), 1));
        static_cast<CGroupItem*>(row)->StartInPlaceEdit(STableCell(FindRowForItem(row), 1));
    }
    SaveBookmarks();
    return true;
}

// Works on bookmarks only; a selected folder or no selection does nothing. The openers are
// optional hooks, so a command whose hook is not set is ignored.
void CHierBookmarkTable::DoBookmarkCommand(CommandT inCommand)
{
    CBookmarkItem* row = AsBookmark(GetSelectedItem());
    if (!row)
        return;
    const std::string& url = row->GetText();
    const std::string& configuration = row->GetConfigurationText();
    switch (inCommand)
    {
    case kCmdGrab:
    case kCmdGrabQuickly:
    case kCmdDownloadOne:
    case kCmdMediaGrab:
        if (BookmarkActions().mOpenGrabber)
            BookmarkActions().mOpenGrabber(inCommand, url, configuration);
        break;
    case kCmdSearch:
        if (BookmarkActions().mOpenSearch)
            BookmarkActions().mOpenSearch(url, configuration);
        break;
    case kCmdView:
        OpenBookmarkInBrowser(url);
        break;
    case kCmdConfigure:
        DoChooseConfiguration(row);
        break;
    default:
        break;
    }
}

void CHierBookmarkTable::DoChooseConfiguration(LOutlineItem* inItem)
{
    CBookmarkItem* bookmark = AsBookmark(inItem);
    CGroupItem* group = AsGroup(inItem);
    if (!bookmark && !group)
        return;
    // Without a chooser the configuration is typed in place, in its own column.
    if (!BookmarkActions().mChooseConfiguration)
    {
        if (bookmark)
            bookmark->StartInPlaceEdit(STableCell(FindRowForItem(bookmark), 3));
        return;
    }
    // The chooser gets the present name and changes it in place; its result tells whether to take
    // the new one.
    std::string name = bookmark ? bookmark->GetConfigurationText() : group->GetConfigurationText();
    if (BookmarkActions().mChooseConfiguration(name))
    {
        if (bookmark)
        {
            // Row and record hold separate copies of the name, so both are written: the row for
            // display, the record for the file.
            bookmark->SetConfigurationText(name);
            bookmark->GetBookmark()->mConfigurationName.Assign(name.c_str());
        }
        else
        {
            group->SetConfigurationText(name);
            group->GetGroup()->mConfigurationName.Assign(name.c_str());
        }
    }
    if (LWindow* window = GetContainingWindow())
        window->Select();
    SaveBookmarks();
    Refresh();
}

// The global function of the same name does the writing. An LException ends here, in a message on
// stderr and in the log if there is one, so the command that caused the save carries on with its
// changes still in memory.
void CHierBookmarkTable::SaveBookmarks()
{
    if (mFile.mPath.empty())
        return;
    try
    {
        ::SaveBookmarks(mRoot, mFile);
    }
    catch (const LException& error)
    {
        std::fprintf(stderr, "quillfin: the bookmarks cannot be saved: %s\n", error.what());
        if (gAppGlobals)
            gAppGlobals->WriteLogLine(
                (std::string("The bookmarks cannot be saved: ") + error.what()).c_str());
    }
}

// ---- drags

Boolean CHierBookmarkTable::ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    // Has to be noted before the base class changes the selection. Rows use it to tell a click on
    // a selected row, which may edit, from the click that selects it; a double click gives false.
    mWasSelectedBeforeClick = inMouseDown.clickCount == 1 && CellIsSelected(STableCell(inCell.row, 1));
    return LOutlineTable::ClickSelect(inCell, inMouseDown);
}

void CHierBookmarkTable::ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    LOutlineTable::ClickCell(inCell, inMouseDown);
    // A drag starts only from a single press that moves; otherwise the click is finished.
    if (inMouseDown.clickCount > 1 || !UMouseTracking::WaitMouseMoved(inMouseDown.wherePort))
        return;
    if (LOutlineItem* item = FindItemForRow(inCell.row))
        DragRow(item, inCell.col, inMouseDown);
}

// Offers the row as text: a bookmark gives its text whatever the column, a folder gives its name,
// or its configuration name from column 3, and cannot be dragged by column 2.
void CHierBookmarkTable::DragRow(LOutlineItem* inItem, TableIndexT inCol, const SMouseDownEvent& inMouseDown)
{
    std::string text;
    if (CBookmarkItem* bookmark = AsBookmark(inItem))
        text = bookmark->GetText();
    else if (CGroupItem* group = AsGroup(inItem))
    {
        if (inCol == 2)
            return;
        text = inCol == 3 ? group->GetConfigurationText() : group->GetText();
    }
    const TableIndexT row = FindRowForItem(inItem);
    Rect rect;
    if (!row || !GetLocalCellRect(STableCell(row, 1), rect))
        return;
    const Rect globalRect = LocalToGlobalRect(rect);
    // Marks the row so that a drop in this window can move it as a record instead of adding its
    // text.
    mDragItem = inItem;
    mDropRow = -1;
    LDragTask drag(inMouseDown.macEvent, globalRect, 1, kDragFlavorTypeText, text.data(), SInt64(text.size()),
                   0);
    drag.SetSourcePane(this);
    drag.DoDrag();
    // A drop inside the table may already have removed the row, in which case RemoveRowOf has
    // cleared mDragItem and there is nothing left to cut.
    if (DroppedInTrash(drag.GetDragReference()) && mDragItem)
        DoCut(mDragItem);
}

Boolean CHierBookmarkTable::AcceptsDragItem(DragReference inDrag, ItemReference inItem)
{
    FlavorFlags flags = 0;
    return IsVisible() && IsEnabled() && GetFlavorFlags(inDrag, inItem, kDragFlavorTypeText, &flags) == noErr;
}

void CHierBookmarkTable::TrackDropPosition(DragReference inDrag)
{
    LDragAndDrop::TrackDropPosition(inDrag);
    Point mouse;
    Point pinned;
    if (GetDragMouse(inDrag, &mouse, &pinned) != noErr)
        return;
    // Goes from screen to window to pane to image coordinates, so that scrolling is counted in.
    GlobalToPortPoint(mouse);
    PortToLocalPoint(mouse);
    SPoint32 image;
    LocalToImagePoint(mouse, image);
    TableIndexT rows = 0, cols = 0;
    GetTableSize(rows, cols);
    // Rows count from 1: an image position of 0 up to kRowHeight - 1 is row 1, and twice
    // kRowHeight is row 3. A place above the first row or below the last gives -1, no target.
    const SInt32 row = image.v >= 0 ? SInt32(image.v / kRowHeight) + 1 : 0;
    const SInt32 target = row >= 1 && row <= SInt32(rows) ? row : -1;
    // The selection is touched only when the target row changes, not on each movement of the
    // mouse.
    if (target == mDropRow)
        return;
    mDropRow = target;
    UnselectAllCells();
    // Selecting the row does more than mark it: DropText takes the selection as its target.
    if (target > 0)
        SelectCell(STableCell(TableIndexT(target), 1));
}

void CHierBookmarkTable::EndDropTracking(DragReference inDrag)
{
    mDropRow = -1;
    LDragAndDrop::EndDropTracking(inDrag);
}

// A drag within the same window moves the marked row unless the Option key is down. With Option,
// or from elsewhere, the text is fetched and added as a new bookmark.
void CHierBookmarkTable::ReceiveDragItem(DragReference inDrag, DragAttributes, ItemReference inItem, Rect&)
{
    const bool move = DragIsInsideSenderWindow(inDrag) && !DragHasOptionKey(inDrag) && mDragItem;
    std::string text;
    if (!move)
    {
        FlavorFlags flags = 0;
        if (const OSErr error = GetFlavorFlags(inDrag, inItem, kDragFlavorTypeText, &flags))
            throw LException(error, "ReceiveDragItem", __FILE__, __LINE__);
        char data[kMaxRowBytes];
        // Holds the room in the buffer on the way in and the number of bytes received on the way
        // out.
        SInt64 got = kMaxRowBytes;
        if (const OSErr error = GetFlavorData(inDrag, inItem, kDragFlavorTypeText, data, &got, 0))
            throw LException(error, "ReceiveDragItem", __FILE__, __LINE__);
        text = CutText(std::string(data, std::size_t(std::max<SInt64>(0, got))), kMaxRowBytes);
    }
    DropText(text, mDragItem, move);
}

// The target is the selected row: a folder takes the item inside it, a bookmark takes it at its
// own level, and no selection means the top level. Text becomes a new bookmark, while a move cuts
// the row and pastes it again.
void CHierBookmarkTable::DropText(const std::string& inText, LOutlineItem* inDragged, bool inMove)
{
    LOutlineItem* target = GetSelectedItem();
    LOutlineItem* level = target ? (AsGroup(target) ? target : target->GetSuperItem()) : nullptr;
    if (!inMove)
    {
        if (inText.empty())
            return;
        if (FindRowAtLevel(level, inText))
            ShowDuplicateBookmarkAlert();
        else
            AddNewBookmark(ConfiguredURL(inText.c_str()), false);
    }
    else if (inDragged)
    {
        // Never into itself or a folder inside it.
        for (LOutlineItem* up = target; up; up = up->GetSuperItem())
            if (up == inDragged)
            {
                // A folder dropped on itself, or on something inside it, is not moved; the folder
                // under the mouse merely opens.
                if (CGroupItem* group = AsGroup(target); group && !group->IsExpanded())
                    group->Expand();
                return;
            }
        if (FindRowAtLevel(level, RowText(inDragged)))
            ShowDuplicateBookmarkAlert();
        else
        {
            DoCut(inDragged);
            // Cutting may have moved the selection, and DoPaste goes by it, so the target is
            // selected again. Its row still exists, because the loop above has made sure that it
            // does not lie inside the dragged folder.
            if (target)
                SelectItem(target);
            DoPaste();
        }
    }
    // Opens the receiving folder, so that the dropped item can be seen.
    if (CGroupItem* group = AsGroup(target); group && !group->IsExpanded())
        group->Expand();
    Refresh();
}
