#pragma once
// The mirror of a site inside a download folder: which folders and name a URL's
// file has there, the links between two saved files, and the one place that
// makes folders and writes files in it. The saver, the disk-file lookup and the
// page rewriting all go through here, so a link always names the file the saver
// wrote.
//
// Nothing a URL holds can reach outside the download folder: every folder and
// file is opened relative to an open descriptor of the folder above it, never
// following a symbolic link (one planted in the mirror makes the save fail); a
// decoded component that is empty, ".", "..", or holds '/' or NUL is escaped
// (DiskName); a name longer than 255 bytes is shortened with a hash of the
// whole name, so two long names never meet.

#include "CFixedString.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CURL;

namespace mirror
{
// The name of a folder's file when the URL names no file of its own.
inline constexpr char kIndexName[] = "Index.html";

// "%XX" escapes decoded; a '%' not followed by two hex digits stays as it is.
std::string PercentDecoded(std::string_view inText);
// The name a decoded URL component has on disk: itself, unless it is empty,
// ".", "..", or holds '/' or NUL (then those bytes, '%' and the dots of "." and
// ".." are escaped as "%XX", an empty name being "%"); then shortened to 255 bytes when longer,
// keeping a short extension and adding a hash of the whole name.
std::string DiskName(std::string_view inDecoded);

// The folder components of a URL's place in the mirror, as written in the URL
// (not decoded): the host, its port when it has one, then (unless inFlatten) the
// path's folders.
std::vector<std::string> FolderNames(const CURL& inURL, bool inFlatten);
// The disk path inside the download folder ("h/8080/a/b") of such components.
std::string FolderDiskPath(const std::vector<std::string>& inFolders);
// A disk path ("h/8080/a b/c.html") as a link a browser maps back to it: every
// byte but letters, digits and - . _ ~ / ! $ & ' ( ) * + , ; = @ is escaped.
std::string LinkFromDiskPath(std::string_view inDiskPath);
// The link from a file in the folder inFromFolder (a disk path inside the
// download folder) to the disk path inToPath: "../" for each folder to leave,
// then the rest, escaped as a link.
std::string RelativeLink(std::string_view inFromFolder, std::string_view inToPath);
// The link from a file in inFromFolder to the folder inToFolder, ending in "/"
// ("" for the same folder).
std::string RelativeFolderLink(std::string_view inFromFolder, std::string_view inToFolder);
// The disk path a relative link written in a file of the folder inFromFolder
// opens, as a browser reading the file from disk follows it: its path (up to
// any '?' or '#') percent-decoded, "." and ".." applied. False when the link has
// a scheme, begins with "/", or leaves the download folder.
bool LinkDiskPath(std::string_view inFromFolder, std::string_view inLink, std::string& outPath);
// The disk path of the file a URL that is not remapped is saved under: its
// folders, then its decoded last segment, else inFallbackName, else "Index.html".
std::string FileDiskPath(const CURL& inURL, std::string_view inFallbackName);

// An open folder of the mirror (its descriptor closes with the object).
class CFolder
{
public:
    CFolder() = default;
    ~CFolder();
    CFolder(const CFolder&) = delete;
    CFolder& operator=(const CFolder&) = delete;

    // Opens inBasePath (made when missing and inCreate is set), then each
    // component (percent-decoded, then DiskName) below it, making those missing
    // when inCreate is set. A symbolic link, FIFO or device where a component goes
    // is replaced by the folder with inCreate (never walked through), and gives
    // errFSNotAFolder without it, as a file there does; a missing one without
    // inCreate gives fnfErr.
    OSErr Open(const char* inBasePath, const std::vector<std::string>& inFolders, bool inCreate);
    // Opens an existing folder by its path (following links: a folder the
    // program or the user chose).
    OSErr OpenPath(const std::string& inPath);

    int Descriptor() const { return mDescriptor; }
    const std::string& Path() const { return mPath; } // absolute, for file references
    FSRef ChildRef(std::string_view inDiskName) const;

    // noErr with the file's reference when a file (not a folder, not a link) of
    // that disk name is there; fnfErr otherwise.
    OSErr FindFile(std::string_view inDiskName, FSRef& outFile) const;

    // Writes a file in one step: inFill writes the content into a new temporary
    // file in this folder (its descriptor given) and sets what else it wants on
    // it; the temporary file is then renamed to the disk name, replacing a file or
    // link there (without inOverwrite an existing file or folder stays: dupFNErr,
    // nothing written, outFile names the existing item; a link, FIFO or device
    // planted there is replaced all the same, never opened or followed). A failure leaves no temporary file
    // and the old file untouched. inFill may instead rename a file of its own onto the temporary name
    // (given).
    using Fill = std::function<OSErr(int inFile, const std::string& inTemporaryName)>;
    OSErr WriteFile(const std::string& inDiskName, bool inOverwrite, const Fill& inFill,
                    FSRef& outFile) const;

private:
    bool OpenBeneath(const std::vector<std::string>& inFolders);

    int mDescriptor = -1;
    std::string mPath;
};

// Sets what a saved file carries beside its data, on its open descriptor:
// the modification time (Mac seconds), the comment and origin URL, and the type
// and creator codes when not 0. The attributes are best effort (a file system
// without user attributes still keeps the file); the time's error is returned.
// Inside a CScopedAttributeWriter (AttributeWriter.h) the attributes are handed
// to its thread.
OSErr SetSavedFileInfo(int inFile, SInt64 inMacSeconds, std::string_view inURL, OSType inCreator,
                       OSType inType);
} // namespace mirror

// ---- the saver's folder and file references
// The folder of inFolders (percent-decoded components) under inBasePath, made as
// needed. noErr with outFolder, or the first error.
OSErr MakeMirrorFolder(const char* inBasePath, const std::vector<std::string>& inFolders, FSRef& outFolder);
// The file ioName (decoded; "Index.html" when empty; becomes the disk name) in
// that folder. With inCreate, an empty file is made with the type and creator
// (without inOverwrite an existing file gives dupFNErr); without, noErr only when
// the file exists. outFile is its reference.
OSErr MakeMirrorFileRef(bool inCreate, bool inOverwrite, const char* inBasePath,
                        const std::vector<std::string>& inFolders, std::string& ioName, OSType inCreator,
                        OSType inType, FSRef& outFile);
// True when the file ioName ("Index.html" when empty) exists in the mirror
// folder; nothing is made.
bool FindMirrorFileRef(const char* inBasePath, const std::vector<std::string>& inFolders, std::string& ioName,
                       FSRef& outFile);
