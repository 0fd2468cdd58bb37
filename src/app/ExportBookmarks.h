#pragma once
// Exporting the bookmarks (command 10012): every bookmark's URL followed by CR,
// a folder's bookmarks before those of its subfolders, into a text file the user
// names in the save chooser ("Bookmarks Export.txt" offered). The file is
// written in one step and made with the umask, never open to everyone.

#include "MacTypes.h"

#include <string>

class CBookmarkGroup;

// noErr when written, userCanceledErr when the user cancelled (or nobody can
// choose), else the error of writing, with the reason in words in outReason.
OSErr ExportBookmarks(const CBookmarkGroup& inRoot, std::string& outReason);
