/*
 * Keeps an ordered list of attachments that the host owns and runs in turn for a message.
 * Attachments may be removed while a run is under way, so removal then only blanks the slot, and
 * the outermost run clears the blanks at its end.
 */
#include "LAttachable.h"

#include "LAttachment.h"

#include <algorithm>

LAttachable::~LAttachable()
{
    RemoveAllAttachments();
}

void LAttachable::AddAttachment(LAttachment* inAttachment, LAttachment* inBefore)
{
    if (!inAttachment)
        return;
    // Taken off the old host first, or both hosts would delete it.
    if (LAttachable* oldHost = inAttachment->GetOwnerHost(); oldHost && oldHost != this)
        oldHost->RemoveAttachment(inAttachment);
    // An inBefore that is not in the list gives end(), so the attachment is appended.
    auto where = inBefore ? std::find(mAttachments.begin(), mAttachments.end(), inBefore) : mAttachments.end();
    mAttachments.insert(where, inAttachment);
    inAttachment->SetOwnerHost(this);
}

void LAttachable::RemoveAttachment(LAttachment* inAttachment)
{
    auto found = std::find(mAttachments.begin(), mAttachments.end(), inAttachment);
    if (found == mAttachments.end())
        return;
    // Erasing from A, B, C while A runs would move B into slot 0, and the loop would skip it.
    if (mExecuting)
        *found = nullptr; // compacted when the run ends
    else
        mAttachments.erase(found);
    inAttachment->SetOwnerHost(nullptr);
}

void LAttachable::RemoveAllAttachments()
{
    while (!mAttachments.empty())
    {
        LAttachment* attachment = mAttachments.back();
        mAttachments.pop_back();
        if (attachment)
        {
            attachment->SetOwnerHost(nullptr);
            delete attachment;
        }
    }
}

Boolean LAttachable::ExecuteAttachments(MessageT inMessage, void* ioParam)
{
    Boolean executeHost = true;
    ++mExecuting;
    // Indexes, not iterators: an attachment may add others while it runs.
    for (std::size_t i = 0; i < mAttachments.size(); ++i)
    {
        if (LAttachment* attachment = mAttachments[i])
            executeHost = attachment->Execute(inMessage, ioParam) && executeHost;
    }
    if (--mExecuting == 0)
        std::erase(mAttachments, nullptr);
    return executeHost;
}

std::size_t LAttachable::CountAttachments() const
{
    return std::size_t(std::count_if(mAttachments.begin(), mAttachments.end(),
                                     [](const LAttachment* a) { return a != nullptr; }));
}
