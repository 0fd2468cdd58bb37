#pragma once
// A CTreeMap without values: keys in a plain binary tree plus an insertion-ordered list.

#include "CTreeMap.h"

template <typename K> class CTreeSet
{
public:
    struct Node
    {
        // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): nodes are made from keys, never copied.
        template <typename KK> explicit Node(KK&& inKey) : mKey(std::forward<KK>(inKey)) {}
        K mKey;
        Node* mLeft = nullptr;
        Node* mRight = nullptr;
        std::int32_t mZero = 0;
    };
    using Pool = CNodePool<Node>;
    using EntryList = CPooledList<Node*>;

    CTreeSet() : mDefaultKey(K()) { Reset(); }
    CTreeSet(const CTreeSet& other) : mDefaultKey(other.mDefaultKey)
    {
        Reset();
        other.mEntries.ForEach([&](Node* node) { AddIfAbsent(node->mKey); });
    }
    CTreeSet& operator=(const CTreeSet& other) // NOLINT(bugprone-unhandled-self-assignment): Assign() checks
    {
        Assign(other);
        return *this;
    }
    ~CTreeSet() { Clear(); }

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

    template <typename KK> Node* AddIfAbsent(KK&& inKey)
    {
        if (Node* found = Find(inKey))
            return found;
        Node* node = Pool::Make(std::forward<KK>(inKey));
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

    void Assign(const CTreeSet& other)
    {
        if (this == &other)
            return;
        Clear();
        mDefaultKey = other.mDefaultKey;
        other.mEntries.ForEach([&](Node* node) { AddIfAbsent(node->mKey); });
    }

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

    template <typename F> void Walk(F&& inVisit)
    {
        mEntries.Walk([&](Node* node) { return inVisit(node); });
    }
    template <typename F> void ForEach(F&& inVisit) const
    {
        mEntries.ForEach([&](Node* node) { inVisit(static_cast<const Node*>(node)); });
    }

    const EntryList& Entries() const { return mEntries; }
    std::int32_t Count() const { return mCount; }
    const K& DefaultKey() const { return mDefaultKey; }

private:
    K mDefaultKey;
    EntryList mEntries;
    Node* mRoot = nullptr;
    std::int32_t mCount = 0;
};
