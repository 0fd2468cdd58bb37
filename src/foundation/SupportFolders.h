#pragma once
// The program's folders and files inside the application-support folder
// ($XDG_DATA_HOME/Varnock Software/Quillfin), found or made at start-up and kept
// in the settings object.

#include "FSRef.h"
#include "MacTypes.h"

// The item is there but is not a file (the platform's value).
inline constexpr OSErr errFSNotAFile = -1420;

// Finds the folder "Grabbed Files" in the application-support folder, making it
// when missing, and keeps its FSRef and POSIX path in the settings object (when
// there is one). Returns noErr or the error of finding or making it.
OSErr FindOrCreateGrabbedFilesFolder();

// Finds or makes the folder inName inside the application-support folder.
OSErr FindOrCreateSupportFolder(const char* inName, FSRef& outFolder);
// Finds the file inName inside the application-support folder, making it empty
// when missing. Returns noErr, or the error of finding or making it (an item of
// that name that is a folder gives errFSNotAFile).
OSErr FindOrCreateSupportFile(const char* inName, FSRef& outFile);
