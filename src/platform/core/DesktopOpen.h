#pragma once
// Opening a URL or a file with the program the desktop chose for it: xdg-open,
// started with posix_spawnp and an argument list (never through a shell), and
// reaped in the background so no zombie stays behind.
//
// Files that would run code when opened are refused: a ".desktop" file and a
// regular file with an execute bit (the program opens what it downloaded).

#include "MacTypes.h"

#include <string>
#include <vector>

// Why an open was refused or failed; noErr when xdg-open was started.
// permErr: the target is a .desktop file or an executable, or begins with '-';
// fnfErr: a local file that does not exist, or no xdg-open on PATH;
// paramErr: an empty target.
OSErr OpenURLWithDesktop(const std::string& inURL);
OSErr OpenFileWithDesktop(const std::string& inPath);

// True when opening the local file could run code (see above).
bool IsUnsafeToOpen(const std::string& inPath);

// Starts a program found on PATH with the arguments (inArguments[0] is its name)
// and the process's environment; a background thread reaps the child.
// Returns 0 or the errno of the spawn.
int SpawnDetached(const char* const* inArguments);

// The desktop entry ("firefox.desktop") chosen as the default application for a
// MIME type or a URL scheme handler ("x-scheme-handler/http"), read from the
// mimeapps.list files in their XDG order; "" when none is set.
std::string DefaultApplicationFor(const std::string& inMimeType);
// The path of a desktop entry in the XDG application folders, or "".
std::string FindDesktopEntry(const std::string& inEntryName);
// The absolute folders of a colon-separated XDG list variable ($XDG_CONFIG_DIRS,
// $XDG_DATA_DIRS), or of inFallback when it is unset or empty.
std::vector<std::string> XdgFolderList(const char* inVariable, const char* inFallback);
