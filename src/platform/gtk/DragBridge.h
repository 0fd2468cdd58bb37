#pragma once
// The program's drags (DragManager.h) as X drag and drop (XDND, through GTK), so
// rows, texts and files go between the program's windows and to and from other
// programs. Flavours on the wire: 'TEXT' as text/plain (UTF-8, and GTK's other
// text forms), 'hfs ' as text/uri-list (file: URIs); a dropped URI that names no
// file arrives as text.
//
// Sending: the bridge is the drag tracker. TrackDrag starts a GTK drag from the
// sender's window and runs GTK's loop until it ends (the platform's drag ran to
// its end before the caller went on too). Over the program's windows the drop
// areas are told as the drag moves, and a drop there is received by them
// (LDragAndDrop::DragMovedTo / DropAt); the program's own drops always count as
// copies on the wire, so GTK never deletes anything for them. A drop on another
// program ends the drag outside (LDragAndDrop::DropOutside).
//
// The trash: XDND tells a sender nothing of where its drop landed, only whether
// the receiver took it as a move, after which the sender deletes what it sent
// (GTK's drag-data-delete). A file manager's trash takes what is dragged to it as
// a move; so a drop that its receiver completes as a move is the Linux form of a
// drop on the Trash, and the drag's drop location says "trash:///".
//
// Receiving from other programs: the data is fetched when the drag first comes
// over a window, made into a drag of the program's own, and moved and dropped
// through the drop areas the same way.
//
// Every window of the program takes drops (its GtkWindow is a drop site); a
// widget that takes drops itself (a GtkEntry) keeps the drops made on it.
// Main thread only.

// Installs the tracker and makes every window of the program a drop site.
void StartGtkDragBridge();
void StopGtkDragBridge();
