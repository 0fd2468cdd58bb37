/*
 * Holds the pointer to the installed desktop services and the defaults used while it is null:
 * password calls report errSecNotAvailable, icon calls do nothing.
 */
#include "DesktopServices.h"

#include <atomic>

namespace
{
std::atomic<CDesktopServices*> gInstalled{nullptr};

void Say(std::string* outMessage)
{
    if (outMessage)
        *outMessage = "No keyring can be reached: the desktop's services are not available.";
}
} // namespace

OSStatus CDesktopServices::FindPassword(const char*, const char*, CFixedString256&, std::string* outMessage)
{
    Say(outMessage);
    return errSecNotAvailable;
}

OSStatus CDesktopServices::StorePassword(const char*, const char*, const char*, std::string* outMessage)
{
    Say(outMessage);
    return errSecNotAvailable;
}

OSStatus CDesktopServices::DeletePassword(const char*, const char*, std::string* outMessage)
{
    Say(outMessage);
    return errSecNotAvailable;
}

OSErr CDesktopServices::SetCustomIconFromContent(const FSRef&)
{
    return noErr;
}

void CDesktopServices::LoadIcons(CAppGlobals&) {}

CDesktopServices& GetDesktopServices()
{
    // Built on the first call. The pointer is loaded once, so the test and the dereference see the
    // same object even if another is installed in between.
    static CDesktopServices sDefaults;
    CDesktopServices* installed = gInstalled.load();
    return installed ? *installed : sDefaults;
}

void SetDesktopServices(CDesktopServices* inServices)
{
    gInstalled.store(inServices);
}
