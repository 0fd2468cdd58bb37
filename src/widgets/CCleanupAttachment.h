#pragma once
// Deletes the objects on the deferred-deletion list (gCleanupList) on every pass
// of the event loop, before the pass handles anything else after the attachments
// added before it. The start-up adds it to the application after the idle pump.

#include "LAttachment.h"

class CCleanupAttachment : public LAttachment
{
public:
    // For msg_Event, with the execute-host switch on.
    CCleanupAttachment();
    ~CCleanupAttachment() override;

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;
};
