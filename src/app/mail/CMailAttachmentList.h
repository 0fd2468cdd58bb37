#pragma once
// CMailAttachmentList: the attachments of a notice e-mail in order, in nodes from
// a pool of their own (256 at a time, never given back to the heap). Copying a
// list copies every attachment whole, the target's old ones released first.

#include "CMailAttachment.h"
#include "CPooledList.h"

class CMailAttachmentList : public CPooledList<CMailAttachment>
{
public:
    // Appends a copy of the attachment at the tail.
    void Append(const CMailAttachment& inAttachment) { CPooledList<CMailAttachment>::Append(inAttachment); }
};
