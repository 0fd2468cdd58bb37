/*
 * Stores entries in a deque in insertion order and finds them by key through a separate index of
 * positions. Lookups and inserts hash the key text the same way, and an insert adds to both
 * containers or to neither. Since entries are only appended or all cleared, a position stays right
 * for the table's life.
 */
#include "CRemapTable.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>

CRemapTable::Entry::Entry(std::string_view inKey) : mTexts(inKey), mKeyLength(std::uint32_t(inKey.size()))
{
    if (inKey.size() > UINT32_MAX)
        throw std::length_error("a remapped URL of over 4 GB");
}

void CRemapTable::Entry::Set(std::string_view inLocalURL, std::string_view inParentURL)
{
    if (inLocalURL.size() > UINT32_MAX)
        throw std::length_error("a local name of over 4 GB");
    // Built apart from mTexts because the arguments may view it. With a 10-byte key and a 6-byte
    // local name, the parent starts at byte 16 and runs to the end, so its length needs no field.
    std::string texts;
    texts.reserve(mKeyLength + inLocalURL.size() + inParentURL.size());
    texts.append(Key()).append(inLocalURL).append(inParentURL);
    mTexts = std::move(texts);
    mLocalLength = std::uint32_t(inLocalURL.size());
}

CRemapTable::CRemapTable(const CRemapTable& inOther) : mEntries(inOther.mEntries), mIndex(inOther.mIndex) {}

CRemapTable& CRemapTable::operator=(const CRemapTable& inOther)
{
    if (this != &inOther)
    {
        // A copy that throws leaves this table as it was.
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
    // A known URL keeps the texts it has.
    if (Entry* found = Find(inURL))
        return *found;
    const auto position = std::uint32_t(mEntries.size());
    Entry& entry = mEntries.emplace_back(inURL);
    try
    {
        mIndex.Add(std::hash<std::string_view>()(inURL), position,
                   [&](std::uint32_t inAt) { return std::hash<std::string_view>()(mEntries[inAt].Key()); });
    }
    catch (...)
    {
        // Without this, walks would meet an entry that Find cannot.
        mEntries.pop_back();
        throw;
    }
    return entry;
}

std::uint32_t CRemapTable::Position(std::string_view inURL) const
{
    // Equal hashes are not enough: the key's bytes decide.
    return mIndex.Find(std::hash<std::string_view>()(inURL),
                       [&](std::uint32_t inPosition) { return mEntries[inPosition].Key() == inURL; });
}

CRemapTable::Entry* CRemapTable::Find(std::string_view inURL)
{
    const std::uint32_t position = Position(inURL);
    // Later inserts leave this pointer valid; Clear ends it.
    return position == CPositionIndex::kNone ? nullptr : &mEntries[position];
}

const CRemapTable::Entry* CRemapTable::Find(std::string_view inURL) const
{
    const std::uint32_t position = Position(inURL);
    return position == CPositionIndex::kNone ? nullptr : &mEntries[position];
}

void CRemapTable::Clear()
{
    mIndex.Clear();
    mEntries.clear();
}
