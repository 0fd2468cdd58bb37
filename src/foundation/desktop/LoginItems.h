#pragma once
// Starting the program when the user logs in: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/quillfin.desktop, whose Exec line starts the
// running program's executable. The desktop reads the folder at log-in.

#include "FSRef.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr char kLoginItemFileName[] = "quillfin.desktop";

// The path of the running program's executable and its reference; empty (and
// outRef unchanged) when it cannot be found.
std::string GetApplicationPathAndRef(FSRef& outRef);
// $XDG_CONFIG_HOME/autostart/quillfin.desktop (it need not exist).
std::string LoginItemPath();

// True when the entry exists, is not hidden (disabled), and starts inProgram.
bool FindLoginItem(std::string_view inProgram);
// Writes the entry for inProgram (replacing an entry that starts another
// program); true when the file was written. False, with nothing written, when the
// entry for inProgram is already there, or the path cannot go in an Exec line
// (a control character, or not UTF-8), or the file cannot be written.
bool AddToLoginItems(std::string_view inProgram);
// Removes the entry; true when one was removed, false when there was none or it
// could not be removed.
bool RemoveFromLoginItems();
// The same for the running program.
bool AddToLoginItems();

// ---- the Exec value of a desktop entry (exposed for tests)
// inProgram as the one argument of an Exec line: quoted, with the quoting and
// string escapes applied; none when it holds a control character or is not UTF-8.
std::optional<std::string> DesktopExecValue(std::string_view inProgram);
// The program (first argument) of an Exec value, escapes removed.
std::optional<std::string> ProgramOfDesktopExecValue(std::string_view inValue);
