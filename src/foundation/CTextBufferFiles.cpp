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

namespace
{
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const std::string& inPath) : mFile(::open(inPath.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (mFile >= 0)
            ::close(mFile);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int Get() const { return mFile; }

private:
    int mFile;
};

OSErr WriteAll(int inFile, const char* inBytes, SInt64 inCount)
{
    while (inCount > 0)
    {
        const long written = PlatformWrite(inFile, inBytes, std::size_t(inCount));
        if (written < 0)
            return OSErrFromErrno(errno);
        if (written == 0)
            return ioErr;
        inBytes += written;
        inCount -= written;
    }
    return noErr;
}
} // namespace

// Reads straight into storage sized by the growth rule, so a page is copied once.
OSErr CTextBuffer::LoadFile(const FSRef& inFile)
{
    Adopt(nullptr, 0, 0);
    ReadOnlyFile in(inFile.mPath);
    OSErr error = noErr;
    struct stat info
    {
    };
    if (!inFile.IsValid())
        error = fnfErr;
    else if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0)
        error = OSErrFromErrno(errno);
    else if (S_ISDIR(info.st_mode))
        error = notAFileErr;
    else if (info.st_size >= kMaxFileSize)
        error = kFileTooLargeErr;
    if (error != noErr)
    {
        Assign("");
        return error;
    }
    const SInt64 size = info.st_size;
    const SInt64 capacity = FittingCapacity(size, mGrowthStep);
    char* storage = static_cast<char*>(std::malloc(std::size_t(capacity) + 1));
    if (!storage)
        throw std::bad_alloc();
    // A file that changes while it is read gives what was there.
    SInt64 total = 0;
    while (total < size)
    {
        const long got = PlatformRead(in.Get(), storage + total, std::size_t(size - total));
        if (got < 0)
        {
            error = OSErrFromErrno(errno);
            break;
        }
        if (got == 0)
            break;
        total += got;
    }
    storage[total] = '\0';
    Adopt(storage, total, capacity);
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
    FormatInteger(header, sizeof header - 1, mLength);
    const std::size_t length = std::strlen(header);
    header[length] = '\n';
    const OSErr error = WriteAll(inFile, header, SInt64(length + 1));
    return error != noErr ? error : WriteAll(inFile, mText, mLength);
}
