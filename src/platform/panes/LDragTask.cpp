/*
 * Wraps one Drag Manager drag from creation to disposal. A constructor makes the drag, AddFlavor
 * fills it, and DoDrag tracks it from the stored mouse-down event, so items have to be added
 * before DoDrag runs.
 */
#include "LDragTask.h"

#include "LException.h"
#include "LPane.h"

LDragTask::LDragTask(const EventRecord& inMouseDown) : mMouseDown(inMouseDown)
{
    ThrowIfOSErr_(NewDrag(&mDrag));
}

LDragTask::LDragTask(const EventRecord& inMouseDown, const Rect& inItemRect, ItemReference inItem,
                     FlavorType inFlavor, const void* inData, SInt64 inSize, FlavorFlags inFlags)
    : LDragTask(inMouseDown)
{
    // The delegated constructor has finished here, so if AddFlavor throws, the destructor still
    // runs and disposes of the drag.
    AddFlavor(inItem, inFlavor, inData, inSize, inFlags, inItemRect);
    mOutline = inItemRect;
}

LDragTask::~LDragTask()
{
    DisposeDrag(mDrag);
}

void LDragTask::AddFlavor(ItemReference inItem, FlavorType inFlavor, const void* inData, SInt64 inSize,
                          FlavorFlags inFlags, const Rect& inItemRect)
{
    ThrowIfOSErr_(AddDragItemFlavor(mDrag, inItem, inFlavor, inData, inSize, inFlags));
    SetDragItemBounds(mDrag, inItem, inItemRect);
    // The first item with a non-empty rectangle sets the outline; later items leave it alone.
    if (EmptyRect(mOutline))
        mOutline = inItemRect;
}

void LDragTask::SetSourcePane(LPane* inPane)
{
    SetDragSenderWindow(mDrag, inPane ? inPane->GetContainingWindow() : nullptr);
}

OSErr LDragTask::DoDrag()
{
    return TrackDrag(mDrag, mMouseDown, mOutline);
}
