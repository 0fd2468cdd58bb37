/*
 * Builds the folder's path below the user's application-support folder, creates what is missing
 * and records the result in the settings object, stopping at the first error.
 */
#include "GrabbedFilesFolder.h"

#include "CAppGlobals.h"
#include "FSRef.h"
#include "Folders.h"

#include <string>

OSErr FindOrCreateGrabbedFilesFolder()
{
    if (!gAppGlobals)
        return paramErr;
    FSRef support;
    if (const OSErr err = FSFindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, support))
        return err;
    const std::string path = JoinPath(JoinPath(JoinPath(support.mPath, "Varnock Software"), "Quillfin"), "Grabbed Files");
    // The path is kept whole or not at all.
    if (path.size() > kMaxURLLength)
        return errFSNameTooLong;
    if (const OSErr err = CreateFolderPath(path))
        return err;
    // Filled as a local first, so a failure leaves the earlier reference and path in the settings.
    FSRef folder;
    if (const OSErr err = FSPathMakeRef(path, folder))
        return err;
    gAppGlobals->mGrabbedFilesFolder = folder;
    gAppGlobals->mGrabbedFilesPath.AssignBytes(path.data(), path.size());
    return noErr;
}
