#pragma once
// A tree of keys without values over CTreeCore: an unbalanced binary search tree
// with an insertion-ordered list of its nodes that every walk follows.

#include "CTreeCore.h"

template <typename K> struct CTreeSetNode
{
    template <typename KK> explicit CTreeSetNode(KK&& inKey) : mKey(std::forward<KK>(inKey)) {}
    K mKey;
    CTreeSetNode* mLeft = nullptr;
    CTreeSetNode* mRight = nullptr;
    std::int32_t mZero = 0;
};

template <typename K> class CTreeSet : public CTreeCore<CTreeSetNode<K>>
{
    using Core = CTreeCore<CTreeSetNode<K>>;

public:
    using typename Core::Node;

    CTreeSet() : mDefaultKey(K()) {}
    CTreeSet(const CTreeSet& other) : mDefaultKey(other.mDefaultKey) { AddAllOf(other); }
    CTreeSet& operator=(const CTreeSet& other)
    {
        Assign(other);
        return *this;
    }

    void Assign(const CTreeSet& other)
    {
        if (this == &other)
            return;
        this->Clear();
        mDefaultKey = other.mDefaultKey;
        AddAllOf(other);
    }

    const K& DefaultKey() const { return mDefaultKey; }

private:
    void AddAllOf(const CTreeSet& other)
    {
        other.ForEach([&](const Node* node) { this->AddIfAbsent(node->mKey); });
    }

    K mDefaultKey;
};
