/*
 * Finds the program's shared libraries by file name, loads each at most once and looks up
 * functions in them. LoadFramework keeps one object per path in a map that is never destroyed, so
 * the pointers it hands out stay valid for the run and can be passed to
 * CFBundleGetFunctionPointerForName.
 */
#include "Frameworks.h"

#include "Bundle.h"
#include "FSRef.h"

#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

struct LoadedFramework
{
    void* mHandle = nullptr;
    std::string mPath;
};

std::string FrameworksFolder()
{
    const std::string resources = BundleResourceFolder(); // <prefix>/share/quillfin
    if (resources.empty())
        return {};
    // Two steps up and down again: /usr/share/quillfin gives /usr, then /usr/lib/quillfin.
    return JoinPath(ParentPath(ParentPath(resources)), "lib/quillfin");
}

OSStatus LoadFramework(CFStringRef inName, CFBundleRef* outBundle)
{
    if (outBundle)
        *outBundle = nullptr;
    if (!inName || !outBundle)
        return paramErr;
    const std::string name = static_cast<const CFString*>(inName)->UTF8();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return kFrameworkLoadErr;
    const std::string folder = FrameworksFolder();
    if (folder.empty())
        return fnfErr;
    const std::string path = JoinPath(folder, name);

    static std::mutex sMutex;
    static auto* sLoaded = new std::map<std::string, std::unique_ptr<LoadedFramework>>(); // kept for the run
    std::lock_guard lock(sMutex);
    // Indexing inserts an empty slot for a new path. Both failure branches erase it, so a later
    // call tries the load again.
    auto& slot = (*sLoaded)[path];
    if (!slot)
    {
        if (::access(path.c_str(), F_OK) != 0)
        {
            sLoaded->erase(path);
            return kFrameworkLoadErr;
        }
        // RTLD_NOW makes an unresolved function fail here rather than at its first call;
        // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
            std::fprintf(stderr, "Quillfin: cannot load %s: %s\n", path.c_str(), ::dlerror());
            sLoaded->erase(path);
            return kFrameworkLoadErr;
        }
        slot = std::make_unique<LoadedFramework>(LoadedFramework{handle, path});
    }
    *outBundle = slot.get();
    return noErr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef inBundle, CFStringRef inName)
{
    if (!inBundle || !inName)
        return nullptr;
    return ::dlsym(inBundle->mHandle, static_cast<const CFString*>(inName)->UTF8().c_str());
}
