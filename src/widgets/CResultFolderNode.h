#pragma once
// The tree of a search's results that the search thread fills and the
// search-results outline shows: folders (CResultFolderNode) down from the root
// through a node per volume to the folders that hold found files
// (CResultFileEntry). Both lists keep the order in which things were added; their
// nodes come from pools of their own (CPooledList), so a node's address stays put
// while it is in its list and rows may point at it. Copying a node copies its
// name and, deeply, both of its lists.

#include "CFixedString.h"
#include "CPooledList.h"
#include "DateTime.h"
#include "FSRef.h"
#include "MacTypes.h"

struct CResultFileEntry
{
    FSRef file;
    CFixedString256 name; // program text
    UInt64 size = 0;      // bytes
    MacTime modified = 0; // content modification, seconds since 1904
    bool operator==(const CResultFileEntry&) const = default;
};

struct CResultFolderNode
{
    CResultFolderNode* parent = nullptr; // none for the root
    CFixedString256 name;
    CPooledList<CResultFileEntry> files;
    CPooledList<CResultFolderNode> children;

    CResultFolderNode() = default;
    CResultFolderNode(const CFixedString256& inName, CResultFolderNode* inParent)
        : parent(inParent), name(inName)
    {
    }
    // A copy's children point at the copy, not at the original.
    CResultFolderNode(const CResultFolderNode& inOther);
    CResultFolderNode& operator=(const CResultFolderNode& inOther);
    bool operator==(const CResultFolderNode& inOther) const { return this == &inOther; }

    // The child whose name equals inName exactly (case-sensitive); null when none does.
    CResultFolderNode* FindChild(const char* inName) const;
    // Empties both lists (and so the whole branch).
    void Clear();
};
