/*
 * Stores crawl records in a deque and finds them by URL through an index of positions, which
 * hashes and compares the URLs in the records themselves. Additions go through Add, which keeps
 * records and index in step; AppendIfAbsent looks the URL up first.
 */
#include "CCrawlRecordList.h"

#include <functional>
#include <utility>

CCrawlRecordList::CCrawlRecordList(const CCrawlRecordList& inOther)
    : mRecords(inOther.mRecords), mFirstByURL(inOther.mFirstByURL)
{
}

CCrawlRecordList& CCrawlRecordList::operator=(const CCrawlRecordList& inOther)
{
    if (this != &inOther)
    {
        // Copying first means that a failed allocation leaves this list as it was.
        CCrawlRecordList copy(inOther);
        *this = std::move(copy);
    }
    return *this;
}

CCrawlRecordList::CCrawlRecordList(CCrawlRecordList&& ioOther) noexcept
{
    *this = std::move(ioOther);
}

CCrawlRecordList& CCrawlRecordList::operator=(CCrawlRecordList&& ioOther) noexcept
{
    if (this != &ioOther)
    {
        // Swapping moves no record, so the index's views stay valid.
        mRecords.swap(ioOther.mRecords);
        mFirstByURL.swap(ioOther.mFirstByURL);
        // After the swap the other list holds this one's old records, which go here.
        ioOther.Clear();
    }
    return *this;
}

const CCrawlRecord& CCrawlRecordList::Add(CCrawlRecord&& inRecord)
{
    // Must come before the move below takes the URL out of inRecord. With the same URL at
    // positions 0 and 4, the index keeps 0.
    const bool first = Position(inRecord.mURL) == CPositionIndex::kNone;
    const auto position = std::uint32_t(mRecords.size());
    const CCrawlRecord& added = mRecords.emplace_back(std::move(inRecord));
    try
    {
        if (first)
            mFirstByURL.Add(std::hash<std::string_view>()(added.mURL), position,
                            [&](std::uint32_t inAt)
                            { return std::hash<std::string_view>()(mRecords[inAt].mURL); });
    }
    catch (...)
    {
        // If indexing fails, the record goes too, so no URL is stored that lookups can't find.
        mRecords.pop_back();
        throw;
    }
    return added;
}

bool CCrawlRecordList::AppendIfAbsent(const CCrawlRecord& inRecord)
{
    if (ContainsURL(inRecord.mURL))
        return false;
    Add(CCrawlRecord(inRecord));
    return true;
}

bool CCrawlRecordList::AppendIfAbsent(CCrawlRecord&& inRecord)
{
    if (ContainsURL(inRecord.mURL))
        return false;
    Add(std::move(inRecord));
    return true;
}

std::uint32_t CCrawlRecordList::Position(std::string_view inURL) const
{
    return mFirstByURL.Find(std::hash<std::string_view>()(inURL),
                            [&](std::uint32_t inPosition) { return mRecords[inPosition].mURL == inURL; });
}

const CCrawlRecord* CCrawlRecordList::FindURL(std::string_view inURL) const
{
    const std::uint32_t position = Position(inURL);
    return position == CPositionIndex::kNone ? nullptr : &mRecords[position];
}

void CCrawlRecordList::Clear()
{
    mFirstByURL.Clear();
    mRecords.clear();
}
