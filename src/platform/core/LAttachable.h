#pragma once
// A host of attachments, run in the order they were added. The host owns the
// attachments added to it and deletes them with itself.

#include "MacTypes.h"
#include "ReentrantList.h"

#include <cstddef> // size_t

class LAttachment;

class LAttachable
{
public:
    LAttachable() = default;
    virtual ~LAttachable();
    LAttachable(const LAttachable&) = delete;
    LAttachable& operator=(const LAttachable&) = delete;

    // Adds inAttachment before inBefore (at the end when null or not found); the host owns it.
    void AddAttachment(LAttachment* inAttachment, LAttachment* inBefore = nullptr);
    // Takes the attachment out without deleting it; the caller owns it again.
    void RemoveAttachment(LAttachment* inAttachment);
    // Deletes every attachment.
    void RemoveAllAttachments();

    // Executes every attachment with the message; true when all of them let the
    // host's own handling go on. An attachment removed while this runs is skipped.
    Boolean ExecuteAttachments(MessageT inMessage, void* ioParam);

    std::size_t CountAttachments() const;

private:
    ReentrantList<LAttachment> mAttachments;
};
