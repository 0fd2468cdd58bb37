#include "DesktopProgram.h"

#include "Bundle.h"
#include "CoreFoundation.h"
#include "DesktopServices.h"
#include "DesktopServicesExports.h"
#include "FSRef.h"
#include "Frameworks.h"
#include "PictureSignatures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int kExitCannotStart = 2;
constexpr const char* kDesktopProgramName = "quillfin-desktop";

// The desktop's services, from their library once a password or an icon is asked
// for; until then, and when the library cannot be loaded, the defaults.
class CDesktopServicesOnDemand : public CDesktopServices
{
public:
    OSStatus FindPassword(const char* inServer, const char* inUser, CFixedString256& outPassword,
                          std::string* outMessage) override
    {
        return Services().FindPassword(inServer, inUser, outPassword, outMessage);
    }
    OSStatus StorePassword(const char* inServer, const char* inUser, const char* inPassword,
                           std::string* outMessage) override
    {
        return Services().StorePassword(inServer, inUser, inPassword, outMessage);
    }
    OSStatus DeletePassword(const char* inServer, const char* inUser, std::string* outMessage) override
    {
        return Services().DeletePassword(inServer, inUser, outMessage);
    }
    // Pages and archives are turned away here: only a picture loads the library.
    OSErr SetCustomIconFromContent(const FSRef& inFile) override
    {
        if (!FileStartsLikeAPicture(inFile.mPath))
            return noErr;
        return Services().SetCustomIconFromContent(inFile);
    }
    // The terminal shows no icon: the library is not loaded for them.
    void LoadIcons(CAppGlobals&) override {}

private:
    CDesktopServices& Services()
    {
        // The crawl's threads may ask at once: the first loads, the others wait for it.
        std::call_once(mOnce, [this] { Load(); });
        return *mServices;
    }

    void Load()
    {
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kDesktopServicesLibraryName, kCFStringEncodingUTF8));
        CFBundleRef library = nullptr;
        DesktopServicesFunction function = nullptr;
        if (LoadFramework(name, &library) == noErr && library)
        {
            CFRef<CFStringRef> functionName(
                CFStringCreateWithCString(nullptr, kDesktopServicesFunctionName, kCFStringEncodingUTF8));
            function = reinterpret_cast<DesktopServicesFunction>(
                CFBundleGetFunctionPointerForName(library, functionName));
        }
        if (CDesktopServices* services = function ? function() : nullptr)
        {
            mServices = services;
            return;
        }
        const std::string folder = FrameworksFolder();
        std::fprintf(stderr,
                     "quillfin: the desktop's services (keyring, custom icons) cannot be loaded from %s: "
                     "going on without them\n",
                     folder.empty() ? kDesktopServicesLibraryName
                                    : JoinPath(folder, kDesktopServicesLibraryName).c_str());
    }

    std::once_flag mOnce;
    CDesktopServices mDefaults;
    CDesktopServices* mServices = &mDefaults;
};
} // namespace

bool IsDesktopStart(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("-") && argument != kDownloadSelectionOption)
            return false;
    }
    return true;
}

int RunDesktopProgram(int argc, char** argv)
{
    const std::string folder = FrameworksFolder();
    if (folder.empty())
    {
        std::fputs("quillfin: the desktop application cannot be found: the resource folder is missing\n",
                   stderr);
        return kExitCannotStart;
    }
    // The desktop program lies in lib/quillfin, where its own path leads to no
    // resource folder: it gets the one found here.
    const std::string resources = BundleResourceFolder();
    ::setenv("QUILLFIN_SHARE_DIR", resources.c_str(), 1);
    const std::string program = JoinPath(folder, kDesktopProgramName);
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    ::execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "quillfin: the desktop application %s cannot be started: %s\n", program.c_str(),
                 std::strerror(errno));
    return kExitCannotStart;
}

void InstallDesktopServicesOnDemand()
{
    static CDesktopServicesOnDemand sServices;
    SetDesktopServices(&sServices);
}
