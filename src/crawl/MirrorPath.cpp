// Names, links and file writes of the download folder's mirror.

#include "MirrorPath.h"

#include "AsciiText.h"
#include "AttributeWriter.h"
#include "CURL.h"
#include "FileReferences.h"
#include "FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio> // snprintf
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mirror
{
namespace
{
void AppendPercentEscaped(std::string& ioText, unsigned char inByte)
{
    static const char kHex[] = "0123456789ABCDEF";
    ioText += '%';
    ioText += kHex[inByte >> 4];
    ioText += kHex[inByte & 15];
}

// FNV-1a: stable from run to run, so a long name keeps its short form in every crawl.
std::uint64_t NameHash(std::string_view inText)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : inText)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The length of the longest prefix of at most inLimit bytes that ends on a
// UTF-8 character boundary (a name cut inside a character would not be UTF-8).
std::size_t CutAtCharacter(std::string_view inText, std::size_t inLimit)
{
    std::size_t cut = inLimit < inText.size() ? inLimit : inText.size();
    while (cut > 0 && cut < inText.size() && (static_cast<unsigned char>(inText[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

std::string ShortenedName(const std::string& inName)
{
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(NameHash(inName)));
    std::string_view extension;
    const std::size_t dot = inName.rfind('.');
    if (dot != std::string::npos && dot > 0 && inName.size() - dot <= 16)
        extension = std::string_view(inName).substr(dot);
    const std::size_t room = kMaxNameBytes - extension.size() - std::char_traits<char>::length(hash);
    std::string name = inName.substr(0, CutAtCharacter(inName, room));
    name += hash;
    name += extension;
    return name;
}

bool IsLinkSafe(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c)
    {
    case '-':
    case '.':
    case '_':
    case '~':
    case '/':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '@':
        return true;
    default:
        return false;
    }
}

// Something at the name that is neither a file nor a folder: a symbolic link, a
// FIFO, a socket or a device, which no save of the crawl made.
bool IsPlanted(int inFolder, const std::string& inName)
{
    struct stat status;
    return ::fstatat(inFolder, inName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

std::string NewTemporaryName()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".quillfin-%016llx.part", static_cast<unsigned long long>(random()));
    return name;
}
} // namespace

std::string PercentDecoded(std::string_view inText)
{
    if (inText.find('%') == std::string_view::npos)
        return std::string(inText);
    std::string decoded;
    decoded.reserve(inText.size());
    for (std::size_t i = 0; i < inText.size(); ++i)
    {
        if (inText[i] == '%' && i + 2 < inText.size() && IsHexDigit(inText[i + 1]) &&
            IsHexDigit(inText[i + 2]))
        {
            decoded += char(HexDigitValue(inText[i + 1]) * 16 + HexDigitValue(inText[i + 2]));
            i += 2;
        }
        else
            decoded += inText[i];
    }
    return decoded;
}

std::string DiskName(std::string_view inDecoded)
{
    std::string name;
    const bool escape = inDecoded.empty() || inDecoded == "." || inDecoded == ".." ||
                        FindAnyOf(inDecoded, std::string_view("/\0", 2)) != std::string_view::npos;
    if (!escape)
        name.assign(inDecoded);
    else if (inDecoded.empty())
        name = "%";
    else
    {
        // Dots are escaped only in "." and "..": elsewhere they are plain bytes, and
        // the name keeps its suffix (a browser reading the file takes its type from it).
        const bool dots = inDecoded == "." || inDecoded == "..";
        for (const char c : inDecoded)
        {
            if (c == '/' || c == '\0' || c == '%' || (c == '.' && dots))
                AppendPercentEscaped(name, static_cast<unsigned char>(c));
            else
                name += c;
        }
    }
    if (name.size() > kMaxNameBytes)
        return ShortenedName(name);
    return name;
}

namespace
{
// Appends a URL component's name on disk (DiskName of it decoded); most need
// neither decoding nor escaping and are appended as they are.
void AppendDiskName(std::string& ioPath, std::string_view inComponent)
{
    if (!inComponent.empty() && inComponent.size() <= kMaxNameBytes && inComponent != "." &&
        inComponent != ".." && FindAnyOf(inComponent, std::string_view("%/\0", 3)) == std::string_view::npos)
        ioPath.append(inComponent);
    else
        ioPath += DiskName(PercentDecoded(inComponent));
}

// The folders a URL's host gives: its name, in lower case (host names are the
// same in any case: one folder for all of them), and its port, if it names one,
// as a folder of its own. An IPv6 literal holds colons of its own: its port
// follows the ']'.
template <class Visit> void ForEachHostFolder(const CURL& inURL, Visit inVisit)
{
    std::string hostText(inURL.mHost.c_str(), inURL.mHost.Length());
    for (char& c : hostText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view host(hostText);
    const std::size_t colon = host.starts_with('[') ? host.find("]:") : host.find(':');
    if (colon == std::string_view::npos)
    {
        inVisit(host);
        return;
    }
    const std::size_t hostEnd = host.starts_with('[') ? colon + 1 : colon;
    inVisit(host.substr(0, hostEnd));
    inVisit(host.substr(hostEnd + 1));
}

// Appends FolderDiskPath(FolderNames(inURL, false)) without the list of names.
void AppendFolderDiskPath(std::string& ioPath, const CURL& inURL)
{
    bool first = true;
    ForEachHostFolder(inURL,
                      [&](std::string_view inFolder)
                      {
                          if (!first)
                              ioPath += '/';
                          first = false;
                          AppendDiskName(ioPath, inFolder);
                      });
    inURL.mPathComponents.ForEach(
        [&](const CURLString& inComponent)
        {
            ioPath += '/';
            AppendDiskName(ioPath, inComponent.View());
        });
}
} // namespace

std::vector<std::string> FolderNames(const CURL& inURL, bool inFlatten)
{
    std::vector<std::string> names;
    ForEachHostFolder(inURL, [&](std::string_view inFolder) { names.emplace_back(inFolder); });
    if (!inFlatten)
        inURL.mPathComponents.ForEach([&](const CURLString& inComponent)
                                      { names.emplace_back(inComponent.c_str(), inComponent.Length()); });
    return names;
}

std::string FolderDiskPath(const std::vector<std::string>& inFolders)
{
    std::string path;
    for (const std::string& folder : inFolders)
    {
        if (!path.empty())
            path += '/';
        AppendDiskName(path, folder);
    }
    return path;
}

std::string LinkFromDiskPath(std::string_view inDiskPath)
{
    std::string link;
    link.reserve(inDiskPath.size());
    for (const char c : inDiskPath)
    {
        if (IsLinkSafe(static_cast<unsigned char>(c)))
            link += c;
        else
            AppendPercentEscaped(link, static_cast<unsigned char>(c));
    }
    return link;
}

std::string RelativeLink(std::string_view inFromFolder, std::string_view inToPath)
{
    // The components of each path ("" has none, "a/" has "a" and ""), walked in step.
    const auto count = [](std::string_view inPath)
    { return inPath.empty() ? 0 : std::size_t(std::count(inPath.begin(), inPath.end(), '/')) + 1; };
    const std::size_t fromCount = count(inFromFolder), toCount = count(inToPath);
    // Shared folders count whole components only; the target's last one is its file.
    std::size_t shared = 0, fromAt = 0, toAt = 0;
    while (shared < fromCount && shared + 1 < toCount)
    {
        const std::size_t fromEnd = std::min(inFromFolder.find('/', fromAt), inFromFolder.size());
        const std::size_t toEnd = std::min(inToPath.find('/', toAt), inToPath.size());
        if (inFromFolder.substr(fromAt, fromEnd - fromAt) != inToPath.substr(toAt, toEnd - toAt))
            break;
        fromAt = fromEnd + 1;
        toAt = toEnd + 1;
        ++shared;
    }
    std::string link;
    link.reserve(3 * (fromCount - shared) + (inToPath.size() - std::min(toAt, inToPath.size())) + 8);
    for (std::size_t i = shared; i < fromCount; ++i)
        link += "../";
    // The rest of the target, its components escaped for a link and joined by '/'.
    for (std::size_t at = toAt; at < inToPath.size(); ++at)
    {
        const auto c = static_cast<unsigned char>(inToPath[at]);
        if (c == '/' || IsLinkSafe(c))
            link += char(c);
        else
            AppendPercentEscaped(link, c);
    }
    return link;
}

std::string RelativeFolderLink(std::string_view inFromFolder, std::string_view inToFolder)
{
    std::string link = RelativeLink(inFromFolder, std::string(inToFolder) + "/x");
    link.pop_back();
    return link;
}

bool LinkDiskPath(std::string_view inFromFolder, std::string_view inLink, std::string& outPath)
{
    const std::string_view path = inLink.substr(0, FindAnyOf(inLink, "?#"));
    const std::size_t scheme = path.find(':');
    if (path.empty() || path.front() == '/' || (scheme != std::string_view::npos && path.find('/') > scheme))
        return false;
    std::vector<std::string> parts;
    const auto add = [&parts](std::string_view inPart, bool inLast)
    {
        if (inPart == "..")
        {
            if (parts.empty())
                return false;
            parts.pop_back();
        }
        else if (inPart != "." && (!inPart.empty() || inLast))
            parts.emplace_back(inPart);
        return true;
    };
    for (std::size_t start = 0; start <= inFromFolder.size() && !inFromFolder.empty();)
    {
        const std::size_t end = std::min(inFromFolder.find('/', start), inFromFolder.size());
        parts.emplace_back(inFromFolder.substr(start, end - start));
        start = end + 1;
    }
    // The link's segments are decoded one by one: an escaped "/" stays in its name.
    for (std::size_t start = 0; start <= path.size();)
    {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (!add(PercentDecoded(path.substr(start, end - start)), end == path.size()))
            return false;
        start = end + 1;
    }
    outPath.clear();
    for (const std::string& part : parts)
    {
        if (!outPath.empty())
            outPath += '/';
        outPath += part;
    }
    return true;
}

std::string FileDiskPath(const CURL& inURL, std::string_view inFallbackName)
{
    std::string path;
    path.reserve(std::size_t(inURL.mURLText.Length()) + 16);
    AppendFolderDiskPath(path, inURL);
    path += '/';
    const std::string_view name = inURL.mFileNameWithArgs.View();
    if (!name.empty())
        AppendDiskName(path, name);
    else
        path += DiskName(inFallbackName.empty() ? std::string_view(kIndexName) : inFallbackName);
    return path;
}

CFolder::~CFolder()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

OSErr CFolder::OpenPath(const std::string& inPath)
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
    mDescriptor = ::open(inPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mDescriptor < 0)
        return OSErrFromErrno(errno);
    mPath = NormalizePath(inPath);
    return noErr;
}

OSErr CFolder::Open(const char* inBasePath, const std::vector<std::string>& inFolders, bool inCreate)
{
    if (!inBasePath || !*inBasePath)
        return fnfErr;
    // The base folder is made only when it is missing: every save opens it.
    OSErr err = OpenPath(inBasePath);
    if (err != noErr && inCreate)
    {
        std::error_code error;
        std::filesystem::create_directories(inBasePath, error);
        err = OpenPath(inBasePath);
    }
    if (err != noErr)
        return err;
    if (OpenBeneath(inFolders))
        return noErr;
    for (const std::string& folder : inFolders)
    {
        const std::string name = DiskName(PercentDecoded(folder));
        // O_NOFOLLOW: a symbolic link planted in the mirror is never walked through.
        int child = ::openat(mDescriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A link, FIFO or other special file planted where a folder goes is the
        // mirror's to replace: it gives way to the folder (a file of a page stays).
        if (child < 0 && (errno == ELOOP || errno == ENOTDIR) && inCreate && IsPlanted(mDescriptor, name))
        {
            if (::unlinkat(mDescriptor, name.c_str(), 0) != 0)
                return OSErrFromErrno(errno);
            errno = ENOENT;
        }
        if (child < 0 && errno == ENOENT && inCreate)
        {
            if (::mkdirat(mDescriptor, name.c_str(), 0777) != 0 && errno != EEXIST)
                return OSErrFromErrno(errno);
            child = ::openat(mDescriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (child < 0)
            return errno == ELOOP || errno == ENOTDIR ? OSErr(errFSNotAFolder) : OSErrFromErrno(errno);
        ::close(mDescriptor);
        mDescriptor = child;
        mPath = JoinPath(mPath, name);
    }
    return noErr;
}

// The common case in one step: every component there already as a folder, with
// no link on the way (the kernel refuses any, and anything leading above the
// base). Whatever else the components meet (a missing one, a link, a file) is
// left to the walk one component at a time, which makes or replaces them.
bool CFolder::OpenBeneath(const std::vector<std::string>& inFolders)
{
    if (inFolders.empty())
        return false;
    // Disk names are never empty, "." or "..", and hold no '/'.
    const std::string relative = FolderDiskPath(inFolders);
    struct open_how how
    {
    };
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // Kernels before 5.6 answer ENOSYS: the walk does it all there.
    const auto child = int(::syscall(SYS_openat2, mDescriptor, relative.c_str(), &how, sizeof how));
    if (child < 0)
        return false;
    ::close(mDescriptor);
    mDescriptor = child;
    mPath = JoinPath(mPath, relative);
    return true;
}

FSRef CFolder::ChildRef(std::string_view inDiskName) const
{
    return FSRef{JoinPath(mPath, inDiskName)};
}

OSErr CFolder::FindFile(std::string_view inDiskName, FSRef& outFile) const
{
    struct stat status;
    if (::fstatat(mDescriptor, std::string(inDiskName).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode))
        return fnfErr;
    outFile = ChildRef(inDiskName);
    return noErr;
}

OSErr CFolder::WriteFile(const std::string& inDiskName, bool inOverwrite, const Fill& inFill,
                         FSRef& outFile) const
{
    // Only a file or a folder is kept: a link, FIFO or device planted at the
    // name is replaced by the rename below, never opened or followed.
    struct stat status;
    const bool exists = ::fstatat(mDescriptor, inDiskName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    const bool planted = exists && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    if (!inOverwrite && exists && !planted)
    {
        outFile = ChildRef(inDiskName);
        return dupFNErr;
    }
    std::string temporary;
    int file = -1;
    for (int attempt = 0; attempt < 8 && file < 0; ++attempt)
    {
        temporary = NewTemporaryName();
        file = ::openat(mDescriptor, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        if (file < 0 && errno != EEXIST)
            break;
    }
    if (file < 0)
        return OSErrFromErrno(errno);
    OSErr err = inFill(file, temporary);
    if (::close(file) != 0 && err == noErr)
        err = OSErrFromErrno(errno);
    // The rename replaces a file or a symbolic link there, never what a link points at.
    if (err == noErr && ::renameat2(mDescriptor, temporary.c_str(), mDescriptor, inDiskName.c_str(),
                                    inOverwrite || planted ? 0 : RENAME_NOREPLACE) != 0)
        err = errno == EEXIST ? OSErr(dupFNErr) : OSErrFromErrno(errno);
    if (err != noErr)
    {
        ::unlinkat(mDescriptor, temporary.c_str(), 0);
        return err;
    }
    outFile = ChildRef(inDiskName);
    return noErr;
}

OSErr SetSavedFileInfo(int inFile, SInt64 inMacSeconds, std::string_view inURL, OSType inCreator,
                       OSType inType)
{
    CAttributeWriter* writer = CAttributeWriter::Current();
    if (!writer || !writer->Add(inFile, inURL, inCreator, inType))
        SetSavedFileAttributes(inFile, inURL, inCreator, inType);
    if (inMacSeconds <= 0)
        return noErr;
    struct timespec times[2];
    times[0].tv_sec = time_t(inMacSeconds - kMacEpochOffset);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::futimens(inFile, times) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}
} // namespace mirror

OSErr MakeMirrorFolder(const char* inBasePath, const std::vector<std::string>& inFolders, FSRef& outFolder)
{
    mirror::CFolder folder;
    if (const OSErr err = folder.Open(inBasePath, inFolders, true))
        return err;
    outFolder = FSRef{folder.Path()};
    return noErr;
}

OSErr MakeMirrorFileRef(bool inCreate, bool inOverwrite, const char* inBasePath,
                        const std::vector<std::string>& inFolders, std::string& ioName, OSType inCreator,
                        OSType inType, FSRef& outFile)
{
    mirror::CFolder folder;
    if (const OSErr err = folder.Open(inBasePath, inFolders, inCreate))
        return err;
    ioName = mirror::DiskName(ioName.empty() ? std::string(mirror::kIndexName) : ioName);
    if (!inCreate)
        return folder.FindFile(ioName, outFile);
    return folder.WriteFile(
        ioName, inOverwrite,
        [&](int inFile, const std::string&)
        { return mirror::SetSavedFileInfo(inFile, 0, {}, inCreator, inType); },
        outFile);
}

bool FindMirrorFileRef(const char* inBasePath, const std::vector<std::string>& inFolders, std::string& ioName,
                       FSRef& outFile)
{
    return MakeMirrorFileRef(false, false, inBasePath, inFolders, ioName, 0, 0, outFile) == noErr;
}
