/*
 * Stores each queued URL and its parent as numbers of texts in an arena, in a vector kept in queue
 * order, and finds them through a hash index of vector positions. The vector and the index must
 * change together, because a found position is used at once to read the vector.
 */
#include "CLevelQueue.h"

#include <utility>

std::uint32_t CLevelQueue::PositionOf(CTextArena::Id inURL) const
{
    return mIndex.Find(HashOfTextId(inURL),
                       [&](std::uint32_t inPosition) { return mEntries[inPosition].mURL == inURL; });
}

bool CLevelQueue::AddIfAbsent(const CCrawlRecord& inRecord, bool* outAdded)
{
    if (outAdded)
        *outAdded = false;
    const CTextArena::Id url = mTexts->Intern(inRecord.mURL);
    // The arena may know a URL that this queue lacks, since others share it; only the index tells
    // whether it is queued.
    if (PositionOf(url) != CPositionIndex::kNone)
        return false;
    const CTextArena::Id parent = mTexts->Intern(inRecord.mParentURL);
    const auto position = std::uint32_t(mEntries.size());
    mEntries.push_back(Queued{url, parent});
    try
    {
        mIndex.Add(HashOfTextId(url), position,
                   [&](std::uint32_t inAt) { return HashOfTextId(mEntries[inAt].mURL); });
    }
    catch (...)
    {
        // Without this, a failed index add would leave an entry that is walked and counted but
        // never found.
        mEntries.pop_back();
        throw;
    }
    if (outAdded)
        *outAdded = true;
    return true;
}

bool CLevelQueue::Contains(std::string_view inURL) const
{
    const CTextArena::Id url = mTexts->Find(inURL);
    return url != CTextArena::kAbsent && PositionOf(url) != CPositionIndex::kNone;
}

CLevelQueue::Entry CLevelQueue::At(std::size_t inPosition) const
{
    const Queued& queued = mEntries[inPosition];
    return Entry{std::string(mTexts->Text(queued.mURL)), queued.mParent};
}

void CLevelQueue::Clear()
{
    // Swapping with an empty vector gives its memory back, which clear() need not do.
    std::vector<Queued>().swap(mEntries);
    mIndex.Clear();
}

void CLevelQueue::TakeFrom(CLevelQueue& ioOther)
{
    if (this == &ioOther)
        return;
    Clear();
    if (mTexts == ioOther.mTexts)
    {
        // Numbers from the same arena mean the same texts, so both tables move over without
        // touching an entry.
        mEntries = std::move(ioOther.mEntries);
        mIndex = std::move(ioOther.mIndex);
    }
    else
    {
        // Numbers of another arena: each URL is queued here by its text.
        for (const Queued& queued : ioOther.mEntries)
        {
            CCrawlRecord record;
            record.mURL = ioOther.mTexts->Text(queued.mURL);
            record.mParentURL = ioOther.mTexts->Text(queued.mParent);
            AddIfAbsent(record);
        }
    }
    ioOther.Clear();
}
