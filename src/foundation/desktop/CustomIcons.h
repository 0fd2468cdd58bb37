#pragma once
// Custom icons and file-manager requests. A saved file's "custom icon" is the
// picture the desktop's file managers show for it: thumbnails drawn from the
// file's own content and written to the desktop's thumbnail cache (Thumbnails.h)
// at its two sizes. The program's own toolbar and menu icons come from the
// shipped pictures. Everything here runs on the calling thread and throws nothing.

#include "FSRef.h"
#include "Icons.h"
#include "MacMemory.h"
#include "MacTypes.h"

#include <memory>
#include <vector>

class CBitmapContext;

// No process could take the request (the platform's value).
inline constexpr OSErr procNotFound = -600;

// The rectangle a picture of inWidth × inHeight takes in a square of inSide:
// pictures smaller than the square in both directions keep their size and are
// centred; others fill the square's width (when wider than high) or height and
// are centred the other way. Scaled sides and halvings truncate.
struct IconRect
{
    SInt32 mLeft = 0;
    SInt32 mTop = 0;
    SInt32 mRight = 0;
    SInt32 mBottom = 0;
    SInt32 Width() const { return mRight - mLeft; }
    SInt32 Height() const { return mBottom - mTop; }
    bool operator==(const IconRect&) const = default;
};
IconRect FitPictureInSquare(SInt32 inWidth, SInt32 inHeight, SInt32 inSide);

// The sizes an icon family holds, in the order they are made: the desktop's
// thumbnail sizes.
inline constexpr SInt32 kIconFamilySides[] = {128, 256};

// One picture per size, each as large as the fitted rectangle (a thumbnail keeps
// its picture's proportions; the file manager places it). Sizes that could not be
// drawn are missing.
struct CIconFamily
{
    struct Member
    {
        SInt32 mSide = 0;
        std::unique_ptr<CBitmapContext> mPicture;
    };
    std::vector<Member> mMembers;
    bool IsEmpty() const { return mMembers.empty(); }
};

// The family drawn from a decoded picture at every size (best-quality scaling).
std::unique_ptr<CIconFamily> MakeIconFamilyFromPicture(const CBitmapContext& inPicture);

// Gives the file a custom icon made from its content when that content is a
// picture (an image or a PDF document). noErr also when no icon could be made
// (nothing is changed then); otherwise the error of writing the icon.
OSErr SetCustomIconFromContent(const FSRef& inFile);
// The same from picture data in memory (the data are not kept).
OSErr SetCustomIconFromImageData(const void* inBytes, SInt64 inLength, const FSRef& inFile);
OSErr SetCustomIconFromImageData(Handle inData, const FSRef& inFile);
// Fetches the URL (http or https, through the program's fetch with its time-outs
// and size cap) and uses its body as picture data; noErr and nothing changed when
// there is no URL or no data.
OSErr SetCustomIconFromURL(const char* inURL, const FSRef& inFile);

// Writes the family as the item's custom icon (a folder gets one too). Reports
// nothing; the file itself is never changed.
void WriteCustomIcon(const FSSpec& inItem, const CIconFamily& inFamily);

// Registers the shipped picture inName ("Search": the resource "Search.png") under
// the program's creator code and inType, with the registered icon in outIcon
// (kept by the registry for the run). fnfErr when the picture is not shipped.
OSErr RegisterBundleIcon(const char* inName, OSType inType, IconRef& outIcon);

// The icon the file manager shows for the item, as a new reference the caller
// releases (ReleaseIconRef): the file's own thumbnail while it is current, else
// the shipped generic document icon. fnfErr when the item does not exist; noErr
// with no icon for a folder (the file manager draws its own).
OSErr GetFileIconSuite(const FSSpec& inItem, IconRef& outIcon);

// Opens the item as a double-click in the file manager would: a document in its
// application, a folder in the file manager (xdg-open, as every opening does, so
// programs and .desktop files are refused with permErr). noErr when asked;
// fnfErr for a missing item; procNotFound when xdg-open cannot be started.
OSErr OpenFinderSelection(const FSSpec& inItem);
