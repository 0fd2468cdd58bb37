/*
 * The URL is looked up before anything is appended. The rvalue overload hands its argument over
 * only when the URL is new, so a refused record stays intact for the caller.
 */
#include "CCrawlRecordSet.h"

#include <utility>

const CCrawlRecord& CCrawlRecordSet::AddIfAbsent(const CCrawlRecord& inRecord, bool* outAdded)
{
    const CCrawlRecord* existing = mRecords.FindURL(inRecord.mURL);
    if (outAdded)
        *outAdded = existing == nullptr;
    return existing ? *existing : mRecords.Append(inRecord);
}

const CCrawlRecord& CCrawlRecordSet::AddIfAbsent(CCrawlRecord&& inRecord, bool* outAdded)
{
    const CCrawlRecord* existing = mRecords.FindURL(inRecord.mURL);
    if (outAdded)
        *outAdded = existing == nullptr;
    return existing ? *existing : mRecords.Append(std::move(inRecord));
}
