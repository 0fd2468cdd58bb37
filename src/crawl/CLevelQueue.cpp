#include "CLevelQueue.h"

#include <functional>

std::size_t CLevelQueue::SlotOf(std::string_view inURL) const
{
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>()(inURL) & mask;; slot = (slot + 1) & mask)
        if (mSlots[slot] == 0 || mEntries[mSlots[slot] - 1].mURL == inURL)
            return slot;
}

void CLevelQueue::Grow()
{
    std::vector<std::uint32_t> slots(mSlots.empty() ? 64 : mSlots.size() * 2, 0);
    mSlots.swap(slots);
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        mSlots[SlotOf(mEntries[i].mURL)] = std::uint32_t(i + 1);
}

bool CLevelQueue::AddIfAbsent(const CCrawlRecord& inRecord, bool* outAdded)
{
    if (outAdded)
        *outAdded = false;
    if ((mEntries.size() + 1) * 2 > mSlots.size())
        Grow();
    const std::size_t slot = SlotOf(inRecord.mURL);
    if (mSlots[slot] != 0)
        return false;
    // The links of one page come one after another: its text is kept once.
    if (mParents.back() != inRecord.mParentURL)
        mParents.push_back(inRecord.mParentURL);
    mEntries.push_back(Entry{inRecord.mURL, std::uint32_t(mParents.size() - 1)});
    mSlots[slot] = std::uint32_t(mEntries.size());
    if (outAdded)
        *outAdded = true;
    return true;
}

bool CLevelQueue::Contains(std::string_view inURL) const
{
    return !mSlots.empty() && mSlots[SlotOf(inURL)] != 0;
}

void CLevelQueue::Clear()
{
    std::deque<Entry>().swap(mEntries);
    std::vector<std::string>{std::string()}.swap(mParents);
    std::vector<std::uint32_t>().swap(mSlots);
}

void CLevelQueue::TakeFrom(CLevelQueue& ioOther)
{
    if (this == &ioOther)
        return;
    mEntries = std::move(ioOther.mEntries);
    mParents = std::move(ioOther.mParents);
    mSlots = std::move(ioOther.mSlots);
    ioOther.Clear();
}
