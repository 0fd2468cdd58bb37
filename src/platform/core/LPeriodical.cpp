/*
 * Keeps two program-wide lists of periodicals, idlers and repeaters, and calls SpendTime on their
 * members when time is devoted to them. A periodical may be in both lists, and then gets time from
 * each.
 */
#include "LPeriodical.h"

#include "ReentrantList.h"

namespace
{
// The periodicals of each kind, in the order they started.
ReentrantList<LPeriodical>& Idlers()
{
    // Built on first use, so a periodical started during static initialization finds the list
    // ready.
    static ReentrantList<LPeriodical> list;
    return list;
}

ReentrantList<LPeriodical>& Repeaters()
{
    static ReentrantList<LPeriodical> list;
    return list;
}

void Start(ReentrantList<LPeriodical>& ioList, LPeriodical* inPeriodical)
{
    // Starting twice has no further effect, so one stop is enough.
    if (!ioList.Contains(inPeriodical))
        ioList.Insert(inPeriodical);
}
} // namespace

LPeriodical::~LPeriodical()
{
    // The lists hold plain pointers, so the object must leave both before it goes.
    StopIdling();
    StopRepeating();
}

void LPeriodical::StartIdling()
{
    Start(Idlers(), this);
}
void LPeriodical::StopIdling()
{
    Idlers().Remove(this);
}
bool LPeriodical::IsIdling() const
{
    return Idlers().Contains(this);
}
void LPeriodical::StartRepeating()
{
    Start(Repeaters(), this);
}
void LPeriodical::StopRepeating()
{
    Repeaters().Remove(this);
}
bool LPeriodical::IsRepeating() const
{
    return Repeaters().Contains(this);
}

void LPeriodical::DevoteTimeToIdlers(const EventRecord& inEvent)
{
    Idlers().Walk([&](LPeriodical* p) { p->SpendTime(inEvent); });
}

void LPeriodical::DevoteTimeToRepeaters(const EventRecord& inEvent)
{
    Repeaters().Walk([&](LPeriodical* p) { p->SpendTime(inEvent); });
}
