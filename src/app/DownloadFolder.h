#pragma once
// The user's download folder, for the batch window's downloads and image-search
// imports and the software update's archive.

#include "FSRef.h"
#include "MacTypes.h"

// The XDG download folder (XDG_DOWNLOAD_DIR of user-dirs.dirs, else ~/Downloads)
// as the folder's parent and name, and 0. When that folder does not exist the
// result is icPrefNotFoundErr and outFolder is left as it was. The path is never
// cut, however long it is.
OSStatus GetDownloadFolder(FSSpec& outFolder);
