#pragma once
// CSiteTreeNode: one folder of the tree of URLs the crawl has grabbed, which the
// level loop asks "grabbed already?" and the site map is written from. The tree
// mirrors URL paths only: a URL's folder components lead from the root and its
// record goes into the last folder's files, so URLs of different hosts with the
// same path share folders. Names and URLs compare exactly (case counts).
//
// Children and files keep the order they were added in, for the site map, and
// each folder has hash indexes of its children's names and its files' URLs, so a
// lookup costs the same in a folder of 100,000 files as in one of ten.
//
// A path is any sequence of components: a CURL's mPathComponents, or a list of
// std::strings or string views.

#include "CCrawlRecordList.h"
#include "CFixedString.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace site_tree_detail
{
inline std::string_view ComponentText(std::string_view inText)
{
    return inText;
}
inline std::string_view ComponentText(const std::string& inText)
{
    return inText;
}
template <std::size_t N> std::string_view ComponentText(const CFixedString<N>& inText)
{
    return {inText.c_str(), inText.Length()};
}
} // namespace site_tree_detail

class CSiteTreeNode
{
public:
    using Children = std::vector<std::unique_ptr<CSiteTreeNode>>;

    // A root: no parent, an empty name, no files, no children.
    CSiteTreeNode() = default;
    // A deep copy: the name, the files and every child; the copy has the
    // original's parent, and each copied child has its copied folder as parent.
    CSiteTreeNode(const CSiteTreeNode& inOriginal);
    CSiteTreeNode& operator=(const CSiteTreeNode&) = delete;
    ~CSiteTreeNode() = default;

    CSiteTreeNode* GetParent() const { return mParent; }
    const std::string& GetName() const { return mName; }
    const CCrawlRecordList& Files() const { return mFiles; }
    const Children& GetChildren() const { return mChildren; }

    // The child of that name, or null.
    CSiteTreeNode* FindChild(std::string_view inName);
    const CSiteTreeNode* FindChild(std::string_view inName) const;
    // The folder the components lead to from this one (this one for none), or null.
    template <typename Path> CSiteTreeNode* FindPath(const Path& inComponents)
    {
        return const_cast<CSiteTreeNode*>(std::as_const(*this).FindPath(inComponents));
    }
    template <typename Path> const CSiteTreeNode* FindPath(const Path& inComponents) const
    {
        const CSiteTreeNode* node = this;
        for (const auto& component : inComponents)
            if (!(node = node->FindChild(site_tree_detail::ComponentText(component))))
                return nullptr;
        return node;
    }
    // A file of this folder has the record's URL.
    bool ContainsURL(const CCrawlRecord& inRecord) const { return mFiles.ContainsURL(inRecord.mURL); }
    bool ContainsURL(std::string_view inURL) const { return mFiles.ContainsURL(inURL); }
    // The folder of the components exists and holds the record's URL.
    template <typename Path> bool IsGrabbed(const Path& inComponents, const CCrawlRecord& inRecord) const
    {
        return IsGrabbed(inComponents, std::string_view(inRecord.mURL));
    }
    template <typename Path> bool IsGrabbed(const Path& inComponents, std::string_view inURL) const
    {
        const CSiteTreeNode* folder = FindPath(inComponents);
        return folder && folder->ContainsURL(inURL);
    }

    // The child of that name, made (last among the children) when missing.
    CSiteTreeNode* AddChild(std::string_view inName);
    // The folder of the components, made with every missing folder on the way.
    template <typename Path> CSiteTreeNode* MakePath(const Path& inComponents)
    {
        CSiteTreeNode* node = this;
        for (const auto& component : inComponents)
            node = node->AddChild(site_tree_detail::ComponentText(component));
        return node;
    }
    // A copy of the record last among the files, unless a file has its URL; true when added.
    bool AddURL(const CCrawlRecord& inRecord) { return mFiles.AppendIfAbsent(inRecord); }
    // The record among the files of the components' folder, made when missing;
    // a URL already there is not added again. Returns the folder.
    template <typename Path> CSiteTreeNode* AddGrabbed(const Path& inComponents, const CCrawlRecord& inRecord)
    {
        CSiteTreeNode* folder = MakePath(inComponents);
        folder->AddURL(inRecord);
        return folder;
    }

    // Empties the files and removes every child folder.
    void Clear();

private:
    CSiteTreeNode(CSiteTreeNode* inParent, std::string_view inName) : mParent(inParent), mName(inName) {}

    CSiteTreeNode* mParent = nullptr;
    const std::string mName; // fixed for the folder's life: its parent's index views it
    CCrawlRecordList mFiles;
    Children mChildren;
    std::unordered_map<std::string_view, CSiteTreeNode*> mChildIndex;
};
