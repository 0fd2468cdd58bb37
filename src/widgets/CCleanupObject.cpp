/*
 * Destruction withdraws the pointer ScheduleCleanup queued, preventing a second delete.
 */
#include "CCleanupObject.h"

#include "CCleanupList.h"

CCleanupObject::~CCleanupObject()
{
    gCleanupList.Remove(this);
}

void CCleanupObject::ScheduleCleanup()
{
    gCleanupList.Append(this);
}
