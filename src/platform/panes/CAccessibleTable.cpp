#include "CAccessibleTable.h"

#include <algorithm>

std::vector<SAccessibleTableChange> CAccessibleTable::TakeAccessibleChanges()
{
    std::vector<SAccessibleTableChange> changes;
    changes.swap(mChanges);
    return changes;
}

namespace
{
// Folds the change into the last one when it follows on from it; false when it does not.
bool Merge(SAccessibleTableChange& ioLast, const SAccessibleTableChange& inChange)
{
    using Change = SAccessibleTableChange;
    if (ioLast.kind != inChange.kind)
        return false;
    switch (inChange.kind)
    {
    case Change::kRowsInserted:
    case Change::kColsInserted:
        // A block inserted at either end of the last one makes one block.
        if (inChange.at != ioLast.at && inChange.at != ioLast.at + ioLast.count)
            return false;
        ioLast.count += inChange.count;
        return true;
    case Change::kRowsRemoved:
    case Change::kColsRemoved:
        if (inChange.at == ioLast.at)
        {
            ioLast.count += inChange.count;
            return true;
        }
        if (inChange.at + inChange.count == ioLast.at)
        {
            ioLast.at = inChange.at;
            ioLast.count += inChange.count;
            return true;
        }
        return false;
    case Change::kCellText:
        if (inChange.at != ioLast.at)
            ioLast.at = 0; // several rows: any row
        return true;
    case Change::kSelection:
        return true;
    case Change::kExpansion:
        return inChange.at == ioLast.at;
    case Change::kReset:
        return true;
    }
    return false;
}
} // namespace

void CAccessibleTable::NoteAccessibleChange(SAccessibleTableChange inChange)
{
    using Change = SAccessibleTableChange;
    const bool first = mChanges.empty();
    // After "everything changed" the rest is read afresh anyway.
    const bool reset = !first && mChanges.front().kind == Change::kReset;
    if (reset)
        return;
    if (inChange.kind == Change::kReset)
        mChanges.assign(1, inChange);
    else if (first || !Merge(mChanges.back(), inChange))
    {
        if (mChanges.size() < kMaxChanges)
            mChanges.push_back(inChange);
        else
            mChanges.assign(1, Change{Change::kReset, 0, 0});
    }
    if (first)
        AccessibleChangesPending();
}

std::string AccessibleTextOfCellData(const void* inData, UInt32 inSize)
{
    if (!inData || inSize == 0)
        return std::string();
    const auto* bytes = static_cast<const UInt8*>(inData);
    // A length-prefixed string: its length fits, and its characters are text.
    const auto isText = [](UInt8 inByte) { return inByte >= 0x20 || inByte == '\t'; };
    if (bytes[0] < inSize && std::all_of(bytes + 1, bytes + 1 + bytes[0], isText))
        return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    const UInt8* end = std::find(bytes, bytes + inSize, UInt8(0));
    if (std::all_of(bytes, end, isText))
        return std::string(reinterpret_cast<const char*>(bytes), std::size_t(end - bytes));
    return std::string();
}
