#pragma once
// The icon of a file's kind from the desktop's icon theme (what a file manager
// shows for a file without a thumbnail). Main thread, with GTK started.

#include "MacTypes.h"

#include <string>
#include <vector>

// The theme's icon for the kind of the file at inPath (its content type, as the
// desktop guesses it), drawn inSide pixels square, as PNG bytes; the generic
// document icon when its kind has none; empty without GTK or any icon.
std::vector<UInt8> ThemeIconPNGForFile(const std::string& inPath, SInt32 inSide);
