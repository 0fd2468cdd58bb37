#include "CRemapTable.h"

#include <utility>

CRemapTable::CRemapTable(const CRemapTable& inOther) : mEntries(inOther.mEntries)
{
    RebuildIndex();
}

CRemapTable& CRemapTable::operator=(const CRemapTable& inOther)
{
    if (this != &inOther)
    {
        CRemapTable copy(inOther);
        *this = std::move(copy);
    }
    return *this;
}

CRemapTable::CRemapTable(CRemapTable&& ioOther) noexcept
{
    *this = std::move(ioOther);
}

CRemapTable& CRemapTable::operator=(CRemapTable&& ioOther) noexcept
{
    if (this != &ioOther)
    {
        // Swapping moves no entry (the keys' views stay valid); the other is then emptied.
        mEntries.swap(ioOther.mEntries);
        mIndex.swap(ioOther.mIndex);
        ioOther.Clear();
    }
    return *this;
}

CRemapTable::Entry& CRemapTable::FindOrInsert(std::string_view inURL)
{
    if (Entry* found = Find(inURL))
        return *found;
    Entry& entry = mEntries.emplace_back(inURL);
    try
    {
        mIndex.emplace(entry.mKey, &entry);
    }
    catch (...)
    {
        mEntries.pop_back();
        throw;
    }
    return entry;
}

CRemapTable::Entry* CRemapTable::Find(std::string_view inURL)
{
    const auto found = mIndex.find(inURL);
    return found == mIndex.end() ? nullptr : found->second;
}

const CRemapTable::Entry* CRemapTable::Find(std::string_view inURL) const
{
    const auto found = mIndex.find(inURL);
    return found == mIndex.end() ? nullptr : found->second;
}

void CRemapTable::Clear()
{
    mIndex.clear();
    mEntries.clear();
}

void CRemapTable::RebuildIndex()
{
    mIndex.clear();
    mIndex.reserve(mEntries.size());
    for (Entry& entry : mEntries)
        mIndex.emplace(entry.mKey, &entry);
}
