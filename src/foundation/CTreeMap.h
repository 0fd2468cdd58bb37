#pragma once
// Unbalanced binary search trees keyed by text (strcmp order), character (signed)
// or integer, with a second, insertion-ordered list of their nodes that every walk
// follows. Nodes come from per-type pools and are never freed to the heap.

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

template <typename K, typename V> class CTreeMap
{
public:
    struct Node
    {
        template <typename KK, typename VV>
        Node(KK&& inKey, VV&& inValue) : mKey(std::forward<KK>(inKey)), mValue(std::forward<VV>(inValue))
        {
        }
        K mKey;
        V mValue;
        Node* mLeft = nullptr;
        Node* mRight = nullptr;
        std::int32_t mZero = 0;
    };
    using Pool = CNodePool<Node>;
    using EntryList = CPooledList<Node*>;

    CTreeMap() : mDefaultValue(V()), mDefaultKey(K()) { Reset(); }
    CTreeMap(const CTreeMap& other) : mDefaultValue(other.mDefaultValue), mDefaultKey(other.mDefaultKey)
    {
        Reset();
        AddAllOf(other);
    }
    CTreeMap& operator=(const CTreeMap& other)
    {
        if (this != &other)
        {
            Clear();
            mDefaultValue = other.mDefaultValue;
            mDefaultKey = other.mDefaultKey;
            AddAllOf(other);
        }
        return *this;
    }
    ~CTreeMap() { Clear(); }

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

    // Returns the existing node for the key unchanged, or inserts a copy of key and value.
    template <typename KK, typename VV> Node* AddIfAbsent(KK&& inKey, VV&& inValue)
    {
        if (Node* found = Find(inKey))
            return found;
        Node* node = Pool::Make(std::forward<KK>(inKey), std::forward<VV>(inValue));
        try
        {
            mEntries.Append(node);
        }
        catch (...)
        {
            Pool::Release(node);
            throw;
        }
        Insert(node);
        ++mCount;
        return node;
    }
    template <typename KK> Node* AddIfAbsent(KK&& inKey)
    {
        return AddIfAbsent(std::forward<KK>(inKey), mDefaultValue);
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
    const V& DefaultValue() const { return mDefaultValue; }
    void SetDefaultValue(const V& inValue) { mDefaultValue = inValue; }
    const K& DefaultKey() const { return mDefaultKey; }

private:
    void AddAllOf(const CTreeMap& other)
    {
        other.mEntries.ForEach([&](Node* node) { AddIfAbsent(node->mKey, node->mValue); });
    }

    void Insert(Node* inNode)
    {
        Node** link = &mRoot;
        while (*link)
        {
            const int order = tree_detail::CompareKeys(inNode->mKey, (*link)->mKey);
            if (order == 0)
                return;
            link = order > 0 ? &(*link)->mRight : &(*link)->mLeft;
        }
        *link = inNode;
    }

    Node* mRoot = nullptr;
    V mDefaultValue;
    K mDefaultKey;
    EntryList mEntries;
    std::int32_t mCount = 0;
};
