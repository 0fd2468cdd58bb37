/*
 * Decodes a picture from one of four kinds of source into a bitmap the object owns, then measures,
 * encodes or draws it. Each constructor ends by setting mOK from whether mPicture was filled, and
 * nothing changes either afterwards, so the two agree. Handle and URL bytes pass through TakeData,
 * while files and resources go straight to the file decoder. Draw paints the well first and takes
 * the picture's place from CalcImageDrawRect, whose result is relative to the box and must be
 * shifted by its corner.
 */
#include "CImageImporter.h"

#include "Bundle.h"
#include "CAppGlobals.h"
#include "CBitmapContext.h"
#include "HTTPFetch.h"
#include "PictureCodec.h"
#include "ThreadManager.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr OSType kPNGFileType = FOUR_CHAR_CODE("PNGf");
constexpr OSType kJPEGFileType = FOUR_CHAR_CODE("JPEG");
constexpr std::int64_t kFetchTimeoutMs = 60'000;
// How far the well reaches outside the picture's box.
constexpr SInt32 kWellOutset = 8;
} // namespace

SImageRect CalcImageDrawRect(SInt32 inBoxWidth, SInt32 inBoxHeight, SInt32 inImageWidth, SInt32 inImageHeight)
{
    // This also keeps zero out of the divisions below.
    if (inImageWidth <= 0 || inImageHeight <= 0)
        return SImageRect{};
    SImageRect rect;
    // Both tests are strict, so a picture that equals the box on one side is scaled: 100 × 50 in a
    // 100 × 100 box keeps its size that way, with top 25.
    if (inBoxWidth > inImageWidth && inBoxHeight > inImageHeight)
    {
        rect.left = (inBoxWidth - inImageWidth) / 2;
        rect.top = (inBoxHeight - inImageHeight) / 2;
        rect.right = rect.left + inImageWidth;
        rect.bottom = rect.top + inImageHeight;
        return rect;
    }
    bool toWidth = inImageWidth > inImageHeight;
    // The box overrules the picture's shape when only one side is too long. A 200 × 150 picture in
    // a 300 × 100 box is wider than high, yet goes to the height: width 133, left 83, right 216.
    if (inBoxWidth > inImageWidth && inBoxHeight < inImageHeight)
        toWidth = false;
    else if (inBoxWidth < inImageWidth && inBoxHeight > inImageHeight)
        toWidth = true;
    if (toWidth)
    {
        // A 300 × 200 picture in a 100 × 100 box gives 66.67, cut to 66, so top is 17 and bottom
        // 83.
        const auto scaled = SInt32(float(inImageHeight) * float(inBoxWidth) / float(inImageWidth));
        rect.left = 0;
        rect.right = inBoxWidth;
        rect.top = (inBoxHeight - scaled) / 2;
        rect.bottom = rect.top + scaled;
    }
    else
    {
        const auto scaled = SInt32(float(inImageWidth) * float(inBoxHeight) / float(inImageHeight));
        rect.top = 0;
        rect.bottom = inBoxHeight;
        rect.left = (inBoxWidth - scaled) / 2;
        rect.right = rect.left + scaled;
    }
    return rect;
}

CImageImporter::CImageImporter(const char* inName, const char* inExtension)
{
    // A std::string must not be built from a null pointer, so null names become empty ones.
    const std::string path = FindBundleResource(inName ? inName : "", inExtension ? inExtension : "");
    if (!path.empty())
        mPicture = DecodePictureFile(path.c_str());
    mOK = mPicture != nullptr;
}

CImageImporter::CImageImporter(const FSRef& inFile)
{
    // An image file, else a PDF document's first page (the decoder tells them
    // apart by their bytes). Movies have no decoder here and give nothing.
    if (inFile.IsValid())
        mPicture = DecodePictureFile(inFile.mPath.c_str());
    mOK = mPicture != nullptr;
}

CImageImporter::CImageImporter(Handle inData)
{
    // A handle points to a pointer, so both levels are checked before the block is read.
    if (inData && *inData)
        TakeData(*inData, GetHandleSize(inData));
    mOK = mPicture != nullptr;
}

CImageImporter::CImageImporter(const char* inURL, const char* inUserName, const char* inPassword)
{
    if (inURL && *inURL)
    {
        HTTPFetchRequest request;
        request.mURL = inURL;
        // Without a settings object the request keeps its own defaults for user agent and
        // redirects.
        if (gAppGlobals)
        {
            request.mUserAgent = gAppGlobals->mUserAgent.c_str();
            request.mFollowRedirects = gAppGlobals->mAutoRedirect;
        }
        request.mUser = inUserName ? inUserName : "";
        request.mPassword = inPassword ? inPassword : "";
        request.mTotalTimeoutMs = kFetchTimeoutMs;
        request.mMaxBytes = kMaxPictureDataBytes;
        HTTPFetchResult result;
        // The fetch blocks: the other cooperative threads run meanwhile.
        RunWithoutToken([&] { result = FetchHTTP(request); });
        // A fetch can succeed and still bring an error page, hence the check of the status as
        // well.
        if (result.Succeeded() && result.mStatusCode >= 200 && result.mStatusCode <= 299)
            TakeData(result.mBody.data(), SInt64(result.mBody.size()));
    }
    mOK = mPicture != nullptr;
}

CImageImporter::~CImageImporter() = default;

void CImageImporter::TakeData(const void* inBytes, SInt64 inLength)
{
    if (inBytes && inLength > 0)
        mPicture = DecodePicture(inBytes, inLength);
}

OSErr CImageImporter::GetNaturalBounds(SImageRect& outBounds) const
{
    outBounds = mPicture ? SImageRect{0, 0, mPicture->Width(), mPicture->Height()} : SImageRect{};
    return noErr;
}

OSErr CImageImporter::ExportToHandle(Handle& outHandle, OSType inFileType) const
{
    // Cleared first, so that no error return leaves an old handle in the caller's variable.
    outHandle = nullptr;
    if (!mPicture)
        return fnfErr;
    std::vector<UInt8> bytes;
    if (inFileType == kPNGFileType)
        bytes = mPicture->EncodePNG();
    else if (inFileType == kJPEGFileType)
        bytes = EncodeJPEG(*mPicture);
    else
        return cantFindHandler;
    if (bytes.empty())
        return memFullErr;
    outHandle = NewHandleFromData(bytes.data(), SInt64(bytes.size()));
    return outHandle ? OSErr(noErr) : OSErr(memFullErr);
}

void CImageImporter::Draw(const SImageRect& inBox, CBitmapContext& ioPort) const
{
    // The well: a sunken frame 8 pixels wide around the box, filled inside.
    const double left = inBox.left - kWellOutset;
    const double top = inBox.top - kWellOutset;
    // A 100 × 50 box at (20, 20) gets a well at (12, 12) of 116 × 66.
    const double width = inBox.Width() + 2 * kWellOutset;
    const double height = inBox.Height() + 2 * kWellOutset;
    ioPort.SetFillColor(0.87, 0.87, 0.87);
    ioPort.FillRect(left, top, width, height);
    ioPort.SetFillColor(0.55, 0.55, 0.55); // the shadowed top and left edges
    ioPort.FillRect(left, top, width, 1);
    ioPort.FillRect(left, top, 1, height);
    // Drawn after the shadow, so the top right and bottom left corner pixels end up white.
    ioPort.SetFillColor(1, 1, 1); // the lit bottom and right edges
    ioPort.FillRect(left, top + height - 1, width, 1);
    ioPort.FillRect(left + width - 1, top, 1, height);
    ioPort.FillRect(inBox.left, inBox.top, inBox.Width(), inBox.Height());
    if (!mPicture)
        return;
    const SImageRect place =
        CalcImageDrawRect(inBox.Width(), inBox.Height(), mPicture->Width(), mPicture->Height());
    // A very thin picture can scale to nothing: 1000 × 1 in a 100 × 100 box gets height 0 and is
    // not drawn.
    if (place.Width() > 0 && place.Height() > 0)
        ioPort.DrawPicture(*mPicture, inBox.left + place.left, inBox.top + place.top, place.Width(),
                           place.Height());
}
