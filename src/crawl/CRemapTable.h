#pragma once
// CRemapTable: URL text to the crawl record whose mLocalURL is the name that URL
// is saved and linked under. Walked in insertion order (page rewriting replaces
// links in that order); looked up through a hash index (an open hash table of
// positions, some eight bytes an entry), so saving and rewriting do not slow
// down as the table grows.

#include "CCrawlRecord.h"
#include "MacTypes.h"
#include "PositionIndex.h"

#include <deque>
#include <string>
#include <string_view>

class CRemapTable
{
public:
    struct Entry
    {
        explicit Entry(std::string_view inKey) : mKey(inKey) {}
        const std::string mKey; // fixed for the entry's life: the index views it
        CCrawlRecord mValue;
    };
    using iterator = std::deque<Entry>::iterator;
    using const_iterator = std::deque<Entry>::const_iterator;

    CRemapTable() = default;
    CRemapTable(const CRemapTable& inOther);
    CRemapTable& operator=(const CRemapTable& inOther);
    CRemapTable(CRemapTable&& ioOther) noexcept;
    CRemapTable& operator=(CRemapTable&& ioOther) noexcept;

    // The entry of the URL text, or a new one at the end with an empty record.
    // Callers then copy their record into its mValue.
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
