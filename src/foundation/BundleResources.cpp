/*
 * Looks up bundle resources and Info.plist texts, and answers questions about the running system.
 * Lookups leave the caller's output untouched when nothing is found, so a caller can preset a
 * default. The kernel's release text is packed into decimal digits, while the yes-or-no system
 * tests return constants and never consult that number.
 */
#include "BundleResources.h"

#include "Bundle.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <cstdio>
#include <sys/utsname.h>

namespace
{
void CopyInfoText(const char* inKey, CFixedString256& outText)
{
    CFDictionaryRef info = BundleInfoDictionary();
    if (!info)
        return;
    // The dictionary keeps ownership of the value. The type check matters because a property list
    // may hold a number or an array under this key, and the cast below would then be wrong.
    const auto* value = static_cast<CFTypeRef>(CFDictionaryGetValue(info, CFStringMakeConstant(inKey)));
    if (!value || CFGetTypeID(value) != kCFStringTypeID)
        return;
    CopyCFStringToProgramText(static_cast<CFStringRef>(value), outText.Data(), CFixedString256::kCapacity);
}
} // namespace

void GetBundleResourceRef(const char* inName, const char* inExtension, FSRef& outRef)
{
    const std::string path = FindBundleResource(inName ? inName : "", inExtension ? inExtension : "");
    if (!path.empty())
        outRef = FSRef{path};
}

void GetBundleResourceFSSpec(const char* inName, const char* inExtension, FSSpec& outSpec)
{
    FSRef resource;
    GetBundleResourceRef(inName, inExtension, resource);
    if (resource.IsValid())
        FSGetFSSpec(resource, outSpec);
}

void GetBundleFolder(CFixedString256& outPath, FSRef& outBundle)
{
    const std::string bundle = BundleResourceFolder();
    if (bundle.empty())
        return;
    // The path is converted for display in program text, while the FSRef keeps the unconverted
    // path for file calls.
    outPath.Assign(UTF8ToProgramText(ParentPath(bundle)).c_str());
    outBundle = FSRef{bundle};
}

CFStringRef GetBundleIdentifier()
{
    CFDictionaryRef info = BundleInfoDictionary();
    if (!info)
        return nullptr;
    const auto* value = static_cast<CFTypeRef>(CFDictionaryGetValue(info, CFSTR("CFBundleIdentifier")));
    return value && CFGetTypeID(value) == kCFStringTypeID ? static_cast<CFStringRef>(value) : nullptr;
}

void GetBundleIdentifierText(CFixedString256& outIdentifier)
{
    CopyInfoText("CFBundleIdentifier", outIdentifier);
}
void GetBundleNameText(CFixedString256& outName)
{
    CopyInfoText("CFBundleName", outName);
}
void GetBundleIdentifierAndName(CFixedString256& outIdentifier, CFixedString256& outName)
{
    GetBundleIdentifierText(outIdentifier);
    GetBundleNameText(outName);
}
void GetBundleVersion(CFixedString256& outVersion)
{
    CopyInfoText("CFBundleVersion", outVersion);
}
void GetBundleShortVersion(CFixedString256& outShortVersion)
{
    CopyInfoText("CFBundleShortVersionString", outShortVersion);
}

UInt32 SystemVersionFromRelease(const char* inRelease)
{
    unsigned major = 0, minor = 0, fix = 0;
    // One number is enough: "6" leaves minor and fix at 0 and gives 0x0600.
    if (!inRelease || std::sscanf(inRelease, "%u.%u.%u", &major, &minor, &fix) < 1)
        return 0;
    auto digit = [](unsigned value) { return value > 9 ? 9u : value; };
    // Major has two decimal digits to fill; 120 would otherwise put 12 into a single four-bit
    // digit.
    if (major > 99)
        major = 99;
    // For "6.12.3" the major gives 0x0600, the minor is held at 9 and gives 0x90, and the fix
    // gives 3: 0x0693.
    return UInt32((major / 10) << 12 | (major % 10) << 8 | digit(minor) << 4 | digit(fix));
}

UInt32 GetSystemVersion()
{
    struct utsname names;
    if (::uname(&names) != 0)
        return 0;
    return SystemVersionFromRelease(names.release);
}

// A Linux version number says nothing about Mac OS X releases: these answer as on
// a current system, the path the program's checks were written for.
bool IsSystem1028OrLater()
{
    return true;
}
bool IsSystem102x()
{
    return false;
}
bool IsSystem103x()
{
    return false;
}
bool QuickTimeAvailable()
{
    return true;
}
bool MenusHaveAquaLayout()
{
    return true;
}
