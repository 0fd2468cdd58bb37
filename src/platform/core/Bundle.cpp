#include "Bundle.h"

#include "FSRef.h"
#include "FileSystem.h"
#include "PropertyList.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QUILLFIN_BUILD_SHARE_DIR
#define QUILLFIN_BUILD_SHARE_DIR ""
#endif
#ifndef QUILLFIN_INSTALL_PREFIX
#define QUILLFIN_INSTALL_PREFIX "/usr/local"
#endif

namespace
{
// <prefix>/share/quillfin for a program installed as <prefix>/bin/<name>.
std::string ReadBesideProgram()
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    const std::string program(buffer.data(), std::size_t(n));
    return JoinPath(ParentPath(ParentPath(program)), "share/quillfin");
}

// The first of the build tree's, the program's and the install prefix's share
// folders that exists. Every preference read asks for the bundle's identifier, so
// the folder is looked for once a run.
const std::string& InstalledResourceFolder()
{
    static const std::string sFolder = []
    {
        for (const std::string& folder : {std::string(QUILLFIN_BUILD_SHARE_DIR), ReadBesideProgram(),
                                          std::string(QUILLFIN_INSTALL_PREFIX "/share/quillfin")})
            if (IsExistingFolder(folder))
                return folder;
        return std::string();
    }();
    return sFolder;
}
} // namespace

std::string BundleResourceFolder()
{
    if (const char* folder = std::getenv("QUILLFIN_SHARE_DIR"); folder && IsExistingFolder(folder))
        return folder;
    return InstalledResourceFolder();
}

std::string FindBundleResource(std::string_view inName, std::string_view inExtension)
{
    if (inName.empty() || inName == "." || inName == ".." || inName.find('/') != std::string_view::npos ||
        inExtension.find('/') != std::string_view::npos)
        return {};
    const std::string folder = BundleResourceFolder();
    if (folder.empty())
        return {};
    std::string name(inName);
    if (!inExtension.empty())
        name += "." + std::string(inExtension);
    const std::string path = JoinPath(folder, name);
    return IsExistingFile(path) ? path : std::string();
}

CFDictionaryRef BundleInfoDictionary()
{
    const std::string path = FindBundleResource("Info", "plist");
    if (path.empty())
        return nullptr;
    static std::mutex sMutex;
    // One dictionary per file for the whole run: callers hold on to what it gives.
    static auto* sLoaded = new std::map<std::string, CFDictionaryRef>();
    std::lock_guard lock(sMutex);
    if (const auto found = sLoaded->find(path); found != sLoaded->end())
        return found->second;
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    CFDictionaryRef info = nullptr;
    if (ReadWholeFile(path, bytes, count) == noErr)
    {
        CFPropertyListRef value =
            CreatePropertyListFromBytes(bytes.get(), std::size_t(count), kCFPropertyListImmutable);
        if (value && CFGetTypeID(value) == kCFDictionaryTypeID)
            info = static_cast<CFDictionaryRef>(value);
        else
            CFRelease(value);
    }
    if (info)
        (*sLoaded)[path] = info; // a file that could not be read is tried again next time
    return info;
}

std::string BundleIdentifierText()
{
    // Read once per resource folder: every preference read asks for it.
    static std::mutex sMutex;
    static std::string sFolder, sIdentifier;
    const std::string folder = BundleResourceFolder();
    {
        std::lock_guard lock(sMutex);
        if (!sIdentifier.empty() && folder == sFolder)
            return sIdentifier;
    }
    std::string identifier = QUILLFIN_BUNDLE_IDENTIFIER;
    bool fromFile = false;
    if (CFDictionaryRef info = BundleInfoDictionary())
    {
        const auto* value = static_cast<CFTypeRef>(CFDictionaryGetValue(info, CFSTR("CFBundleIdentifier")));
        if (value && CFGetTypeID(value) == kCFStringTypeID)
        {
            identifier = static_cast<const CFString*>(value)->UTF8();
            fromFile = true;
        }
    }
    // Only an identifier read from the file is kept: a file that could not be read
    // is tried again next time.
    if (fromFile && !identifier.empty())
    {
        std::lock_guard lock(sMutex);
        sFolder = folder;
        sIdentifier = identifier;
    }
    return identifier;
}
