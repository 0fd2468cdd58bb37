#include "CSiteTreeNode.h"

#include <utility>

CSiteTreeNode::CSiteTreeNode(const CSiteTreeNode& inOriginal)
    : mParent(inOriginal.mParent), mName(inOriginal.mName), mFiles(inOriginal.mFiles)
{
    mChildren.reserve(inOriginal.mChildren.size());
    for (const auto& child : inOriginal.mChildren)
    {
        auto copy = std::make_unique<CSiteTreeNode>(*child);
        copy->mParent = this;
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
    mChildIndex.clear();
    mChildren.clear();
    mFiles.Clear();
}
