#include "CLinkDictionary.h"

CLinkDictionary::CLinkDictionary(const CLinkDictionary& inOther)
{
    CopyFrom(inOther);
}

CLinkDictionary& CLinkDictionary::operator=(const CLinkDictionary& inOther)
{
    if (this != &inOther)
    {
        Clear();
        CopyFrom(inOther);
    }
    return *this;
}

void CLinkDictionary::CopyFrom(const CLinkDictionary& inOther)
{
    for (const Entry& entry : inOther.mEntries)
        AddIfAbsent(entry.mKey, entry.mValue);
}

CLinkDictionary::Entry* CLinkDictionary::Find(std::string_view inKey)
{
    const auto found = mIndex.find(inKey);
    return found == mIndex.end() ? nullptr : found->second;
}

const CLinkDictionary::Entry* CLinkDictionary::Find(std::string_view inKey) const
{
    const auto found = mIndex.find(inKey);
    return found == mIndex.end() ? nullptr : found->second;
}

CLinkDictionary::Entry* CLinkDictionary::AddIfAbsent(std::string_view inKey, std::string_view inInitialValue)
{
    if (Entry* found = Find(inKey))
        return found;
    Entry& entry = mEntries.emplace_back(Entry{std::string(inKey), std::string(inInitialValue)});
    try
    {
        mIndex.emplace(std::string_view(entry.mKey), &entry);
    }
    catch (...)
    {
        mEntries.pop_back();
        throw;
    }
    return &entry;
}

CLinkDictionary::Entry* CLinkDictionary::Set(std::string_view inKey, std::string_view inValue)
{
    Entry* entry = AddIfAbsent(inKey);
    entry->mValue.assign(inValue);
    return entry;
}

void CLinkDictionary::Clear()
{
    mIndex.clear();
    mEntries.clear();
}
