#pragma once
// The class library's drag task: one drag the program starts, usually of one item
// with one flavour (a row's text, a field's selection, a link). It owns its drag
// (DragManager.h) and disposes of it with itself, so a caller can ask where the
// drag ended (DroppedInTrash and the like) after DoDrag returned.

#include "DragManager.h"
#include "Events.h"
#include "PaneTypes.h"

class LPane;

class LDragTask
{
public:
    // A drag of one item (inItemRect in global coordinates is also the outline)
    // holding one flavour; the data is copied.
    LDragTask(const EventRecord& inMouseDown, const Rect& inItemRect, ItemReference inItem,
              FlavorType inFlavor, const void* inData, SInt64 inSize, FlavorFlags inFlags);
    // An empty drag; AddFlavor adds items.
    explicit LDragTask(const EventRecord& inMouseDown);
    virtual ~LDragTask();
    LDragTask(const LDragTask&) = delete;
    LDragTask& operator=(const LDragTask&) = delete;

    void AddFlavor(ItemReference inItem, FlavorType inFlavor, const void* inData, SInt64 inSize,
                   FlavorFlags inFlags, const Rect& inItemRect);
    // The window the drag starts from: the pane's (else the active window).
    void SetSourcePane(LPane* inPane);
    // The outline the user sees move, global coordinates (the item's rectangle by default).
    void SetOutline(const Rect& inGlobalOutline) { mOutline = inGlobalOutline; }

    // Runs the drag to its end (TrackDrag); its result.
    virtual OSErr DoDrag();
    DragReference GetDragReference() const { return mDrag; }
    const EventRecord& GetMouseDownEvent() const { return mMouseDown; }

private:
    EventRecord mMouseDown;
    DragReference mDrag = nullptr;
    Rect mOutline;
};
