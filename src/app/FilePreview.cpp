/*
 * Tries the sources of a preview from the most specific to the most general: the file decoded as a
 * picture, a thumbnail, then PNG bytes from the installed source. Each candidate passes the same
 * check, so a file or thumbnail that does not decode falls through to the next source instead of
 * ending the search.
 */
#include "FilePreview.h"

#include "AsciiText.h"
#include "MacMemory.h"
#include "MimeTypes.h"
#include "Thumbnails.h"

#include <sys/stat.h>

namespace
{
FileIconSource& IconSource()
{
    static FileIconSource source;
    return source;
}

// Only files named as pictures or PDF documents are read whole to be decoded: a
// large page or archive is not read for nothing.
bool IsNamedAsPicture(const std::string& inPath)
{
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const CMimeTypes::Mapping* mapping =
        CMimeTypes::Shared().FindFileName(inPath.substr(inPath.rfind('/') + 1));
    if (!mapping)
        return false;
    const std::string type = AsciiLowered(mapping->mMIMEType);
    return type.rfind("image/", 0) == 0 || type == "application/pdf";
}

// Turns an importer that is not OK into null, so callers need only one test.
std::unique_ptr<CImageImporter> Usable(std::unique_ptr<CImageImporter> inImage)
{
    return inImage && inImage->IsOK() ? std::move(inImage) : nullptr;
}
} // namespace

void SetFileIconSource(FileIconSource inSource)
{
    IconSource() = std::move(inSource);
}

std::unique_ptr<CImageImporter> MakeFilePreview(const std::string& inPath, SInt32 inWidth, SInt32 inHeight)
{
    struct stat info;
    if (inPath.empty() || ::stat(inPath.c_str(), &info) != 0)
        return nullptr;
    if (S_ISREG(info.st_mode) && IsNamedAsPicture(inPath))
        if (auto picture = Usable(std::make_unique<CImageImporter>(FSRef{inPath})))
            return picture;
    // A well of 300 × 200 asks for 200; an empty or negative one asks for 1.
    const SInt32 side = std::max<SInt32>(1, std::min(inWidth, inHeight));
    if (const std::string thumbnail = FindValidThumbnail(inPath, std::max(side, kThumbnailLargeSide));
        !thumbnail.empty())
        if (auto picture = Usable(std::make_unique<CImageImporter>(FSRef{thumbnail})))
            return picture;
    if (const FileIconSource& source = IconSource())
    {
        const std::vector<UInt8> png = source(inPath, side);
        if (!png.empty())
        {
            if (Handle data = NewHandleFromData(png.data(), SInt64(png.size())))
            {
                auto picture = Usable(std::make_unique<CImageImporter>(data));
                DisposeHandle(data);
                return picture;
            }
        }
    }
    return nullptr;
}
