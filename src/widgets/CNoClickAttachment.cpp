/*
 * Makes a new click-blocking attachment for each host; null is skipped.
 */
#include "CNoClickAttachment.h"

#include "LAttachable.h"

void CNoClickAttachment::AttachTo(LAttachable* inHost)
{
    if (inHost)
        inHost->AddAttachment(new CNoClickAttachment);
}
