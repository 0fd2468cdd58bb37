/*
 * Hands files and URLs to xdg-open after turning away targets that could run code, and looks up
 * desktop entries in the XDG folders. Both open calls check their target first and then meet in
 * StartXdgOpen, which spawns the program and turns the spawn's error into an OSErr. A file: URL is
 * reduced to a local path so that it faces the same test as a plain path. The lookups put the
 * user's own folder ahead of the system's and stop at the first hit.
 */
#include "DesktopOpen.h"

#include "AsciiText.h"
#include "FSRef.h"
#include "Folders.h"
#include "KeyFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// The local path of a file: URL ("file:///a%20b" or "file://localhost/a"), or "".
std::string PathOfFileURL(const std::string& inURL)
{
    // The caller has matched the five characters of the scheme, so this substr cannot run past the
    // end.
    std::string rest = inURL.substr(5);
    if (rest.rfind("//", 0) == 0)
    {
        // The search starts behind the two slashes, so the host is dropped: "//localhost/a" leaves
        // "/a", and a host with no path leaves "".
        const auto slash = rest.find('/', 2);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // Query and fragment go before the escapes are decoded, so that "%3F" or "%23" inside a name
    // stays part of the name.
    if (const auto end = rest.find_first_of("?#"); end != std::string::npos)
        rest.erase(end);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        // An escape needs two hex digits after the '%'. "%20" gives 2 * 16 + 0 = 32, a space,
        // while "%4" at the end or "%zz" is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && IsHexDigit(rest[i + 1]) && IsHexDigit(rest[i + 2]))
        {
            path += char(HexDigitValue(rest[i + 1]) * 16 + HexDigitValue(rest[i + 2]));
            i += 2;
        }
        else
            path += rest[i];
    }
    return path;
}

OSErr StartXdgOpen(const std::string& inTarget)
{
    const char* arguments[] = {"xdg-open", inTarget.c_str(), nullptr};
    // Success means only that the program was started; how it fares afterwards is not reported
    // back.
    const int error = SpawnDetached(arguments);
    if (error == 0)
        return noErr;
    return error == ENOENT ? fnfErr : ioErr;
}
} // namespace

bool IsUnsafeToOpen(const std::string& inPath)
{
    // The name is tested before the disk is asked, so a ".desktop" name is refused even for a
    // folder or a missing item.
    if (EndsWithNoCase(inPath, ".desktop"))
        return true;
    struct stat info;
    if (::stat(inPath.c_str(), &info) != 0)
        return false;
    // Folders carry execute bits to allow searching them, so they must leave before the bit test
    // at the end.
    if (S_ISDIR(info.st_mode))
        return false;
    // A link may hide the target's name: judge the file it leads to as well.
    if (char* resolved = ::realpath(inPath.c_str(), nullptr))
    {
        const bool desktopFile = EndsWithNoCase(resolved, ".desktop");
        ::free(resolved);
        if (desktopFile)
            return true;
    }
    // One execute bit of the three is enough: mode 0744 is refused, 0644 is not. The bits come
    // from stat, so for a link they are those of its target.
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

int SpawnDetached(const char* const* inArguments)
{
    pid_t child = 0;
    // posix_spawnp returns its error number instead of setting errno, so the result can go
    // straight to the caller.
    const int error = ::posix_spawnp(&child, inArguments[0], nullptr, nullptr,
                                     const_cast<char* const*>(inArguments), environ);
    if (error != 0)
        return error;
    try
    {
        // The process id is captured by value because this function returns while the thread still
        // waits. A signal can interrupt waitpid, hence the loop on EINTR.
        std::thread(
            [child]
            {
                int status = 0;
                while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
                {
                }
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // Without a thread the child stays a zombie until the program ends: harmless.
    }
    return 0;
}

OSErr OpenFileWithDesktop(const std::string& inPath)
{
    if (inPath.empty())
        return paramErr;
    // An absolute path never begins with '-', which xdg-open would take as an option.
    std::string path = inPath;
    // In the working folder "/home/a" the name "-x" becomes "/home/a/-x".
    if (path[0] != '/')
    {
        // With a null buffer getcwd allocates one of the right size, which has to be freed here
        // once its text is copied.
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return ioErr;
        path = std::string(cwd) + "/" + path;
        ::free(cwd);
    }
    // Tested before the refusal below, so a missing file gives fnfErr and not permErr.
    if (::access(path.c_str(), F_OK) != 0)
        return fnfErr;
    if (IsUnsafeToOpen(path))
        return permErr;
    return StartXdgOpen(path);
}

OSErr OpenURLWithDesktop(const std::string& inURL)
{
    if (inURL.empty())
        return paramErr;
    if (inURL[0] == '-')
        return permErr;
    // substr shortens itself for a URL under five characters, and a suffix test on exactly five
    // characters compares them all, so "FILE:" matches too.
    if (EndsWithNoCase(inURL.substr(0, 5), "file:")) // the scheme, in any case
    {
        // The decoded path serves the check alone; xdg-open still receives the URL as it was
        // given. A URL that yields no path cannot be checked and is refused.
        const std::string path = PathOfFileURL(inURL);
        if (path.empty() || IsUnsafeToOpen(path))
            return permErr;
    }
    return StartXdgOpen(inURL);
}

namespace
{
// $XDG_CONFIG_HOME: the folder that holds the program's preferences folder.
std::string ConfigHome()
{
    return ParentPath(FolderPath(kPreferencesFolderType));
}
// $XDG_DATA_HOME, which is also the application-support folder.
std::string DataHome()
{
    return FolderPath(kApplicationSupportFolderType);
}
} // namespace

std::vector<std::string> XdgFolderList(const char* inVariable, const char* inFallback)
{
    const char* value = std::getenv(inVariable);
    // A variable that is set but empty counts as unset.
    std::string list = value && *value ? value : inFallback;
    std::vector<std::string> folders;
    std::size_t start = 0;
    // The last entry ends at list.size(), which puts start one past it and ends the loop.
    // "/a:b:/c" gives "/a" and "/c"; empty and relative entries are dropped.
    while (start <= list.size())
    {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start && list[start] == '/')
            folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

namespace
{

// The first entry of "inKey=a.desktop;b.desktop;" in the [Default Applications]
// group of one mimeapps.list, or "".
std::string DefaultInList(const std::string& inListPath, const std::string& inKey)
{
    const std::optional<KeyFileGroup> defaults = ReadKeyFileGroup(inListPath, "Default Applications");
    if (!defaults)
        return {};
    const auto entry = defaults->find(inKey);
    if (entry == defaults->end())
        return {};
    // Without a ';' find returns npos, and substr then takes the whole value.
    return entry->second.substr(0, entry->second.find(';'));
}
} // namespace

std::string DefaultApplicationFor(const std::string& inMimeType)
{
    // The order decides the answer: configuration folders come before data folders, and within
    // each pair the user's file comes before the system's. A list without an entry for the type
    // passes the question on to the next.
    std::vector<std::string> lists;
    lists.push_back(ConfigHome() + "/mimeapps.list");
    for (const std::string& folder : XdgFolderList("XDG_CONFIG_DIRS", "/etc/xdg"))
        lists.push_back(folder + "/mimeapps.list");
    lists.push_back(DataHome() + "/applications/mimeapps.list");
    for (const std::string& folder : XdgFolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        lists.push_back(folder + "/applications/mimeapps.list");
    for (const std::string& list : lists)
        if (std::string entry = DefaultInList(list, inMimeType); !entry.empty())
            return entry;
    return {};
}

std::string FindDesktopEntry(const std::string& inEntryName)
{
    // A '/' would let the name lead out of the applications folders.
    if (inEntryName.empty() || inEntryName.find('/') != std::string::npos)
        return {};
    std::vector<std::string> folders{DataHome()};
    for (const std::string& folder : XdgFolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.push_back(folder);
    for (const std::string& folder : folders)
    {
        const std::string path = folder + "/applications/" + inEntryName;
        if (::access(path.c_str(), R_OK) == 0)
            return path;
    }
    return {};
}
