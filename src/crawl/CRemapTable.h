#pragma once
// CRemapTable: URL text to the name that URL is saved and linked under, as link
// naming made it (absolute, or relative to the page the link was found on).
// Walked in insertion order (page rewriting replaces links in that order);
// looked up through a hash index (an open hash table of positions, some eight
// bytes an entry), so saving and rewriting do not slow down as the table grows.
// A crawl may name a third of its URLs here, so an entry keeps its three texts
// in one block and nothing more.

#include "MacTypes.h"
#include "PositionIndex.h"

#include <deque>
#include <string>
#include <string_view>

class CRemapTable
{
public:
    class Entry
    {
    public:
        explicit Entry(std::string_view inKey);

        // The URL text: fixed for the entry's life.
        std::string_view Key() const { return {mTexts.data(), mKeyLength}; }
        // The name it is saved and linked under; empty in a new entry.
        std::string_view LocalURL() const { return {mTexts.data() + mKeyLength, mLocalLength}; }
        // The page the link was found on, which a relative LocalURL is read
        // against; empty for the start URL and in a new entry.
        std::string_view ParentURL() const
        {
            return std::string_view(mTexts).substr(std::size_t(mKeyLength) + mLocalLength);
        }
        // Either text may view this entry's own.
        void Set(std::string_view inLocalURL, std::string_view inParentURL);

    private:
        std::string mTexts; // the key, the local URL and the parent URL, one after the other
        std::uint32_t mKeyLength = 0;
        std::uint32_t mLocalLength = 0;
    };
    using iterator = std::deque<Entry>::iterator;
    using const_iterator = std::deque<Entry>::const_iterator;

    CRemapTable() = default;
    CRemapTable(const CRemapTable& inOther);
    CRemapTable& operator=(const CRemapTable& inOther);
    CRemapTable(CRemapTable&& ioOther) noexcept;
    CRemapTable& operator=(CRemapTable&& ioOther) noexcept;

    // The entry of the URL text, or a new one at the end with empty texts,
    // which callers then fill.
    Entry& FindOrInsert(std::string_view inURL);
    // The entry of the URL text (exact bytes), or null.
    Entry* Find(std::string_view inURL);
    const Entry* Find(std::string_view inURL) const;

    // Empties the table. Reset is the same: nothing of an emptied table is kept.
    void Clear();
    void Reset() { Clear(); }

    SInt64 Count() const { return SInt64(mEntries.size()); }
    bool IsEmpty() const { return mEntries.empty(); }

    // In insertion order.
    iterator begin() { return mEntries.begin(); }
    iterator end() { return mEntries.end(); }
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }

private:
    std::uint32_t Position(std::string_view inURL) const;

    std::deque<Entry> mEntries; // a deque never moves what it holds
    CPositionIndex mIndex;      // positions in mEntries by key: a copy's positions are the same
};
