#pragma once
// Questions the program's tables and fields ask of a drag once it has ended or
// while it is dropped: did it end on the Trash (a move out to the Trash deletes
// what was dragged), was the option key down, is it inside the window it came from.

#include "DragManager.h"

// True when the drag was dropped on the desktop's trash: its drop location is the
// trash folder ($XDG_DATA_HOME/Trash or its "files" folder, which need not exist;
// it is never made) or a "trash:" location a file manager gives. Any failure
// counts as a drop outside the trash.
Boolean DroppedInTrash(DragReference inDrag);
// True when the option key (Alt) was down at mouse-down or at mouse-up; the keys
// down now are not looked at.
Boolean DragHasOptionKey(DragReference inDrag);
// True when the drag's attributes say it is inside the window it started in.
Boolean DragIsInsideSenderWindow(DragReference inDrag);
