/*
 * Turns four navigation keys into vertical scrolls of one view, measured from its frame, image and
 * scroll position.
 */
#include "LKeyScrollAttachment.h"

#include "LView.h"

#include <algorithm>

LKeyScrollAttachment::LKeyScrollAttachment(LView* inView) : LAttachment(msg_KeyPress, true), mView(inView) {}

void LKeyScrollAttachment::ExecuteSelf(MessageT, void* ioParam)
{
    // Set again on each run, because a key handled earlier left it false and the early returns
    // below count on true.
    mExecuteHost = true;
    const auto* event = static_cast<const EventRecord*>(ioParam);
    if (!event)
        return;
    SDimension16 frame;
    mView->GetFrameSize(frame);
    SDimension32 image;
    mView->GetImageSize(image);
    SPoint32 scroll;
    mView->GetScrollPosition(scroll);
    // A page keeps one scroll unit of the previous page in view.
    const SInt32 page = std::max<SInt32>(1, frame.height - mView->GetScrollUnit().v);
    switch (UInt8(event->message & charCodeMask))
    {
    case char_Home:
        mView->ScrollPinnedImageBy(0, -scroll.v, true);
        break;
    case char_End:
        mView->ScrollPinnedImageBy(0, image.height - scroll.v, true);
        break;
    // page is at least 1, so a frame 10 high with a scroll unit of 16 still moves by 1, not
    // backwards by 6.
    case char_PageUp:
        mView->ScrollPinnedImageBy(0, -page, true);
        break;
    case char_PageDown:
        mView->ScrollPinnedImageBy(0, page, true);
        break;
    default:
        return;
    }
    mExecuteHost = false;
}
