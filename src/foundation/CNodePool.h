#pragma once
// Per-type pools of nodes for the program's lists and trees. A pool grows in
// blocks of 256 nodes and never gives a block back to the heap; freed nodes are
// handed out again last-freed-first. Every pool has a lock of its own, because
// the fetcher's POSIX threads queue messages while the main thread drains them.

#include <cstddef> // size_t
#include <mutex>
#include <new>
#include <utility>

template <typename Node> class CNodePool
{
public:
    static constexpr int kBlockSize = 256;

    // Raw storage for one Node; the caller constructs the node in it.
    static void* NewNode()
    {
        std::lock_guard lock(sMutex);
        if (!sFree)
            Grow();
        FreeSlot* slot = sFree;
        sFree = slot->link;
        --sFreeCount;
        return slot;
    }

    // Gives back storage whose node was already destroyed.
    static void FreeNode(void* inNode) noexcept
    {
        if (!inNode)
            return;
        std::lock_guard lock(sMutex);
        auto* slot = static_cast<FreeSlot*>(inNode);
        slot->link = sFree;
        sFree = slot;
        ++sFreeCount;
    }

    template <typename... Args> static Node* Make(Args&&... args)
    {
        void* storage = NewNode();
        try
        {
            return new (storage) Node(std::forward<Args>(args)...);
        }
        catch (...)
        {
            FreeNode(storage);
            throw;
        }
    }

    static void Release(Node* inNode) noexcept
    {
        if (!inNode)
            return;
        inNode->~Node();
        FreeNode(inNode);
    }

    static int BlockCount()
    {
        std::lock_guard lock(sMutex);
        return sBlockCount;
    }
    static int FreeCount()
    {
        std::lock_guard lock(sMutex);
        return sFreeCount;
    }

private:
    // While a node is free its first bytes chain it into the pool.
    union FreeSlot
    {
        FreeSlot* link;
        alignas(Node) unsigned char storage[sizeof(Node)];
    };

    struct Block
    {
        FreeSlot slots[kBlockSize];
        Block* next;
    };

    // Node 0 of a new block is handed out at once; nodes 255 .. 1 are chained so
    // that the free list gives them from the end of the block backwards.
    static void Grow()
    {
        auto* block = new Block;
        block->next = sBlocks;
        sBlocks = block;
        ++sBlockCount;
        block->slots[1].link = nullptr;
        for (int i = 2; i < kBlockSize; ++i)
            block->slots[i].link = &block->slots[i - 1];
        block->slots[0].link = &block->slots[kBlockSize - 1];
        sFree = &block->slots[0];
        sFreeCount += kBlockSize;
    }

    static inline std::mutex sMutex;
    static inline FreeSlot* sFree = nullptr;
    static inline Block* sBlocks = nullptr; // kept so blocks stay reachable for ever
    static inline int sBlockCount = 0;
    static inline int sFreeCount = 0;
};
