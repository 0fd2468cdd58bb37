/*
 * Works out which application or MIME type goes with a file, a file name or a URL.
 * GetMIMETypeForFile and GetMIMETypeForTypeCreator search the extension map held by gAppGlobals
 * and fail until that object exists. The file-name queries, through MapFileName, and
 * GetSchemeHelperCreator open a CInternetConfig connection for each call instead. Names and MIME
 * types leave as length-prefixed strings copied with AssignPString.
 */
#include "LaunchServices.h"

#include "CInternetConfig.h"
#include "DesktopOpen.h"
#include "FileUtilities.h"
#include "Folders.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// True when an executable of that name is on PATH.
bool IsOnPath(const char* inProgram)
{
    // Tries each PATH folder in turn. With "/usr/bin::/bin" the passes take 0 to 8, the empty
    // entry at 9, which is skipped, and 10 to 14; start then becomes 15, past the size of 14, and
    // the loop ends. An unset PATH counts as empty and gives false.
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t start = 0;
    while (start <= folders.size())
    {
        // min turns the npos of the last entry, which has no ':' after it, into the end of the
        // text, so end + 1 cannot wrap to 0 and restart the loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + inProgram;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Starts a connection and maps the name; the mapping's status.
OSStatus MapFileName(const char* inFileName, ICMapEntry& outEntry)
{
    CInternetConfig connection(kQuillfinCreator);
    OSStatus status = connection.Start();
    if (status == noErr)
        status = connection.MapFilenameCString(inFileName, outEntry);
    // Stop runs even after a failed Start; the status returned is then that of Start, and outEntry
    // has not been passed to any mapping.
    connection.Stop();
    return status;
}
} // namespace

OSStatus OpenWithLaunchServices(const FSRef& inItem)
{
    if (inItem.IsValid())
        OpenFileWithDesktop(inItem.mPath);
    return noErr;
}

CFStringRef CopyFileExtension(const FSRef& inItem)
{
    struct stat info;
    // lstat looks at the item itself, so a link whose target is gone still yields its extension.
    if (!inItem.IsValid() || ::lstat(inItem.mPath.c_str(), &info) != 0)
        return nullptr;
    const std::string_view name = LastPathComponent(inItem.mPath);
    const auto dot = name.rfind('.');
    // "photo.tar.gz" gives "gz", while "README", ".profile" and "notes." give null.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return nullptr;
    const std::string_view extension = name.substr(dot + 1);
    // The extension is a view into the path, so its length is passed along instead of relying on a
    // terminator.
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(extension.data()),
                                   CFIndex(extension.size()), kCFStringEncodingUTF8, false);
}

bool HasApplicationForURL(const char* inURL)
{
    if (!inURL)
        return false;
    const char* colon = std::strchr(inURL, ':');
    // A colon in first place would mean an empty scheme, so ":80" is refused just like text
    // without a colon.
    if (!colon || colon == inURL)
        return false;
    std::string scheme(inURL, colon);
    for (char& c : scheme)
        c = AsciiToLower(c);
    if (!DefaultApplicationFor("x-scheme-handler/" + scheme).empty())
        return true;
    // xdg-open hands these to the desktop's browser or file manager itself.
    return (scheme == "http" || scheme == "https" || scheme == "file") && IsOnPath("xdg-open");
}

CExtensionMap* AppExtensionMap()
{
    return gAppGlobals ? &gAppGlobals->mExtensionMap : nullptr;
}

bool GetMIMETypeForFile(const FSRef& inItem, CFixedString256& outMIMEType)
{
    CExtensionMap* map = AppExtensionMap();
    if (!map || !inItem.IsValid() || inItem.mPath.size() > 1024)
        return false;
    const std::string_view name = LastPathComponent(inItem.mPath);
    const auto dot = name.rfind('.');
    // Looser than CopyFileExtension: ".profile" is looked up whole and "notes." as ".".
    if (dot == std::string_view::npos)
        return false;
    CFixedString256 key(".");
    // The path is UTF-8 but the key is built in the program's own text encoding, so an accented
    // extension must be converted before the lookup.
    key.Append(UTF8ToProgramText(name.substr(dot + 1)).c_str());
    const auto* node = map->Find(key);
    if (!node)
        return false;
    outMIMEType.AssignPString(node->mValue.MIMEType());
    return true;
}

bool GetMIMETypeForTypeCreator(OSType inCreator, OSType inType, CFixedString256& outMIMEType)
{
    CExtensionMap* map = AppExtensionMap();
    if (!map)
        return false;
    bool found = false;
    // Returning true moves on to the next entry and false ends the walk. For a wanted creator B
    // and entries of the type with creators A, B and C, A's MIME type is written first, B's
    // replaces it, and C is not visited.
    map->Walk(
        [&](CExtensionMap::Node* node)
        {
            const CExtensionEntry& entry = node->mValue;
            // A zero length byte means the entry has no MIME type; skipping it keeps it from
            // blanking a type-only answer found earlier.
            if (entry.fileType != inType || entry.MIMEType()[0] == 0)
                return true;
            outMIMEType.AssignPString(entry.MIMEType());
            found = entry.fileCreator == inCreator;
            return !found;
        });
    return found;
}

bool GetMIMETypeForFSSpec(const FSSpec& inFile, CFixedString256& outMIMEType, OSType& outCreator,
                          OSType& outType)
{
    // GetTypeAndCreator takes the type first, whereas the next call takes the creator first. Both
    // are OSType, so the compiler would not notice a swap.
    GetTypeAndCreator(inFile, outType, outCreator);
    return GetMIMETypeForTypeCreator(outCreator, outType, outMIMEType);
}

OSStatus GetMIMETypeForFileName(const char* inFileName, CFixedString256& outMIMEType)
{
    ICMapEntry entry;
    const OSStatus status = MapFileName(inFileName, entry);
    if (status == noErr)
        outMIMEType.AssignPString(entry.MIMEType);
    return status;
}

OSStatus GetTypeCreatorForFileName(const char* inFileName, OSType& outType, OSType& outCreator)
{
    ICMapEntry entry;
    const OSStatus status = MapFileName(inFileName, entry);
    if (status == noErr)
    {
        outType = entry.fileType;
        outCreator = entry.fileCreator;
    }
    return status;
}

OSType GetSchemeHelperCreator(const char* inScheme, CFixedString256& outName)
{
    CInternetConfig connection(kQuillfinCreator);
    if (connection.Start() != noErr)
        return 0;
    Str255 key;
    MakeHelperKey(inScheme, key);
    ICAppSpec appSpec;
    if (connection.GetPreferenceData(key, &appSpec) != noErr)
        return 0;
    outName.AssignPString(appSpec.name);
    return appSpec.fCreator;
}

OSType GetHTTPHelperCreator(CFixedString256& outName)
{
    return GetSchemeHelperCreator("http", outName);
}

OSType GetHTTPHelperCreatorOnly()
{
    CFixedString256 ignored;
    return GetSchemeHelperCreator("http", ignored);
}

OSStatus GetHTTPHelperIcon(IconRef*)
{
    return fnfErr;
}

OSStatus GetICDownloadFolder(FSRef& outFolder)
{
    return FSFindFolder(kUserDomain, kDownloadsFolderType, kCreateFolder, outFolder);
}
