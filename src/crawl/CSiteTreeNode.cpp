/*
 * Builds, searches, copies and empties the folders of the tree of grabbed URLs. A URL text becomes
 * an arena number first, and from there a folder compares numbers only: one by one while it has
 * few files, through its hash index once it has more. Each container is paired with an index that
 * refers into it, so the container is filled first and an index entry that fails takes the new
 * item out again.
 */
#include "CSiteTreeNode.h"

#include <utility>

namespace
{
// A folder of no more files than this is searched file by file.
constexpr std::size_t kUnindexedFiles = 8;
} // namespace

std::uint32_t CSiteTreeNode::FileList::PositionOf(CTextArena::Id inURL) const
{
    // With up to eight files the index is empty, so it must not be asked. Add and Clear keep to
    // the same limit.
    if (mFiles.size() <= kUnindexedFiles)
    {
        for (std::size_t i = 0; i < mFiles.size(); ++i)
            if (mFiles[i].mURL == inURL)
                return std::uint32_t(i);
        return CPositionIndex::kNone;
    }
    return mIndex.Find(HashOfTextId(inURL),
                       [&](std::uint32_t inPosition) { return mFiles[inPosition].mURL == inURL; });
}

std::uint32_t CSiteTreeNode::FileList::Position(std::string_view inURL) const
{
    // A URL the arena never met is in no folder.
    const CTextArena::Id id = mTexts->Find(inURL);
    return id == CTextArena::kAbsent ? CPositionIndex::kNone : PositionOf(id);
}

CCrawlRecord CSiteTreeNode::FileList::At(std::size_t inPosition) const
{
    CCrawlRecord record;
    record.mURL = URLAt(inPosition);
    record.mTitle = TitleAt(inPosition);
    return record;
}

std::optional<CCrawlRecord> CSiteTreeNode::FileList::FindURL(std::string_view inURL) const
{
    const std::uint32_t position = Position(inURL);
    if (position == CPositionIndex::kNone)
        return std::nullopt;
    return At(position);
}

bool CSiteTreeNode::FileList::Add(std::string_view inURL, std::string_view inTitle)
{
    // Interned, so that equal URLs have equal numbers and PositionOf can compare those. The title
    // is only stored, since nobody looks a file up by it.
    const CTextArena::Id url = mTexts->Intern(inURL);
    if (PositionOf(url) != CPositionIndex::kNone)
        return false;
    const auto position = std::uint32_t(mFiles.size());
    // The file goes in before it is indexed, because hashOf reads the URL number out of mFiles.
    mFiles.push_back(File{url, mTexts->Store(inTitle)});
    const auto hashOf = [&](std::uint32_t inAt) { return HashOfTextId(mFiles[inAt].mURL); };
    try
    {
        // At the ninth file positions 0 to 8 are indexed together; the tenth and later ones add
        // just their own.
        if (mFiles.size() == kUnindexedFiles + 1)
            // The folder outgrows its search file by file: every file is indexed.
            for (std::uint32_t i = 0; i < mFiles.size(); ++i)
                mIndex.Add(hashOf(i), i, hashOf);
        else if (mFiles.size() > kUnindexedFiles + 1)
            // Add changes nothing when it fails.
            mIndex.Add(hashOf(position), position, hashOf);
    }
    catch (...)
    {
        // A failure at the ninth file may leave some positions indexed. Dropping them all fits the
        // eight files that remain, which are searched one by one.
        if (mFiles.size() == kUnindexedFiles + 1)
            mIndex.Clear();
        mFiles.pop_back();
        throw;
    }
    return true;
}

void CSiteTreeNode::FileList::Clear()
{
    // The swap gives the vector's memory back, which clear() would keep. The texts themselves stay
    // in the arena.
    std::vector<File>().swap(mFiles);
    mIndex.Clear();
}

CSiteTreeNode::CSiteTreeNode(const CSiteTreeNode& inOriginal)
    : mParent(inOriginal.mParent), mName(inOriginal.mName), mTexts(inOriginal.mTexts),
      mFiles(inOriginal.mFiles)
{
    mFiles.mTexts = mTexts.get();
    mChildren.reserve(inOriginal.mChildren.size());
    for (const auto& child : inOriginal.mChildren)
    {
        auto copy = std::make_unique<CSiteTreeNode>(*child);
        // The recursive copy has taken the original child's parent, so it is pointed at this
        // folder instead.
        copy->mParent = this;
        // The key is a view of the copy's own name; a view of the original's would dangle once
        // that tree is gone.
        mChildIndex.emplace(copy->mName, copy.get());
        mChildren.push_back(std::move(copy));
    }
}

CSiteTreeNode* CSiteTreeNode::FindChild(std::string_view inName)
{
    return const_cast<CSiteTreeNode*>(std::as_const(*this).FindChild(inName));
}

const CSiteTreeNode* CSiteTreeNode::FindChild(std::string_view inName) const
{
    const auto found = mChildIndex.find(inName);
    return found == mChildIndex.end() ? nullptr : found->second;
}

CSiteTreeNode* CSiteTreeNode::AddChild(std::string_view inName)
{
    if (CSiteTreeNode* found = FindChild(inName))
        return found;
    std::unique_ptr<CSiteTreeNode> child(new CSiteTreeNode(this, inName));
    mChildren.push_back(std::move(child));
    CSiteTreeNode* added = mChildren.back().get();
    try
    {
        // The key views the name inside the child, which sits on the heap, so growth of mChildren
        // moves only pointers and the view holds.
        mChildIndex.emplace(added->mName, added);
    }
    catch (...)
    {
        mChildren.pop_back();
        throw;
    }
    return added;
}

void CSiteTreeNode::Clear()
{
    // The index goes first, since its keys view names that the children own.
    mChildIndex.clear();
    mChildren.clear();
    mFiles.Clear();
}
