#pragma once
// POSIX file-system helpers behind the file references: error codes, checked
// child names, and files written atomically.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h> // mode_t

// The platform error for an errno value (ENOENT -> fnfErr, EACCES -> afpAccessDenied,
// EEXIST -> dupFNErr, ENOTSUP -> errFSOperationNotSupported, ...); ioErr for the rest.
OSErr OSErrFromErrno(int inErrno);

// True when the path names a regular file, or a folder (symbolic links followed).
bool IsExistingFile(const std::string& inPath);
bool IsExistingFolder(const std::string& inPath);

// Longest name and path the file layer accepts, in bytes on disk.
inline constexpr std::size_t kMaxNameBytes = 255;
inline constexpr std::size_t kMaxPathBytes = 4095;

// A child name must name one item inside a folder: "", ".", "..", names holding
// '/' or NUL, and names longer than kMaxNameBytes are refused. noErr, bdNamErr or
// errFSNameTooLong.
OSErr CheckChildName(std::string_view inName);

// Replaces the whole content of the file at inPath in one step: the bytes go to a
// new file in the same folder, are flushed, and the new file is renamed over the
// old one. An existing file keeps its permissions and user extended attributes;
// a new one gets inNewMode less the umask. A file the user may not write is
// refused. A symbolic link is followed, so the file it points at is replaced.
// Returns noErr or the first error (the old file is then untouched).
OSErr WriteFileAtomically(const std::string& inPath, const void* inBytes, std::size_t inCount,
                          mode_t inNewMode = 0666);

// ---- files beside a mirror of strangers' data (a crawl's cookie file, site
// map, lists and logs): a name in a folder where anything may have been planted.
// Writes the whole file inName of the folder inFolder in one step without ever
// following or opening what is at that name: the bytes go to a new hidden file
// made relative to the folder (O_EXCL, O_NOFOLLOW), are flushed, and renameat
// puts it in place of whatever is there (a file, a symbolic link, a FIFO are
// replaced, never written through). The folder itself is opened as given (one
// the user chose may be a link). The new file gets inMode less the umask, or
// exactly inMode with inExactMode (files that hold logins: 0600). A folder at the
// name is refused (notAFileErr); inName must be a child name (CheckChildName).
OSErr WriteFileInFolder(const std::string& inFolder, const std::string& inName, const void* inBytes,
                        std::size_t inCount, mode_t inMode = 0666, bool inExactMode = false);
// The same for a whole path: its parent folder and its last component.
OSErr WriteFileBeside(const std::string& inPath, const void* inBytes, std::size_t inCount,
                      mode_t inMode = 0666, bool inExactMode = false);
// Reads the whole file inName of the folder only when it is a regular file:
// opened relative to the folder, without following a link (bdNamErr) and without
// blocking on a FIFO or device (notAFileErr); one larger than inMaxBytes (when
// not 0) is refused with fsDataTooBigErr. The bytes come as ReadWholeFile gives them.
OSErr ReadRegularFileInFolder(const std::string& inFolder, const std::string& inName,
                              std::unique_ptr<char[]>& outBytes, SInt64& outCount, SInt64 inMaxBytes = 0);
// The same for a whole path.
OSErr ReadRegularFileBeside(const std::string& inPath, std::unique_ptr<char[]>& outBytes, SInt64& outCount,
                            SInt64 inMaxBytes = 0);

// Reads the whole file, opened read-only, into a new array of its size (one byte
// more, holding a NUL, so texts can be read in place). Returns noErr, or the error
// of opening or reading (memFullErr when the array cannot be had).
OSErr ReadWholeFile(const std::string& inPath, std::unique_ptr<char[]>& outBytes, SInt64& outCount);
