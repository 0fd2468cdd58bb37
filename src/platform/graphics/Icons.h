#pragma once
// Icon references: an icon found in the shipped icons or a file's thumbnail.
// A reference names a picture file (PNG) that the windows draw.
//
// Icons registered under a creator and a type (the program's toolbar icons, the
// system icons) belong to the registry and stay valid for the rest of the run;
// a reference made for one file (NewIconRefFromFile) belongs to its caller, who
// releases it. Any thread may use these functions.

#include "CBitmapContext.h"
#include "MacTypes.h"

#include <memory>
#include <string>

struct OpaqueIconRef;
using IconRef = OpaqueIconRef*;

// The creator of the system's own icons and the system icon types the program asks for.
inline constexpr OSType kSystemIconsCreator = FOUR_CHAR_CODE("macs");
inline constexpr OSType kGenericPreferencesIcon = FOUR_CHAR_CODE("pref");
inline constexpr OSType kGenericFolderIcon = FOUR_CHAR_CODE("fldr");
inline constexpr OSType kInternetLocationGenericIcon = FOUR_CHAR_CODE("ilge");
inline constexpr OSType kGenericDocumentIcon = FOUR_CHAR_CODE("docu");
// The startup disk, where the system icons are.
inline constexpr SInt16 kOnSystemDisk = -32768;

// Icon statuses (the platform's values).
enum : OSErr
{
    noSuchIconErr = -2582,
    invalidIconRefErr = -2580,
};

// Registers the picture file under the creator and type, replacing an earlier
// registration (whose references stay valid until released). The registered
// reference goes to outIcon (optional); the registry keeps it. fnfErr when the
// file is missing.
OSErr RegisterIconRefFromPath(OSType inCreator, OSType inType, const std::string& inPath, IconRef* outIcon);
// The icon registered under the creator and type, or noSuchIconErr. The system's
// icons (kSystemIconsCreator with the types above) are found among the shipped
// icons on first use. The volume is ignored: there is one tree.
OSErr GetIconRef(SInt16 inVolume, OSType inCreator, OSType inType, IconRef* outIcon);
// Ends a registration; references still held stay valid until released.
OSErr UnregisterIconRef(OSType inCreator, OSType inType);

// A new reference to the picture file, owned by the caller; null when the file is missing.
IconRef NewIconRefFromFile(const std::string& inPath);
// One more holder of the reference; each acquire is matched by a release.
OSErr AcquireIconRef(IconRef inIcon);
OSErr ReleaseIconRef(IconRef inIcon);

// The picture file the icon shows; empty for a null reference.
std::string IconRefPath(IconRef inIcon);
// The icon's picture, decoded from its file; null when it cannot be read.
std::unique_ptr<CBitmapContext> IconRefPicture(IconRef inIcon);
