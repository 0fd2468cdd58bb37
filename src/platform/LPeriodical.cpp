/*
 * Keeps two process-wide queues of object pointers, idlers and repeaters, and calls SpendTime on
 * the members of one queue per pass. The Start and Stop calls change a queue even while its pass
 * runs. The queues do not own the objects.
 */
#include "LPeriodical.h"

#include <algorithm>

namespace
{
// The periodicals of one kind, in the order they started. While a pass runs,
// a removal leaves a null slot that the end of the pass compacts.
struct PeriodicalQueue
{
    std::vector<LPeriodical*> mItems;
    int mDevoting = 0;

    bool Contains(const LPeriodical* p) const
    {
        return std::find(mItems.begin(), mItems.end(), p) != mItems.end();
    }
    void Add(LPeriodical* p)
    {
        if (!Contains(p))
            mItems.push_back(p);
    }
    void Remove(const LPeriodical* p)
    {
        auto found = std::find(mItems.begin(), mItems.end(), p);
        if (found == mItems.end())
            return;
        // Erasing here during a pass would shift the later items down: with A, B, C, if A removed
        // itself at index 0, B would be skipped.
        if (mDevoting)
            *found = nullptr;
        else
            mItems.erase(found);
    }
    template <typename F> void Devote(F&& inCall)
    {
        ++mDevoting;
        // Index and size are read afresh each round, since a call may append and reallocate the
        // vector; an item added meanwhile is reached in this same pass.
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (LPeriodical* p = mItems[i])
                inCall(p);
        // A nested pass leaves the null slots alone, so the outer pass keeps its index valid.
        if (--mDevoting == 0)
            std::erase(mItems, nullptr);
    }
};

PeriodicalQueue& Idlers()
{
    static PeriodicalQueue queue;
    return queue;
}

PeriodicalQueue& Repeaters()
{
    static PeriodicalQueue queue;
    return queue;
}
} // namespace

LPeriodical::~LPeriodical()
{
    // The queues hold bare pointers, so an object left in one would be called after its
    // destruction.
    StopIdling();
    StopRepeating();
}

void LPeriodical::StartIdling() { Idlers().Add(this); }
void LPeriodical::StopIdling() { Idlers().Remove(this); }
bool LPeriodical::IsIdling() const { return Idlers().Contains(this); }
void LPeriodical::StartRepeating() { Repeaters().Add(this); }
void LPeriodical::StopRepeating() { Repeaters().Remove(this); }
bool LPeriodical::IsRepeating() const { return Repeaters().Contains(this); }

void LPeriodical::DevoteTimeToIdlers(const EventRecord& inEvent)
{
    Idlers().Devote([&](LPeriodical* p) { p->SpendTime(inEvent); });
}

void LPeriodical::DevoteTimeToRepeaters(const EventRecord& inEvent)
{
    Repeaters().Devote([&](LPeriodical* p) { p->SpendTime(inEvent); });
}
