/*
 * Sits on top of the FSRef layer and adds the program's own rules: where its support and
 * preferences folders live, how a folder is listed or a path split into names, and how far file
 * permissions may be widened. Callers pass an FSRef, an FSSpec or a path and get back an OSErr, a
 * truth value or a plain result. Both writing functions end in OverwriteDataFork, so a file is
 * replaced as a whole. Nothing is remembered between calls; the file system is the only shared
 * state.
 */
#include "FileUtilities.h"

#include "FileReferences.h"
#include "FileSystem.h"
#include "Folders.h"
#include "LaunchServices.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char kVendorFolderName[] = "Varnock Software";
constexpr char kAppFolderName[] = "Quillfin";
constexpr char kLogFileName[] = "Quillfin.log";

// The process's umask, read without changing it (changing it is not thread-safe).
mode_t CurrentUmask()
{
    // This value stays in force when the status file cannot be opened or holds no Umask line.
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re"))
    {
        char line[256];
        unsigned value = 0;
        // The kernel prints the mask in octal, hence %o: "Umask: 0077" gives 077.
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1)
            {
                mask = mode_t(value);
                break;
            }
        std::fclose(status);
    }
    return mask;
}

// Where a new file's permissions stop: what 0666 less the umask allows.
mode_t NewFileMode()
{
    // For example, umask 022 gives 0644 and umask 077 gives 0600.
    return mode_t(0666 & ~CurrentUmask());
}

} // namespace

bool FindAppSupportFolder(FSRef& outFolder)
{
    FSRef support;
    if (FSFindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, support) != noErr)
        return false;
    const std::string folder = JoinPath(JoinPath(support.mPath, kVendorFolderName), kAppFolderName);
    if (CreateFolderPath(folder) != noErr)
        return false;
    return FSPathMakeRef(folder, outFolder) == noErr;
}

// Looking for the log creates the support folder as a side effect; when the log cannot be found,
// nothing is opened.
void ShowLogFile()
{
    FSRef folder, log;
    if (FindAppSupportFolder(folder) && FSPathMakeRef(JoinPath(folder.mPath, kLogFileName), log) == noErr)
        OpenWithLaunchServices(log);
}

OSErr MigratePreferencesItem()
{
    FSRef preferences;
    const OSErr error = FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, preferences);
    if (error != noErr)
        return error;
    const std::string target = JoinPath(preferences.mPath, kAppFolderName);
    struct stat info;
    // lstat does not follow links, so even a dangling link under the target name counts as present
    // and stops the migration.
    if (::lstat(target.c_str(), &info) == 0)
        return noErr;
    FSRef newest, found;
    // Versions run from oldest to newest and each hit replaces the last: with 4.0.1 and 4.0.3
    // present, 4.0.3 is renamed and 4.0.1 stays where it is.
    for (const char* version : {"4.0.1", "4.0.2", "4.0.3"})
        if (GetChildRef(preferences, (std::string(kAppFolderName) + " " + version).c_str(), found))
            newest = found;
    if (newest.IsValid())
        RenameItem(newest, kAppFolderName);
    return noErr;
}

// The caller releases the result. An invalid reference, a failed read and an empty file all give
// empty data, so the caller cannot tell them apart.
CFMutableDataRef ReadFileToData(const FSRef& inFile)
{
    CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
    if (!data || !inFile.IsValid())
        return data;
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (ReadWholeFile(inFile.mPath, bytes, count) == noErr && count > 0)
        CFDataAppendBytes(data, reinterpret_cast<const UInt8*>(bytes.get()), CFIndex(count));
    return data;
}

OSErr WriteDataToFile(CFDataRef inData, const FSRef& inFile)
{
    if (!inData || !inFile.IsValid())
        return paramErr;
    return OverwriteDataFork(inFile, CFDataGetBytePtr(inData), SInt64(CFDataGetLength(inData)));
}

// The caller frees the array with delete[]. For an invalid reference outCount is not touched.
char* ReadDataForkBytes(const FSRef& inFile, SInt64* outCount)
{
    return inFile.IsValid() ? ReadWholeDataFork(inFile, outCount) : nullptr;
}

// Overwrites from the start and never shortens the file: 4 new bytes over 10 old ones leave 10, of
// which the last 6 are old, while 10 over 4 leave the 10 new ones.
OSErr WriteDataForkBytes(const FSRef& inFile, const void* inBytes, SInt64 inCount)
{
    if (!inFile.IsValid() || inCount < 0 || (inCount > 0 && !inBytes))
        return paramErr;
    SInt64 oldCount = 0;
    std::unique_ptr<char[]> old(ReadWholeDataFork(inFile, &oldCount));
    // An empty file still yields an array holding its NUL, so null means the read failed, whatever
    // the cause.
    if (!old)
        return fnfErr;
    // The new bytes over the start of the old content, written as one new file.
    std::vector<char> bytes(std::size_t(std::max(oldCount, inCount)));
    if (oldCount > 0)
        std::memcpy(bytes.data(), old.get(), std::size_t(oldCount));
    if (inCount > 0)
        std::memcpy(bytes.data(), inBytes, std::size_t(inCount));
    return OverwriteDataFork(inFile, bytes.data(), SInt64(bytes.size()));
}

// Appends to the list without clearing it, in the order readdir delivers, which is not sorted.
OSErr ListFolderItems(const FSRef& inFolder, CFSRefList& ioList, bool inFilesOnly)
{
    DIR* folder = ::opendir(inFolder.mPath.c_str());
    if (!folder)
        return OSErrFromErrno(errno);
    // Items are gathered here first, so a read error halfway leaves the caller's list as it was.
    std::vector<FSRef> items;
    OSErr error = noErr;
    for (;;)
    {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry)
        {
            error = OSErrFromErrno(errno);
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        FSRef item{JoinPath(inFolder.mPath, entry->d_name)};
        if (inFilesOnly && IsContainer(item))
            continue;
        items.push_back(std::move(item));
    }
    ::closedir(folder);
    if (error != noErr)
        return error;
    for (FSRef& item : items)
        ioList.Append(std::move(item));
    return noErr;
}

OSErr ListAllFolderItems(const FSRef& inFolder, CFSRefList& ioList)
{
    return ListFolderItems(inFolder, ioList, false);
}

// A symbolic link to a folder is not a container, because lstat looks at the link itself;
// files-only listings therefore include such links.
bool IsContainer(const FSRef& inItem)
{
    struct stat info;
    return inItem.IsValid() && ::lstat(inItem.mPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The list is emptied first, so it is empty after an error. For a file /home/docs/a.txt it
// receives the root volume name, "home" and "docs"; if the last item is a folder, its name is
// added too.
OSErr GetPathComponents(const FSRef& inItem, CFixedStringList& outComponents)
{
    outComponents.Clear();
    struct stat info;
    if (!inItem.IsValid() || ::lstat(inItem.mPath.c_str(), &info) != 0)
        return inItem.IsValid() ? OSErrFromErrno(errno) : OSErr(paramErr);
    const std::string path = NormalizePath(inItem.mPath);
    // The folders from the root down; the item's own name only when it is a folder.
    std::string folders = S_ISDIR(info.st_mode) ? path : ParentPath(path);
    outComponents.Append(kHFSRootVolumeName);
    // Skips the leading '/'. For the root itself the loop never runs, leaving just the volume
    // name.
    std::size_t start = 1;
    while (start < folders.size())
    {
        std::size_t end = folders.find('/', start);
        if (end == std::string::npos)
            end = folders.size();
        outComponents.Append(UTF8ToProgramText(std::string_view(folders).substr(start, end - start)).c_str());
        start = end + 1;
    }
    return noErr;
}

void ReverseStringList(CFixedStringList& ioList)
{
    if (ioList.Count() < 2)
        return;
    std::vector<CFixedString256> items;
    for (const CFixedString256& item : ioList)
        items.push_back(item);
    ioList.Clear();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        ioList.Append(*it);
}

// Permission bits are only added, never removed: with umask 022 a 0600 file becomes 0644 and a
// 0755 file stays 0755. The owner gets read and write whatever the umask. Both stat and chmod
// follow links, so the target of a link is changed.
OSErr MakeReadWriteForAll(const FSRef& inItem)
{
    struct stat info;
    if (!inItem.IsValid() || ::stat(inItem.mPath.c_str(), &info) != 0)
        return inItem.IsValid() ? OSErrFromErrno(errno) : OSErr(paramErr);
    // Others get what the user's umask lets every new file give them, never more:
    // a downloaded file must not become writable by every account.
    const mode_t mode = (info.st_mode & 07777) | NewFileMode() | S_IRUSR | S_IWUSR;
    if (::chmod(inItem.mPath.c_str(), mode) != 0)
        return OSErrFromErrno(errno);
    return noErr;
}

OSErr MakeFSSpecReadWriteForAll(const FSSpec& inItem)
{
    FSRef item;
    if (const OSErr error = FSpMakeFSRef(inItem, item); error != noErr)
        return error;
    return MakeReadWriteForAll(item);
}

void GetTypeAndCreator(const FSSpec& inFile, OSType& outType, OSType& outCreator)
{
    const FSRef file{SpecPath(inFile)};
    GetFileType(file, outType);
    GetFileCreator(file, outCreator);
}

// An unreadable date is reported as 0.
UInt32 GetFSSpecModificationDate(const FSSpec& inFile)
{
    UInt32 seconds = 0;
    return GetModificationDate(FSRef{SpecPath(inFile)}, seconds) == noErr ? seconds : 0;
}

// With a null or empty name the dates are set on the folder itself.
OSErr SetItemDatesByName(const char* inFolderPath, const char* inName, UInt32 inModificationDate,
                         UInt32 inCreationDate)
{
    if (!inFolderPath || !*inFolderPath)
        return paramErr;
    std::string path = inFolderPath;
    if (inName && *inName)
    {
        // The name is checked before it is joined to the path, so a refused name never becomes
        // part of it.
        if (const OSErr error = CheckChildName(inName); error != noErr)
            return error;
        path = JoinPath(path, ProgramTextToUTF8(inName));
    }
    return SetItemDates(FSRef{path}, inModificationDate, inCreationDate);
}
