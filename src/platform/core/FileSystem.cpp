/*
 * Reads whole files into memory and replaces files in one step, with errors given as OSErr. Both
 * writers follow the same course: create a hidden temporary file next to the target, write it, set
 * its mode, flush it, close it and rename it over the target, or remove it if a step failed.
 * WriteFileAtomically follows links and keeps the mode and user attributes of the old file, while
 * WriteFileInFolder works inside an opened folder and replaces a link itself. The readers fill a
 * buffer with a closing zero byte and touch their outputs only on success.
 */
#include "FileSystem.h"

#include "CoreFoundation.h"
#include "ExtendedAttributes.h"
#include "FSRef.h"
#include "PosixIO.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OSErr OSErrFromErrno(int inErrno)
{
    // Several errno values share one result, so the way back is not unique. Values not listed here
    // become ioErr.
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
    case EEXIST:
        return dupFNErr;
    case ENAMETOOLONG:
        return errFSNameTooLong;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case EROFS:
        return wPrErr;
    case EISDIR:
        return notAFileErr;
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
        return fBsyErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case ENOMEM:
        return memFullErr;
    case EINVAL:
        return paramErr;
    case ENOTSUP:
        return errFSOperationNotSupported;
    case ELOOP:
        return bdNamErr;
    default:
        return ioErr;
    }
}

bool IsExistingFile(const std::string& inPath)
{
    struct stat info;
    // stat follows links, so a link to a regular file counts and one that leads nowhere does not.
    return !inPath.empty() && ::stat(inPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsExistingFolder(const std::string& inPath)
{
    struct stat info;
    return !inPath.empty() && ::stat(inPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

OSErr CheckChildName(std::string_view inName)
{
    // The name must stay one component: "." and ".." name other folders, a '/' would reach into
    // another one, and a zero byte would cut the name short in the system call.
    if (inName.empty() || inName == "." || inName == ".." || inName.find('/') != std::string_view::npos ||
        inName.find('\0') != std::string_view::npos)
        return bdNamErr;
    if (inName.size() > kMaxNameBytes)
        return errFSNameTooLong;
    return noErr;
}

namespace
{
// The file a symbolic link points at, followed as far as it goes; the path itself
// when it is no link or the link dangles (the new file then replaces the link).
std::string FollowLinks(const std::string& inPath)
{
    // realpath needs the whole path to exist, so it also fails for a file that is yet to be
    // created. The buffer it returns is owned here and freed after the copy.
    char* resolved = ::realpath(inPath.c_str(), nullptr);
    if (!resolved)
        return inPath;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

} // namespace

OSErr WriteFileAtomically(const std::string& inPath, const void* inBytes, std::size_t inCount,
                          mode_t inNewMode)
{
    if (inPath.empty())
        return bdNamErr;
    const std::string target = FollowLinks(inPath);
    // Folder and name come from the resolved target, so that writing through a link replaces the
    // file behind it and leaves the link in place. name is a view into target, which must stay
    // unchanged.
    const std::string folder = ParentPath(target);
    const std::string_view name = LastPathComponent(target);
    if (folder.empty() || name.empty())
        return bdNamErr;

    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return notAFileErr;
    // Replacing works through the folder's permissions; the file's own must allow it too.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return OSErrFromErrno(errno);

    // A hidden name next to the target, so the rename stays on one file system.
    std::string temporary;
    CFileDescriptor file;
    // O_EXCL makes open fail when the name is taken, and only then is another random name tried.
    // Any other error would recur and ends the attempt at once.
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt)
    {
        const std::string suffix = "." + NewUUIDText().substr(0, 8) + ".tmp";
        // The name is shortened to leave room for the leading dot and the suffix. With eight
        // characters of the UUID text the suffix has 1 + 8 + 4 = 13 bytes, so 14 bytes of the
        // limit are set aside.
        const std::string base(name.substr(0, kMaxNameBytes - 1 - suffix.size()));
        temporary = JoinPath(folder, "." + base + suffix);
        // When a file is being replaced, the new one stays readable by its owner alone until the
        // old mode is copied below. A new file gets inNewMode, less what the umask takes away.
        file.Reset(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : inNewMode));
        if (!file.IsOpen() && errno != EEXIST)
            return OSErrFromErrno(errno);
    }
    if (!file.IsOpen())
        return dupFNErr;

    OSErr err = WriteAll(file.Get(), inBytes, inCount);
    if (err == noErr && exists)
    {
        // The mask drops the file type from st_mode and keeps the permission, set-id and sticky
        // bits. fchmod is not subject to the umask, so the old mode is carried over exactly.
        if (::fchmod(file.Get(), old.st_mode & 07777) != 0)
            err = OSErrFromErrno(errno);
        else
            CopyUserAttributes(target, file.Get()); // comments and codes stay with the file
    }
    // The bytes must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing contents.
    if (err == noErr && ::fsync(file.Get()) != 0)
        err = OSErrFromErrno(errno);
    // Closing can report a late write error, so it counts as a step of its own. It takes place
    // even after a failure, but the first error is the one returned.
    if (const OSErr closed = file.Close(); closed != noErr && err == noErr)
        err = closed;
    // rename swaps the file in one step: another program opening the target finds the old contents
    // or the new, never a part.
    if (err == noErr && ::rename(temporary.c_str(), target.c_str()) != 0)
        err = OSErrFromErrno(errno);
    if (err != noErr)
        ::unlink(temporary.c_str());
    return err;
}

OSErr WriteFileInFolder(const std::string& inFolder, const std::string& inName, const void* inBytes,
                        std::size_t inCount, mode_t inMode, bool inExactMode)
{
    if (const OSErr err = CheckChildName(inName))
        return err;
    // The steps below go through this descriptor, so they stay in the same folder even if its path
    // is renamed or replaced meanwhile.
    const CFileDescriptor folder(::open(inFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return OSErrFromErrno(errno);
    struct stat old;
    // The link itself is examined, so a link to a folder passes and is replaced by the rename;
    // only a real folder is refused.
    if (::fstatat(folder.Get(), inName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(old.st_mode))
        return notAFileErr;

    // A hidden name beside the target, made only when nothing is there.
    std::string temporary;
    CFileDescriptor file;
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt)
    {
        const std::string suffix = "." + NewUUIDText().substr(0, 8) + ".tmp";
        temporary = "." + inName.substr(0, kMaxNameBytes - 1 - suffix.size()) + suffix;
        // In exact mode the file starts out private and gets its real mode once the contents are
        // written. Otherwise the umask applies to inMode right here.
        file.Reset(::openat(folder.Get(), temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            inExactMode ? 0600 : inMode));
        if (!file.IsOpen() && errno != EEXIST)
            return OSErrFromErrno(errno);
    }
    if (!file.IsOpen())
        return dupFNErr;

    OSErr err = WriteAll(file.Get(), inBytes, inCount);
    // With a umask of 022 a mode of 0666 stays 0666 this way, while without inExactMode the file
    // ends up as 0644.
    if (err == noErr && inExactMode && ::fchmod(file.Get(), inMode & 07777) != 0)
        err = OSErrFromErrno(errno);
    if (err == noErr && ::fsync(file.Get()) != 0)
        err = OSErrFromErrno(errno);
    if (const OSErr closed = file.Close(); closed != noErr && err == noErr)
        err = closed;
    // The rename replaces the name itself: a link there is replaced, not followed.
    if (err == noErr && ::renameat(folder.Get(), temporary.c_str(), folder.Get(), inName.c_str()) != 0)
        err = OSErrFromErrno(errno);
    // Removed through the folder descriptor, like the creation, and only after a failure; after a
    // successful rename the temporary name is gone.
    if (err != noErr)
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
    return err;
}

OSErr WriteFileBeside(const std::string& inPath, const void* inBytes, std::size_t inCount, mode_t inMode,
                      bool inExactMode)
{
    // A bare name without a '/' has no parent here and is refused rather than taken from the
    // working folder. The root is refused as well.
    const std::string folder = ParentPath(inPath);
    if (folder.empty())
        return bdNamErr;
    return WriteFileInFolder(folder, std::string(LastPathComponent(inPath)), inBytes, inCount, inMode,
                             inExactMode);
}

OSErr ReadRegularFileInFolder(const std::string& inFolder, const std::string& inName,
                              std::unique_ptr<char[]>& outBytes, SInt64& outCount, SInt64 inMaxBytes)
{
    if (const OSErr err = CheckChildName(inName))
        return err;
    const CFileDescriptor folder(::open(inFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return OSErrFromErrno(errno);
    // O_NONBLOCK: opening a FIFO planted at the name returns at once instead of
    // waiting for a writer; it is then refused as no regular file.
    const CFileDescriptor file(
        ::openat(folder.Get(), inName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // O_NOFOLLOW makes openat fail with ELOOP when the name is a symbolic link, which is reported
    // as a bad name.
    if (!file.IsOpen())
        return errno == ELOOP ? OSErr(bdNamErr) : OSErrFromErrno(errno);
    struct stat info;
    // The opened file is examined, not the name, so the answer holds for the very file that is
    // read below.
    if (::fstat(file.Get(), &info) != 0)
        return OSErrFromErrno(errno);
    if (!S_ISREG(info.st_mode))
        return notAFileErr;
    // The limit itself is still allowed, and zero or a negative limit means none.
    if (inMaxBytes > 0 && SInt64(info.st_size) > inMaxBytes)
        return fsDataTooBigErr;
    // A regular file reads the same with or without O_NONBLOCK.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[std::size_t(info.st_size) + 1]);
    if (!bytes)
        return memFullErr;
    std::size_t have = 0;
    if (const OSErr err = ReadFully(file.Get(), bytes.get(), std::size_t(info.st_size), have))
        return err;
    // The zero goes after the bytes really read, which may be fewer than st_size if the file
    // shrank. outCount does not include it.
    bytes[have] = '\0';
    outBytes = std::move(bytes);
    outCount = SInt64(have);
    return noErr;
}

OSErr ReadRegularFileBeside(const std::string& inPath, std::unique_ptr<char[]>& outBytes, SInt64& outCount,
                            SInt64 inMaxBytes)
{
    // The same split as in WriteFileBeside, so both take the same paths and refuse a bare name.
    const std::string folder = ParentPath(inPath);
    if (folder.empty())
        return bdNamErr;
    return ReadRegularFileInFolder(folder, std::string(LastPathComponent(inPath)), outBytes, outCount,
                                   inMaxBytes);
}

OSErr ReadWholeFile(const std::string& inPath, std::unique_ptr<char[]>& outBytes, SInt64& outCount)
{
    // Unlike ReadRegularFileInFolder, this follows links, sets no limit on the size and refuses
    // only folders.
    const CFileDescriptor file(::open(inPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        return OSErrFromErrno(errno);
    struct stat info;
    OSErr err = noErr;
    if (::fstat(file.Get(), &info) != 0)
        err = OSErrFromErrno(errno);
    else if (S_ISDIR(info.st_mode))
        err = notAFileErr;
    std::unique_ptr<char[]> bytes;
    std::size_t have = 0;
    if (err == noErr)
    {
        const std::size_t size = std::size_t(info.st_size);
        // One byte more than the size leaves room for the closing zero, also for an empty file.
        // The nothrow form gives null when memory runs out, which becomes memFullErr instead of an
        // exception.
        bytes.reset(new (std::nothrow) char[size + 1]);
        // A file that changes while it is read gives what was there at the end.
        err = bytes ? ReadFully(file.Get(), bytes.get(), size, have) : OSErr(memFullErr);
    }
    // The buffer frees itself on this path, and the caller's outputs keep their old values.
    if (err != noErr)
        return err;
    bytes[have] = '\0';
    outBytes = std::move(bytes);
    outCount = SInt64(have);
    return noErr;
}
