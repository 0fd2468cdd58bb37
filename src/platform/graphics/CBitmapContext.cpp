/*
 * Draws shapes, text and pictures with cairo into a pixel buffer that the context owns, and hands
 * the result out as raw pixels or PNG bytes. The buffer and the cairo surface share the same
 * memory, so reading methods flush cairo first, and code that writes through Data() must call
 * PixelsChanged() before drawing again. Drawing methods leave no path, clip or transform behind,
 * so their order matters only for what covers what and for the fill colour in force.
 */
#include "CBitmapContext.h"

#include "CBitmapContextAccess.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// The surface only borrows the pixel buffer, which is released separately and must outlive this
// object.
struct CBitmapContext::Impl
{
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    // Either handle may still be null when Create gives up half-way.
    ~Impl()
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }
};

bool IsAcceptedBitmapSize(SInt64 inWidth, SInt64 inHeight)
{
    // The sides are checked before the product, and the 64-bit parameters keep it from
    // overflowing: 65536 × 65536 would already be too much for 32 bits.
    return inWidth >= 1 && inHeight >= 1 && inWidth <= kMaxBitmapSide && inHeight <= kMaxBitmapSide &&
           inWidth * inHeight <= kMaxBitmapPixels;
}

std::unique_ptr<CBitmapContext> CBitmapContext::Create(SInt32 inWidth, SInt32 inHeight)
{
    if (!IsAcceptedBitmapSize(inWidth, inHeight))
        return nullptr;
    // Rows are exactly width × 4 bytes, which is also cairo's stride for 32-bit pixels.
    const int stride = inWidth * 4;
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, inWidth) != stride)
        return nullptr;
    // Zeroed memory is a fully transparent picture, so a new context needs no Clear().
    auto* pixels = static_cast<UInt8*>(std::calloc(std::size_t(stride) * std::size_t(inHeight), 1));
    if (!pixels)
        return nullptr;
    auto impl = std::unique_ptr<Impl>(new (std::nothrow) Impl);
    if (impl)
    {
        impl->surface =
            cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, inWidth, inHeight, stride);
        // cairo reports failure through a surface in an error state, not a null pointer. cr then
        // stays null and the test below cleans up.
        if (cairo_surface_status(impl->surface) == CAIRO_STATUS_SUCCESS)
            impl->cr = cairo_create(impl->surface);
    }
    if (!impl || !impl->cr || cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS)
    {
        // Surface before buffer, the same order as in the destructor.
        impl.reset();
        std::free(pixels);
        return nullptr;
    }
    // When this allocation fails the initialiser is not evaluated: impl is still ours.
    auto* made = new (std::nothrow) CBitmapContext(inWidth, inHeight, pixels, std::move(impl));
    if (!made)
    {
        impl.reset();
        std::free(pixels);
    }
    return std::unique_ptr<CBitmapContext>(made);
}

// Takes over inPixels, which the destructor releases with free, so it must come from the malloc
// family.
CBitmapContext::CBitmapContext(SInt32 inWidth, SInt32 inHeight, UInt8* inPixels, std::unique_ptr<Impl> inImpl)
    : mWidth(inWidth), mHeight(inHeight), mPixels(inPixels), mImpl(std::move(inImpl))
{
}

CBitmapContext::~CBitmapContext()
{
    // The surface draws into the buffer, so it goes first.
    mImpl.reset();
    std::free(mPixels);
}

std::unique_ptr<CBitmapContext> CreateRGBBitmapContext(SInt32 inWidth, SInt32 inHeight)
{
    return CBitmapContext::Create(inWidth, inHeight);
}

void CBitmapContext::Flush() const
{
    // cairo may hold drawing back; without this the buffer can lag behind the calls made so far.
    cairo_surface_flush(mImpl->surface);
}

UInt8* CBitmapContext::Data() noexcept
{
    // Flushes for drawing done up to now. After more drawing, call Data() again rather than reuse
    // the old pointer.
    Flush();
    return mPixels;
}

const UInt8* CBitmapContext::Data() const noexcept
{
    Flush();
    return mPixels;
}

void CBitmapContext::PixelsChanged() noexcept
{
    // Tells cairo to drop whatever it has cached of the surface, which direct writes to the buffer
    // made out of date.
    cairo_surface_mark_dirty(mImpl->surface);
}

RGBA8 CBitmapContext::PixelAt(SInt32 inX, SInt32 inY) const
{
    if (inX < 0 || inY < 0 || inX >= mWidth || inY >= mHeight)
        return {};
    Flush();
    UInt32 word;
    // Read as one native 32-bit word, as cairo stores it, so the shifts below hold for either byte
    // order. The offset is computed in 64 bits.
    std::memcpy(&word, mPixels + SInt64(inY) * RowBytes() + SInt64(inX) * 4, sizeof word);
    const unsigned alpha = word >> 24;
    // Fully transparent pixels carry no colour, and the division below needs a non-zero alpha.
    if (alpha == 0)
        return {};
    // Undoes the premultiplied alpha, rounding to nearest: 64 at alpha 128 gives (16320 + 64) /
    // 128 = 128.
    auto straight = [alpha](unsigned premultiplied)
    { return UInt8((premultiplied * 255 + alpha / 2) / alpha); };
    return {straight((word >> 16) & 0xFF), straight((word >> 8) & 0xFF), straight(word & 0xFF), UInt8(alpha)};
}

void CBitmapContext::SetFillColor(double inRed, double inGreen, double inBlue, double inAlpha)
{
    // Takes straight, not premultiplied, components from 0 to 1. The colour stays in force for
    // later shapes and text; DrawPicture and Clear put it back.
    cairo_set_source_rgba(mImpl->cr, inRed, inGreen, inBlue, inAlpha);
}

void CBitmapContext::FillRect(double inLeft, double inTop, double inWidth, double inHeight)
{
    cairo_rectangle(mImpl->cr, inLeft, inTop, inWidth, inHeight);
    cairo_fill(mImpl->cr);
}

void CBitmapContext::FillEllipse(double inLeft, double inTop, double inWidth, double inHeight)
{
    // A zero scale would put the cairo context into a lasting error state, and later drawing would
    // be lost.
    if (inWidth <= 0 || inHeight <= 0)
        return;
    cairo_t* cr = mImpl->cr;
    cairo_save(cr);
    cairo_translate(cr, inLeft + inWidth / 2, inTop + inHeight / 2);
    cairo_scale(cr, inWidth / 2, inHeight / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path was already transformed when the arc was added and is not part of the saved state,
    // so restoring before the fill keeps the ellipse. For left 10 and width 20 it is centred at x
    // = 20 with radius 10.
    cairo_restore(cr);
    cairo_fill(cr);
}

void CBitmapContext::FillPie(double inCentreX, double inCentreY, double inRadius, double inStartDegrees,
                             double inSweepDegrees)
{
    if (inRadius <= 0 || inSweepDegrees <= 0)
        return;
    // cairo counts angles clockwise (y points down) from 3 o'clock.
    const double start = (inStartDegrees - 90) * M_PI / 180;
    const double end = start + std::fmin(inSweepDegrees, 360.0) * M_PI / 180;
    cairo_t* cr = mImpl->cr;
    // Starting at the centre makes cairo join it to the arc with a straight line, giving a wedge
    // instead of a segment.
    cairo_move_to(cr, inCentreX, inCentreY);
    cairo_arc(cr, inCentreX, inCentreY, inRadius, start, end);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void CBitmapContext::DrawText(const char* inUTF8, double inX, double inY, const char* inFamily, double inSize)
{
    if (!inUTF8 || !*inUTF8)
        return;
    cairo_t* cr = mImpl->cr;
    cairo_select_font_face(cr, inFamily ? inFamily : "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, inSize);
    // The point is the left end of the text's baseline, not its top corner.
    cairo_move_to(cr, inX, inY);
    cairo_show_text(cr, inUTF8);
    // Showing text leaves a current point behind it; dropping it keeps the next path from starting
    // there.
    cairo_new_path(cr);
}

void CBitmapContext::DrawPicture(const CBitmapContext& inPicture, double inLeft, double inTop, double inWidth,
                                 double inHeight)
{
    // A context cannot be its own source here; such a call draws nothing.
    if (inWidth <= 0 || inHeight <= 0 || &inPicture == this)
        return;
    inPicture.Flush();
    cairo_t* cr = mImpl->cr;
    cairo_save(cr);
    // The clip is what bounds the picture: with padded edges the paint below would otherwise cover
    // the whole surface.
    cairo_rectangle(cr, inLeft, inTop, inWidth, inHeight);
    cairo_clip(cr);
    cairo_translate(cr, inLeft, inTop);
    // Scaling after the translation leaves inLeft and inTop unscaled. A picture 200 wide drawn 100
    // wide gets a factor of 0.5. The source is set afterwards so that it takes on this transform.
    cairo_scale(cr, inWidth / inPicture.mWidth, inHeight / inPicture.mHeight);
    cairo_set_source_surface(cr, inPicture.mImpl->surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    // Edges are not blended with transparent pixels beyond the picture.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void CBitmapContext::Clear()
{
    cairo_t* cr = mImpl->cr;
    cairo_save(cr);
    // Painting a transparent colour in the normal way would change nothing; this operator erases.
    // The restore brings back normal drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

std::vector<UInt8> CBitmapContext::EncodePNG() const
{
    Flush();
    std::vector<UInt8> bytes;
    auto append = [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t
    {
        auto* out = static_cast<std::vector<UInt8>*>(closure);
        // The callback is called from C code, which an exception must not cross, so running out of
        // memory becomes a cairo status.
        try
        {
            out->insert(out->end(), data, data + length);
        }
        catch (const std::bad_alloc&)
        {
            return CAIRO_STATUS_NO_MEMORY;
        }
        return CAIRO_STATUS_SUCCESS;
    };
    // A failure may come after some bytes were written; they are dropped so that an empty result
    // means failure.
    if (cairo_surface_write_to_png_stream(mImpl->surface, append, &bytes) != CAIRO_STATUS_SUCCESS)
        bytes.clear();
    return bytes;
}

cairo_t* CBitmapContextAccess::Cairo(CBitmapContext& inContext)
{
    // The pointer is borrowed: it stays the context's own and is valid no longer than the context.
    return inContext.mImpl->cr;
}
