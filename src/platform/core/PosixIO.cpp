/*
 * Retries read and write calls that a signal interrupts, and builds whole-buffer loops on them.
 * WriteAll and ReadFully advance by what each call moved and turn errno into an OSErr as soon as a
 * call fails. CFileDescriptor closes through Release, so its member is already -1 when the system
 * call runs.
 */
#include "PosixIO.h"

#include "FileSystem.h"

#include <cerrno>
#include <unistd.h>

long PlatformWrite(int inFile, const void* inBytes, std::size_t inLength)
{
    for (;;)
    {
        const ssize_t n = ::write(inFile, inBytes, inLength);
        if (n >= 0 || errno != EINTR)
            return long(n);
    }
}

long PlatformRead(int inFile, void* outBytes, std::size_t inLength)
{
    for (;;)
    {
        const ssize_t n = ::read(inFile, outBytes, inLength);
        if (n >= 0 || errno != EINTR)
            return long(n);
    }
}

OSErr WriteAll(int inFile, const void* inBytes, std::size_t inCount)
{
    auto* p = static_cast<const char*>(inBytes);
    while (inCount > 0)
    {
        const long written = PlatformWrite(inFile, p, inCount);
        if (written < 0)
            return OSErrFromErrno(errno);
        // Without this exit a write that takes nothing would repeat forever.
        if (written == 0)
            return ioErr;
        p += written;
        inCount -= std::size_t(written);
    }
    return noErr;
}

OSErr ReadFully(int inFile, void* outBytes, std::size_t inCount, std::size_t& outCount)
{
    auto* p = static_cast<char*>(outBytes);
    outCount = 0;
    while (outCount < inCount)
    {
        // If 10 bytes are wanted and 4 arrive, the next call asks for 6 at p + 4.
        const long got = PlatformRead(inFile, p + outCount, inCount - outCount);
        if (got < 0)
            return OSErrFromErrno(errno);
        if (got == 0)
            break;
        outCount += std::size_t(got);
    }
    return noErr;
}

void CFileDescriptor::Reset(int inFile)
{
    (void)Close();
    mFile = inFile;
}

int CFileDescriptor::Release()
{
    const int file = mFile;
    mFile = -1;
    return file;
}

OSErr CFileDescriptor::Close()
{
    // Makes a second Close, or the destructor after one, do nothing.
    if (mFile < 0)
        return noErr;
    // Linux frees the descriptor even when close fails: never close it twice.
    const int result = ::close(Release());
    return result == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}
