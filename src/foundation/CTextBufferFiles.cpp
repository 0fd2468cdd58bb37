// CTextBuffer: loading and saving files. Saving is atomic (WriteFileAtomically):
// a failed save leaves the old contents whole and returns the error.

#include "CTextBuffer.h"

#include "FileSystem.h"
#include "PosixIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads straight into storage sized by the growth rule, so a page is copied once.
OSErr CTextBuffer::LoadFile(const FSRef& inFile)
{
    // The old text is dropped before the file is checked, so a failed load does not leave it
    // behind.
    Adopt(nullptr, 0, 0);
    const CFileDescriptor in(::open(inFile.mPath.c_str(), O_RDONLY | O_CLOEXEC));
    OSErr error = noErr;
    struct stat info
    {
    };
    // The ref is tested first, so errno is read only when a call on a valid path failed.
    if (!inFile.IsValid())
        error = fnfErr;
    else if (!in.IsOpen() || ::fstat(in.Get(), &info) != 0)
        error = OSErrFromErrno(errno);
    else if (S_ISDIR(info.st_mode))
        error = notAFileErr;
    else if (info.st_size >= kMaxFileSize)
        error = kFileTooLargeErr;
    if (error != noErr)
    {
        // A refused file leaves an empty text, not a null one.
        Assign("");
        return error;
    }
    const SInt64 size = info.st_size;
    const SInt64 capacity = FittingCapacity(size, mGrowthStep);
    // The extra byte holds the NUL, which capacity does not count.
    char* storage = static_cast<char*>(std::malloc(std::size_t(capacity) + 1));
    if (!storage)
        throw std::bad_alloc();
    // A file that changes while it is read gives what was there.
    std::size_t total = 0;
    // A read that fails midway keeps the total bytes it got and still returns the error.
    error = ReadFully(in.Get(), storage, std::size_t(size), total);
    storage[total] = '\0';
    Adopt(storage, SInt64(total), capacity);
    return error;
}

OSErr CTextBuffer::LoadPath(const char* inPath)
{
    FSRef file;
    const OSErr error = inPath ? FSPathMakeRef(inPath, file) : OSErr(fnfErr);
    return error != noErr ? error : LoadFile(file);
}

OSErr CTextBuffer::AppendFile(const FSRef& inFile)
{
    CTextBuffer loaded;
    const OSErr error = loaded.LoadFile(inFile);
    // Appended even on an error, so bytes read before a failure are kept.
    Append(loaded);
    return error;
}

OSErr CTextBuffer::SaveFile(const FSRef& inFile) const
{
    struct stat info
    {
    };
    if (!inFile.IsValid())
        return fnfErr;
    // The file has to exist already; SavePath makes no such test.
    if (::stat(inFile.mPath.c_str(), &info) != 0)
        return OSErrFromErrno(errno);
    return WriteFileAtomically(inFile.mPath, Text(), std::size_t(mLength));
}

OSErr CTextBuffer::SavePath(const char* inPath) const
{
    if (!inPath || !*inPath)
        return bdNamErr;
    return WriteFileAtomically(inPath, Text(), std::size_t(mLength));
}

OSErr CTextBuffer::WriteToFork(FSIORefNum inFile) const
{
    if (!mText)
        return noErr;
    char header[32];
    // The last byte of header is held back for the '\n' that replaces the NUL: "hello" is written
    // as "5\nhello". A null text writes nothing, not even a zero length.
    FormatInteger(header, sizeof header - 1, mLength);
    const std::size_t length = std::strlen(header);
    header[length] = '\n';
    const OSErr error = WriteAll(inFile, header, length + 1);
    return error != noErr ? error : WriteAll(inFile, mText, std::size_t(mLength));
}
