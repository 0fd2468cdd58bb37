#pragma once
// What CTreeMap and CTreeSet share: an unbalanced binary search tree keyed by
// text (strcmp order), character (signed) or integer, with a second,
// insertion-ordered list of its nodes that every walk follows. Nodes come from
// per-type pools and are never freed to the heap. A node type holds mKey, the
// links mLeft and mRight, and whatever else its tree keeps (a map's mValue).

#include "CNodePool.h"
#include "CPooledList.h"

#include <concepts>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tree_detail
{
template <typename A, typename B>
requires std::convertible_to<const A&, const char*> && std::convertible_to<const B&, const char*>
int CompareKeys(const A& a, const B& b)
{
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

inline int CompareKeys(char a, char b)
{
    const auto sa = static_cast<signed char>(a), sb = static_cast<signed char>(b);
    return sa < sb ? -1 : (sb < sa ? 1 : 0);
}

template <std::integral A, std::integral B>
requires(!std::same_as<A, char> || !std::same_as<B, char>) int CompareKeys(A a, B b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace tree_detail

template <typename NodeType> class CTreeCore
{
public:
    using Node = NodeType;
    using Pool = CNodePool<Node>;
    using EntryList = CPooledList<Node*>;

    CTreeCore() = default;
    ~CTreeCore() { Clear(); }
    // The trees copy through their own operations, which know what a node holds.
    CTreeCore(const CTreeCore&) = delete;
    CTreeCore& operator=(const CTreeCore&) = delete;

    template <typename Q> Node* Find(const Q& inKey) const
    {
        Node* node = mRoot;
        while (node)
        {
            const int order = tree_detail::CompareKeys(inKey, node->mKey);
            if (order == 0)
                return node;
            node = order > 0 ? node->mRight : node->mLeft;
        }
        return nullptr;
    }
    template <typename Q> bool Contains(const Q& inKey) const { return Find(inKey) != nullptr; }

    // Returns the existing node for the key unchanged, or makes a node of the key
    // and the rest of the node's fields, appends it to the entries and links it
    // into the tree. When the node cannot be made or listed, the tree is unchanged.
    template <typename KK, typename... Rest> Node* AddIfAbsent(KK&& inKey, Rest&&... inRest)
    {
        if (Node* found = Find(inKey))
            return found;
        Node* node = Pool::Make(std::forward<KK>(inKey), std::forward<Rest>(inRest)...);
        try
        {
            mEntries.Append(node);
        }
        catch (...)
        {
            Pool::Release(node);
            throw;
        }
        Node** link = &mRoot;
        while (*link)
            link =
                tree_detail::CompareKeys(node->mKey, (*link)->mKey) > 0 ? &(*link)->mRight : &(*link)->mLeft;
        *link = node;
        ++mCount;
        return node;
    }

    // Empties the tree without giving its nodes back (see Clear).
    void Reset() noexcept
    {
        mRoot = nullptr;
        mCount = 0;
        mEntries.Clear();
    }

    void Clear() noexcept
    {
        mEntries.ForEach([](Node* node) { Pool::Release(node); });
        Reset();
    }

    // Visits entries in insertion order through the entry list's cursor.
    template <typename F> void Walk(F&& inVisit)
    {
        mEntries.Walk([&](Node* node) { return inVisit(node); });
    }
    template <typename F> void ForEach(F&& inVisit) const
    {
        mEntries.ForEach([&](Node* node) { inVisit(static_cast<const Node*>(node)); });
    }

    EntryList& Entries() { return mEntries; }
    const EntryList& Entries() const { return mEntries; }
    Node* Root() const { return mRoot; }
    std::int32_t Count() const { return mCount; }

private:
    Node* mRoot = nullptr;
    EntryList mEntries;
    std::int32_t mCount = 0;
};
