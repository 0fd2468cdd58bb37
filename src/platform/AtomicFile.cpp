/*
 * Replaces a file in one step: the new bytes are built up in a hidden temporary beside it, given
 * the old file's mode and user attributes, flushed, and renamed into place. The order matters,
 * since the rename is the moment other programs see the change and everything that can spoil the
 * content has to come before it.
 */
#include "AtomicFile.h"

#include "PosixIO.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
// Copies the user.* attributes of one open file to another. Best effort: a file
// system without user attributes simply has none to copy.
void CopyUserAttributes(int inFrom, int inTo)
{
    const ssize_t size = ::flistxattr(inFrom, nullptr, 0);
    if (size <= 0)
        return;
    // The extra zero byte ends the last name even if the list came back cut short.
    std::vector<char> names(std::size_t(size) + 1, '\0');
    const ssize_t got = ::flistxattr(inFrom, names.data(), names.size() - 1);
    if (got <= 0)
        return;
    for (const char* name = names.data(); name < names.data() + got; name += std::strlen(name) + 1)
    {
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        const ssize_t valueSize = ::fgetxattr(inFrom, name, nullptr, 0);
        if (valueSize < 0)
            continue;
        // One byte more than needed, because a size of 0 would make fgetxattr report the length
        // again instead of reading an empty value.
        std::vector<char> value(std::size_t(valueSize) + 1);
        const ssize_t valueGot = ::fgetxattr(inFrom, name, value.data(), value.size());
        if (valueGot >= 0)
            ::fsetxattr(inTo, name, value.data(), std::size_t(valueGot), 0);
    }
}
} // namespace

mode_t CurrentUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re"))
    {
        char line[256];
        unsigned value = 0;
        bool found = false;
        // The field is octal: a line with 0022 gives 022, and a new file then gets 0666 & ~022 =
        // 0644.
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        if (found)
            return mode_t(value);
    }
    return 022;
}

OSErr WriteFileAtomically(const std::string& inPath, const void* inBytes, SInt64 inCount, mode_t inMode)
{
    if (inPath.empty() || inCount < 0 || (inCount > 0 && !inBytes))
        return paramErr;
    // A symbolic link (a user's dotfiles, say) stays a link: its target is replaced.
    std::string path = inPath;
    struct stat linkInfo;
    if (::lstat(inPath.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode))
        if (char* target = ::realpath(inPath.c_str(), nullptr))
        {
            path = target;
            ::free(target);
        }
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in a slash names no file.
    if (name.empty())
        return bdNamErr;
    // The temporary shares the target's folder because rename cannot cross file systems:
    // "notes.txt" gives "./.notes.txt.XXXXXX".
    std::string temporary = folder + (folder.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";
    const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0)
        return OSErrFromErrno(errno);

    // Takes errno by value, since close and unlink may overwrite it before it is converted.
    auto fail = [&](int inErrno) {
        ::close(file);
        ::unlink(temporary.c_str());
        return OSErrFromErrno(inErrno);
    };

    mode_t mode = inMode == kModeFromUmask ? mode_t(0666 & ~CurrentUmask()) : inMode;
    if (const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); old >= 0)
    {
        struct stat info;
        if (inMode == kModeFromUmask && ::fstat(old, &info) == 0)
            mode = info.st_mode & 07777;
        CopyUserAttributes(old, file);
        ::close(old);
    }
    // mkostemp creates the file as 0600, and fchmod, unlike open, is not narrowed by the umask.
    if (::fchmod(file, mode) != 0)
        return fail(errno);

    const char* p = static_cast<const char*>(inBytes);
    SInt64 left = inCount;
    while (left > 0)
    {
        const long written = PlatformWrite(file, p, std::size_t(left));
        // Zero bytes written leaves errno unset and would loop forever, so it counts as EIO.
        if (written <= 0)
            return fail(written < 0 ? errno : EIO);
        p += written;
        left -= written;
    }
    // Flushed before the rename, or a crash could leave the name pointing at data that never
    // reached the disk.
    if (::fsync(file) != 0)
        return fail(errno);
    if (::close(file) != 0)
    {
        ::unlink(temporary.c_str());
        return OSErrFromErrno(errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        return OSErrFromErrno(error);
    }
    // The rename itself reaches the disk only with its folder.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    // The new file is already in place here, so a failed folder flush is not reported.
    return noErr;
}
