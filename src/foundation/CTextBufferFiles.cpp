// CTextBuffer: loading and saving files. Saving is atomic: the text goes into a
// temporary file in the same folder, which is flushed and then renamed over the
// old file, so a failed save leaves the old contents whole.

#include "CTextBuffer.h"

#include "PosixIO.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
OSErr ErrorFromErrno(int inErrno)
{
    switch (inErrno)
    {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wPrErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dskFulErr;
    case ENAMETOOLONG: return errFSNameTooLong;
    case EEXIST: return dupFNErr;
    case EBUSY:
    case ETXTBSY: return fBsyErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case EISDIR: return paramErr;
    default: return ioErr;
    }
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int inFile) : mFile(inFile) {}
    ~FileDescriptor()
    {
        if (mFile >= 0)
            ::close(mFile);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return mFile; }
    // Closes now, so that a failing close (a delayed write error) is seen.
    int Close()
    {
        const int result = ::close(mFile);
        mFile = -1;
        return result;
    }

private:
    int mFile;
};

OSErr WriteAll(int inFile, const char* inBytes, SInt64 inCount)
{
    while (inCount > 0)
    {
        const long written = PlatformWrite(inFile, inBytes, std::size_t(inCount));
        if (written < 0)
            return ErrorFromErrno(errno);
        if (written == 0)
            return ioErr;
        inBytes += written;
        inCount -= written;
    }
    return noErr;
}

std::string ParentFolder(const std::string& inPath)
{
    const std::size_t slash = inPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : inPath.substr(0, slash);
}

// Copies the user attributes (comments, source URL, type and creator) of the old
// file to its replacement. Best effort: a file system without them has none to copy.
void CopyUserAttributes(const char* inFrom, int inTo)
{
    const ssize_t size = ::listxattr(inFrom, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(std::size_t(size) + 1, '\0');
    const ssize_t got = ::listxattr(inFrom, names.data(), names.size() - 1);
    if (got <= 0)
        return;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + got; name += std::strlen(name) + 1)
    {
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        const ssize_t length = ::getxattr(inFrom, name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(std::size_t(length) + 1);
        const ssize_t read = ::getxattr(inFrom, name, value.data(), std::size_t(length));
        if (read >= 0)
            (void)::fsetxattr(inTo, name, value.data(), std::size_t(read), 0);
    }
}

// Writes the bytes to a new file beside inPath and renames it over inPath.
// inOld, when given, describes the file being replaced: its mode, owner and user
// attributes pass to the new file. A new file takes its mode from the umask.
OSErr ReplaceFileAtomically(const std::string& inPath, const char* inBytes, SInt64 inCount,
                            const struct stat* inOld)
{
    const std::string folder = ParentFolder(inPath);
    static thread_local std::mt19937_64 sRandom{std::random_device{}()};
    std::string temporary;
    int file = -1;
    for (int attempt = 0; attempt < 100 && file < 0; ++attempt)
    {
        char name[40];
        std::snprintf(name, sizeof name, "/.quillfin-%016llx.tmp", static_cast<unsigned long long>(sRandom()));
        temporary = folder + name;
        file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0 && errno != EEXIST)
            return ErrorFromErrno(errno);
    }
    if (file < 0)
        return dupFNErr;
    FileDescriptor out(file);
    OSErr error = WriteAll(file, inBytes, inCount);
    if (error == noErr && inOld)
    {
        if (inOld->st_uid != ::geteuid() || inOld->st_gid != ::getegid())
            (void)::fchown(file, inOld->st_uid, inOld->st_gid); // only root may give a file away
        if (::fchmod(file, inOld->st_mode & 07777) != 0)
            error = ErrorFromErrno(errno);
        CopyUserAttributes(inPath.c_str(), file);
    }
    if (error == noErr && ::fsync(file) != 0)
        error = ErrorFromErrno(errno);
    if (out.Close() != 0 && error == noErr)
        error = ErrorFromErrno(errno);
    if (error == noErr && ::rename(temporary.c_str(), inPath.c_str()) != 0)
        error = ErrorFromErrno(errno);
    if (error != noErr)
    {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself lasts once the folder is flushed.
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0)
    {
        (void)::fsync(directory);
        ::close(directory);
    }
    return noErr;
}
} // namespace

OSErr CTextBuffer::LoadFile(const FSRef& inFile)
{
    std::free(mText);
    mText = nullptr;
    mLength = mCapacity = 0;
    const int file = inFile.IsValid() ? ::open(inFile.mPath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (file < 0)
    {
        const OSErr error = inFile.IsValid() ? ErrorFromErrno(errno) : OSErr(fnfErr);
        Assign("");
        return error;
    }
    FileDescriptor in(file);
    struct stat info{};
    if (::fstat(file, &info) != 0 || S_ISDIR(info.st_mode))
    {
        const OSErr error = S_ISDIR(info.st_mode) ? OSErr(paramErr) : ErrorFromErrno(errno);
        Assign("");
        return error;
    }
    if (info.st_size >= kMaxFileSize)
    {
        Assign("");
        return kFileTooLargeErr;
    }
    const SInt64 size = info.st_size;
    // Sized for the file; the text is the bytes actually read.
    mCapacity = FittingCapacity(size, mGrowthStep);
    mText = static_cast<char*>(std::malloc(std::size_t(mCapacity) + 1));
    if (!mText)
    {
        mCapacity = 0;
        throw std::bad_alloc();
    }
    SInt64 total = 0;
    OSErr error = noErr;
    while (total < size)
    {
        const long got = PlatformRead(file, mText + total, std::size_t(size - total));
        if (got < 0)
        {
            error = ErrorFromErrno(errno);
            break;
        }
        if (got == 0)
            break;
        total += got;
    }
    mLength = total;
    mText[mLength] = '\0';
    return error;
}

OSErr CTextBuffer::LoadPath(const char* inPath)
{
    struct stat info{};
    if (!inPath || !*inPath || ::stat(inPath, &info) != 0)
        return inPath && *inPath ? ErrorFromErrno(errno) : OSErr(fnfErr);
    return LoadFile(FSRef{inPath});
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
    if (!inFile.IsValid())
        return fnfErr;
    struct stat info{};
    if (::stat(inFile.mPath.c_str(), &info) != 0)
        return ErrorFromErrno(errno);
    if (!S_ISREG(info.st_mode))
        return paramErr;
    return ReplaceFileAtomically(inFile.mPath, Text(), mLength, &info);
}

OSErr CTextBuffer::SavePath(const char* inPath) const
{
    if (!inPath || !*inPath)
        return bdNamErr;
    const std::string path(inPath);
    if (path.back() == '/')
        return bdNamErr;
    return ReplaceFileAtomically(path, Text(), mLength, nullptr);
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
