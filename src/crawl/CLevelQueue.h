#pragma once
// CLevelQueue: a level of the crawl's queue (the URLs of the level being
// crawled, or those queued for the next one): each URL text once, in the order
// it was first queued, with the page it was found on. It is kept small, for one
// page may hold a hundred thousand links: the pages the links were found on are
// kept once each, and the index is an open hash table of 32-bit positions, so a
// queued URL costs its text and about 70 bytes more (the end-to-end test of a
// page of many links measures the crawl's whole cost per queued link), and
// finding one costs the same at the 100,000th URL as at the first.

#include "CCrawlRecord.h"
#include "MacTypes.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class CLevelQueue
{
public:
    struct Entry
    {
        std::string mURL;
        std::uint32_t mParent = 0; // position in the parents' list
    };
    using const_iterator = std::deque<Entry>::const_iterator;

    // Queues the record's URL (and its parent URL) unless the URL is queued
    // already, when the first record's parent stays; true, and *outAdded (may be
    // null), when it was added.
    bool AddIfAbsent(const CCrawlRecord& inRecord, bool* outAdded = nullptr);
    bool Contains(std::string_view inURL) const;
    // The page an entry was found on ("" for none).
    std::string_view ParentOf(const Entry& inEntry) const { return mParents[inEntry.mParent]; }

    void Clear();
    // Takes the other's URLs and leaves it empty (a level becoming the next one).
    void TakeFrom(CLevelQueue& ioOther);

    SInt64 Count() const { return SInt64(mEntries.size()); }
    bool IsEmpty() const { return mEntries.empty(); }
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }

private:
    // The slot of inURL in mSlots: where it is, or the empty slot where it would go.
    std::size_t SlotOf(std::string_view inURL) const;
    void Grow();

    std::deque<Entry> mEntries;
    std::vector<std::string> mParents{std::string()};
    // 0: empty; else the position in mEntries plus 1. Never more than half full.
    std::vector<std::uint32_t> mSlots;
};
