/*
 * Keeps a process-wide table of picture file paths under pairs of creator and type codes and hands
 * out counted references to them. A lookup tries the table first; a miss on a system icon falls
 * back to a shipped PNG, which is then registered so that later lookups find it. The table counts
 * as one holder of an entry, and an icon is deleted when its last holder lets go. A mutex guards
 * the table, while the holder counts are atomic and change outside it.
 */
#include "Icons.h"

#include "Bundle.h"
#include "FileSystem.h"
#include "PictureCodec.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include <sys/stat.h>

struct OpaqueIconRef
{
    explicit OpaqueIconRef(std::string inPath) : mPath(std::move(inPath)) {}
    const std::string mPath;
    // Starts at 1 for whoever creates the icon: the registry or the caller of NewIconRefFromFile.
    std::atomic<SInt32> mHolders{1};
};

namespace
{
using IconKey = std::pair<OSType, OSType>;

struct Registry
{
    std::mutex mMutex;
    std::map<IconKey, IconRef> mIcons;
};

// Kept for the whole run (never destroyed), so icons stay valid during exit too.
Registry& TheRegistry()
{
    static auto* sRegistry = new Registry();
    return *sRegistry;
}

// The shipped picture that stands for a system icon; null for types we do not ship.
const char* SystemIconName(OSType inType)
{
    switch (inType)
    {
    case kGenericPreferencesIcon:
        return "Preferences";
    case kGenericFolderIcon:
        return "Folder";
    case kInternetLocationGenericIcon:
        return "InternetLocation";
    case kGenericDocumentIcon:
        return "Document";
    default:
        return nullptr;
    }
}
} // namespace

OSErr RegisterIconRefFromPath(OSType inCreator, OSType inType, const std::string& inPath, IconRef* outIcon)
{
    if (!IsExistingFile(inPath))
        return fnfErr;
    IconRef icon = new OpaqueIconRef(inPath);
    IconRef replaced = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mMutex);
        // A new key gets a null slot here, so replaced stays null and nothing is released below.
        IconRef& slot = registry.mIcons[{inCreator, inType}];
        replaced = slot;
        slot = icon;
    }
    if (replaced)
        ReleaseIconRef(replaced);
    if (outIcon)
        *outIcon = icon;
    return noErr;
}

OSErr GetIconRef(SInt16, OSType inCreator, OSType inType, IconRef* outIcon)
{
    {
        // The lock ends with this block because RegisterIconRefFromPath, called below, takes the
        // same non-recursive mutex.
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mMutex);
        if (const auto found = registry.mIcons.find({inCreator, inType}); found != registry.mIcons.end())
        {
            // No holder is added: the pointer rests on the registry's own count, so a caller must
            // not release it without an acquire.
            if (outIcon)
                *outIcon = found->second;
            return noErr;
        }
    }
    const char* name = inCreator == kSystemIconsCreator ? SystemIconName(inType) : nullptr;
    if (!name)
        return noSuchIconErr;
    const std::string path = FindBundleResource(name, "png");
    if (path.empty())
        return noSuchIconErr;
    return RegisterIconRefFromPath(inCreator, inType, path, outIcon);
}

OSErr UnregisterIconRef(OSType inCreator, OSType inType)
{
    IconRef icon = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mMutex);
        const auto found = registry.mIcons.find({inCreator, inType});
        if (found == registry.mIcons.end())
            return noSuchIconErr;
        icon = found->second;
        registry.mIcons.erase(found);
    }
    return ReleaseIconRef(icon);
}

IconRef NewIconRefFromFile(const std::string& inPath)
{
    return IsExistingFile(inPath) ? new OpaqueIconRef(inPath) : nullptr;
}

OSErr AcquireIconRef(IconRef inIcon)
{
    if (!inIcon)
        return invalidIconRefErr;
    inIcon->mHolders.fetch_add(1);
    return noErr;
}

OSErr ReleaseIconRef(IconRef inIcon)
{
    if (!inIcon)
        return invalidIconRefErr;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder;
    // with two holders the first release sees 2 and deletes nothing.
    if (inIcon->mHolders.fetch_sub(1) == 1)
        delete inIcon;
    return noErr;
}

std::string IconRefPath(IconRef inIcon)
{
    return inIcon ? inIcon->mPath : std::string();
}

std::unique_ptr<CBitmapContext> IconRefPicture(IconRef inIcon)
{
    // Nothing is cached: each call reads and decodes the file again.
    return inIcon ? DecodePictureFile(inIcon->mPath.c_str()) : nullptr;
}
