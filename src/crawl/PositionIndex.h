#pragma once
// CPositionIndex: a hash index of the positions in a list that grows at its end
// (a deque or vector of entries): open addressing, four bytes a slot, at most
// three quarters full, so an entry costs some eight bytes of index where a node
// of std::unordered_map costs fifty. The list keeps the keys; the index asks the
// caller whether the entry at a position has the key looked for, and for the
// hash of any position when it grows.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

class CPositionIndex
{
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The position of the entry for which inMatches(position) holds, or kNone.
    template <typename Matches> std::uint32_t Find(std::size_t inHash, Matches&& inMatches) const
    {
        if (mSlots.empty())
            return kNone;
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t slot = inHash & mask;; slot = (slot + 1) & mask)
        {
            const std::uint32_t held = mSlots[slot];
            if (held == 0)
                return kNone;
            if (inMatches(held - 1))
                return held - 1;
        }
    }

    // Indexes a position not indexed yet; inHashOf(position) gives the hash of
    // any indexed position, for growing. Changes nothing when it throws.
    template <typename HashOf> void Add(std::size_t inHash, std::uint32_t inPosition, HashOf&& inHashOf)
    {
        if (inPosition >= kNone - 1)
            throw std::length_error("too many entries to index");
        if ((mCount + 1) * 4 > mSlots.size() * 3)
        {
            std::vector<std::uint32_t> slots(mSlots.empty() ? 16 : mSlots.size() * 2, 0);
            mSlots.swap(slots);
            for (const std::uint32_t held : slots)
                if (held != 0)
                    Place(inHashOf(held - 1), held - 1);
        }
        Place(inHash, inPosition);
        ++mCount;
    }

    void Clear()
    {
        std::vector<std::uint32_t>().swap(mSlots);
        mCount = 0;
    }
    void swap(CPositionIndex& ioOther) noexcept
    {
        mSlots.swap(ioOther.mSlots);
        std::swap(mCount, ioOther.mCount);
    }
    std::size_t BytesHeld() const { return mSlots.capacity() * sizeof(std::uint32_t); }

private:
    void Place(std::size_t inHash, std::uint32_t inPosition)
    {
        const std::size_t mask = mSlots.size() - 1;
        std::size_t slot = inHash & mask;
        while (mSlots[slot] != 0)
            slot = (slot + 1) & mask;
        mSlots[slot] = inPosition + 1;
    }

    std::vector<std::uint32_t> mSlots; // 0: empty; else a position plus 1
    std::size_t mCount = 0;            // positions indexed
};

// The hash of a text arena's number: numbers come in order, so they are spread.
inline std::size_t HashOfTextId(std::uint32_t inId)
{
    return std::size_t((std::uint64_t(inId) * 0x9E3779B97F4A7C15ull) >> 32);
}
