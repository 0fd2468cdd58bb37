#pragma once
// A periodical: an object that gets time from the event loop. Repeaters run on
// every pass of the loop, idlers on passes without an event. Main thread only.

#include "Events.h"

class LPeriodical
{
public:
    LPeriodical() = default;
    virtual ~LPeriodical(); // stops idling and repeating
    LPeriodical(const LPeriodical&) = delete;
    LPeriodical& operator=(const LPeriodical&) = delete;

    void StartIdling();
    void StopIdling();
    bool IsIdling() const;
    void StartRepeating();
    void StopRepeating();
    bool IsRepeating() const;

    virtual void SpendTime(const EventRecord& inEvent) = 0;

    // Called by the event loop. A periodical stopped or deleted during a pass is skipped.
    static void DevoteTimeToIdlers(const EventRecord& inEvent);
    static void DevoteTimeToRepeaters(const EventRecord& inEvent);
};
