#pragma once
// Small POSIX I/O helpers that retry interrupted calls.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <vector>

// Writes up to inLength bytes; the count written, or -1 with errno set.
long PlatformWrite(int inFile, const void* inBytes, std::size_t inLength);
// Reads up to inLength bytes; the count read (0 at the end), or -1 with errno set.
long PlatformRead(int inFile, void* outBytes, std::size_t inLength);

// The platform's OS error closest to a POSIX errno value (ioErr for the rest).
OSErr OSErrFromErrno(int inErrno);

// Reads the whole file into outBytes (replacing them). Returns the OS error; the
// bytes read so far stay in outBytes when a read fails.
OSErr ReadWholeFile(const char* inPath, std::vector<char>& outBytes);
