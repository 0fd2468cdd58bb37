#pragma once
// Keeps clicks from the pane it is attached to: on the click message it turns its
// execute-host switch off, so the host's own click handling never runs (heading
// buttons without radio behaviour, the heading's filler button).
//
// The platform shared one such attachment among all hosts; here an attachment
// belongs to its one host, so each host gets its own (AttachTo).

#include "LAttachment.h"

class LAttachable;

class CNoClickAttachment : public LAttachment
{
public:
    CNoClickAttachment() : LAttachment(msg_Click, true) {}

    // Gives inHost its no-click attachment.
    static void AttachTo(LAttachable* inHost);

protected:
    void ExecuteSelf(MessageT, void*) override { mExecuteHost = false; }
};
