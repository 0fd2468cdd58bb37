/*
 * Filters messages for an attachment and hands matching ones to ExecuteSelf, which does nothing
 * unless a subclass overrides it.
 */
#include "LAttachment.h"

#include "LAttachable.h"
#include "LStream.h"

LAttachment::LAttachment(MessageT inMessage, Boolean inExecuteHost)
    : mMessage(inMessage), mExecuteHost(inExecuteHost)
{
}

LAttachment::LAttachment(LStream* inStream) : mMessage(msg_AnyMessage), mExecuteHost(true)
{
    *inStream >> mMessage >> mExecuteHost;
}

LAttachment::~LAttachment()
{
    // Reached with a host when the attachment is deleted on its own; the host then drops its
    // pointer to it.
    if (mOwnerHost)
        mOwnerHost->RemoveAttachment(this);
}

Boolean LAttachment::Execute(MessageT inMessage, void* ioParam)
{
    if (mMessage != msg_AnyMessage && mMessage != inMessage)
        return true; // not this attachment's message: the host goes on
    ExecuteSelf(inMessage, ioParam);
    return mExecuteHost;
}

void LAttachment::ExecuteSelf(MessageT, void*) {}
