/*
 * Holds the operations of the bookmark tree: finding, adding, copying and removing bookmarks and
 * folders. Paths are followed name by name from the folder the call is made on, and the adding
 * methods search first so that no duplicate gets in. Copying a list leaves the copied folders
 * without a parent, so whatever puts a folder into a list sets its mParent afterwards. GetPath
 * depends on that, since it climbs the parents to rebuild a path.
 */
#include "CBookmarkGroup.h"

#include <vector>

#include "CTextBuffer.h"

ConfiguredURL* CBookmarkList::Find(const ConfiguredURL& inBookmark) const
{
    for (ConfiguredURL& bookmark : *this)
        if (bookmark.EqualsIgnoringArguments(inBookmark))
            return &bookmark;
    return nullptr;
}

bool CBookmarkList::Remove(const ConfiguredURL& inBookmark)
{
    // The walk goes over nodes because RemoveNode needs the node itself; returning at once means
    // mNext is never read from a removed one.
    for (Node* node = Head(); node; node = node->mNext)
        if (node->mValue.EqualsIgnoringArguments(inBookmark))
            return RemoveNode(node);
    return false;
}

bool CBookmarkGroupList::Remove(const CBookmarkGroup* inFolder)
{
    // Addresses are compared, so a folder of the same name in a copied tree does not match.
    for (Node* node = Head(); node; node = node->mNext)
        if (&node->mValue == inFolder)
            return RemoveNode(node);
    return false;
}

CBookmarkGroup::CBookmarkGroup(const char* inName, const char* inConfigurationName, CBookmarkGroup* inParent)
    : mParent(inParent), mName(inName), mConfigurationName(inConfigurationName)
{
}

CBookmarkGroup::CBookmarkGroup(const CBookmarkGroup& inOther)
    : mName(inOther.mName), mConfigurationName(inOther.mConfigurationName), mBookmarks(inOther.mBookmarks),
      mSubgroups(inOther.mSubgroups)
{
    // Each copied subfolder was built in its own node; only its holder changed.
    AdoptSubgroups();
}

CBookmarkGroup& CBookmarkGroup::operator=(const CBookmarkGroup& inOther)
{
    if (this == &inOther)
        return *this;
    // Copied first: inOther may live inside this folder, which the lists' own
    // assignment would destroy before copying from it.
    const CBookmarkGroup copy(inOther);
    mName = copy.mName;
    mConfigurationName = copy.mConfigurationName;
    mBookmarks = copy.mBookmarks;
    mSubgroups = copy.mSubgroups;
    // Must follow the list assignment, which filled mSubgroups with fresh copies whose parents are
    // null.
    AdoptSubgroups();
    return *this;
}

// Sets one level only: deeper folders got their parents when the copy constructor ran for their
// own holders.
void CBookmarkGroup::AdoptSubgroups()
{
    for (CBookmarkGroup& folder : mSubgroups)
        folder.mParent = this;
}

CBookmarkGroup* CBookmarkGroup::FindChild(const char* inName) const
{
    for (CBookmarkGroup& folder : mSubgroups)
        if (folder.mName == inName)
            return &folder;
    return nullptr;
}

CBookmarkGroup* CBookmarkGroup::FindByPath(const CGroupPath& inPath)
{
    CBookmarkGroup* folder = this;
    for (const CGroupPathStep& step : inPath)
    {
        folder = folder->FindChild(step.mName.c_str());
        if (!folder)
            return nullptr;
    }
    return folder;
}

CBookmarkGroup* CBookmarkGroup::FindOrCreateChild(const CGroupPathStep& inStep)
{
    if (CBookmarkGroup* found = FindChild(inStep.mName.c_str()))
        return found;
    // The returned address is that of the value inside the list's node, not of the temporary
    // passed to Append.
    CBookmarkGroup* folder =
        &mSubgroups.Append(CBookmarkGroup(inStep.mName.c_str(), inStep.mConfigurationName.c_str()))->mValue;
    folder->mParent = this; // the list copied the new folder, which takes no parent along
    return folder;
}

CBookmarkGroup* CBookmarkGroup::FindOrCreatePath(const CGroupPath& inPath)
{
    // With only A present, the path A, B, C is not found whole; the loop then finds A and creates
    // B inside it and C inside B.
    if (CBookmarkGroup* found = FindByPath(inPath))
        return found;
    CBookmarkGroup* folder = this;
    for (const CGroupPathStep& step : inPath)
        folder = folder->FindOrCreateChild(step);
    return folder;
}

CBookmarkGroup* CBookmarkGroup::AddBookmark(const ConfiguredURL& inBookmark)
{
    if (!mBookmarks.Contains(inBookmark))
        mBookmarks.Append(inBookmark);
    return this;
}

void CBookmarkGroup::AddBookmarkAtPath(const CGroupPath& inPath, const ConfiguredURL& inBookmark)
{
    // A missing folder gives null here and falls through, so the path is created below.
    if (CBookmarkGroup* folder = FindByPath(inPath); folder && folder->mBookmarks.Contains(inBookmark))
        return;
    FindOrCreatePath(inPath)->AddBookmark(inBookmark);
}

CBookmarkGroup* CBookmarkGroup::AppendSubgroup(const CBookmarkGroup& inFolder)
{
    CBookmarkGroup* copy = &mSubgroups.Append(inFolder)->mValue;
    copy->mParent = this;
    return copy;
}

CGroupPath CBookmarkGroup::GetPath() const
{
    std::vector<const CBookmarkGroup*> folders;
    // Stops at the folder without a parent, which adds no step. For Work inside News inside the
    // root it collects Work, News, and the reversed loop below gives News, Work. A copy not yet
    // taken in by a folder counts as a root and gives the empty path.
    for (const CBookmarkGroup* folder = this; folder->mParent; folder = folder->mParent)
        folders.push_back(folder);
    CGroupPath path;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        path.AppendStep((*it)->mName.c_str(), (*it)->mConfigurationName.c_str());
    return path;
}

void CBookmarkGroup::AppendBookmarkURLs(CTextBuffer& ioText) const
{
    for (const ConfiguredURL& bookmark : mBookmarks)
        ioText.Append(bookmark.mURLText.View()).AppendChar('\r');
    for (const CBookmarkGroup& folder : mSubgroups)
        folder.AppendBookmarkURLs(ioText);
}
