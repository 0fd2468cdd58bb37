#pragma once
// CTextArena: texts kept once each for as long as the arena lives, each named by
// a 32-bit number. The crawl keeps every URL it meets for the whole crawl, in
// several tables (the level queues, the site tree): they hold the number of the
// URL's one copy here instead of a string of their own.
//
// A text costs its bytes, four for its length and, when interned, about six of
// hash index: texts are packed into blocks of 64 KB (a longer one gets a block
// of its own), never moved and never freed before the arena, and a text's
// number is where it is (its block and its place in it). Intern gives one
// number per distinct text; Store keeps a text that need not be found again (a
// page title) without the index. Views returned by Text stay valid for the
// arena's life. Lookups are hashed, so interning costs the same at the
// millionth text as at the first. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class CTextArena
{
public:
    using Id = std::uint32_t;
    static constexpr Id kEmpty = 0;            // the empty text, always there
    static constexpr Id kAbsent = 0xFFFFFFFFu; // Find's answer for a text never interned

    CTextArena() = default;
    CTextArena(const CTextArena&) = delete;
    CTextArena& operator=(const CTextArena&) = delete;

    // The number of the text, kept when it is new.
    Id Intern(std::string_view inText);
    // The number of an interned text, or kAbsent.
    Id Find(std::string_view inText) const;
    // Keeps the text without indexing it (a second Store of it keeps a second copy).
    Id Store(std::string_view inText);
    // The text of a number that this arena gave.
    std::string_view Text(Id inId) const
    {
        if (inId == kEmpty)
            return {};
        const char* at = mBlocks[inId >> kOffsetBits].get() + (inId & kOffsetMask);
        std::uint32_t length;
        std::memcpy(&length, at, sizeof length);
        return {at + sizeof length, length};
    }

    // Texts kept (the empty one not counted).
    std::size_t Count() const { return mCount; }
    // The heap the arena holds: blocks and index.
    std::size_t BytesHeld() const;

private:
    static std::size_t Hash(std::string_view inText);
    // The slot of inText in mSlots: where its number is, or the empty slot where it would go.
    std::size_t SlotOf(std::string_view inText, std::size_t inHash) const;
    void Grow();
    Id Keep(std::string_view inText);
    void NewBlock();

    // A number: the block's position in mBlocks, then the text's offset in it.
    static constexpr unsigned kOffsetBits = 16;
    static constexpr Id kOffsetMask = (Id(1) << kOffsetBits) - 1;

    // Each text: four bytes of length, then its bytes. Blocks of 64 KB are
    // filled one after another (the current one is mBlocks[mFilling]); a long
    // text has a block of its own. The first block begins with the empty text.
    std::vector<std::unique_ptr<char[]>> mBlocks;
    std::size_t mFilling = 0;
    std::size_t mFillingUsed = 0; // bytes used in mBlocks[mFilling]
    std::size_t mLargeBytes = 0;  // bytes of the blocks of one long text each
    std::size_t mLargeCount = 0;  // and how many there are
    std::size_t mCount = 0;
    // Open addressing: 0 is an empty slot, else the text's number. At most 3/4 full.
    std::vector<Id> mSlots;
    std::size_t mInterned = 0;
};
