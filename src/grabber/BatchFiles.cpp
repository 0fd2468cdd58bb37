/*
 * Saves a download into an open folder so that its final name appears only once the content is
 * complete. SaveFile writes to a temporary file in the same folder, sets its attributes and time,
 * closes it and then renames it without replacing anything. When the name is taken, it either
 * reports that or tries names from UniqueName, as the caller chose. Names are resolved against the
 * folder's descriptor, so the work stays in that folder even if its path changes meanwhile.
 */
#include "BatchFiles.h"

#include "CoreFoundation.h"
#include "ExtendedAttributes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace batch_files
{
namespace
{
// renameat2's RENAME_NOREPLACE, else a hard link and an unlink (file systems
// without the flag): either way a taken name is never replaced.
int RenameNoReplace(int inFolder, const std::string& inFrom, const std::string& inTo)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(inFolder, inFrom.c_str(), inFolder, inTo.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two errors mean that the kernel or file system lacks the flag; others, such as EEXIST,
    // are the real answer and are returned.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    if (linkat(inFolder, inFrom.c_str(), inFolder, inTo.c_str(), 0) != 0)
        return errno;
    // The file already has its new name here, so the result of removing the old one does not
    // change the outcome.
    unlinkat(inFolder, inFrom.c_str(), 0);
    return 0;
}
} // namespace

CFileDescriptor OpenFolder(const std::string& inPath)
{
    return CFileDescriptor(open(inPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool NameExists(int inFolder, const std::string& inName)
{
    if (inName.empty())
        return true;
    struct stat info
    {
    };
    // A symbolic link counts as a name even when its target is gone. Errors other than ENOENT
    // count as taken too, because absence has not been shown.
    return fstatat(inFolder, inName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

std::string UniqueName(const std::string& inName)
{
    const std::size_t dot = inName.rfind('.');
    // A dot in first place starts a hidden name and not an extension, so ".profile" has none,
    // while "a.tar.gz" splits into "a.tar" and ".gz".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string base = hasExtension ? inName.substr(0, dot) : inName;
    const std::string extension = hasExtension ? inName.substr(dot) : std::string();
    // The UUID and extension are kept whole; the base gives way.
    const std::string suffix = " - " + NewUUIDText() + extension;
    // File names are commonly limited to 255 bytes: a suffix of 43 bytes leaves 212 for the base.
    // The steps below remove continuation bytes and then their lead byte, so no partial UTF-8
    // character remains at the cut.
    std::string cut = base.substr(0, suffix.size() < 255 ? 255 - suffix.size() : 0);
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
        cut.pop_back();
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0)
        cut.pop_back();
    return cut + suffix;
}

SResult SaveFile(int inFolder, const std::string& inName, bool inRenameDuplicates,
                 const std::function<bool(const std::function<bool(const char*, std::size_t)>&)>& inWrite,
                 const std::string& inSourceURL, std::optional<std::time_t> inModified)
{
    SResult result;
    result.mName = inName;
    if (inName.empty() || inName.find('/') != std::string::npos || inName == "." || inName == "..")
    {
        result.mError = EINVAL;
        return result;
    }
    // This early test spares a pointless download; the rename at the end decides, since the name
    // may be taken in the meantime.
    if (NameExists(inFolder, inName) && !inRenameDuplicates)
    {
        result.mOutcome = EOutcome::kExists;
        return result;
    }
    const std::string temporary = ".quillfin-" + NewUUIDText() + ".part";
    CFileDescriptor file(
        openat(inFolder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.IsOpen())
    {
        result.mError = errno;
        return result;
    }
    int writeError = 0;
    const bool read = inWrite(
        [&](const char* inBytes, std::size_t inCount)
        {
            // Only the first error is kept, and returning false tells the producer to stop. EIO
            // stands in for an errno of 0, which would read as success.
            if (writeError == 0 && WriteAll(file.Get(), inBytes, inCount) != noErr)
                writeError = errno ? errno : EIO;
            return writeError == 0;
        });
    if (writeError == 0 && !read)
        writeError = EIO;
    if (writeError == 0 && !inSourceURL.empty())
    {
        // The results are ignored, so a file system without extended attributes still gets the
        // file.
        fsetxattr(file.Get(), kOriginURLAttribute, inSourceURL.data(), inSourceURL.size(), 0);
        fsetxattr(file.Get(), kCommentAttribute, inSourceURL.data(), inSourceURL.size(), 0);
    }
    if (writeError == 0 && inModified)
    {
        // The access time is left alone. This has to follow the last write, which would set the
        // modification time again.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {*inModified, 0}};
        futimens(file.Get(), times);
    }
    // Release gives up ownership so that the descriptor is not closed a second time; close can
    // still report a delayed write error.
    if (writeError == 0 && close(file.Release()) != 0)
        writeError = errno;
    if (writeError != 0)
    {
        unlinkat(inFolder, temporary.c_str(), 0);
        result.mError = writeError;
        return result;
    }
    std::string name = inName;
    for (int attempt = 0;; ++attempt)
    {
        const int error = RenameNoReplace(inFolder, temporary, name);
        if (error == 0)
            break;
        // With renaming allowed there are up to nine tries: inName, then eight unique names, each
        // built from inName so that suffixes do not pile up.
        if (error != EEXIST || !inRenameDuplicates || attempt >= 8)
        {
            unlinkat(inFolder, temporary.c_str(), 0);
            if (error == EEXIST)
                result.mOutcome = EOutcome::kExists;
            else
                result.mError = error;
            return result;
        }
        name = UniqueName(inName);
    }
    result.mOutcome = EOutcome::kSaved;
    result.mName = name;
    return result;
}
} // namespace batch_files
