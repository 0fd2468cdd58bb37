/*
 * Packs texts into blocks and finds interned ones again through an open-addressing hash table.
 * Intern looks a text up and calls Keep only for a new one, while Store goes straight to Keep.
 * Keep writes the length and the bytes and returns the block and offset as one number, which Text
 * in the header takes apart again. Number 0 means both the empty text and a free slot, so no kept
 * text may ever get it.
 */
#include "CTextArena.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace
{
constexpr std::size_t kBlockBytes = 64 * 1024;
// A text longer than this gets a block of its own.
constexpr std::size_t kLongText = kBlockBytes / 4;
} // namespace

std::size_t CTextArena::Hash(std::string_view inText)
{
    return std::hash<std::string_view>()(inText);
}

std::size_t CTextArena::SlotOf(std::string_view inText, std::size_t inHash) const
{
    // The table size is 256 or a doubling of it, so the mask stands in for a modulo. The probe
    // ends only at a match or a free slot, so the table must be non-empty and never full.
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t slot = inHash & mask;; slot = (slot + 1) & mask)
        if (mSlots[slot] == 0 || Text(mSlots[slot]) == inText)
            return slot;
}

void CTextArena::Grow()
{
    std::vector<Id> slots(mSlots.empty() ? 256 : mSlots.size() * 2, 0);
    mSlots.swap(slots);
    // The old slots name every interned text once.
    for (const Id id : slots)
        if (id != 0)
        {
            const std::string_view text = Text(id);
            mSlots[SlotOf(text, Hash(text))] = id;
        }
}

void CTextArena::NewBlock()
{
    // A block's position must fit the upper 16 bits of a number, so 65,536 blocks are the most.
    if (mBlocks.size() > kOffsetMask)
        throw std::length_error("too many texts");
    mBlocks.push_back(std::make_unique<char[]>(kBlockBytes));
    mFilling = mBlocks.size() - 1;
    mFillingUsed = 0;
    if (mFilling == 0)
    {
        // The empty text, number 0, is the first block's first.
        std::memset(mBlocks[0].get(), 0, sizeof(std::uint32_t));
        mFillingUsed = sizeof(std::uint32_t);
    }
}

CTextArena::Id CTextArena::Keep(std::string_view inText)
{
    const std::size_t need = sizeof(std::uint32_t) + inText.size();
    if (inText.size() > std::uint32_t(-1) - sizeof(std::uint32_t))
        throw std::length_error("text too long to keep");
    // Done for a long text too: it then lands in block 1 or later, and its offset 0 cannot make
    // number 0.
    if (mBlocks.empty())
        NewBlock();
    std::size_t block;
    std::size_t offset;
    if (inText.size() > kLongText)
    {
        // Kept from the first byte of a block of its own.
        if (mBlocks.size() > kOffsetMask)
            throw std::length_error("too many texts");
        mBlocks.push_back(std::make_unique<char[]>(need));
        block = mBlocks.size() - 1;
        offset = 0;
        mLargeBytes += need;
        ++mLargeCount;
    }
    else
    {
        // A text never spans two blocks; the rest of the old block stays unused. A long text
        // leaves mFilling alone, so packing goes on in the same block after it.
        if (mFillingUsed + need > kBlockBytes)
            NewBlock();
        block = mFilling;
        offset = mFillingUsed;
        mFillingUsed += need;
    }
    char* at = mBlocks[block].get() + offset;
    const auto length = std::uint32_t(inText.size());
    // Copied bytewise because texts are packed without alignment.
    std::memcpy(at, &length, sizeof length);
    std::memcpy(at + sizeof length, inText.data(), inText.size());
    ++mCount;
    // Block 2 at offset 100 gives 2 * 65536 + 100 = 131172.
    return Id((block << kOffsetBits) | offset);
}

CTextArena::Id CTextArena::Store(std::string_view inText)
{
    return inText.empty() ? kEmpty : Keep(inText);
}

CTextArena::Id CTextArena::Find(std::string_view inText) const
{
    if (inText.empty())
        return kEmpty;
    if (mSlots.empty())
        return kAbsent;
    const Id id = mSlots[SlotOf(inText, Hash(inText))];
    return id == 0 ? kAbsent : id;
}

CTextArena::Id CTextArena::Intern(std::string_view inText)
{
    if (inText.empty())
        return kEmpty;
    // With 256 slots, 192 texts fit and the 193rd doubles the table. This precedes SlotOf, as
    // growing changes every slot's place.
    if ((mInterned + 1) * 4 > mSlots.size() * 3)
        Grow();
    const std::size_t slot = SlotOf(inText, Hash(inText));
    if (mSlots[slot] != 0)
        return mSlots[slot];
    // Kept before the slot is filled, so a throw leaves no slot naming a missing text.
    const Id id = Keep(inText);
    mSlots[slot] = id;
    ++mInterned;
    return id;
}

std::size_t CTextArena::BytesHeld() const
{
    return mBlocks.capacity() * sizeof(mBlocks[0]) + (mBlocks.size() - mLargeCount) * kBlockBytes +
           mLargeBytes + mSlots.capacity() * sizeof(Id);
}
