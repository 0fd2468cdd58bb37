/*
 * Converts between POSIX paths, HFS paths, FSRef and FSSpec. The path functions work on text
 * alone, except that NormalizePath asks for the working folder when its path is relative. The
 * reference functions build on them and look at the disk with lstat, so a symbolic link stands for
 * itself. An FSSpec becomes an FSRef by having its name checked, its parts joined and the result
 * normalized.
 */
#include "FSRef.h"

#include "FileSystem.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The parts are views into inText, which must outlive them. Empty parts are kept: "a//b" gives
// "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view inText, char inSeparator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = inText.find(inSeparator, start);
        parts.push_back(
            inText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// ':' and '/' trade places between HFS and POSIX names.
std::string SwapSeparators(std::string_view inName)
{
    std::string name(inName);
    // Both characters are exchanged in one pass; replacing one after the other would turn them all
    // into the same one.
    for (char& c : name)
        c = c == ':' ? '/' : (c == '/' ? ':' : c);
    return name;
}

std::string WorkingFolder()
{
    std::vector<char> buffer(PATH_MAX);
    // ERANGE means the buffer is too small, so it is doubled. Any other failure, such as a deleted
    // working folder, falls back to the root.
    while (!::getcwd(buffer.data(), buffer.size()))
    {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}
} // namespace

std::string NormalizePath(std::string_view inPath)
{
    std::string absolute;
    if (inPath.empty() || inPath.front() != '/')
    {
        absolute = WorkingFolder();
        absolute += '/';
    }
    absolute += inPath;
    // These views point into absolute, which must not change until the path is put together below.
    std::vector<std::string_view> kept;
    for (std::string_view part : Split(absolute, '/'))
    {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            // At the root ".." has nothing to remove and is ignored: "/../a/./b" becomes "/a/b".
            // Because only text is considered, "/link/.." is "/" wherever the link leads.
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string path;
    for (std::string_view part : kept)
    {
        path += '/';
        path += part;
    }
    return path.empty() ? "/" : path;
}

std::string_view LastPathComponent(std::string_view inPath)
{
    // Trailing slashes do not count, so "/a/b/" ends in "b". The size test keeps the single "/" of
    // the root.
    while (inPath.size() > 1 && inPath.back() == '/')
        inPath.remove_suffix(1);
    if (inPath == "/")
        return {};
    const std::size_t slash = inPath.rfind('/');
    // The result is a view into the caller's text and lasts no longer than that text.
    return slash == std::string_view::npos ? inPath : inPath.substr(slash + 1);
}

std::string ParentPath(std::string_view inPath)
{
    while (inPath.size() > 1 && inPath.back() == '/')
        inPath.remove_suffix(1);
    if (inPath == "/")
        return {};
    const std::size_t slash = inPath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // A slash at position 0 is the root itself: "/a" has the parent "/", where cutting before the
    // slash would give "".
    return slash == 0 ? "/" : std::string(inPath.substr(0, slash));
}

std::string JoinPath(std::string_view inFolder, std::string_view inName)
{
    std::string path(inFolder);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += inName;
    return path;
}

std::string SpecPath(const FSSpec& inSpec)
{
    // Without a name the spec means its parent folder, and without a parent as well it means the
    // root. This undoes what FSGetFSSpec stores for "/".
    if (inSpec.mName.empty())
        return inSpec.mParent.empty() ? "/" : inSpec.mParent;
    return JoinPath(inSpec.mParent.empty() ? "/" : inSpec.mParent, inSpec.mName);
}

std::optional<std::string> HFSToPOSIXPath(std::string_view inHFSPath)
{
    if (inHFSPath.empty())
        return std::nullopt;
    std::vector<std::string_view> parts = Split(inHFSPath, ':');
    const bool relative = inHFSPath.front() == ':';
    std::string path = relative ? "" : "/";
    // Skip the volume name, or the empty text before a leading ':'.
    for (std::size_t i = 1; i < parts.size(); ++i)
    {
        std::string name;
        if (!parts[i].empty())
            name = SwapSeparators(parts[i]);
        else if (i + 1 < parts.size())
            name = ".."; // "::" climbs one folder
        else
            break; // a trailing ':' marks a folder
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += name;
    }
    return path;
}

std::string POSIXToHFSPath(std::string_view inPOSIXPath)
{
    const bool absolute = !inPOSIXPath.empty() && inPOSIXPath.front() == '/';
    // "/a/b" starts as "Root" and gains ":a" and ":b". A relative path starts empty, so its first
    // ':' marks it as relative.
    std::string path = absolute ? kHFSRootVolumeName : "";
    bool any = false;
    for (std::string_view part : Split(inPOSIXPath, '/'))
    {
        if (part.empty() || part == ".")
            continue;
        path += ':';
        if (part != "..") // ".." becomes an empty name, so "::" climbs
            path += SwapSeparators(part);
        any = true;
    }
    // The root has no parts that would bring a ':', so "/" would end as a bare "Root" without
    // this.
    if (absolute && !any)
        path += ':';
    return path;
}

OSErr FSPathMakeRef(std::string_view inPath, FSRef& outRef, bool* outIsFolder)
{
    // A zero byte would end the path early in the system call, and another item could be found.
    if (inPath.empty() || inPath.find('\0') != std::string_view::npos)
        return bdNamErr;
    std::string path = NormalizePath(inPath);
    if (path.size() > kMaxPathBytes)
        return errFSNameTooLong;
    struct stat info;
    // lstat does not follow a final link, so even a link that leads nowhere gets a reference.
    if (::lstat(path.c_str(), &info) != 0)
        return OSErrFromErrno(errno);
    if (outIsFolder)
        *outIsFolder = S_ISDIR(info.st_mode);
    outRef.mPath = std::move(path);
    return noErr;
}

OSErr FSGetFSSpec(const FSRef& inRef, FSSpec& outSpec)
{
    if (!inRef.IsValid())
        return paramErr;
    struct stat info;
    // The item may have gone since the reference was made, so its existence is checked anew.
    // outSpec is left alone on failure.
    if (::lstat(inRef.mPath.c_str(), &info) != 0)
        return OSErrFromErrno(errno);
    outSpec.mParent = ParentPath(inRef.mPath);
    outSpec.mName = std::string(LastPathComponent(inRef.mPath));
    return noErr;
}

OSErr FSpMakeFSRef(const FSSpec& inSpec, FSRef& outRef)
{
    // Normalizing would quietly resolve a name such as ".." or "a/b" to an item that is not a
    // child of the folder, so it is refused beforehand. An empty name is allowed and means the
    // folder itself.
    if (!inSpec.mName.empty())
        if (const OSErr err = CheckChildName(inSpec.mName); err != noErr)
            return err;
    return FSPathMakeRef(SpecPath(inSpec), outRef);
}
