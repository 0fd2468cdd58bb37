#pragma once
// CCrawlRecordSet: a level queue of the crawl. Each URL text is in it at most
// once (the first record added for a URL stays, later ones are refused), and it
// is always walked in the order the URLs were first queued. Lookups are hashed,
// so queueing costs the same at the 100,000th URL as at the first.

#include "CCrawlRecordList.h"

class CCrawlRecordSet
{
public:
    using const_iterator = CCrawlRecordList::const_iterator;

    // The set's record for the URL: the one already there, unchanged, or else a
    // copy of inRecord at the end. outAdded (may be null) tells which.
    const CCrawlRecord& AddIfAbsent(const CCrawlRecord& inRecord, bool* outAdded = nullptr);
    const CCrawlRecord& AddIfAbsent(CCrawlRecord&& inRecord, bool* outAdded = nullptr);

    // The record of the same URL (exact bytes), or null.
    const CCrawlRecord* Find(std::string_view inURL) const { return mRecords.FindURL(inURL); }
    const CCrawlRecord* Find(const CCrawlRecord& inRecord) const { return Find(inRecord.mURL); }
    bool Contains(std::string_view inURL) const { return Find(inURL) != nullptr; }

    // Empties the set. Reset is the same: nothing of an emptied set is kept.
    void Clear() { mRecords.Clear(); }
    void Reset() { Clear(); }
    // Becomes a copy of the other set, in its order (nothing for the set itself).
    void Assign(const CCrawlRecordSet& inOther)
    {
        if (this != &inOther)
            mRecords = inOther.mRecords;
    }
    // Takes the other's records and leaves it empty (a level becoming the next one).
    void TakeFrom(CCrawlRecordSet& ioOther)
    {
        if (this != &ioOther)
            mRecords = std::move(ioOther.mRecords);
    }

    SInt64 Count() const { return mRecords.Count(); }
    bool IsEmpty() const { return mRecords.IsEmpty(); }

    const_iterator begin() const { return mRecords.begin(); }
    const_iterator end() const { return mRecords.end(); }

private:
    CCrawlRecordList mRecords;
};
