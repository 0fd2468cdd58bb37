#include "CCrawlRecordList.h"

#include <utility>

CCrawlRecordList::CCrawlRecordList(const CCrawlRecordList& inOther) : mRecords(inOther.mRecords)
{
    RebuildIndex();
}

CCrawlRecordList& CCrawlRecordList::operator=(const CCrawlRecordList& inOther)
{
    if (this != &inOther)
    {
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
        ioOther.Clear();
    }
    return *this;
}

const CCrawlRecord& CCrawlRecordList::Add(CCrawlRecord&& inRecord)
{
    const CCrawlRecord& added = mRecords.emplace_back(std::move(inRecord));
    try
    {
        mFirstByURL.try_emplace(added.mURL, &added);
    }
    catch (...)
    {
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

const CCrawlRecord* CCrawlRecordList::FindURL(std::string_view inURL) const
{
    const auto found = mFirstByURL.find(inURL);
    return found == mFirstByURL.end() ? nullptr : found->second;
}

void CCrawlRecordList::Clear()
{
    mFirstByURL.clear();
    mRecords.clear();
}

void CCrawlRecordList::RebuildIndex()
{
    mFirstByURL.clear();
    mFirstByURL.reserve(mRecords.size());
    for (const CCrawlRecord& record : mRecords)
        mFirstByURL.try_emplace(record.mURL, &record);
}
