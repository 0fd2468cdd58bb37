#pragma once
// A singly linked list whose nodes come from a per-type pool. The list keeps a
// cursor for its walks: a walk moves the cursor to a node's successor before it
// visits the node, so the visited node may be removed during the visit. Walks of
// one list cannot be nested.

#include "CNodePool.h"

#include <cstdint>
#include <type_traits>
#include <utility>

template <typename T> class CPooledList
{
public:
    struct Node
    {
        template <typename... Args> explicit Node(Args&&... args) : mValue(std::forward<Args>(args)...) {}
        T mValue;
        Node* mNext = nullptr;
    };
    using Pool = CNodePool<Node>;

    CPooledList() = default;
    CPooledList(const CPooledList& other) { AppendCopiesOf(other); }
    CPooledList& operator=(const CPooledList& other)
    {
        if (this != &other)
        {
            Clear();
            AppendCopiesOf(other);
        }
        return *this;
    }
    ~CPooledList() { Clear(); }

    // Copies the value into a new node at the tail; the cursor is left on the old tail.
    // When the copy throws, the node goes back to its pool and the list is unchanged.
    template <typename V> Node* Append(V&& inValue)
    {
        Node* node = Pool::Make(std::forward<V>(inValue));
        node->mNext = nullptr;
        mCursor = mTail;
        if (mTail)
            mTail->mNext = node;
        else
            mHead = node;
        mTail = node;
        ++mCount;
        return node;
    }

    void Clear() noexcept
    {
        mCursor = mHead;
        while (mCursor)
        {
            Node* node = mCursor;
            mCursor = node->mNext;
            Pool::Release(node);
        }
        mHead = mTail = mCursor = nullptr;
        mCount = 0;
    }

    // Removes the first node whose value equals inValue; false when none does.
    template <typename V> bool Remove(const V& inValue)
    {
        Node* previous = nullptr;
        mCursor = mHead;
        while (mCursor)
        {
            Node* node = mCursor;
            mCursor = node->mNext;
            if (node->mValue == inValue)
            {
                Unlink(previous, node);
                return true;
            }
            previous = node;
        }
        return false;
    }

    // Removes a node the caller holds (found by a walk); false when it is not in this list.
    bool RemoveNode(Node* inNode)
    {
        Node* previous = nullptr;
        for (Node* node = mHead; node; previous = node, node = node->mNext)
        {
            if (node == inNode)
            {
                if (mCursor == node)
                    mCursor = node->mNext;
                Unlink(previous, node);
                return true;
            }
        }
        return false;
    }

    // Walks from the head with the cursor; inVisit(T&) may remove the visited node.
    // A visit that returns false (when it returns bool) ends the walk early.
    template <typename F> void Walk(F&& inVisit)
    {
        mCursor = mHead;
        while (mCursor)
        {
            Node* node = mCursor;
            mCursor = node->mNext;
            if constexpr (std::is_same_v<decltype(inVisit(node->mValue)), bool>)
            {
                if (!inVisit(node->mValue))
                    return;
            }
            else
            {
                inVisit(node->mValue);
            }
        }
    }

    // Visits without touching the cursor (for const lists and nested reads).
    template <typename F> void ForEach(F&& inVisit) const
    {
        for (const Node* node = mHead; node; node = node->mNext)
            inVisit(node->mValue);
    }

    Node* Head() const { return mHead; }
    Node* Tail() const { return mTail; }
    Node* Cursor() const { return mCursor; }
    void SetCursor(Node* inNode) { mCursor = inNode; }
    std::int32_t Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }

    // Range access that leaves the cursor alone.
    class Iterator
    {
    public:
        explicit Iterator(Node* inNode) : mNode(inNode) {}
        T& operator*() const { return mNode->mValue; }
        T* operator->() const { return &mNode->mValue; }
        Iterator& operator++()
        {
            mNode = mNode->mNext;
            return *this;
        }
        bool operator==(const Iterator& other) const = default;

    private:
        Node* mNode;
    };
    Iterator begin() const { return Iterator(mHead); }
    Iterator end() const { return Iterator(nullptr); }

protected:
    void AppendCopiesOf(const CPooledList& other)
    {
        for (const Node* node = other.mHead; node; node = node->mNext)
            Append(node->mValue);
    }

    void Unlink(Node* inPrevious, Node* inNode)
    {
        if (inPrevious)
            inPrevious->mNext = inNode->mNext;
        else
            mHead = inNode->mNext;
        if (mTail == inNode)
            mTail = inPrevious;
        Pool::Release(inNode);
        --mCount;
    }

    Node* mHead = nullptr;
    Node* mTail = nullptr;
    Node* mCursor = nullptr;
    std::int32_t mCount = 0;
};
