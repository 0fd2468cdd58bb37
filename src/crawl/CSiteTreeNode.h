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
// A folder keeps of each file only what the site map writes, its URL and its
// title, as numbers of texts in the tree's text arena (the crawl's, shared with
// its level queues, or the root's own): a grabbed URL costs some fifty bytes
// beyond its text and its title, and the arena keeps its text once for the tree
// and the queues.
// Files are handed out as crawl records made on the way (mURL and mTitle).
//
// A path is any sequence of components: a CURL's mPathComponents, or a list of
// std::strings or string views.

#include "CCrawlRecord.h"
#include "CFixedString.h"
#include "CTextArena.h"
#include "MacTypes.h"
#include "PositionIndex.h"

#include <iterator>
#include <memory>
#include <optional>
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

    // The files of one folder, in the order added.
    class FileList
    {
    public:
        // Walks the files as crawl records (mURL and mTitle), made as it goes.
        class const_iterator
        {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = CCrawlRecord;
            using difference_type = std::ptrdiff_t;
            using reference = CCrawlRecord;
            using pointer = void;

            const_iterator() = default;
            CCrawlRecord operator*() const { return mList->At(mPosition); }
            const_iterator& operator++()
            {
                ++mPosition;
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator before = *this;
                ++mPosition;
                return before;
            }
            bool operator==(const const_iterator& inOther) const { return mPosition == inOther.mPosition; }

        private:
            friend class FileList;
            const_iterator(const FileList* inList, std::size_t inPosition)
                : mList(inList), mPosition(inPosition)
            {
            }
            const FileList* mList = nullptr;
            std::size_t mPosition = 0;
        };

        // The record of the file with that URL (exact bytes), if there is one.
        std::optional<CCrawlRecord> FindURL(std::string_view inURL) const;
        bool ContainsURL(std::string_view inURL) const { return Position(inURL) != CPositionIndex::kNone; }

        SInt64 Count() const { return SInt64(mFiles.size()); }
        bool IsEmpty() const { return mFiles.empty(); }
        // The file at the position as a record, and its texts without a copy.
        CCrawlRecord At(std::size_t inPosition) const;
        std::string_view URLAt(std::size_t inPosition) const { return mTexts->Text(mFiles[inPosition].mURL); }
        std::string_view TitleAt(std::size_t inPosition) const
        {
            return mTexts->Text(mFiles[inPosition].mTitle);
        }

        const_iterator begin() const { return const_iterator(this, 0); }
        const_iterator end() const { return const_iterator(this, mFiles.size()); }

    private:
        friend class CSiteTreeNode;
        struct File
        {
            CTextArena::Id mURL;
            CTextArena::Id mTitle;
        };
        explicit FileList(CTextArena* inTexts) : mTexts(inTexts) {}
        std::uint32_t Position(std::string_view inURL) const;
        std::uint32_t PositionOf(CTextArena::Id inURL) const;
        bool Add(std::string_view inURL, std::string_view inTitle);
        void Clear();

        CTextArena* mTexts;
        std::vector<File> mFiles;
        CPositionIndex mIndex; // by URL number; made once a folder holds more than a few files
    };

    // A root: no parent, an empty name, no files, no children, and texts kept
    // in an arena of its own.
    CSiteTreeNode() : CSiteTreeNode(std::make_shared<CTextArena>()) {}
    // A root whose texts go into the arena (shared with the crawl's other tables).
    explicit CSiteTreeNode(std::shared_ptr<CTextArena> inTexts)
        : mTexts(std::move(inTexts)), mFiles(mTexts.get())
    {
    }
    // A deep copy: the name, the files and every child; the copy has the
    // original's parent, and each copied child has its copied folder as parent.
    // The copy shares the original's text arena.
    CSiteTreeNode(const CSiteTreeNode& inOriginal);
    CSiteTreeNode& operator=(const CSiteTreeNode&) = delete;
    ~CSiteTreeNode() = default;

    CSiteTreeNode* GetParent() const { return mParent; }
    const std::string& GetName() const { return mName; }
    const FileList& Files() const { return mFiles; }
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
    // The record's URL and title last among the files, unless a file has its URL;
    // true when added.
    bool AddURL(const CCrawlRecord& inRecord) { return mFiles.Add(inRecord.mURL, inRecord.mTitle); }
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
    CSiteTreeNode(CSiteTreeNode* inParent, std::string_view inName)
        : mParent(inParent), mName(inName), mTexts(inParent->mTexts), mFiles(mTexts.get())
    {
    }

    CSiteTreeNode* mParent = nullptr;
    const std::string mName; // fixed for the folder's life: its parent's index views it
    std::shared_ptr<CTextArena> mTexts;
    FileList mFiles;
    Children mChildren;
    std::unordered_map<std::string_view, CSiteTreeNode*> mChildIndex;
};
