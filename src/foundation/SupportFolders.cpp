/*
 * Turns a plain item name into a folder or file inside the application-support folder and hands it
 * back as an FSRef. Both makers get their path from SupportItemPath, which rejects a bad name
 * first, and then let the system call itself find or make the item, so no separate existence check
 * comes before it. The grabbed-files step builds on the folder maker and records its result in
 * gAppGlobals when that object exists.
 */
#include "SupportFolders.h"

#include "CAppGlobals.h"
#include "FileSystem.h"
#include "FileUtilities.h"
#include "Folders.h"
#include "PosixIO.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
OSErr SupportItemPath(const char* inName, std::string& outPath)
{
    if (OSErr err = CheckChildName(inName ? inName : ""); err != noErr)
        return err;
    FSRef support;
    if (!FindAppSupportFolder(support))
        return fnfErr;
    outPath = JoinPath(support.mPath, inName);
    return outPath.size() > kMaxPathBytes ? errFSNameTooLong : noErr;
}
} // namespace

OSErr FindOrCreateSupportFolder(const char* inName, FSRef& outFolder)
{
    std::string path;
    if (OSErr err = SupportItemPath(inName, path); err != noErr)
        return err;
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return OSErrFromErrno(errno);
    struct stat info;
    // EEXIST from mkdir also comes when a file has this name, so only the type found here proves a
    // folder.
    if (::stat(path.c_str(), &info) != 0)
        return OSErrFromErrno(errno);
    if (!S_ISDIR(info.st_mode))
        return errFSNotAFolder;
    outFolder = FSRef{path};
    return noErr;
}

OSErr FindOrCreateSupportFile(const char* inName, FSRef& outFile)
{
    std::string path;
    if (OSErr err = SupportItemPath(inName, path); err != noErr)
        return err;
    // O_CREAT without O_TRUNC: an existing file keeps what it holds.
    const CFileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    // Opening a folder for writing gives EISDIR, which is how one is told from other failures;
    // O_NOFOLLOW makes a symbolic link of this name fail too.
    if (!file.IsOpen())
        return errno == EISDIR ? errFSNotAFile : OSErrFromErrno(errno);
    outFile = FSRef{path};
    return noErr;
}

OSErr FindOrCreateGrabbedFilesFolder()
{
    FSRef folder;
    if (OSErr err = FindOrCreateSupportFolder("Grabbed Files", folder); err != noErr)
        return err;
    // Tested before either field is set, so the FSRef and the path change together or not at all.
    if (folder.mPath.size() >= kURLCapacity)
        return errFSNameTooLong; // the path field would cut it
    if (gAppGlobals)
    {
        gAppGlobals->mGrabbedFilesFolder = folder;
        gAppGlobals->mGrabbedFilesPath.Assign(folder.mPath.c_str());
    }
    return noErr;
}
