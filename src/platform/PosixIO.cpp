/*
 * Wraps the POSIX read and write calls so that a signal does not surface as an error, and turns
 * errno values into the platform's OS errors. ReadWholeFile builds on both parts, reading in
 * chunks until the end of the file.
 */
#include "PosixIO.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

long PlatformWrite(int inFile, const void* inBytes, std::size_t inLength)
{
    for (;;)
    {
        const ssize_t n = ::write(inFile, inBytes, inLength);
        // A short count goes back as it is, so a caller that needs the full length has to loop.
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

OSErr OSErrFromErrno(int inErrno)
{
    switch (inErrno)
    {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case EROFS:
        return wPrErr;
    case EEXIST:
        return dupFNErr;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case ENAMETOOLONG:
        return errFSNameTooLong;
    case EISDIR:
        return afpObjectTypeErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case ENOMEM:
        return memFullErr;
    case EBUSY:
    case ETXTBSY:
        return fBsyErr;
    case EINVAL:
        return paramErr;
    default:
        return ioErr;
    }
}

OSErr ReadWholeFile(const char* inPath, std::vector<char>& outBytes)
{
    outBytes.clear();
    const int file = ::open(inPath, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return OSErrFromErrno(errno);
    struct stat info;
    if (::fstat(file, &info) == 0)
    {
        // Opening a folder read-only succeeds, so it has to be caught here, before the first read.
        if (S_ISDIR(info.st_mode))
        {
            ::close(file);
            return afpObjectTypeErr;
        }
        // The size is only a hint for the allocation; the loop below reads until a count of 0, so
        // a file that grows or reports size 0 is still read in full.
        if (info.st_size > 0)
            outBytes.reserve(std::size_t(info.st_size));
    }
    OSErr result = noErr;
    char chunk[65536];
    for (;;)
    {
        const long n = PlatformRead(file, chunk, sizeof chunk);
        if (n < 0)
        {
            // Taken before the close below, which may change errno.
            result = OSErrFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        outBytes.insert(outBytes.end(), chunk, chunk + n);
    }
    ::close(file);
    return result;
}
