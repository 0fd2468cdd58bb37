#pragma once
// Asking the desktop's file manager to show an item: its window on the item's
// folder with the item selected.

#include "MacTypes.h"

#include <string>

// Shows the item at the absolute path selected in the file manager: through the
// file manager's D-Bus interface (org.freedesktop.FileManager1.ShowItems) on the
// session bus, else by opening the item's folder with xdg-open. noErr when one of
// them was asked; fnfErr when the item is missing; otherwise the error of the
// folder opening (fnfErr when there is no xdg-open either). Blocks for at most a
// few seconds while the bus answers.
OSErr RevealInFileManager(const std::string& inPath);
