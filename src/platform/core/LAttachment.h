#pragma once
// An attachment: an object added to a host (LAttachable) that runs when the host
// executes its attachments with the attachment's message (or with any message
// when it was made for msg_AnyMessage). Its execute-host switch tells the host
// whether its own handling goes on afterwards.

#include "Events.h"
#include "MacTypes.h"

class LAttachable;
class LStream;

class LAttachment
{
public:
    explicit LAttachment(MessageT inMessage = msg_AnyMessage, Boolean inExecuteHost = true);
    // From a description: the message (32) and the execute-host switch (8).
    explicit LAttachment(LStream* inStream);
    // Leaves its host when it still has one.
    virtual ~LAttachment();
    LAttachment(const LAttachment&) = delete;
    LAttachment& operator=(const LAttachment&) = delete;

    // Runs ExecuteSelf when the message is the attachment's and returns the execute-host
    // switch; true for other messages.
    Boolean Execute(MessageT inMessage, void* ioParam);

    MessageT GetMessage() const { return mMessage; }
    void SetMessage(MessageT inMessage) { mMessage = inMessage; }
    Boolean GetExecuteHost() const { return mExecuteHost; }
    void SetExecuteHost(Boolean inExecuteHost) { mExecuteHost = inExecuteHost; }
    LAttachable* GetOwnerHost() const { return mOwnerHost; }
    void SetOwnerHost(LAttachable* inHost) { mOwnerHost = inHost; }

protected:
    virtual void ExecuteSelf(MessageT inMessage, void* ioParam);

    MessageT mMessage;
    Boolean mExecuteHost;
    LAttachable* mOwnerHost = nullptr;
};
