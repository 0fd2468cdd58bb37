#pragma once
// The program's file layer over FSRefs: names, parents, types and creators,
// sizes, dates, Finder comments, child lookup and creation, renaming, moving,
// deleting, and whole-file reads and writes.
//
// Names and paths given as C strings are program texts (MacRoman, or UTF-8 kept as
// it is; see ProgramTextToUTF8); names given as CFStrings are taken as Unicode.
// Names read back come as program texts. Child names "", ".", "..", and names
// holding '/' or NUL are refused (bdNamErr); a name longer than 255 bytes on disk
// gives errFSNameTooLong. Nothing is ever cut to fit.
//
// Functions return the platform's OS error (noErr = 0) or a truth value, and never
// throw. Comments, type and creator codes live in user extended attributes
// (ExtendedAttributes.h); where the file system has none, those calls fail with
// errFSOperationNotSupported. Dates are the low 32 bits of Mac seconds (since
// 1904, UTC). Whole files are written atomically.

#include "AppleEvents.h"
#include "CFBase.h"
#include "CFixedString.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <string>
#include <string_view>

// Seconds between 1904-01-01 and 1970-01-01.
inline constexpr SInt64 kMacEpochOffset = 2082844800;

// ---- names, paths and descriptors

// The item's name as a program text; the output is unchanged on error.
OSErr GetItemName(const FSRef& inRef, CFixedString256& outName);
// The item's name as a new CFString (the caller releases it); null when the item is missing.
CFStringRef CopyItemNameCF(const FSRef& inRef);
// The item's POSIX path (UTF-8) as a length-prefixed string; errFSNameTooLong (and
// the output unchanged) for a path longer than 255 bytes.
OSErr GetPathAsPString(const FSRef& inRef, Str255 outPath);
OSErr GetFSSpec(const FSRef& inRef, FSSpec& outSpec);
// The item's parent folder; true when the item exists. The root's parent is the
// empty (invalid) reference.
bool GetParentRef(const FSRef& inRef, FSRef& outParent);
// The item a descriptor names: 'fsrf' and 'fss ' carry a POSIX path, 'furl' a file
// URL, 'utf8' and 'TEXT' a path text. errAECoercionFail for other types.
OSErr GetFSRefFromDesc(FSRef& outRef, const AEDesc& inDesc);

// ---- properties

// True for an existing item that is not a folder (a symbolic link is a file of its own).
bool IsFile(const FSRef& inRef);
// True for a symbolic link that leads to a folder.
bool IsAliasFolder(const FSRef& inRef);
// The code, 0 when none is set; 0 and the error when it cannot be read.
OSErr GetFileType(const FSRef& inRef, OSType& outType);
OSErr GetFileCreator(const FSRef& inRef, OSType& outCreator);
// Setting 0 removes the code.
OSErr SetFileType(const FSRef& inRef, OSType inType);
OSErr SetFileCreator(const FSRef& inRef, OSType inCreator);
// The size in bytes (0 for a folder; 0 on error).
OSErr GetTotalSize(const FSRef& inRef, UInt64& outSize);
// The content-modification date; meaningful only with noErr.
OSErr GetModificationDate(const FSRef& inRef, UInt32& outSeconds);
// Replaces the low 32 bits of the modification date's seconds (the higher bits and
// the fraction stay). Linux keeps no settable creation date, so inCreationSeconds
// is not stored. Returns the error (fnfErr for a missing item).
OSErr SetItemDates(const FSRef& inRef, UInt32 inModificationSeconds, UInt32 inCreationSeconds);

// The Finder comment, kept in user.xdg.comment as UTF-8. An empty comment removes it.
OSErr SetFinderComment(const FSRef& inRef, const char* inComment);
// The comment as a program text; noErr with an empty text when there is none.
OSErr GetFinderCommentText(const FSRef& inRef, std::string& outComment);
// A non-empty comment is copied into the output; no comment, and every error,
// leave the output unchanged. A comment too long for the output gives
// errAECoercionFail (it is never cut).
template <std::size_t N> OSErr GetFinderComment(const FSRef& inRef, CFixedString<N>& outComment)
{
    std::string comment;
    const OSErr err = GetFinderCommentText(inRef, comment);
    if (err != noErr || comment.empty())
        return err;
    if (comment.size() > N - 1 || comment.find('\0') != std::string::npos)
        return errAECoercionFail;
    outComment.AssignBytes(comment.data(), comment.size());
    return noErr;
}
// The URL a saved file came from, kept in user.xdg.origin.url for other programs.
OSErr SetItemOriginURL(const FSRef& inRef, const char* inURL);

// ---- children, folders, renaming, moving and deleting

// Looks a child up: noErr (found, outRef set), fnfErr (no such child) or another
// error (a refused name, a folder that cannot be read, ...). outRef is unchanged
// unless found.
OSErr LookupChildRef(const FSRef& inFolder, std::string_view inName, FSRef& outRef);
OSErr LookupChildRefCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef);
// True only when the child exists.
bool GetChildRef(const FSRef& inFolder, const char* inName, FSRef& outRef);
bool GetChildRefCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef);
bool FindChildRefCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef);

// The child folder of that name, made when missing (mode 0777 less the umask).
// An existing child that is not a folder gives errFSNotAFolder.
OSErr CreateSubfolder(const FSRef& inFolder, const char* inName, FSRef& outRef);
OSErr CreateSubfolderCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef);

// Gives the item a new name in its folder and points ioRef at it. An existing
// item of that name is never replaced (dupFNErr).
OSErr RenameItem(FSRef& ioRef, const char* inNewName);
// Moves the item into another folder on the same file system under its own name
// and points ioRef at it; an existing item there is never replaced (dupFNErr).
OSErr MoveItem(FSRef& ioRef, const FSRef& inFolder);
// Deletes a file, a symbolic link (not what it points at) or an empty folder
// (fBsyErr for a folder that is not empty).
OSErr DeleteItem(const FSRef& inRef);

// ---- creating files

// Creates an empty file (mode 0666 less the umask) unless a child of that name
// exists, in which case noErr with the existing child. With inUnique and an existing
// child, the name first becomes base + " - " + UUID + "." + extension (split at
// the last '.'; no '.' means no extension part), shortening the base so the name
// stays within 255 bytes on disk and in the string; ioName holds the final name.
OSErr CreateFileNamed(const FSRef& inFolder, CFixedString256& ioName, FSRef& outRef, bool inUnique);
// The same for a CFString name (fnfErr for a null name); with inUnique the name of
// an existing child becomes UniqueNameForItem's.
OSErr CreateFileNamedCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef, bool inUnique);
// CreateFileNamed(CF) without uniquing, then the type and creator are set. Returns
// the creation's result.
OSErr CreateFileWithTypeCreator(const FSRef& inFolder, const char* inName, OSType inCreator, OSType inType,
                                FSRef& outRef);
OSErr CreateFileWithTypeCreatorCF(const FSRef& inFolder, CFStringRef inName, OSType inCreator, OSType inType,
                                  FSRef& outRef);
OSErr CreateFileCF(const FSRef& inFolder, CFStringRef inName, FSRef& outRef);
// The item at a POSIX path; a missing file in an existing folder is created first
// (only the last component is ever created). A missing folder gives its error.
OSErr MakeFileRefFromPath(const char* inPath, FSRef& outRef);
OSErr CreateFileAtPathWithTypeCreator(const char* inPath, OSType inCreator, OSType inType, FSRef& outRef);

// A name free in the folder, as a new mutable CFString (the caller releases it):
// the name itself when the folder has no such child, else the name without its
// extension, " - " (left out when nothing is left of it), a new UUID and "." with
// the extension; the base is shortened to keep the name within 255 bytes on disk.
// Null when no such name can be made.
CFMutableStringRef UniqueNameInFolder(const FSRef& inFolder, CFStringRef inName);
// The same for an item's own name; null when its name cannot be read.
CFMutableStringRef UniqueNameForItem(const FSRef& inFolder, const FSRef& inItem);
// The same for a program-text name.
CFMutableStringRef MakeUniqueNameCF(const FSRef& inFolder, const char* inName);

// ---- whole files

// The whole file in a new array (delete[] it) holding its bytes and a NUL after
// them; the count without the NUL in outCount. The file is opened read-only. Null
// when it cannot be opened or read.
char* ReadWholeDataFork(const FSRef& inRef, SInt64* outCount = nullptr);
char* ReadWholeFileAtPath(const char* inPath, SInt64* outCount = nullptr);
char* ReadWholeFileByName(const FSSpec& inSpec, SInt64* outCount = nullptr);
// Replaces the file's content with the bytes, atomically; the file keeps its
// permissions, comment and codes. A file the user may not write is refused.
OSErr OverwriteDataFork(const FSRef& inRef, const void* inBytes, SInt64 inCount);
// MakeFileRefFromPath, then OverwriteDataFork; returns the first error of both.
OSErr WriteFileAtPath(const char* inPath, const void* inBytes, SInt64 inCount);
