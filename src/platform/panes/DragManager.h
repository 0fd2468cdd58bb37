#pragma once
// The platform's drags, as the class library and the program use them. A drag
// holds items (each named by the sender's reference number), each item holds
// flavours (a four-character type, the data and flags), and while it runs the
// drag carries its attributes (whether it has left or is inside its sender's
// window), the modifier keys now, at mouse-down and at mouse-up, the mouse, and
// at its end the drop location (the folder it was dropped on, if any).
//
// A drag runs through TrackDrag, which hands it to the installed tracker: the
// toolkit's (a real drag between windows and with other programs) or a test's
// script. Inside the program a tracker moves the drag over the windows and drops
// it with LDragAndDrop::DragMovedTo / DropAt, which call the drop areas; outside
// it sets the drop location (LDragAndDrop::DropOutside). Without a tracker a drag
// ends at once, cancelled.
//
// Flavours used here: 'TEXT' (program text) and 'hfs ' (a file or folder of the
// file system: its POSIX path, the file system's bytes). Main thread only (and
// the cooperative threads while they hold the run token).

#include "MacTypes.h"
#include "PaneTypes.h"

#include <functional>
#include <string>

struct SDragRecord;
using DragReference = SDragRecord*;
using ItemReference = UInt32;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragAttributes = UInt32;

class LDragAndDrop;
class LWindow;

inline constexpr FlavorType kDragFlavorTypeText = FOUR_CHAR_CODE("TEXT");
inline constexpr FlavorType kDragFlavorTypeHFS = FOUR_CHAR_CODE("hfs ");

// What a drag's attributes say.
enum : DragAttributes
{
    kDragHasLeftSenderWindow = 1u << 0,
    kDragInsideSenderApplication = 1u << 1,
    kDragInsideSenderWindow = 1u << 2,
};

// The platform's errors of drags.
enum : OSErr
{
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    dragNotAcceptedErr = -1857,
};

// ---- making a drag (the sender)

OSErr NewDrag(DragReference* outDrag);
OSErr DisposeDrag(DragReference inDrag);
// Adds a flavour to the item (the item is made on its first flavour); the data is
// copied. duplicateFlavorErr when the item has that flavour already.
OSErr AddDragItemFlavor(DragReference inDrag, ItemReference inItem, FlavorType inType, const void* inData,
                        SInt64 inSize, FlavorFlags inFlags);
// The item's rectangle, global coordinates.
OSErr SetDragItemBounds(DragReference inDrag, ItemReference inItem, const Rect& inGlobalBounds);
OSErr GetDragItemBounds(DragReference inDrag, ItemReference inItem, Rect& outGlobalBounds);
// The window the drag starts from (the active window when TrackDrag runs, unless set).
OSErr SetDragSenderWindow(DragReference inDrag, LWindow* inWindow);
LWindow* GetDragSenderWindow(DragReference inDrag);

// Runs the drag to its end: the modifiers of inMouseDown are the mouse-down
// modifiers, the outline (global coordinates) is what the user sees move. noErr
// when it was dropped somewhere (inside the program or out), userCanceledErr when
// it was not, or what the drop gave.
OSErr TrackDrag(DragReference inDrag, const EventRecord& inMouseDown, const Rect& inGlobalOutline);
OSErr GetDragOutline(DragReference inDrag, Rect& outGlobalOutline);

// Who runs drags: the toolkit or a test. Returns the tracker that was installed.
using DragTracker = std::function<OSErr(DragReference inDrag)>;
DragTracker SetDragTracker(DragTracker inTracker);

// ---- reading a drag (the receiver)

OSErr CountDragItems(DragReference inDrag, UInt16* outCount);
// The reference of the item at inIndex (from 1).
OSErr GetDragItemReferenceNumber(DragReference inDrag, UInt16 inIndex, ItemReference* outItem);
OSErr CountDragItemFlavors(DragReference inDrag, ItemReference inItem, UInt16* outCount);
OSErr GetFlavorType(DragReference inDrag, ItemReference inItem, UInt16 inIndex, FlavorType* outType);
OSErr GetFlavorFlags(DragReference inDrag, ItemReference inItem, FlavorType inType, FlavorFlags* outFlags);
OSErr GetFlavorDataSize(DragReference inDrag, ItemReference inItem, FlavorType inType, SInt64* outSize);
// Copies at most *ioSize bytes from inOffset; *ioSize becomes the count copied.
OSErr GetFlavorData(DragReference inDrag, ItemReference inItem, FlavorType inType, void* outBuffer,
                    SInt64* ioSize, UInt32 inOffset);
OSErr GetDragAttributes(DragReference inDrag, DragAttributes* outAttributes);
// Modifier keys now, at mouse-down and at mouse-up (0 until the mouse is released).
OSErr GetDragModifiers(DragReference inDrag, SInt16* outModifiers, SInt16* outMouseDownModifiers,
                       SInt16* outMouseUpModifiers);
// The mouse (global coordinates).
OSErr GetDragMouse(DragReference inDrag, Point* outMouse, Point* outGlobalPinnedMouse);
// The folder the drag was dropped on (a POSIX path, or a location URI such as
// "trash:///" that a file manager gives); empty when it was not dropped on one.
OSErr GetDropLocation(DragReference inDrag, std::string& outLocation);

// The hilite a drop area shows while an acceptable drag is over it (local
// coordinates of the area's pane); the peers draw it.
OSErr ShowDragHilite(DragReference inDrag, const Rect& inLocalRect, Boolean inInside);
OSErr HideDragHilite(DragReference inDrag);

// ---- the tracker's side

OSErr SetDragModifiers(DragReference inDrag, SInt16 inModifiers, SInt16 inMouseDownModifiers,
                       SInt16 inMouseUpModifiers);
OSErr SetDragMouse(DragReference inDrag, Point inGlobalMouse);
OSErr SetDragAttributes(DragReference inDrag, DragAttributes inAttributes);
OSErr SetDropLocation(DragReference inDrag, const std::string& inLocation);
// The drop area the drag is over (LDragAndDrop keeps it up).
LDragAndDrop* GetDragCurrentDropArea(DragReference inDrag);
void SetDragCurrentDropArea(DragReference inDrag, LDragAndDrop* inArea);
// A drop area that goes is no drag's current area any more.
void ForgetDropArea(LDragAndDrop* inArea);
// Whether the drag is alive (a tracker may hold a reference after it ended).
bool IsValidDrag(DragReference inDrag);
