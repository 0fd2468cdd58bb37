/*
 * Connects panes to drags by way of a shared list of the living drop areas. DragMovedTo updates
 * the drag's attributes, finds the area under the pointer and, when that differs from the drag's
 * current one, ends tracking in the old area before starting it in the new. DropAt makes the same
 * move first, then hands the items to the area and leaves it. The current area is kept with the
 * drag, while mTracking and mHilited record what each area has been told and shows.
 */
#include "LDragAndDrop.h"

#include "LException.h"
#include "LView.h"
#include "LWindow.h"

#include <algorithm>
#include <vector>

namespace
{
// A function-local static is built on first use, so the list exists even for an area constructed
// during static initialization. It holds plain pointers, which the constructor adds and the
// destructor removes.
std::vector<LDragAndDrop*>& Areas()
{
    static std::vector<LDragAndDrop*> areas;
    return areas;
}
} // namespace

LDragAndDrop::LDragAndDrop(LPane* inPane) : mPane(inPane)
{
    Areas().push_back(this);
}

LDragAndDrop::~LDragAndDrop()
{
    std::erase(Areas(), this);
    ForgetDropArea(this);
}

LWindow* LDragAndDrop::GetDropWindow() const
{
    return mPane ? mPane->GetContainingWindow() : nullptr;
}

Boolean LDragAndDrop::AcceptsDragItem(DragReference, ItemReference)
{
    return false;
}

// Drag items are numbered from 1. One refused or unreadable item refuses the whole drag.
Boolean LDragAndDrop::DragIsAcceptable(DragReference inDrag)
{
    UInt16 count = 0;
    if (CountDragItems(inDrag, &count) != noErr || count == 0)
        return false;
    for (UInt16 index = 1; index <= count; ++index)
    {
        ItemReference item = 0;
        if (GetDragItemReferenceNumber(inDrag, index, &item) != noErr || !AcceptsDragItem(inDrag, item))
            return false;
    }
    return true;
}

void LDragAndDrop::BeginDropTracking(DragReference inDrag, Boolean inDragHasLeftSender)
{
    // A drag that has not left its sender's window yet is not shown as a drop
    // there: the user has only started it.
    if (inDragHasLeftSender && DragIsAcceptable(inDrag))
        ShowDropHilite(inDrag);
}

void LDragAndDrop::EndDropTracking(DragReference inDrag)
{
    // A drag that was refused, or had not left its sender's window, never showed a hilite and has
    // none to remove.
    if (mHilited)
        HideDropHilite(inDrag);
}

void LDragAndDrop::TrackDropPosition(DragReference) {}

void LDragAndDrop::ShowDropHilite(DragReference inDrag)
{
    Rect frame;
    if (mPane)
        mPane->CalcLocalFrameRect(frame);
    ShowDragHilite(inDrag, frame, true);
    mHilited = true;
    if (mPane)
        mPane->Refresh();
}

void LDragAndDrop::HideDropHilite(DragReference inDrag)
{
    HideDragHilite(inDrag);
    mHilited = false;
    if (mPane)
        mPane->Refresh();
}

void LDragAndDrop::ReceiveDragItem(DragReference, DragAttributes, ItemReference, Rect&) {}

// The first failure stops the loop; items already delivered stay delivered.
OSErr LDragAndDrop::ReceiveDrop(DragReference inDrag)
{
    DragAttributes attributes = 0;
    UInt16 count = 0;
    if (const OSErr error = GetDragAttributes(inDrag, &attributes))
        return error;
    if (const OSErr error = CountDragItems(inDrag, &count))
        return error;
    try
    {
        for (UInt16 index = 1; index <= count; ++index)
        {
            ItemReference item = 0;
            if (const OSErr error = GetDragItemReferenceNumber(inDrag, index, &item))
                return error;
            Rect bounds;
            GetDragItemBounds(inDrag, item, bounds);
            ReceiveDragItem(inDrag, attributes, item, bounds);
        }
    }
    catch (const LException& e)
    {
        // An exception carrying code 0 becomes dragNotAcceptedErr, since a plain 0 would read as
        // noErr.
        return OSErr(e.GetErrorCode() ? e.GetErrorCode() : dragNotAcceptedErr);
    }
    return noErr;
}

LDragAndDrop* LDragAndDrop::FindDropArea(LWindow* inWindow, Point inGlobalPoint)
{
    if (!inWindow || !inWindow->IsVisible())
        return nullptr;
    Point port = inGlobalPoint;
    inWindow->GlobalToPortPoint(port);
    LPane* pane = inWindow->FindDeepSubPaneContaining(port.h, port.v);
    // Climbs from the deepest pane outwards, so an inner area wins over one around it. Panes
    // without an area, or hidden ones, are passed over.
    for (; pane; pane = pane->GetSuperView())
    {
        if (!pane->IsVisible())
            continue;
        for (LDragAndDrop* area : Areas())
            if (area->mPane == pane)
                return area;
    }
    return nullptr;
}

void LDragAndDrop::Leave(DragReference inDrag)
{
    LDragAndDrop* old = GetDragCurrentDropArea(inDrag);
    // The drag's current area and mTracking are cleared before EndDropTracking runs, so a nested
    // Leave from inside it does not tell the area twice.
    SetDragCurrentDropArea(inDrag, nullptr);
    if (old && old->mTracking)
    {
        old->mTracking = false;
        old->EndDropTracking(inDrag);
    }
}

void LDragAndDrop::DragMovedTo(DragReference inDrag, LWindow* inWindow, Point inGlobalPoint)
{
    if (!IsValidDrag(inDrag))
        return;
    SetDragMouse(inDrag, inGlobalPoint);
    DragAttributes attributes = 0;
    GetDragAttributes(inDrag, &attributes);
    LWindow* sender = GetDragSenderWindow(inDrag);
    // Only the has-left bit survives from the previous move; the others are worked out afresh. A
    // drag from window A over B and back to A is inside its sender again but still counts as
    // having left it.
    attributes &= kDragHasLeftSenderWindow;
    if (inWindow)
        attributes |= kDragInsideSenderApplication;
    if (inWindow && inWindow == sender)
        attributes |= kDragInsideSenderWindow;
    else
        attributes |= kDragHasLeftSenderWindow;
    SetDragAttributes(inDrag, attributes);

    LDragAndDrop* area = FindDropArea(inWindow, inGlobalPoint);
    if (area != GetDragCurrentDropArea(inDrag))
    {
        Leave(inDrag);
        if (area)
        {
            SetDragCurrentDropArea(inDrag, area);
            area->mTracking = true;
            area->BeginDropTracking(inDrag, (attributes & kDragHasLeftSenderWindow) != 0);
        }
    }
    // The area may have gone while it was told.
    area = GetDragCurrentDropArea(inDrag);
    if (area && area->DragIsAcceptable(inDrag))
        area->TrackDropPosition(inDrag);
}

OSErr LDragAndDrop::DropAt(DragReference inDrag, LWindow* inWindow, Point inGlobalPoint)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    // Settles the current area for the drop point, even if no move was reported there before.
    DragMovedTo(inDrag, inWindow, inGlobalPoint);
    SetDropLocation(inDrag, std::string());
    LDragAndDrop* area = GetDragCurrentDropArea(inDrag);
    OSErr result = dragNotAcceptedErr;
    if (area && area->DragIsAcceptable(inDrag))
        result = area->ReceiveDrop(inDrag);
    Leave(inDrag);
    return result;
}

void LDragAndDrop::DropOutside(DragReference inDrag, const std::string& inLocation)
{
    if (!IsValidDrag(inDrag))
        return;
    // Leaving comes first, so the area's EndDropTracking still sees the attributes of the last
    // move.
    Leave(inDrag);
    DragAttributes attributes = 0;
    GetDragAttributes(inDrag, &attributes);
    attributes =
        (attributes & ~(kDragInsideSenderApplication | kDragInsideSenderWindow)) | kDragHasLeftSenderWindow;
    SetDragAttributes(inDrag, attributes);
    SetDropLocation(inDrag, inLocation);
}
