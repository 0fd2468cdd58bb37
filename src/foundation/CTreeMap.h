#pragma once
// A tree of keys and values over CTreeCore: an unbalanced binary search tree with
// an insertion-ordered list of its nodes that every walk follows.

#include "CTreeCore.h"

template <typename K, typename V> struct CTreeMapNode
{
    template <typename KK, typename VV>
    CTreeMapNode(KK&& inKey, VV&& inValue) : mKey(std::forward<KK>(inKey)), mValue(std::forward<VV>(inValue))
    {
    }
    K mKey;
    V mValue;
    CTreeMapNode* mLeft = nullptr;
    CTreeMapNode* mRight = nullptr;
    std::int32_t mZero = 0;
};

template <typename K, typename V> class CTreeMap : public CTreeCore<CTreeMapNode<K, V>>
{
    using Core = CTreeCore<CTreeMapNode<K, V>>;

public:
    using typename Core::Node;

    CTreeMap() : mDefaultValue(V()), mDefaultKey(K()) {}
    CTreeMap(const CTreeMap& other) : mDefaultValue(other.mDefaultValue), mDefaultKey(other.mDefaultKey)
    {
        AddAllOf(other);
    }
    CTreeMap& operator=(const CTreeMap& other)
    {
        if (this != &other)
        {
            this->Clear();
            mDefaultValue = other.mDefaultValue;
            mDefaultKey = other.mDefaultKey;
            AddAllOf(other);
        }
        return *this;
    }

    // Returns the existing node for the key unchanged, or inserts a copy of key and value.
    using Core::AddIfAbsent;
    template <typename KK> Node* AddIfAbsent(KK&& inKey)
    {
        return Core::AddIfAbsent(std::forward<KK>(inKey), mDefaultValue);
    }

    const V& DefaultValue() const { return mDefaultValue; }
    void SetDefaultValue(const V& inValue) { mDefaultValue = inValue; }
    const K& DefaultKey() const { return mDefaultKey; }

private:
    void AddAllOf(const CTreeMap& other)
    {
        other.ForEach([&](const Node* node) { Core::AddIfAbsent(node->mKey, node->mValue); });
    }

    V mDefaultValue;
    K mDefaultKey;
};
