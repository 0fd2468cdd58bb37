/*
 * Turns a folder type into a path and, on request, into an FSRef of a folder that exists.
 * FolderPath picks the rule for each type; its helpers consult the environment, user-dirs.dirs and
 * the password database afresh at each call, so a changed variable counts at once. Only the
 * temporary folder is remembered between calls, under a lock. FSFindFolder puts FolderPath and
 * CreateFolderPath together.
 */
#include "Folders.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr char kProgramFolderName[] = "Quillfin";

std::string AbsoluteVariable(const char* inName)
{
    const char* value = std::getenv(inName);
    return (value && value[0] == '/') ? std::string(value) : std::string();
}

std::string BaseFolder(const char* inVariable, const char* inDefaultUnderHome)
{
    std::string folder = AbsoluteVariable(inVariable);
    return folder.empty() ? JoinPath(HomeFolderPath(), inDefaultUnderHome) : folder;
}

// One XDG user folder from user-dirs.dirs: lines such as XDG_DOWNLOAD_DIR="$HOME/Downloads".
std::string UserFolder(const char* inKey, const char* inDefaultName)
{
    const std::string home = HomeFolderPath();
    std::ifstream file(JoinPath(BaseFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
    const std::string prefix = std::string(inKey) + "=\"";
    std::string line;
    while (std::getline(file, line))
    {
        // A line holding just the prefix also ends in a quote; the length test keeps that opening
        // quote from counting as the closing one.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 ||
            line.back() != '"')
            continue;
        // With home /home/u, the 34 characters of XDG_DOWNLOAD_DIR="$HOME/Downloads" lose the 18
        // of the prefix and the last quote; the 15 left become /home/u/Downloads.
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // Only absolute paths count; "$HOME/" alone means the folder is switched off.
        if (!value.empty() && value[0] == '/' && NormalizePath(value) != NormalizePath(home))
            return value;
    }
    return JoinPath(home, inDefaultName);
}

// The private temporary folder: one per process and $TMPDIR, made on first use.
std::string TemporaryFolder()
{
    static std::mutex sLock;
    static std::string sBase, sFolder;
    std::string base = AbsoluteVariable("TMPDIR");
    if (base.empty())
        base = "/tmp";
    std::lock_guard<std::mutex> hold(sLock);
    struct stat info;
    // Reused only while $TMPDIR is unchanged and the folder still stands; lstat refuses a symbolic
    // link put in its place.
    if (base == sBase && !sFolder.empty() && ::lstat(sFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return sFolder;
    std::string pattern = JoinPath(base, "quillfin-XXXXXX");
    // mkdtemp fills in the X's in place, so pattern then holds the real name. On failure the
    // remembered pair stays as it was.
    if (!::mkdtemp(pattern.data()))
        return {};
    sBase = base;
    sFolder = pattern;
    return sFolder;
}
} // namespace

std::string HomeFolderPath()
{
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    // The entry's strings lie in buffer, so pw_dir must be copied into the result before buffer
    // goes.
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string FolderPath(OSType inFolderType)
{
    switch (inFolderType)
    {
    case kApplicationSupportFolderType:
        return BaseFolder("XDG_DATA_HOME", ".local/share");
    case kPreferencesFolderType:
        return JoinPath(BaseFolder("XDG_CONFIG_HOME", ".config"), kProgramFolderName);
    case kCachedDataFolderType:
        return JoinPath(BaseFolder("XDG_CACHE_HOME", ".cache"), kProgramFolderName);
    case kTemporaryFolderType:
        return TemporaryFolder();
    case kDownloadsFolderType:
        return UserFolder("XDG_DOWNLOAD_DIR", "Downloads");
    case kDesktopFolderType:
        return UserFolder("XDG_DESKTOP_DIR", "Desktop");
    case kDocumentsFolderType:
        return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
    case kPicturesFolderType:
        return UserFolder("XDG_PICTURES_DIR", "Pictures");
    case kTrashFolderType:
        return JoinPath(BaseFolder("XDG_DATA_HOME", ".local/share"), "Trash");
    default:
        return {};
    }
}

OSErr CreateFolderPath(const std::string& inPath)
{
    const std::string path = NormalizePath(inPath);
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? noErr : dupFNErr;
    // Parents come first: for /home/u/.cache/Quillfin without .cache, the inner call makes .cache
    // and stops at /home/u, which exists. The test for "/" ends the recursion at the root.
    if (path != "/")
        if (const OSErr err = CreateFolderPath(ParentPath(path)); err != noErr)
            return err;
    // Another thread or process may have made the folder since the stat, so EEXIST is no error.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return OSErrFromErrno(errno);
    return noErr;
}

OSErr FSFindFolder(SInt16, OSType inFolderType, bool inCreate, FSRef& outRef)
{
    const std::string path = FolderPath(inFolderType);
    // An unknown type and a failed mkdtemp both give an empty path; the type tells them apart.
    if (path.empty())
        return inFolderType == kTemporaryFolderType ? ioErr : paramErr;
    if (inCreate)
        if (const OSErr err = CreateFolderPath(path); err != noErr)
            return err;
    // Filled locally first, so outRef is left alone on each error.
    FSRef found;
    if (const OSErr err = FSPathMakeRef(path, found); err != noErr)
        return err;
    // A standard folder may well be a symbolic link to one elsewhere.
    struct stat info;
    if (::stat(found.mPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return errFSNotAFolder;
    outRef = std::move(found);
    return noErr;
}
