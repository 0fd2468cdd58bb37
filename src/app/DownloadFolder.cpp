#include "DownloadFolder.h"

#include <utility>

#include "CInternetConfig.h"
#include "Folders.h"

OSStatus GetDownloadFolder(FSSpec& outFolder)
{
    // Found directly rather than through the settings' length-prefixed record,
    // which would cut a path longer than 255 bytes.
    FSRef folder;
    if (FSFindFolder(kUserDomain, kDownloadsFolderType, kDontCreateFolder, folder) != noErr)
        return icPrefNotFoundErr;
    FSSpec fileRecord;
    if (FSGetFSSpec(folder, fileRecord) != noErr)
        return icPrefNotFoundErr;
    outFolder = std::move(fileRecord);
    return noErr;
}
