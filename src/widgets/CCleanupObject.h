#pragma once
// An object that can ask to be deleted later: a window driven by handlers that
// are its own members cannot delete itself while one of them runs, so it puts
// itself on the deferred-deletion list (gCleanupList) and the cleanup attachment
// deletes it at the start of the event loop's next pass.
//
// Main thread only; no lock.

class CCleanupObject
{
public:
    CCleanupObject() = default;
    // Leaves the deferred-deletion list when it is deleted by other means first.
    virtual ~CCleanupObject();
    CCleanupObject(const CCleanupObject&) = delete;
    CCleanupObject& operator=(const CCleanupObject&) = delete;

    // Appends this object to the deferred-deletion list; from then on nobody may
    // use it. Scheduling it again while it waits changes nothing.
    virtual void ScheduleCleanup();
};
