/*
 * Turns msg_Event into a DeleteAll pass; a nested call returns without deleting anything.
 */
#include "CCleanupAttachment.h"

#include "CCleanupList.h"

CCleanupAttachment::CCleanupAttachment() : LAttachment(msg_Event, true) {}

CCleanupAttachment::~CCleanupAttachment() = default;

void CCleanupAttachment::ExecuteSelf(MessageT, void*)
{
    gCleanupList.DeleteAll();
}
