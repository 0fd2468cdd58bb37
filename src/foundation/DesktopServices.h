#pragma once
// CDesktopServices: what the engine's base and the crawl ask of the desktop
// without linking it: passwords in the user's keyring (the configurations' site
// and realm passwords, the mail password), a saved file's custom icon and the
// settings object's icons. The desktop library (foundation_desktop,
// InstallDesktopServices.h) fills it with the keyring, the thumbnail cache and
// the shipped icons; the application installs that before it builds the
// settings object. Until then the defaults answer as a machine without a
// desktop would: no keyring can be reached, no icon is made, the icons stay null.
//
// The services may be called from any thread; installing them is done once,
// on the main thread, before other threads run.

#include "CFixedString.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <string>

class CAppGlobals;

// Keychain statuses (the platform's values).
enum : OSStatus
{
    errSecSuccess = 0,
    errSecParam = -50,
    errSecNotAvailable = -25291, // no keyring service could be reached
    errSecAuthFailed = -25293,   // the keyring refused (locked, denied, failed)
    errSecItemNotFound = -25300,
};

class CDesktopServices
{
public:
    virtual ~CDesktopServices() = default;

    // ---- the keyring: generic passwords of the service "Quillfin", found by
    // server and user name (see Keychain.h for the exact contract).
    virtual OSStatus FindPassword(const char* inServer, const char* inUser, CFixedString256& outPassword,
                                  std::string* outMessage = nullptr);
    virtual OSStatus StorePassword(const char* inServer, const char* inUser, const char* inPassword,
                                   std::string* outMessage = nullptr);
    virtual OSStatus DeletePassword(const char* inServer, const char* inUser,
                                    std::string* outMessage = nullptr);

    // Gives a saved file a custom icon made from its content when that content is
    // a picture; noErr also when none could be made (see CustomIcons.h).
    virtual OSErr SetCustomIconFromContent(const FSRef& inFile);

    // The settings object's icons (the system's and the program's shipped ones,
    // the default browser's); a missing icon leaves its field null.
    virtual void LoadIcons(CAppGlobals& ioSettings);
};

// The services installed, else the defaults.
CDesktopServices& GetDesktopServices();
// Installs the services for the rest of the run (null: the defaults again). The
// caller keeps ownership; the object must outlive every use.
void SetDesktopServices(CDesktopServices* inServices);
