/*
 * Keeps search results as a tree of folders and files and shows that tree as outline rows.
 * AddResult changes only the tree, and RefreshResults then builds the rows by opening everything
 * from the root row down. Because rows hold pointers to tree nodes, they have to be gone before
 * the tree is emptied.
 */
#include "CHierOutlineTable.h"

#include "CNodeItem.h"
#include "LKeyScrollAttachment.h"
#include "LOutlineKeySelector.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"

namespace
{
// One handler serves all tables. It is built on the first call, so it exists whichever of the
// setter and the getter runs first, and it is empty until set.
CHierOutlineTable::QuickLookHandler& QuickLook()
{
    static CHierOutlineTable::QuickLookHandler handler;
    return handler;
}
} // namespace

CHierOutlineTable::CHierOutlineTable(LStream* inStream) : LOutlineTable(inStream)
{
    SetTableGeometry(new LTableMultiGeometry(this, kColumnWidth, kRowHeight));
    SetTableSelector(new LOutlineRowSelector(this));
    AddAttachment(new LOutlineKeySelector(this));
    AddAttachment(new LKeyScrollAttachment(this));
}

CHierOutlineTable::~CHierOutlineTable()
{
    // The rows point into the tree: they go first.
    std::vector<LOutlineItem*> items = mFirstLevelItems;
    // The loop walks a copy, so a removal may change mFirstLevelItems without upsetting it.
    for (LOutlineItem* item : items)
        RemoveItem(item, false, false);
    mRoot.Clear();
}

void CHierOutlineTable::FinishCreateSelf()
{
    // The name must be set before the row is made: CNodeItem copies it in its constructor.
    mRoot.name.Assign("Search Results");
    mRootRow = new CNodeItem(&mRoot);
    InsertItem(mRootRow, nullptr, nullptr, true, true);
}

void CHierOutlineTable::ClearResults()
{
    // The rows below the root point into the tree: they go before it.
    if (mRootRow)
        mRootRow->Collapse();
    mRoot.Clear();
}

CResultFolderNode* CHierOutlineTable::AddResult(const CFixedStringList& inComponents,
                                                const CResultFileEntry& inEntry)
{
    // The folder of the path when it exists: a file already in it is listed once.
    CResultFolderNode* target = &mRoot;
    // This pass only looks, so a duplicate creates no folder. With no components the target stays
    // the root.
    for (const auto& component : inComponents)
    {
        target = target->FindChild(component.c_str());
        if (!target)
            break;
    }
    if (target)
        for (const CResultFileEntry& entry : target->files)
            if (entry.file == inEntry.file)
                return target;

    CResultFolderNode* node = &mRoot;
    // With A and B in the tree and the components A, B, C, the walk reuses A and B and appends
    // only C, with B as its parent.
    for (const auto& component : inComponents)
    {
        CResultFolderNode* child = node->FindChild(component.c_str());
        if (!child)
            child =
                &node->children.Append(CResultFolderNode(CFixedString256(component.c_str()), node))->mValue;
        node = child;
    }
    node->files.Append(inEntry);
    return node;
}

void CHierOutlineTable::RefreshResults()
{
    if (mRootRow)
        mRootRow->DeepExpand();
}

void CHierOutlineTable::SetQuickLookHandler(QuickLookHandler inHandler)
{
    QuickLook() = std::move(inHandler);
}

const CHierOutlineTable::QuickLookHandler& CHierOutlineTable::GetQuickLookHandler()
{
    return QuickLook();
}
