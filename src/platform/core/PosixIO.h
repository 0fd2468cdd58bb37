#pragma once
// Small POSIX I/O helpers that retry interrupted calls, the one owning file
// descriptor and the one write-everything loop.

#include "MacTypes.h"

#include <cstddef> // size_t

// Writes up to inLength bytes; the count written, or -1 with errno set.
long PlatformWrite(int inFile, const void* inBytes, std::size_t inLength);
// Reads up to inLength bytes; the count read (0 at the end), or -1 with errno set.
long PlatformRead(int inFile, void* outBytes, std::size_t inLength);

// Writes all inCount bytes, going on after short and interrupted writes. noErr, or
// the error of the write that failed (ioErr when a write took nothing).
OSErr WriteAll(int inFile, const void* inBytes, std::size_t inCount);

// Reads until inCount bytes are in or the file ends; the count read in outCount
// (what came before an error too). noErr, or the error of the read that failed.
OSErr ReadFully(int inFile, void* outBytes, std::size_t inCount, std::size_t& outCount);

// A file descriptor that closes itself when its owner goes. -1 holds nothing.
class CFileDescriptor
{
public:
    CFileDescriptor() = default;
    explicit CFileDescriptor(int inFile) : mFile(inFile) {}
    ~CFileDescriptor() { (void)Close(); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    CFileDescriptor(CFileDescriptor&& ioOther) noexcept : mFile(ioOther.Release()) {}
    CFileDescriptor& operator=(CFileDescriptor&& ioOther) noexcept
    {
        if (this != &ioOther)
            Reset(ioOther.Release());
        return *this;
    }

    int Get() const { return mFile; }
    bool IsOpen() const { return mFile >= 0; }
    // Closes what is held and holds inFile instead.
    void Reset(int inFile = -1);
    // Hands the descriptor to the caller, who closes it.
    int Release();
    // Closes now: noErr, or the close's error (a write the kernel had deferred may
    // fail here). The descriptor is gone either way; closing nothing is noErr.
    OSErr Close();

private:
    int mFile = -1;
};
