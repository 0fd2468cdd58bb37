#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a
// temporary file in the same folder, which is flushed to disk and then renamed
// over the old file. A replaced file keeps its permissions and its user extended
// attributes (comment, source URL, type and creator); a new file gets the
// permissions the umask gives (or inMode, for files that must stay private).

#include "MacTypes.h"

#include <string>
#include <sys/types.h> // mode_t

inline constexpr mode_t kModeFromUmask = mode_t(-1);

// Returns noErr or the OS error of the first step that failed; the old file is
// then unchanged and no temporary file stays behind.
OSErr WriteFileAtomically(const std::string& inPath, const void* inBytes, SInt64 inCount,
                          mode_t inMode = kModeFromUmask);

// The process's umask, read without changing it.
mode_t CurrentUmask();
