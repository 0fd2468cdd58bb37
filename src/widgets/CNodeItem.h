#pragma once
// A folder row of the search-results outline: it shows its folder's name in bold
// with the generic folder icon and "-" in the other columns, always has a
// disclosure triangle, lists its folder's files and then its sub-folders when
// opened, and opens its folder with its default application on a double click.

#include "CResultFolderNode.h"
#include "LOutlineItem.h"
#include "MacTypes.h"

#include <string>

class CNodeItem : public LOutlineItem
{
public:
    explicit CNodeItem(CResultFolderNode* inNode);

    CResultFolderNode* GetNode() const { return mNode; }
    Boolean CanExpand() const override { return true; }
    // The folder's path as the platform wrote it: each folder's name from the
    // volume down, separated by colons (the root's own name is not part of it).
    std::string MakeHFSPath() const;
    // What a screen reader says: the folder's name; nothing for the size and date
    // columns, whose "-" only fills the row.
    std::string GetAccessibleText(const STableCell& inCell, const Rect& inCellRect) override;

protected:
    void ExpandSelf() override;
    void GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents) override;
    void DoubleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                     const SOutlineDrawContents& inContents, Boolean inHitText) override;

private:
    Str255 mName;
    CResultFolderNode* mNode; // the table's tree
};
