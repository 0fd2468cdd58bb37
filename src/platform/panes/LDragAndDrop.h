#pragma once
// The class library's drop area: a pane that takes part in drags. While a drag
// is over the pane the area is told when it comes in (BeginDropTracking), as it
// moves (TrackDropPosition) and when it leaves or is dropped (EndDropTracking);
// an area whose items are all acceptable (AcceptsDragItem) shows a hilite and
// receives each item of a drop (ReceiveDragItem).
//
// Drags reach the areas through the tracker (DragManager.h): it moves a drag over
// a window with DragMovedTo, drops it with DropAt, or ends it outside the program
// with DropOutside. The area under a point is that of the deepest visible pane
// there, or of the nearest view around it that has one. The drop is received
// while the area still tracks the drag; the leave comes after it.

#include "DragManager.h"
#include "PaneTypes.h"

class LPane;
class LWindow;

class LDragAndDrop
{
public:
    explicit LDragAndDrop(LPane* inPane);
    virtual ~LDragAndDrop();
    LDragAndDrop(const LDragAndDrop&) = delete;
    LDragAndDrop& operator=(const LDragAndDrop&) = delete;

    LPane* GetDropPane() const { return mPane; }
    // The window the area lies in (its pane's), null outside one.
    LWindow* GetDropWindow() const;

    // Whether the area takes the item; the default takes nothing.
    virtual Boolean AcceptsDragItem(DragReference inDrag, ItemReference inItem);
    // True when the drag has items and the area takes every one.
    virtual Boolean DragIsAcceptable(DragReference inDrag);
    // The drag came over the area: an acceptable drag that has left its sender's
    // window shows the hilite.
    virtual void BeginDropTracking(DragReference inDrag, Boolean inDragHasLeftSender);
    // The drag left the area (or was dropped on it): the hilite goes.
    virtual void EndDropTracking(DragReference inDrag);
    // The drag moved inside the area (an acceptable one only); the default nothing.
    virtual void TrackDropPosition(DragReference inDrag);
    virtual void ShowDropHilite(DragReference inDrag);
    virtual void HideDropHilite(DragReference inDrag);
    Boolean IsDropHilited() const { return mHilited; }
    // One item of a drop; the default nothing. An LException ends the drop with its code.
    virtual void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                                 Rect& ioItemBounds);

    // ---- the tracker's side

    // The area under a global point of the window; null when none takes drags there.
    static LDragAndDrop* FindDropArea(LWindow* inWindow, Point inGlobalPoint);
    // The drag is now at that point of the window (null: outside the program's
    // windows); the areas it leaves and enters are told, and the attributes follow.
    static void DragMovedTo(DragReference inDrag, LWindow* inWindow, Point inGlobalPoint);
    // Drops the drag there: noErr when an area took it, dragNotAcceptedErr when
    // none would, or the error an item's receipt raised.
    static OSErr DropAt(DragReference inDrag, LWindow* inWindow, Point inGlobalPoint);
    // The drag ended outside the program's windows, on the folder inLocation
    // (empty when not on a folder).
    static void DropOutside(DragReference inDrag, const std::string& inLocation);

protected:
    // Receives every item of the drop.
    OSErr ReceiveDrop(DragReference inDrag);

private:
    static void Leave(DragReference inDrag);

    LPane* mPane;
    bool mHilited = false;
    bool mTracking = false;
};
