#pragma once
// The toolkit's context menus (ContextMenu.h): a GtkMenu of the items, shown at
// the pointer for a click or at the pane for the keyboard, from the input event
// being handled. Each item's label is its accessible name; an item that does not
// apply is insensitive. The menu goes at the loop's next pass after it closes.

#include "ContextMenu.h"

#include <gtk/gtk.h>

class LPane;

bool ShowGtkContextMenu(LPane& inPane, std::optional<Point> inWherePort,
                        const std::vector<SContextMenuItem>& inItems, ContextMenuChosen inChosen);

// Asks the pane, then its superviews, for their context menu (CContextMenuHost).
bool RequestContextMenu(LPane* inPane, std::optional<Point> inWherePort);
