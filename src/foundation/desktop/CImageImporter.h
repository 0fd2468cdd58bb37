#pragma once
// One picture for the picture view: read from a shipped resource, a file (an
// image, or a PDF document's first page), image data in memory, or a URL fetched
// with a login, and drawn into a box scaled to fit. Movies have no decoder here:
// a movie file gives no picture, as any file that is not a picture does.
//
// Reading never fails loudly: a source that gives no picture leaves the importer
// without one (IsOK false), and it then draws only the well around its box.
// Decoding caps sizes as the platform's picture code does (PictureCodec.h); the
// URL form goes through the program's one fetch (http and https, time-outs, a
// size cap) and gives up the run token while it waits.

#include "FSRef.h"
#include "MacMemory.h"
#include "MacTypes.h"

#include <memory>

class CBitmapContext;

// No exporter for the asked format (the platform's value).
inline constexpr OSErr cantFindHandler = -2003;

// A rectangle in pixels: left and top included, right and bottom excluded.
struct SImageRect
{
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
    SInt32 Width() const { return right - left; }
    SInt32 Height() const { return bottom - top; }
    friend bool operator==(const SImageRect&, const SImageRect&) = default;
};

// Where a picture of inImageWidth × inImageHeight goes in a box of inBoxWidth ×
// inBoxHeight, counted from the box's top-left: at its natural size and centred
// when it is smaller than the box both ways; otherwise scaled with its
// proportions kept, to the box's height when it is narrower than the box but
// higher, to the box's width when it is wider but lower, and else to the width
// when the picture is wider than high and to the height when not; the other side
// is centred. Scaled sides and halves are truncated. Empty for an empty picture.
SImageRect CalcImageDrawRect(SInt32 inBoxWidth, SInt32 inBoxHeight, SInt32 inImageWidth,
                             SInt32 inImageHeight);

class CImageImporter
{
public:
    // The shipped resource inName.inExtension.
    CImageImporter(const char* inName, const char* inExtension);
    // A picture file or a PDF document (its first page).
    explicit CImageImporter(const FSRef& inFile);
    // Picture data in a handle (copied; the handle stays the caller's).
    explicit CImageImporter(Handle inData);
    // Picture data fetched by GET with the settings object's user agent and, when
    // a user name is given, Basic authorization for the URL's own server; only a
    // 2xx answer counts. Blocks the calling thread for at most 60 seconds, giving
    // the other cooperative threads their turns meanwhile.
    CImageImporter(const char* inURL, const char* inUserName, const char* inPassword);
    ~CImageImporter();
    CImageImporter(const CImageImporter&) = delete;
    CImageImporter& operator=(const CImageImporter&) = delete;

    // The decoded picture at its natural size; null when there is none.
    const CBitmapContext* GetImporter() const { return mPicture.get(); }
    bool IsOK() const { return mOK; }
    // The picture's size as a rectangle at (0, 0); empty without a picture. noErr.
    OSErr GetNaturalBounds(SImageRect& outBounds) const;
    // The picture in a file format in a new handle the caller owns: 'PNGf' (PNG)
    // or 'JPEG'. fnfErr without a picture, cantFindHandler for other formats.
    OSErr ExportToHandle(Handle& outHandle, OSType inFileType) const;
    // Draws into inPort: a well 8 pixels outside inBox, then the picture in the
    // box (CalcImageDrawRect). Parts outside the port are cut.
    void Draw(const SImageRect& inBox, CBitmapContext& ioPort) const;

private:
    void TakeData(const void* inBytes, SInt64 inLength);

    std::unique_ptr<CBitmapContext> mPicture;
    bool mOK = true;
};
