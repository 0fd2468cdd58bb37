#pragma once
// CBitmapContext: an offscreen RGB picture with alpha that the program draws
// into and reads pixels from, and the form every decoded picture takes.
//
// Pixels are 8 bits per component, 4 bytes each, rows of exactly width × 4 bytes,
// alpha premultiplied; each pixel is one native-endian 32-bit word 0xAARRGGBB
// (bytes B, G, R, A in memory on little-endian machines). The pixel buffer comes
// from the C allocator, starts fully transparent and is freed with the context.
// Coordinates are pixels from the top-left corner, y growing downwards.
// A context is used by one thread at a time.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <memory>
#include <vector>

// Pictures wider or higher than this, or with more pixels than kMaxBitmapPixels,
// are refused: no context is made and no such picture is decoded.
inline constexpr SInt32 kMaxBitmapSide = 16384;
inline constexpr SInt64 kMaxBitmapPixels = SInt64(64) * 1024 * 1024;

// One pixel with its alpha taken out again (straight, not premultiplied).
struct RGBA8
{
    UInt8 red = 0;
    UInt8 green = 0;
    UInt8 blue = 0;
    UInt8 alpha = 0;
};

class CBitmapContext
{
public:
    // Null when a side is below 1, the size is over the limits or memory is short.
    static std::unique_ptr<CBitmapContext> Create(SInt32 inWidth, SInt32 inHeight);
    ~CBitmapContext();
    CBitmapContext(const CBitmapContext&) = delete;
    CBitmapContext& operator=(const CBitmapContext&) = delete;

    SInt32 Width() const noexcept { return mWidth; }
    SInt32 Height() const noexcept { return mHeight; }
    SInt64 RowBytes() const noexcept { return SInt64(mWidth) * 4; }
    // The pixel buffer, holding everything drawn so far. After writing pixels
    // through it, call PixelsChanged before drawing again.
    UInt8* Data() noexcept;
    const UInt8* Data() const noexcept;
    void PixelsChanged() noexcept;

    // Straight RGBA of one pixel; transparent black outside the picture.
    RGBA8 PixelAt(SInt32 inX, SInt32 inY) const;

    // ---- drawing. Colours are 0..1 with alpha; drawing blends over what is there.
    void SetFillColor(double inRed, double inGreen, double inBlue, double inAlpha = 1.0);
    void FillRect(double inLeft, double inTop, double inWidth, double inHeight);
    void FillEllipse(double inLeft, double inTop, double inWidth, double inHeight);
    // A pie slice of a circle: from inStartDegrees, counted clockwise from
    // 12 o'clock, through inSweepDegrees clockwise.
    void FillPie(double inCentreX, double inCentreY, double inRadius, double inStartDegrees,
                 double inSweepDegrees);
    // UTF-8 text with its baseline's left end at (inX, inY), in the fill colour,
    // in a font family of that name (the system's nearest when it has none).
    void DrawText(const char* inUTF8, double inX, double inY, const char* inFamily, double inSize);
    // inPicture scaled into the rectangle with the best filter, blended over.
    void DrawPicture(const CBitmapContext& inPicture, double inLeft, double inTop, double inWidth,
                     double inHeight);
    // Makes every pixel transparent black.
    void Clear();

    // PNG file bytes of the picture (with alpha); empty when encoding fails.
    std::vector<UInt8> EncodePNG() const;

private:
    friend struct CBitmapContextAccess; // the other picture stand-ins draw with cairo directly
    struct Impl;
    CBitmapContext(SInt32 inWidth, SInt32 inHeight, UInt8* inPixels, std::unique_ptr<Impl> inImpl);
    // Finishes pending drawing so that the buffer holds it.
    void Flush() const;

    SInt32 mWidth;
    SInt32 mHeight;
    UInt8* mPixels;
    std::unique_ptr<Impl> mImpl;
};

// An RGB bitmap context of that size (see above); null when the buffer cannot be
// allocated or the context cannot be made. The caller owns it.
std::unique_ptr<CBitmapContext> CreateRGBBitmapContext(SInt32 inWidth, SInt32 inHeight);

// True when the size is one the program draws or decodes.
bool IsAcceptedBitmapSize(SInt64 inWidth, SInt64 inHeight);
