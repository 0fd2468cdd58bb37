/*
 * Keeps the attachments of a host and runs them for a message. Each attachment also points back to
 * its host, so adding and removing update both sides.
 */
#include "LAttachable.h"

#include "LAttachment.h"

LAttachable::~LAttachable()
{
    RemoveAllAttachments();
}

void LAttachable::AddAttachment(LAttachment* inAttachment, LAttachment* inBefore)
{
    if (!inAttachment)
        return;
    // An attachment has one host at a time, so it leaves the old one before it is inserted here.
    if (LAttachable* oldHost = inAttachment->GetOwnerHost(); oldHost && oldHost != this)
        oldHost->RemoveAttachment(inAttachment);
    mAttachments.Insert(inAttachment, inBefore);
    inAttachment->SetOwnerHost(this);
}

void LAttachable::RemoveAttachment(LAttachment* inAttachment)
{
    if (mAttachments.Remove(inAttachment))
        inAttachment->SetOwnerHost(nullptr);
}

void LAttachable::RemoveAllAttachments()
{
    while (LAttachment* attachment = mAttachments.TakeLast())
    {
        // Cleared before the delete, so the attachment's destructor does not call RemoveAttachment
        // on this host.
        attachment->SetOwnerHost(nullptr);
        delete attachment;
    }
}

Boolean LAttachable::ExecuteAttachments(MessageT inMessage, void* ioParam)
{
    Boolean executeHost = true;
    // Execute stands left of &&, so the remaining attachments still run after one has returned
    // false.
    mAttachments.Walk([&](LAttachment* attachment)
                      { executeHost = attachment->Execute(inMessage, ioParam) && executeHost; });
    return executeHost;
}

std::size_t LAttachable::CountAttachments() const
{
    return mAttachments.Count();
}
