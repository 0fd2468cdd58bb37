#include "CDirectoryIterator.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
struct Entry
{
    std::string name;
    bool isFolder;
};

// Reads a folder's entries in the file system's order. The folder is closed before
// its entries are handled, so a deep tree never holds more than one open folder.
int ListEntries(const std::string& inFolder, std::vector<Entry>& outEntries)
{
    outEntries.clear();
    DIR* folder = ::opendir(inFolder.c_str());
    if (!folder)
        return errno;
    const int descriptor = ::dirfd(folder);
    int error = 0;
    for (;;)
    {
        errno = 0;
        const dirent* item = ::readdir(folder);
        if (!item)
        {
            error = errno;
            break;
        }
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        bool isFolder = item->d_type == DT_DIR;
        if (item->d_type == DT_UNKNOWN)
        {
            // Some file systems do not fill the type: ask, without following a link.
            struct stat info;
            isFolder =
                ::fstatat(descriptor, item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        outEntries.push_back(Entry{item->d_name, isFolder});
    }
    ::closedir(folder);
    return error;
}

// A folder that vanished or cannot be read is left out rather than ending the walk.
bool IsSkippable(int inErrno)
{
    return inErrno == EACCES || inErrno == EPERM || inErrno == ENOENT || inErrno == ENOTDIR;
}
} // namespace

OSErr CDirectoryIterator::Iterate()
{
    mStop = false;
    return IterateFolder(mFolder);
}

OSErr CDirectoryIterator::IterateFolder(const FSRef& inFolder)
{
    // An explicit stack of pending folders: each level keeps its entries and the
    // index of the next one, so the depth of a tree is not limited by the stack.
    struct Level
    {
        std::string path;
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> levels(1);
    levels[0].path = inFolder.mPath;
    if (const int error = ListEntries(levels[0].path, levels[0].entries))
        return OSErrFromErrno(error);

    while (!levels.empty())
    {
        Level& level = levels.back();
        if (level.next >= level.entries.size())
        {
            levels.pop_back();
            continue;
        }
        const Entry& entry = level.entries[level.next++];
        std::string path = level.path;
        if (path.empty() || path.back() != '/')
            path += '/';
        path += entry.name;
        HandleItem(FSRef{path});
        if (mStop)
            return noErr;
        if (!entry.isFolder)
            continue;
        Level child;
        child.path = std::move(path);
        if (const int error = ListEntries(child.path, child.entries))
        {
            if (IsSkippable(error))
                continue;
            return OSErrFromErrno(error);
        }
        levels.push_back(std::move(child)); // invalidates level and entry
    }
    return noErr;
}

void CDirectoryIterator::HandleItem(const FSRef&)
{
    ++mItemCount;
}
