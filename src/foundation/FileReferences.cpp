/*
 * Carries out file operations on FSRefs, which hold a path, through POSIX calls and answers with
 * OSErr codes. Names come as program text or as CFStrings; both are turned into disk names first
 * and then share LookupDiskChild, CreateDiskFile and CreateDiskFolder. Type, creator, comment and
 * origin URL are kept as user attributes of the item. A reference follows the path and not the
 * item, so RenameItem and MoveItem rewrite the one they are given while other copies keep the old
 * path. For the same reason many functions begin with StatItem, to learn whether the item is still
 * there.
 */
#include "FileReferences.h"

#include "CoreFoundation.h"
#include "ExtendedAttributes.h"
#include "FileSystem.h"
#include "PosixIO.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <stdio.h> // renameat2
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The existence check of the functions below. lstat describes a symbolic link itself, so a link
// whose target is gone still counts as an item.
OSErr StatItem(const FSRef& inRef, struct stat& outInfo)
{
    if (!inRef.IsValid())
        return paramErr;
    if (::lstat(inRef.mPath.c_str(), &outInfo) != 0)
        return OSErrFromErrno(errno);
    return noErr;
}

// A CFString name as the file system's bytes; false for a lone surrogate.
bool DiskNameOf(CFStringRef inName, std::string& outName)
{
    return inName && UTF16ToUTF8(inName->Characters(), outName);
}

// The child of a folder, by its name on disk.
OSErr LookupDiskChild(const FSRef& inFolder, const std::string& inName, FSRef& outRef)
{
    if (!inFolder.IsValid())
        return paramErr;
    // Checked before joining, so that a refused name never becomes part of a path.
    if (const OSErr err = CheckChildName(inName); err != noErr)
        return err;
    const std::string path = JoinPath(inFolder.mPath, inName);
    if (path.size() > kMaxPathBytes)
        return errFSNameTooLong;
    struct stat info;
    // Anything that occupies the name counts, a dangling link included, since creating there would
    // fail as well.
    if (::lstat(path.c_str(), &info) == 0)
    {
        outRef.mPath = path;
        return noErr;
    }
    const int error = errno;
    if (error != ENOENT)
        return OSErrFromErrno(error);
    // No child, or no folder to look in: only the first is "not found".
    if (!IsExistingFolder(inFolder.mPath))
        return dirNFErr;
    // The create functions take this code as leave to go on: the folder is there and the name is
    // free. Other failures must keep codes of their own.
    return fnfErr;
}

// An item already there is handed back with noErr and left as it is, so success does not mean that
// the file is new, nor that the item is a file.
OSErr CreateDiskFile(const FSRef& inFolder, const std::string& inName, FSRef& outRef)
{
    FSRef child;
    const OSErr found = LookupDiskChild(inFolder, inName, child);
    if (found != fnfErr)
    {
        if (found == noErr)
            outRef = child;
        return found;
    }
    const std::string path = JoinPath(inFolder.mPath, inName);
    // O_EXCL refuses whatever took the name since the lookup, so another's file is neither opened
    // nor emptied. The process's umask narrows the 0666.
    const CFileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.IsOpen() && errno != EEXIST) // EEXIST: made meanwhile, which is as good
        return OSErrFromErrno(errno);
    outRef.mPath = path;
    return noErr;
}

OSErr CreateDiskFolder(const FSRef& inFolder, const std::string& inName, FSRef& outRef)
{
    FSRef child;
    OSErr err = LookupDiskChild(inFolder, inName, child);
    if (err == fnfErr)
    {
        // The lookup fills child only when it finds something, so the path is set here for mkdir
        // and for the check at the end.
        child.mPath = JoinPath(inFolder.mPath, inName);
        err =
            ::mkdir(child.mPath.c_str(), 0777) == 0 || errno == EEXIST ? OSErr(noErr) : OSErrFromErrno(errno);
    }
    if (err != noErr)
        return err;
    // Set before the last test: with errFSNotAFolder the caller still gets the reference to the
    // item in the way.
    outRef = child;
    // A file in the way is no folder, though its name was found.
    return IsExistingFolder(child.mPath) ? noErr : errFSNotAFolder;
}

// Drops the last character: a whole UTF-8 sequence from UTF-8 text, else one byte.
void DropLastCharacter(std::string& ioText)
{
    // Tested before the pop, which can itself cut a sequence and make valid text invalid.
    const bool utf8 = IsValidUTF8(ioText);
    // The text must not be empty here; FitName gives up on an empty base before it calls.
    ioText.pop_back();
    if (utf8)
        while (!ioText.empty() && (static_cast<unsigned char>(ioText.back()) & 0xC0) == 0x80)
            ioText.pop_back();
    if (utf8 && !ioText.empty() && static_cast<unsigned char>(ioText.back()) >= 0xC0)
        ioText.pop_back(); // a lead byte left without its continuation
}

// base + separator + rest with the base shortened until the name fits 255 bytes,
// both as it is and on disk (inProgramText: as ProgramTextToUTF8 writes it). The
// separator goes when nothing is left of the base, unless inKeepSeparator.
std::optional<std::string> FitName(std::string inBase, std::string_view inSeparator, std::string_view inRest,
                                   bool inProgramText, bool inKeepSeparator)
{
    // Cuts only the base, so the unique part and the extension survive whole. With the separator "
    // - " and a rest of 40 bytes, a plain base of 250 bytes shrinks to 212, as 212 + 3 + 40 = 255.
    for (;;)
    {
        std::string name = inBase;
        if (!inBase.empty() || inKeepSeparator)
            name += inSeparator;
        name += inRest;
        // A character that is one byte in program text can take several on disk, so a name may fit
        // in one form and not in the other.
        const std::size_t diskSize = inProgramText ? ProgramTextToUTF8(name).size() : name.size();
        if (name.size() <= kMaxNameBytes && diskSize <= kMaxNameBytes)
            return name;
        // The rest alone is too long, and further cutting cannot help.
        if (inBase.empty())
            return std::nullopt;
        DropLastCharacter(inBase);
    }
}

CFMutableStringRef NewMutableString(const std::string& inUTF8)
{
    CFRef<CFStringRef> text(CreateStringFromUTF8OrMacRoman(inUTF8));
    // The 0 sets no limit on the string's length. The caller owns the copy and must release it.
    return CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text);
}

OSErr SetCode(const FSRef& inRef, const char* inAttribute, OSType inCode)
{
    if (!inRef.IsValid())
        return paramErr;
    // Code 0 stands for no code and is stored by removing the attribute, which GetCode reads back
    // as 0.
    if (inCode == 0)
        return RemoveUserAttribute(inRef.mPath, inAttribute);
    // Highest byte first, whatever the machine's own order: 0x54455854 is stored as the letters
    // "TEXT".
    const char bytes[4] = {char(inCode >> 24), char(inCode >> 16), char(inCode >> 8), char(inCode)};
    return SetUserAttribute(inRef.mPath, inAttribute, std::string_view(bytes, 4));
}

OSErr GetCode(const FSRef& inRef, const char* inAttribute, OSType& outCode)
{
    // Zero is the answer unless four bytes are found. A missing attribute or a value of another
    // length still returns noErr, so callers cannot tell these from a code of 0.
    outCode = 0;
    if (!inRef.IsValid())
        return paramErr;
    std::string value;
    const OSErr err = GetUserAttribute(inRef.mPath, inAttribute, value);
    if (err == kAttributeMissing)
        return noErr;
    if (err != noErr)
        return err;
    if (value.size() == 4)
        TextToOSType(value.c_str(), outCode);
    return noErr;
}
} // namespace

// ---- names, paths and descriptors

OSErr GetItemName(const FSRef& inRef, CFixedString256& outName)
{
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    // The root folder's path has no last component, so it gets a fixed name instead of an empty
    // one.
    const std::string_view name = LastPathComponent(inRef.mPath);
    outName.Assign(name.empty() ? kHFSRootVolumeName : UTF8ToProgramText(name).c_str());
    return noErr;
}

// The caller releases the string. Null means that the item could not be examined or that no string
// could be made.
CFStringRef CopyItemNameCF(const FSRef& inRef)
{
    struct stat info;
    if (StatItem(inRef, info) != noErr)
        return nullptr;
    const std::string_view name = LastPathComponent(inRef.mPath);
    return CreateStringFromUTF8OrMacRoman(name.empty() ? std::string(kHFSRootVolumeName) : std::string(name));
}

OSErr GetPathAsPString(const FSRef& inRef, Str255 outPath)
{
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    // A Pascal string keeps its length in one byte, so 255 is the most it can tell. The path goes
    // in with its disk bytes, not converted to program text as GetItemName does.
    if (inRef.mPath.size() > 255)
        return errFSNameTooLong;
    CStringToPString(inRef.mPath.c_str(), outPath);
    return noErr;
}

OSErr GetFSSpec(const FSRef& inRef, FSSpec& outSpec)
{
    return FSGetFSSpec(inRef, outSpec);
}

bool GetParentRef(const FSRef& inRef, FSRef& outParent)
{
    struct stat info;
    if (StatItem(inRef, info) != noErr)
        return false;
    outParent.mPath = ParentPath(inRef.mPath);
    return true;
}

// Brings each kind of descriptor to an absolute disk path, then lets FSPathMakeRef make the
// reference. Kinds not listed give errAECoercionFail.
OSErr GetFSRefFromDesc(FSRef& outRef, const AEDesc& inDesc)
{
    std::string path;
    switch (inDesc.descriptorType)
    {
    case typeFSRef:
    case typeFSS:
    case typeUTF8Text:
        path = inDesc.dataHandle;
        break;
    case typeChar:
        // Plain text is in the program's encoding, while the kinds above already hold the path as
        // it is on disk.
        path = ProgramTextToUTF8(inDesc.dataHandle);
        break;
    case typeFileURL:
    {
        std::string_view url = inDesc.dataHandle;
        if (url.compare(0, 7, "file://") != 0)
            return errAECoercionFail;
        url.remove_prefix(7);
        if (url.compare(0, 9, "localhost") == 0)
            url.remove_prefix(9);
        // Decoding turns three characters into one and never lengthens the text, so the URL's size
        // is room enough; the second resize cuts the string to the decoded length.
        path.resize(url.size() + 1);
        path.resize(DecodePercentText(path.data(), url.data(), url.size()));
        break;
    }
    default:
        return errAECoercionFail;
    }
    if (path.empty() || path.front() != '/')
        return paramErr;
    return FSPathMakeRef(path, outRef);
}

// ---- properties

bool IsFile(const FSRef& inRef)
{
    struct stat info;
    // True for whatever exists and is no directory, including a link that leads to a folder,
    // because StatItem does not follow links.
    return StatItem(inRef, info) == noErr && !S_ISDIR(info.st_mode);
}

bool IsAliasFolder(const FSRef& inRef)
{
    struct stat info;
    // StatItem tells that the item itself is a link, IsExistingFolder that its path leads to a
    // folder; a link to a file or to nothing fails the second test.
    return StatItem(inRef, info) == noErr && S_ISLNK(info.st_mode) && IsExistingFolder(inRef.mPath);
}

OSErr GetFileType(const FSRef& inRef, OSType& outType)
{
    return GetCode(inRef, kFileTypeAttribute, outType);
}

OSErr GetFileCreator(const FSRef& inRef, OSType& outCreator)
{
    return GetCode(inRef, kFileCreatorAttribute, outCreator);
}

OSErr SetFileType(const FSRef& inRef, OSType inType)
{
    return SetCode(inRef, kFileTypeAttribute, inType);
}

OSErr SetFileCreator(const FSRef& inRef, OSType inCreator)
{
    return SetCode(inRef, kFileCreatorAttribute, inCreator);
}

OSErr GetTotalSize(const FSRef& inRef, UInt64& outSize)
{
    outSize = 0;
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    // A folder reports 0, and its contents are not added up. A link reports its own size, not its
    // target's.
    if (!S_ISDIR(info.st_mode))
        outSize = UInt64(info.st_size);
    return noErr;
}

OSErr GetModificationDate(const FSRef& inRef, UInt32& outSeconds)
{
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    // Keeps the low 32 bits only; SetItemDates puts the upper ones back from the item's present
    // date.
    outSeconds = UInt32(SInt64(info.st_mtim.tv_sec) + kMacEpochOffset);
    return noErr;
}

// Changes the modification date alone; the last argument is ignored.
OSErr SetItemDates(const FSRef& inRef, UInt32 inModificationSeconds, UInt32)
{
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    // Only the low 32 bits of the seconds change; the rest of the date stays.
    const SInt64 oldMac = SInt64(info.st_mtim.tv_sec) + kMacEpochOffset;
    // An item at 4294967312 (2^32 + 16) set to 32 becomes 4294967328, not 32. Writing back what
    // GetModificationDate returned thus leaves the date unchanged.
    const SInt64 newMac = (oldMac & ~SInt64(0xFFFFFFFF)) | SInt64(inModificationSeconds);
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time alone; the zeroed tv_sec is ignored with it.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(newMac - kMacEpochOffset);
    times[1].tv_nsec = info.st_mtim.tv_nsec;
    // Without the flag a link's target would get the date, though the old date was read from the
    // link itself.
    if (::utimensat(AT_FDCWD, inRef.mPath.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return OSErrFromErrno(errno);
    return noErr;
}

OSErr SetFinderComment(const FSRef& inRef, const char* inComment)
{
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    // An empty comment is stored as no attribute at all, which GetFinderCommentText reads back as
    // empty text.
    if (!inComment || !*inComment)
        return RemoveUserAttribute(inRef.mPath, kCommentAttribute);
    return SetUserAttribute(inRef.mPath, kCommentAttribute, ProgramTextToUTF8(inComment));
}

OSErr GetFinderCommentText(const FSRef& inRef, std::string& outComment)
{
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    std::string value;
    const OSErr err = GetUserAttribute(inRef.mPath, kCommentAttribute, value);
    // Having no comment is a normal answer, not an error. On real errors outComment keeps what it
    // held.
    if (err == kAttributeMissing)
    {
        outComment.clear();
        return noErr;
    }
    if (err != noErr)
        return err;
    outComment = UTF8ToProgramText(value);
    return noErr;
}

OSErr SetItemOriginURL(const FSRef& inRef, const char* inURL)
{
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    // Null and empty both clear the URL, as with the comment.
    if (!inURL || !*inURL)
        return RemoveUserAttribute(inRef.mPath, kOriginURLAttribute);
    return SetUserAttribute(inRef.mPath, kOriginURLAttribute, ProgramTextToUTF8(inURL));
}

// ---- children, folders, renaming, moving and deleting

OSErr LookupChildRef(const FSRef& inFolder, std::string_view inName, FSRef& outRef)
{
    return LookupDiskChild(inFolder, ProgramTextToUTF8(inName), outRef);
}

OSErr LookupChildRefCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef)
{
    std::string name;
    if (!DiskNameOf(inName, name))
        return bdNamErr;
    return LookupDiskChild(inFolder, name, outRef);
}

bool GetChildRef(const FSRef& inFolder, const char* inName, FSRef& outRef)
{
    // Null has to be caught first, because the conversion to string_view would read through it.
    // Every failure becomes false, so callers who must tell a missing child from an unreadable
    // folder need LookupChildRef.
    return inName && LookupChildRef(inFolder, inName, outRef) == noErr;
}

bool GetChildRefCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef)
{
    return inName && LookupChildRefCF(inFolder, inName, outRef) == noErr;
}

bool FindChildRefCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef)
{
    // Null needs no test here, since DiskNameOf refuses it.
    return LookupChildRefCF(inFolder, inName, outRef) == noErr;
}

OSErr CreateSubfolder(const FSRef& inFolder, const char* inName, FSRef& outRef)
{
    if (!inName)
        return bdNamErr;
    return CreateDiskFolder(inFolder, ProgramTextToUTF8(inName), outRef);
}

OSErr CreateSubfolderCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef)
{
    std::string name;
    if (!DiskNameOf(inName, name))
        return bdNamErr;
    return CreateDiskFolder(inFolder, name, outRef);
}

namespace
{
// Renames without ever replacing what is at the new path.
OSErr RenameNoReplace(const std::string& inFrom, const std::string& inTo)
{
    // The item would count as its own obstacle in the calls below, so a rename to the same path is
    // answered as done.
    if (inFrom == inTo)
        return noErr;
    if (inTo.size() > kMaxPathBytes)
        return errFSNameTooLong;
    // The kernel tests and renames in one step, so an item that appears at the last moment is not
    // replaced.
    if (::renameat2(AT_FDCWD, inFrom.c_str(), AT_FDCWD, inTo.c_str(), RENAME_NOREPLACE) == 0)
        return noErr;
    // These two codes say that the flag is unsupported; others, such as EEXIST for a taken name,
    // are final answers.
    if (errno != EINVAL && errno != ENOSYS)
        return OSErrFromErrno(errno);
    // A file system without the no-replace rename: test, then rename.
    struct stat info;
    if (::lstat(inTo.c_str(), &info) == 0)
        return dupFNErr;
    return ::rename(inFrom.c_str(), inTo.c_str()) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}
} // namespace

OSErr RenameItem(FSRef& ioRef, const char* inNewName)
{
    struct stat info;
    if (const OSErr err = StatItem(ioRef, info); err != noErr)
        return err;
    if (!inNewName)
        return bdNamErr;
    const std::string name = ProgramTextToUTF8(inNewName);
    if (const OSErr err = CheckChildName(name); err != noErr)
        return err;
    // The new name replaces the last component only: "/a/b.txt" renamed to "c.txt" becomes
    // "/a/c.txt".
    const std::string target = JoinPath(ParentPath(ioRef.mPath), name);
    if (const OSErr err = RenameNoReplace(ioRef.mPath, target); err != noErr)
        return err;
    // Follows the item only after success; on failure the reference still names the item where it
    // is.
    ioRef.mPath = target;
    return noErr;
}

OSErr MoveItem(FSRef& ioRef, const FSRef& inFolder)
{
    struct stat info;
    if (const OSErr err = StatItem(ioRef, info); err != noErr)
        return err;
    if (!inFolder.IsValid() || !IsExistingFolder(inFolder.mPath))
        return dirNFErr;
    // The name is kept, and a name already taken in the folder is an error. rename cannot cross
    // file systems, so such a move fails; nothing is copied.
    const std::string target = JoinPath(inFolder.mPath, LastPathComponent(ioRef.mPath));
    if (const OSErr err = RenameNoReplace(ioRef.mPath, target); err != noErr)
        return err;
    ioRef.mPath = target;
    return noErr;
}

OSErr DeleteItem(const FSRef& inRef)
{
    struct stat info;
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    // rmdir removes only an empty folder, so contents are never deleted along with it. unlink on a
    // link removes the link and leaves its target.
    const int result = S_ISDIR(info.st_mode) ? ::rmdir(inRef.mPath.c_str()) : ::unlink(inRef.mPath.c_str());
    return result == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

// ---- creating files

OSErr CreateFileNamed(const FSRef& inFolder, CFixedString256& ioName, FSRef& outRef, bool inUnique)
{
    std::string name(ioName.View());
    FSRef child;
    OSErr err = LookupChildRef(inFolder, name, child);
    // Without inUnique a taken name is no obstacle: the existing item is returned below. With it,
    // "report.html" becomes "report - ", a new UUID text and ".html".
    if (inUnique && err == noErr)
    {
        const std::size_t dot = name.rfind('.');
        const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
        std::string rest = NewUUIDText();
        if (dot != std::string::npos)
            rest += name.substr(dot);
        // The separator is kept even without a base, so ".html" becomes " - ", the UUID text and
        // ".html". The name is still program text, hence the check of both sizes.
        const std::optional<std::string> unique = FitName(base, " - ", rest, true, true);
        if (!unique)
            return errFSNameTooLong;
        name = *unique;
        // The caller learns the name used through ioName, which changes even if creating the file
        // then fails.
        ioName.Assign(name.c_str());
        // Looked up again, because the branches below must judge the new name and not the taken
        // one.
        err = LookupChildRef(inFolder, name, child);
    }
    if (err == noErr)
    {
        outRef = child;
        return noErr;
    }
    if (err != fnfErr)
        return err;
    // A new file would be announced to the Finder here; Linux file managers watch by themselves.
    return CreateDiskFile(inFolder, ProgramTextToUTF8(name), outRef);
}

OSErr CreateFileNamedCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef, bool inUnique)
{
    if (!inName)
        return fnfErr;
    // A copy of its own, so that name can be released or replaced the same way whether or not a
    // unique one is made.
    CFRef<CFStringRef> name(CFStringCreateCopy(kCFAllocatorDefault, inName));
    FSRef child;
    if (inUnique && GetChildRefCF(inFolder, inName, child))
        name.Reset(UniqueNameForItem(inFolder, child));
    std::string diskName;
    // Empty when no unique name could be made, for instance because its fixed part alone exceeds
    // the limit.
    if (!name)
        return fnfErr;
    if (!DiskNameOf(name, diskName))
        return bdNamErr;
    return CreateDiskFile(inFolder, diskName, outRef);
}

OSErr CreateFileWithTypeCreator(const FSRef& inFolder, const char* inName, OSType inCreator, OSType inType,
                                FSRef& outRef)
{
    CFixedString256 name(inName);
    // A name that the fixed string did not hold whole is refused, instead of making a file under a
    // shortened one.
    if (!inName || name.Length() != std::strlen(inName))
        return inName ? errFSNameTooLong : bdNamErr;
    const OSErr err = CreateFileNamed(inFolder, name, outRef, false);
    if (err == noErr)
    {
        // The results are not passed on, so where attributes cannot be stored the call still
        // succeeds, without the codes. An existing file of that name is accepted too and gets its
        // codes replaced.
        SetFileType(outRef, inType);
        SetFileCreator(outRef, inCreator);
    }
    return err;
}

OSErr CreateFileWithTypeCreatorCF(const FSRef& inFolder, CFStringRef inName, OSType inCreator, OSType inType,
                                  FSRef& outRef)
{
    const OSErr err = CreateFileNamedCF(inFolder, inName, outRef, false);
    if (err == noErr)
    {
        SetFileType(outRef, inType);
        SetFileCreator(outRef, inCreator);
    }
    return err;
}

OSErr CreateFileCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef)
{
    std::string name;
    // A null name gives bdNamErr here, where CreateFileNamedCF answers fnfErr.
    if (!DiskNameOf(inName, name))
        return bdNamErr;
    return CreateDiskFile(inFolder, name, outRef);
}

OSErr MakeFileRefFromPath(const char* inPath, FSRef& outRef)
{
    if (!inPath || !*inPath)
        return bdNamErr;
    const std::string path = NormalizePath(ProgramTextToUTF8(inPath));
    const OSErr err = FSPathMakeRef(path, outRef);
    // An existing item, folder or file, is returned as it is; errors other than "not found" end
    // the call too.
    if (err != fnfErr)
        return err;
    FSRef parent;
    // Only the last component is ever created. For "/a/b/c.txt" the folder "/a/b" must exist, or
    // the call fails without making it.
    if (const OSErr parentErr = FSPathMakeRef(ParentPath(path), parent); parentErr != noErr)
        return parentErr;
    if (!IsExistingFolder(parent.mPath))
        return dirNFErr;
    return CreateDiskFile(parent, std::string(LastPathComponent(path)), outRef);
}

OSErr CreateFileAtPathWithTypeCreator(const char* inPath, OSType inCreator, OSType inType, FSRef& outRef)
{
    const OSErr err = MakeFileRefFromPath(inPath, outRef);
    if (err == noErr)
    {
        SetFileType(outRef, inType);
        SetFileCreator(outRef, inCreator);
    }
    return err;
}

CFMutableStringRef UniqueNameInFolder(const FSRef& inFolder, CFStringRef inName)
{
    std::string name;
    if (!DiskNameOf(inName, name))
        return nullptr;
    FSRef child;
    // A free name comes back as an unchanged copy, so the caller has a string to release in both
    // cases.
    if (!FindChildRefCF(inFolder, inName, child))
        return CFStringCreateMutableCopy(kCFAllocatorDefault, 0, inName);
    // The extension is what follows the last '.', when anything does.
    const std::size_t dot = name.rfind('.');
    // A trailing dot is no extension: "notes." is kept whole as the base, while "notes.txt" splits
    // into "notes" and ".txt".
    const bool hasExtension = dot != std::string::npos && dot + 1 < name.size();
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    std::string rest = NewUUIDText();
    if (hasExtension)
        rest += name.substr(dot);
    // The name is already in its disk form, so one size is enough. Unlike in CreateFileNamed, the
    // separator goes with an empty base: ".txt" becomes the UUID text and ".txt".
    const std::optional<std::string> unique = FitName(base, " - ", rest, false, false);
    return unique ? NewMutableString(*unique) : nullptr;
}

CFMutableStringRef UniqueNameForItem(const FSRef& inFolder, const FSRef& inItem)
{
    CFRef<CFStringRef> name(CopyItemNameCF(inItem));
    // Null when the item is gone or when no unique name fits; the caller releases any other
    // result.
    return name ? UniqueNameInFolder(inFolder, name) : nullptr;
}

CFMutableStringRef MakeUniqueNameCF(const FSRef& inFolder, const char* inName)
{
    if (!inName)
        return nullptr;
    CFRef<CFStringRef> name(CreateStringFromUTF8OrMacRoman(ProgramTextToUTF8(inName)));
    return UniqueNameInFolder(inFolder, name);
}

// ---- whole files

char* ReadWholeDataFork(const FSRef& inRef, SInt64* outCount)
{
    if (!inRef.IsValid())
        return nullptr;
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (ReadWholeFile(inRef.mPath, bytes, count) != noErr)
        return nullptr;
    if (outCount)
        *outCount = count;
    // The caller takes over the array and must free it with delete[]. After a failure outCount is
    // left unwritten.
    return bytes.release();
}

char* ReadWholeFileAtPath(const char* inPath, SInt64* outCount)
{
    FSRef ref;
    if (!inPath || FSPathMakeRef(ProgramTextToUTF8(inPath), ref) != noErr)
        return nullptr;
    return ReadWholeDataFork(ref, outCount);
}

char* ReadWholeFileByName(const FSSpec& inSpec, SInt64* outCount)
{
    FSRef ref;
    if (FSpMakeFSRef(inSpec, ref) != noErr)
        return nullptr;
    return ReadWholeDataFork(ref, outCount);
}

OSErr OverwriteDataFork(const FSRef& inRef, const void* inBytes, SInt64 inCount)
{
    // Null bytes are allowed with a count of 0, which leaves the file empty.
    if (inCount < 0 || (!inBytes && inCount > 0))
        return paramErr;
    struct stat info;
    // The item has to exist, so a stale reference gives an error instead of a new file at the old
    // path.
    if (const OSErr err = StatItem(inRef, info); err != noErr)
        return err;
    return WriteFileAtomically(inRef.mPath, inBytes, std::size_t(inCount));
}

OSErr WriteFileAtPath(const char* inPath, const void* inBytes, SInt64 inCount)
{
    FSRef ref;
    // Creates the file when it is missing, because OverwriteDataFork accepts only an existing
    // item.
    if (const OSErr err = MakeFileRefFromPath(inPath, ref); err != noErr)
        return err;
    return OverwriteDataFork(ref, inBytes, inCount);
}
