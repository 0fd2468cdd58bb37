#pragma once
// CCrawlRecordList: crawl records in the order they were added (the files of one
// site-tree folder, the links a page processor found). Append keeps duplicates;
// AppendIfAbsent and the URL lookups go through a hash index of each URL's first
// record (an open hash table of positions), so a list of 100,000 records answers
// as fast as one of ten.
//
// Records are read-only once in the list: the index is keyed by their mURL.
// Change a copy and append that instead.

#include "CCrawlRecord.h"
#include "MacTypes.h"
#include "PositionIndex.h"

#include <deque>
#include <string_view>

class CCrawlRecordList
{
public:
    using const_iterator = std::deque<CCrawlRecord>::const_iterator;

    CCrawlRecordList() = default;
    CCrawlRecordList(const CCrawlRecordList& inOther);
    CCrawlRecordList& operator=(const CCrawlRecordList& inOther);
    // A deque keeps its elements where they are when it is moved, so the index
    // moves along; the moved-from list is left empty.
    CCrawlRecordList(CCrawlRecordList&& ioOther) noexcept;
    CCrawlRecordList& operator=(CCrawlRecordList&& ioOther) noexcept;

    // A copy at the tail, also when a record of that URL is already there.
    const CCrawlRecord& Append(const CCrawlRecord& inRecord) { return Add(CCrawlRecord(inRecord)); }
    const CCrawlRecord& Append(CCrawlRecord&& inRecord) { return Add(std::move(inRecord)); }
    // A copy at the tail only when no record has the same mURL; true when appended.
    bool AppendIfAbsent(const CCrawlRecord& inRecord);
    bool AppendIfAbsent(CCrawlRecord&& inRecord);

    // The first record of that URL (exact bytes, case counts), or null.
    const CCrawlRecord* FindURL(std::string_view inURL) const;
    bool ContainsURL(std::string_view inURL) const { return FindURL(inURL) != nullptr; }

    void Clear();

    SInt64 Count() const { return SInt64(mRecords.size()); }
    bool IsEmpty() const { return mRecords.empty(); }
    const CCrawlRecord& Front() const { return mRecords.front(); }
    const CCrawlRecord& Back() const { return mRecords.back(); }
    const CCrawlRecord& operator[](SInt64 inIndex) const { return mRecords[std::size_t(inIndex)]; }

    // In the order added.
    const_iterator begin() const { return mRecords.begin(); }
    const_iterator end() const { return mRecords.end(); }

private:
    const CCrawlRecord& Add(CCrawlRecord&& inRecord);
    std::uint32_t Position(std::string_view inURL) const;

    std::deque<CCrawlRecord> mRecords;
    // The position of the first record of each URL: a copy's positions are the same.
    CPositionIndex mFirstByURL;
};
