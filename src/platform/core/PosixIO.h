#pragma once
// Small POSIX I/O helpers that retry interrupted calls.

#include <cstddef> // size_t

// Writes up to inLength bytes; the count written, or -1 with errno set.
long PlatformWrite(int inFile, const void* inBytes, std::size_t inLength);
// Reads up to inLength bytes; the count read (0 at the end), or -1 with errno set.
long PlatformRead(int inFile, void* outBytes, std::size_t inLength);
