/*
 * Makes thumbnails of a file's picture, finds the icon to show for an item, and opens items on the
 * desktop. The content, memory and URL entry points narrow their input step by step: the item must
 * exist, the bytes must start like a picture, and the decoder must accept them. Input that drops
 * out on the way gives noErr and leaves the present icon alone. What remains meets in
 * SetCustomIconFromPicture, which builds a family of sizes and writes it, so an error from there
 * is a failed write.
 */
#include "CustomIcons.h"

#include "Bundle.h"
#include "CBitmapContext.h"
#include "CInternetConfig.h"
#include "DesktopOpen.h"
#include "HTTPFetch.h"
#include "PictureCodec.h"
#include "PictureSignatures.h"
#include "PosixIO.h"
#include "Thumbnails.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Writes every member as the thumbnail of its size; the first error is returned
// and the other sizes are still written.
OSErr WriteFamilyThumbnails(const std::string& inPath, const CIconFamily& inFamily)
{
    OSErr result = noErr;
    for (const auto& member : inFamily.mMembers)
    {
        const OSErr err = WriteThumbnail(inPath, member.mSide, *member.mPicture);
        // Only the first failure is kept: when 128 fails and 256 succeeds, the caller still gets
        // the error of 128.
        if (result == noErr)
            result = err;
    }
    return result;
}

OSErr SetCustomIconFromPicture(const CBitmapContext* inPicture, const std::string& inPath)
{
    if (!inPicture)
        return noErr; // not a picture: the file keeps the icon it has
    const std::unique_ptr<CIconFamily> family = MakeIconFamilyFromPicture(*inPicture);
    if (!family || family->IsEmpty())
        return noErr;
    return WriteFamilyThumbnails(inPath, *family);
}

bool IsItem(const std::string& inPath, bool* outIsFolder = nullptr)
{
    // stat follows symbolic links, so a link whose target is gone does not count as an item.
    // outIsFolder is set only when the item exists.
    struct stat info;
    if (inPath.empty() || ::stat(inPath.c_str(), &info) != 0)
        return false;
    if (outIsFolder)
        *outIsFolder = S_ISDIR(info.st_mode);
    return true;
}
} // namespace

IconRect FitPictureInSquare(SInt32 inWidth, SInt32 inHeight, SInt32 inSide)
{
    IconRect rect;
    // A 100 × 50 picture in a square of 128 lands at left 14, top 39, right 114, bottom 89.
    if (inWidth < inSide && inHeight < inSide)
    {
        rect.mLeft = (inSide - inWidth) / 2;
        rect.mTop = (inSide - inHeight) / 2;
        rect.mRight = rect.mLeft + inWidth;
        rect.mBottom = rect.mTop + inHeight;
    }
    else if (inWidth > inHeight)
    {
        // A 1000 × 400 picture in a square of 256 gives 102.4, cut to 102, so top is 77 and bottom
        // 179. mLeft stays 0.
        const auto height = SInt32(float(inHeight) * float(inSide) / float(inWidth));
        rect.mTop = (inSide - height) / 2;
        rect.mBottom = rect.mTop + height;
        rect.mRight = inSide;
    }
    else
    {
        // Here the height is at least inSide, because one side reached it and the width is not the
        // larger, so a positive inSide rules out division by zero.
        const auto width = SInt32(float(inWidth) * float(inSide) / float(inHeight));
        rect.mLeft = (inSide - width) / 2;
        rect.mRight = rect.mLeft + width;
        rect.mBottom = inSide;
    }
    return rect;
}

std::unique_ptr<CIconFamily> MakeIconFamilyFromPicture(const CBitmapContext& inPicture)
{
    auto family = std::make_unique<CIconFamily>();
    for (SInt32 side : kIconFamilySides)
    {
        const IconRect rect = FitPictureInSquare(inPicture.Width(), inPicture.Height(), side);
        // A very thin picture still shows as a line rather than as nothing.
        const SInt32 width = rect.Width() > 0 ? rect.Width() : 1;
        // A 1000 × 3 picture at side 128 would be 0.38 high, which is cut to 0 and raised to 1
        // here.
        const SInt32 height = rect.Height() > 0 ? rect.Height() : 1;
        std::unique_ptr<CBitmapContext> picture = CreateRGBBitmapContext(width, height);
        if (!picture)
            continue;
        picture->DrawPicture(inPicture, 0, 0, width, height);
        family->mMembers.push_back({side, std::move(picture)});
    }
    return family;
}

OSErr SetCustomIconFromContent(const FSRef& inFile)
{
    bool isFolder = false;
    // The order matters: IsItem sets isFolder, and a missing item or a folder is turned away
    // before its content is looked at.
    if (!IsItem(inFile.mPath, &isFolder) || isFolder || !FileStartsLikeAPicture(inFile.mPath))
        return noErr;
    const std::unique_ptr<CBitmapContext> picture = DecodePictureFile(inFile.mPath.c_str());
    return SetCustomIconFromPicture(picture.get(), inFile.mPath);
}

OSErr SetCustomIconFromImageData(const void* inBytes, SInt64 inLength, const FSRef& inFile)
{
    if (!inBytes || inLength <= 0 || !IsItem(inFile.mPath) ||
        !StartsLikeAPicture(static_cast<const UInt8*>(inBytes), std::size_t(inLength)))
        return noErr;
    const std::unique_ptr<CBitmapContext> picture = DecodePicture(inBytes, inLength);
    return SetCustomIconFromPicture(picture.get(), inFile.mPath);
}

OSErr SetCustomIconFromImageData(Handle inData, const FSRef& inFile)
{
    // Only the handle itself is tested here, since it is dereferenced below; a null block is
    // caught by the overload that takes the bytes.
    if (!inData)
        return noErr;
    return SetCustomIconFromImageData(*inData, GetHandleSize(inData), inFile);
}

OSErr SetCustomIconFromURL(const char* inURL, const FSRef& inFile)
{
    if (!inURL || !*inURL)
        return noErr;
    // No user agent, login or limits are set, so the request's own defaults apply.
    HTTPFetchRequest request;
    request.mURL = inURL;
    request.mFollowRedirects = true;
    const HTTPFetchResult result = FetchHTTP(request);
    if (!result.Succeeded() || result.mStatusCode < 200 || result.mStatusCode > 299 || result.mBody.empty())
        return noErr;
    return SetCustomIconFromImageData(result.mBody.data(), SInt64(result.mBody.size()), inFile);
}

void WriteCustomIcon(const FSSpec& inItem, const CIconFamily& inFamily)
{
    const std::string path = SpecPath(inItem);
    if (IsItem(path))
        WriteFamilyThumbnails(path, inFamily);
}

OSErr RegisterBundleIcon(const char* inName, OSType inType, IconRef& outIcon)
{
    const std::string path = FindBundleResource(inName ? inName : "", "png");
    if (path.empty())
        return fnfErr;
    return RegisterIconRefFromPath(kQuillfinCreator, inType, path, &outIcon);
}

OSErr GetFileIconSuite(const FSSpec& inItem, IconRef& outIcon)
{
    const std::string path = SpecPath(inItem);
    bool isFolder = false;
    if (!IsItem(path, &isFolder))
        return fnfErr;
    // outIcon stays as the caller left it, so a caller must set it to null beforehand to tell this
    // noErr from one that brings an icon.
    if (isFolder)
        return noErr;
    if (const std::string thumbnail = FindValidThumbnail(path); !thumbnail.empty())
    {
        // A thumbnail that cannot be loaded as an icon is no error; the generic icon takes its
        // place.
        if (IconRef icon = NewIconRefFromFile(thumbnail))
        {
            outIcon = icon;
            return noErr;
        }
    }
    IconRef generic = nullptr;
    if (const OSErr err = GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericDocumentIcon, &generic);
        err != noErr)
        return err;
    // Adds a reference for the caller, who releases this icon just as it would a new one made from
    // a thumbnail.
    AcquireIconRef(generic);
    outIcon = generic;
    return noErr;
}

OSErr OpenFinderSelection(const FSSpec& inItem)
{
    const std::string path = SpecPath(inItem);
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return fnfErr;
    // The item is there, so a missing file now means xdg-open itself is missing.
    const OSErr err = OpenFileWithDesktop(path);
    return err == fnfErr ? OSErr(procNotFound) : err;
}
