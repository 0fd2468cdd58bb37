/*
 * Copies, searches and empties the nodes of a result tree, pointing the children at their new
 * owner after each copy.
 */
#include "CResultFolderNode.h"

#include <cstring>

namespace
{
void Reparent(CResultFolderNode& ioNode)
{
    // One level is enough, as each child's own copy does the same for its children.
    for (CResultFolderNode& child : ioNode.children)
        child.parent = &ioNode;
}
} // namespace

CResultFolderNode::CResultFolderNode(const CResultFolderNode& inOther)
    : parent(inOther.parent), name(inOther.name), files(inOther.files), children(inOther.children)
{
    Reparent(*this);
}

CResultFolderNode& CResultFolderNode::operator=(const CResultFolderNode& inOther)
{
    if (this != &inOther)
    {
        parent = inOther.parent;
        name = inOther.name;
        files = inOther.files;
        children = inOther.children;
        Reparent(*this);
    }
    return *this;
}

CResultFolderNode* CResultFolderNode::FindChild(const char* inName) const
{
    for (CResultFolderNode& child : children)
        if (std::strcmp(child.name.c_str(), inName) == 0)
            return &child;
    return nullptr;
}

void CResultFolderNode::Clear()
{
    // The name and the parent stay, so the node can be filled again.
    files.Clear();
    children.Clear();
}
