/*
 * Looks up the program's version and its support folders and files at start-up and stores what it
 * finds in the shared settings object.
 */
#include "StartUpSettings.h"

#include "BundleResources.h"
#include "CAppGlobals.h"
#include "SupportFolders.h"

void FillStartUpSettings()
{
    CAppGlobals* globals = gAppGlobals;
    if (!globals)
        return;

    CFixedString256 version;
    GetBundleShortVersion(version);
    if (!version.IsEmpty())
    {
        globals->mShortVersion = version;
        globals->mUserAgent.Assign("Quillfin/");
        globals->mUserAgent.Append(version.c_str());
        globals->mUserAgent.Append(" (X11; Linux; en)");
    }

    // Both lookups write to this one variable, so it is copied straight after each success.
    FSRef found;
    if (FindOrCreateSupportFolder("Configurations", found) == noErr)
        globals->mConfigurationsFolder = found;
    if (FindOrCreateSupportFile("Bookmarks2", found) == noErr)
        globals->mBookmarksFile = found;
    FindOrCreateGrabbedFilesFolder();
}
