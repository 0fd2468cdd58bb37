/*
 * Holds the data and state of drags, from the sender's first flavour to the receiver's last read.
 * A sender creates a record with NewDrag, adds flavours, runs TrackDrag and finally calls
 * DisposeDrag. TrackDrag resets the pointer state and hands the record to the installed tracker;
 * the setters near the end change that state while the getters report it to whoever receives the
 * drag. References are checked against a set of live records before they are followed, so a
 * disposed one gives an error or null.
 */
#include "DragManager.h"

#include "LWindow.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

struct SDragFlavor
{
    FlavorType type = 0;
    FlavorFlags flags = 0;
    // The record's own copy of the sender's bytes, so the sender may free its buffer once the
    // flavour is added.
    std::vector<UInt8> data;
};

struct SDragItem
{
    // Chosen by the sender and looked up by value; it is not the item's position, which
    // GetDragItemReferenceNumber translates.
    ItemReference reference = 0;
    Rect bounds;
    std::vector<SDragFlavor> flavors;
};

struct SDragRecord
{
    std::vector<SDragItem> items;
    // Not owned, and may outlast the window. Read it through GetDragSenderWindow, which checks it
    // against the window list before giving it out.
    LWindow* sender = nullptr;
    Rect outline;
    DragAttributes attributes = 0;
    SInt16 modifiers = 0;
    SInt16 downModifiers = 0;
    SInt16 upModifiers = 0;
    Point mouse;
    std::string dropLocation;
    bool hilited = false;
    Rect hilite;
    // Not owned; ForgetDropArea clears it when an area must no longer be referred to.
    LDragAndDrop* currentArea = nullptr;
};

namespace
{
// A function-local static is built on first use, so the set is ready even for a caller that runs
// during static initialisation.
std::set<DragReference>& LiveDrags()
{
    static std::set<DragReference> drags;
    return drags;
}

DragTracker& Tracker()
{
    static DragTracker tracker;
    return tracker;
}

// Expects a drag already checked with IsValidDrag, as it follows the reference at once. The result
// points into the items vector, so adding an item can invalidate it.
SDragItem* FindItem(DragReference inDrag, ItemReference inItem)
{
    auto it = std::find_if(inDrag->items.begin(), inDrag->items.end(),
                           [&](const SDragItem& item) { return item.reference == inItem; });
    return it == inDrag->items.end() ? nullptr : &*it;
}

// The flavour, or the error that says which part is missing.
OSErr FindFlavor(DragReference inDrag, ItemReference inItem, FlavorType inType, SDragFlavor*& outFlavor)
{
    // The checks run from the drag inwards, so the error names the outermost missing part. On
    // failure outFlavor is left as it was; on success it points into the item's vector and holds
    // only until flavours are added.
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    SDragItem* item = FindItem(inDrag, inItem);
    if (!item)
        return badDragItemErr;
    auto it = std::find_if(item->flavors.begin(), item->flavors.end(),
                           [&](const SDragFlavor& flavor) { return flavor.type == inType; });
    if (it == item->flavors.end())
        return badDragFlavorErr;
    outFlavor = &*it;
    return noErr;
}
} // namespace

bool IsValidDrag(DragReference inDrag)
{
    // Compares the pointer without following it, which is why a reference to a deleted record can
    // still be asked about.
    return inDrag && LiveDrags().contains(inDrag);
}

OSErr NewDrag(DragReference* outDrag)
{
    if (!outDrag)
        return paramErr;
    *outDrag = new SDragRecord;
    LiveDrags().insert(*outDrag);
    return noErr;
}

OSErr DisposeDrag(DragReference inDrag)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    // Leaves the set before the record is deleted, so the set holds only references that may be
    // followed, as ForgetDropArea does with each one.
    LiveDrags().erase(inDrag);
    delete inDrag;
    return noErr;
}

OSErr AddDragItemFlavor(DragReference inDrag, ItemReference inItem, FlavorType inType, const void* inData,
                        SInt64 inSize, FlavorFlags inFlags)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    // A size of zero with null data is accepted and makes a flavour that is present but empty.
    if (inSize < 0 || (inSize > 0 && !inData))
        return paramErr;
    SDragItem* item = FindItem(inDrag, inItem);
    if (!item)
    {
        // An item comes into being with its first flavour, with empty bounds until
        // SetDragItemBounds is called. The pointer is taken after push_back because growing the
        // vector can move the items.
        inDrag->items.push_back(SDragItem{inItem, Rect{}, {}});
        item = &inDrag->items.back();
    }
    // A type occurs at most once in an item, which lets FindFlavor stop at the first match. The
    // same type may occur in other items.
    for (const SDragFlavor& flavor : item->flavors)
        if (flavor.type == inType)
            return duplicateFlavorErr;
    SDragFlavor flavor;
    flavor.type = inType;
    flavor.flags = inFlags;
    const auto* bytes = static_cast<const UInt8*>(inData);
    flavor.data.assign(bytes, bytes + inSize);
    item->flavors.push_back(std::move(flavor));
    return noErr;
}

OSErr SetDragItemBounds(DragReference inDrag, ItemReference inItem, const Rect& inGlobalBounds)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    SDragItem* item = FindItem(inDrag, inItem);
    if (!item)
        return badDragItemErr;
    item->bounds = inGlobalBounds;
    return noErr;
}

OSErr GetDragItemBounds(DragReference inDrag, ItemReference inItem, Rect& outGlobalBounds)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    SDragItem* item = FindItem(inDrag, inItem);
    if (!item)
        return badDragItemErr;
    outGlobalBounds = item->bounds;
    return noErr;
}

OSErr SetDragSenderWindow(DragReference inDrag, LWindow* inWindow)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    // Stored without a check; null is allowed and leaves TrackDrag to fill in the active window.
    inDrag->sender = inWindow;
    return noErr;
}

LWindow* GetDragSenderWindow(DragReference inDrag)
{
    if (!IsValidDrag(inDrag))
        return nullptr;
    // A window that went while its drag ran is no sender any more.
    const auto& windows = LWindow::GetWindowList();
    return std::find(windows.begin(), windows.end(), inDrag->sender) != windows.end() ? inDrag->sender
                                                                                      : nullptr;
}

OSErr TrackDrag(DragReference inDrag, const EventRecord& inMouseDown, const Rect& inGlobalOutline)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    // A sender set beforehand is kept; otherwise the active window stands in, and this may still
    // be null.
    if (!inDrag->sender)
        inDrag->sender = LWindow::GetActiveWindow();
    inDrag->outline = inGlobalOutline;
    // Current and mouse-down modifiers both start from the event that began the drag, and the
    // mouse-up ones from zero. Values given to SetDragModifiers before this point are overwritten,
    // so it has an effect on a drag only once tracking has started.
    inDrag->modifiers = SInt16(inMouseDown.modifiers);
    inDrag->downModifiers = SInt16(inMouseDown.modifiers);
    inDrag->upModifiers = 0;
    // The drag starts out inside its sender, with the window flag only when there is a sender
    // window.
    inDrag->attributes = kDragInsideSenderApplication | (inDrag->sender ? kDragInsideSenderWindow : 0u);
    // Point takes the vertical coordinate first. The outline's top left serves as the mouse
    // position until SetDragMouse gives another.
    inDrag->mouse = Point{inGlobalOutline.top, inGlobalOutline.left};
    inDrag->dropLocation.clear();
    // A copy: the tracker may install another while it runs.
    const DragTracker tracker = Tracker();
    // With no tracker installed the drag ends as if the user had cancelled it, so senders need no
    // separate case.
    if (!tracker)
        return userCanceledErr;
    // The tracker's result goes back unchanged. The record is not disposed of here; that stays
    // with the caller, who can still read the drop location and modifiers afterwards.
    return tracker(inDrag);
}

OSErr GetDragOutline(DragReference inDrag, Rect& outGlobalOutline)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    outGlobalOutline = inDrag->outline;
    return noErr;
}

DragTracker SetDragTracker(DragTracker inTracker)
{
    // The old tracker is moved out before the slot is overwritten, so the caller can put it back
    // later.
    DragTracker old = std::move(Tracker());
    Tracker() = std::move(inTracker);
    return old;
}

OSErr CountDragItems(DragReference inDrag, UInt16* outCount)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    if (!outCount)
        return paramErr;
    *outCount = UInt16(inDrag->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragReference inDrag, UInt16 inIndex, ItemReference* outItem)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    if (!outItem)
        return paramErr;
    // Indexes count from 1: with three items, 1 to 3 are valid, while 0 and 4 give badDragItemErr.
    if (inIndex < 1 || inIndex > inDrag->items.size())
        return badDragItemErr;
    *outItem = inDrag->items[inIndex - 1].reference;
    return noErr;
}

OSErr CountDragItemFlavors(DragReference inDrag, ItemReference inItem, UInt16* outCount)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    SDragItem* item = FindItem(inDrag, inItem);
    if (!item)
        return badDragItemErr;
    if (!outCount)
        return paramErr;
    *outCount = UInt16(item->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragReference inDrag, ItemReference inItem, UInt16 inIndex, FlavorType* outType)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    SDragItem* item = FindItem(inDrag, inItem);
    if (!item)
        return badDragItemErr;
    if (!outType)
        return paramErr;
    // Also counted from 1, in the order the flavours were added; an index outside gives
    // badDragFlavorErr.
    if (inIndex < 1 || inIndex > item->flavors.size())
        return badDragFlavorErr;
    *outType = item->flavors[inIndex - 1].type;
    return noErr;
}

OSErr GetFlavorFlags(DragReference inDrag, ItemReference inItem, FlavorType inType, FlavorFlags* outFlags)
{
    SDragFlavor* flavor = nullptr;
    if (const OSErr error = FindFlavor(inDrag, inItem, inType, flavor))
        return error;
    if (!outFlags)
        return paramErr;
    *outFlags = flavor->flags;
    return noErr;
}

OSErr GetFlavorDataSize(DragReference inDrag, ItemReference inItem, FlavorType inType, SInt64* outSize)
{
    SDragFlavor* flavor = nullptr;
    if (const OSErr error = FindFlavor(inDrag, inItem, inType, flavor))
        return error;
    if (!outSize)
        return paramErr;
    *outSize = SInt64(flavor->data.size());
    return noErr;
}

OSErr GetFlavorData(DragReference inDrag, ItemReference inItem, FlavorType inType, void* outBuffer,
                    SInt64* ioSize, UInt32 inOffset)
{
    SDragFlavor* flavor = nullptr;
    if (const OSErr error = FindFlavor(inDrag, inItem, inType, flavor))
        return error;
    // On entry ioSize is the room in the buffer, on return the bytes copied. A null buffer is
    // accepted only with a size of zero.
    if (!ioSize || *ioSize < 0 || (*ioSize > 0 && !outBuffer))
        return paramErr;
    // Signed arithmetic keeps an offset past the end from wrapping round. With 10 bytes stored,
    // offset 8 and room for 5, 2 are available and 2 are copied; with offset 12 none are, and the
    // call still returns noErr with a size of 0.
    const SInt64 available = std::max<SInt64>(0, SInt64(flavor->data.size()) - SInt64(inOffset));
    const SInt64 count = std::min(*ioSize, available);
    if (count > 0)
        std::memcpy(outBuffer, flavor->data.data() + inOffset, std::size_t(count));
    *ioSize = count;
    return noErr;
}

OSErr GetDragAttributes(DragReference inDrag, DragAttributes* outAttributes)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    if (!outAttributes)
        return paramErr;
    *outAttributes = inDrag->attributes;
    return noErr;
}

OSErr GetDragModifiers(DragReference inDrag, SInt16* outModifiers, SInt16* outMouseDownModifiers,
                       SInt16* outMouseUpModifiers)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    // Each output is optional, so a caller passes null for the values it does not want.
    if (outModifiers)
        *outModifiers = inDrag->modifiers;
    if (outMouseDownModifiers)
        *outMouseDownModifiers = inDrag->downModifiers;
    if (outMouseUpModifiers)
        *outMouseUpModifiers = inDrag->upModifiers;
    return noErr;
}

OSErr GetDragMouse(DragReference inDrag, Point* outMouse, Point* outGlobalPinnedMouse)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    // Both outputs receive the same stored global point.
    if (outMouse)
        *outMouse = inDrag->mouse;
    if (outGlobalPinnedMouse)
        *outGlobalPinnedMouse = inDrag->mouse;
    return noErr;
}

OSErr GetDropLocation(DragReference inDrag, std::string& outLocation)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    outLocation = inDrag->dropLocation;
    return noErr;
}

OSErr ShowDragHilite(DragReference inDrag, const Rect& inLocalRect, Boolean)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    // Only records the rectangle and the flag; no drawing happens here.
    inDrag->hilited = true;
    inDrag->hilite = inLocalRect;
    return noErr;
}

OSErr HideDragHilite(DragReference inDrag)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    inDrag->hilited = false;
    return noErr;
}

OSErr SetDragModifiers(DragReference inDrag, SInt16 inModifiers, SInt16 inMouseDownModifiers,
                       SInt16 inMouseUpModifiers)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    inDrag->modifiers = inModifiers;
    inDrag->downModifiers = inMouseDownModifiers;
    inDrag->upModifiers = inMouseUpModifiers;
    return noErr;
}

OSErr SetDragMouse(DragReference inDrag, Point inGlobalMouse)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    inDrag->mouse = inGlobalMouse;
    return noErr;
}

OSErr SetDragAttributes(DragReference inDrag, DragAttributes inAttributes)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    inDrag->attributes = inAttributes;
    return noErr;
}

OSErr SetDropLocation(DragReference inDrag, const std::string& inLocation)
{
    if (!IsValidDrag(inDrag))
        return badDragRefErr;
    inDrag->dropLocation = inLocation;
    return noErr;
}

LDragAndDrop* GetDragCurrentDropArea(DragReference inDrag)
{
    // Null stands both for a drag over no area and for a reference that is not live.
    return IsValidDrag(inDrag) ? inDrag->currentArea : nullptr;
}

void SetDragCurrentDropArea(DragReference inDrag, LDragAndDrop* inArea)
{
    if (IsValidDrag(inDrag))
        inDrag->currentArea = inArea;
}

void ForgetDropArea(LDragAndDrop* inArea)
{
    // Goes through all live drags, since an area is not told which of them point to it. The area
    // is only compared by address, never called, so this works even while it is being destroyed.
    for (DragReference drag : LiveDrags())
        if (drag->currentArea == inArea)
            drag->currentArea = nullptr;
}
