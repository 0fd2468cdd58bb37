/*
 * Keeps the entries in a deque in insertion order, with a hash index from key to deque position.
 * Lookups and additions both start at Position, Set builds on AddIfAbsent, and copying replays the
 * additions. Deque and index must stay in step.
 */
#include "CLinkDictionary.h"

#include <functional>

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

// Replaying unique keys in order gives each entry the position it had in the source, so the index
// is rebuilt rather than copied.
void CLinkDictionary::CopyFrom(const CLinkDictionary& inOther)
{
    for (const Entry& entry : inOther.mEntries)
        AddIfAbsent(entry.mKey, entry.mValue);
}

std::uint32_t CLinkDictionary::Position(std::string_view inKey) const
{
    return mIndex.Find(std::hash<std::string_view>()(inKey),
                       [&](std::uint32_t inPosition) { return mEntries[inPosition].mKey == inKey; });
}

CLinkDictionary::Entry* CLinkDictionary::Find(std::string_view inKey)
{
    const std::uint32_t position = Position(inKey);
    return position == CPositionIndex::kNone ? nullptr : &mEntries[position];
}

const CLinkDictionary::Entry* CLinkDictionary::Find(std::string_view inKey) const
{
    const std::uint32_t position = Position(inKey);
    return position == CPositionIndex::kNone ? nullptr : &mEntries[position];
}

CLinkDictionary::Entry* CLinkDictionary::AddIfAbsent(std::string_view inKey, std::string_view inInitialValue)
{
    if (Entry* found = Find(inKey))
        return found;
    // Taken before the append, the size is the new entry's position: with three entries held, the
    // fourth gets 3.
    const auto position = std::uint32_t(mEntries.size());
    Entry& entry = mEntries.emplace_back(Entry{std::string(inKey), std::string(inInitialValue)});
    try
    {
        mIndex.Add(std::hash<std::string_view>()(inKey), position,
                   [&](std::uint32_t inAt) { return std::hash<std::string_view>()(mEntries[inAt].mKey); });
    }
    catch (...)
    {
        // An entry missing from the index could never be found, and its key could be added twice.
        mEntries.pop_back();
        throw;
    }
    return &entry;
}

CLinkDictionary::Entry* CLinkDictionary::Set(std::string_view inKey, std::string_view inValue)
{
    // Setting "a" to "1", then "b", then "a" to "2" leaves "a" first, with the value "2".
    Entry* entry = AddIfAbsent(inKey);
    entry->mValue.assign(inValue);
    return entry;
}

void CLinkDictionary::Clear()
{
    mIndex.Clear();
    mEntries.clear();
}
