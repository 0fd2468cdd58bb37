/*
 * Connects the program's services interface to the desktop's keyring, thumbnail and icon
 * functions. Password and custom icon calls pass straight through, with arguments and results
 * unchanged, while LoadIcons fills the icon fields of the settings object it is given. One static
 * object does all this and holds no data of its own; installing it only hands over its address.
 */
#include "InstallDesktopServices.h"

#include "CAppGlobals.h"
#include "CustomIcons.h"
#include "DesktopServices.h"
#include "Icons.h"
#include "Keychain.h"
#include "LaunchServices.h"

namespace
{
class CDesktopServicesOnDesktop : public CDesktopServices
{
public:
    OSStatus FindPassword(const char* inServer, const char* inUser, CFixedString256& outPassword,
                          std::string* outMessage) override
    {
        return FindKeychainPassword(inServer, inUser, outPassword, outMessage);
    }
    OSStatus StorePassword(const char* inServer, const char* inUser, const char* inPassword,
                           std::string* outMessage) override
    {
        return StoreKeychainPassword(inServer, inUser, inPassword, outMessage);
    }
    OSStatus DeletePassword(const char* inServer, const char* inUser, std::string* outMessage) override
    {
        return DeleteKeychainPassword(inServer, inUser, outMessage);
    }
    OSErr SetCustomIconFromContent(const FSRef& inFile) override
    {
        // The leading :: selects the free function; without it the method would call itself
        // without end.
        return ::SetCustomIconFromContent(inFile);
    }
    void LoadIcons(CAppGlobals& ioSettings) override
    {
        // The results of these calls are not looked at, so one icon that cannot be had does not
        // keep the others from loading.
        GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericPreferencesIcon, &ioSettings.mPreferencesIcon);
        GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericFolderIcon, &ioSettings.mFolderIcon);
        GetIconRef(kOnSystemDisk, kSystemIconsCreator, kInternetLocationGenericIcon,
                   &ioSettings.mInternetLocationIcon);
        RegisterBundleIcon("Search", FOUR_CHAR_CODE("Srch"), ioSettings.mSearchIcon);
        RegisterBundleIcon("Grab", FOUR_CHAR_CODE("Grab"), ioSettings.mGrabIcon);
        RegisterBundleIcon("GrabQuickly", FOUR_CHAR_CODE("Quik"), ioSettings.mGrabQuicklyIcon);
        RegisterBundleIcon("DownloadOne", FOUR_CHAR_CODE("One "), ioSettings.mDownloadOneIcon);
        RegisterBundleIcon("PictureFrame", FOUR_CHAR_CODE("Dpct"), ioSettings.mPictureFrameIcon);
        RegisterBundleIcon("Pause", FOUR_CHAR_CODE("PAUS"), ioSettings.mPauseIcon);
        RegisterBundleIcon("Quillfin", FOUR_CHAR_CODE("APPL"), ioSettings.mApplicationIcon);
        GetHTTPHelperIcon(&ioSettings.mBrowserIcon);
    }
};
} // namespace

CDesktopServices& DesktopServicesOnDesktop()
{
    // Built on the first call and kept until the program exits, so the pointer that
    // InstallDesktopServices registers stays valid for the run.
    static CDesktopServicesOnDesktop sServices;
    return sServices;
}

void InstallDesktopServices()
{
    SetDesktopServices(&DesktopServicesOnDesktop());
}
