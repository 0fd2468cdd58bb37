#include "CNodeItem.h"

#include "CAppGlobals.h"
#include "CItemItem.h"
#include "FSRef.h"
#include "LOutlineTable.h"
#include "LaunchServices.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <climits> // PATH_MAX
#include <vector>

CNodeItem::CNodeItem(CResultFolderNode* inNode) : mNode(inNode)
{
    TextToPString(inNode->name.View(), mName);
}

void CNodeItem::ExpandSelf()
{
    LOutlineItem* after = nullptr;
    for (const CResultFileEntry& entry : mNode->files)
    {
        auto* row = new CItemItem(entry);
        mOutlineTable->InsertItem(row, this, after);
        after = row;
    }
    for (CResultFolderNode& child : mNode->children)
    {
        auto* row = new CNodeItem(&child);
        mOutlineTable->InsertItem(row, this, after);
        after = row;
    }
}

void CNodeItem::GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents)
{
    switch (inCell.col)
    {
    case 1:
        ioContents.outShowSelection = true;
        ioContents.outHasIcon = gAppGlobals && gAppGlobals->mFolderIcon;
        if (ioContents.outHasIcon)
            ioContents.outIconPath = IconRefPath(gAppGlobals->mFolderIcon);
        ioContents.outTextString = PStringToText(mName);
        ioContents.outTextTraits.face = kFaceBold;
        break;
    case 2:
    case 3:
        ioContents.outTextString.assign(1, '-'); // (not = "-": GCC 12 warns wrongly of an overlap)
        break;
    default:
        break;
    }
}

std::string CNodeItem::GetAccessibleText(const STableCell& inCell, const Rect& inCellRect)
{
    return inCell.col == 1 ? LOutlineItem::GetAccessibleText(inCell, inCellRect) : std::string();
}

std::string CNodeItem::MakeHFSPath() const
{
    std::string path = mNode->name.c_str();
    for (const CResultFolderNode* node = mNode->parent; node && node->parent; node = node->parent)
        path = std::string(node->name.c_str()) + ":" + path;
    return path;
}

void CNodeItem::DoubleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean)
{
    // The root's name alone names no folder. (The platform read it as a volume that
    // does not exist; here every volume name stands for the one tree's root.)
    if (!mNode->parent)
        return;
    // The whole path, however long: a path is never cut to fit a buffer.
    const std::string hfs = MakeHFSPath();
    std::vector<char> posix(PATH_MAX);
    if (!HFSPathToPOSIXPath(hfs.c_str(), posix.data(), posix.size()))
        return;
    FSRef folder;
    if (FSPathMakeRef(ProgramTextToUTF8(posix.data()), folder) != noErr)
        return;
    OpenWithLaunchServices(folder);
}
