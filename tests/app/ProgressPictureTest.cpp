// The progress picture: the JPEG decodes (with gdk-pixbuf) at 128 x 128, the pie
// covers done / total of the disc from 12 o'clock clockwise, a total of 0 draws
// no pie, and the pie helpers fill the slices they are asked for.

#include "ProgressPicture.h"
#include "SystemLibraryLeaks.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
struct Decoded
{
    int mWidth = 0;
    int mHeight = 0;
    int mChannels = 0;
    int mRowStride = 0;
    std::string mPixels;

    int Gray(int inX, int inY) const
    {
        const auto* p =
            reinterpret_cast<const unsigned char*>(mPixels.data()) + inY * mRowStride + inX * mChannels;
        return (p[0] + p[1] + p[2]) / 3;
    }
};

Decoded DecodeJPEG(Handle inJPEG)
{
    Decoded decoded;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(*inJPEG),
                                                 gsize(GetHandleSize(inJPEG)), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf)
    {
        decoded.mWidth = gdk_pixbuf_get_width(pixbuf);
        decoded.mHeight = gdk_pixbuf_get_height(pixbuf);
        decoded.mChannels = gdk_pixbuf_get_n_channels(pixbuf);
        decoded.mRowStride = gdk_pixbuf_get_rowstride(pixbuf);
        decoded.mPixels.assign(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(pixbuf)),
                               std::size_t(decoded.mRowStride) * std::size_t(decoded.mHeight));
    }
    g_object_unref(loader);
    return decoded;
}

Decoded Render(SInt32 inNumber, SInt64 inDone, SInt64 inTotal)
{
    Handle jpeg = RenderProgressJPEG(inNumber, inDone, inTotal);
    EXPECT_NE(jpeg, nullptr);
    EXPECT_GT(GetHandleSize(jpeg), 0);
    Decoded decoded = DecodeJPEG(jpeg);
    DisposeHandle(jpeg);
    return decoded;
}

// White under the disc (black at 0.25), and under the pie as well (black at 0.4).
constexpr int kDisc = 191;
constexpr int kPie = 115;
constexpr int kTolerance = 14; // JPEG's own error
} // namespace

TEST(ProgressPictureTest, TheJPEGDecodesAt128By128)
{
    const Decoded picture = Render(3, 1, 2);
    EXPECT_EQ(picture.mWidth, 128);
    EXPECT_EQ(picture.mHeight, 128);
    EXPECT_EQ(picture.mChannels, 3);
    EXPECT_NEAR(picture.Gray(1, 1), 255, kTolerance); // outside the disc: the white ground
}

TEST(ProgressPictureTest, ThePieCoversDoneOfTotalFromTwelveOClock)
{
    const struct
    {
        const char* mName;
        SInt64 mDone;
        SInt64 mTotal;
        int mTopRight;    // (100, 28)
        int mBottomRight; // (100, 100)
        int mTopLeft;     // (28, 28)
    } kCases[] = {
        {"a quarter", 1, 4, kPie, kDisc, kDisc},
        {"a half: the right side", 1, 2, kPie, kPie, kDisc},
        {"all", 2, 2, kPie, kPie, kPie},
        {"more than all", 5, 2, kPie, kPie, kPie},
        {"none", 0, 2, kDisc, kDisc, kDisc},
        {"a total of 0: no pie", 3, 0, kDisc, kDisc, kDisc},
        {"a negative total: no pie", 3, -1, kDisc, kDisc, kDisc},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        const Decoded picture = Render(1, c.mDone, c.mTotal);
        ASSERT_EQ(picture.mWidth, 128);
        EXPECT_NEAR(picture.Gray(100, 28), c.mTopRight, kTolerance);
        EXPECT_NEAR(picture.Gray(100, 100), c.mBottomRight, kTolerance);
        EXPECT_NEAR(picture.Gray(28, 28), c.mTopLeft, kTolerance);
    }
}

TEST(ProgressPictureTest, TheNumberIsDrawnNearTheBottomLeft)
{
    const Decoded seven = Render(7, 0, 1);
    const Decoded eight = Render(8, 0, 1);
    int darkest = 255;
    int differences = 0;
    for (int y = 56; y < 98; ++y)
    {
        for (int x = 18; x < 70; ++x)
        {
            darkest = std::min(darkest, seven.Gray(x, y));
            differences += std::abs(seven.Gray(x, y) - eight.Gray(x, y)) > 60;
        }
    }
    EXPECT_LT(darkest, 60);
    EXPECT_GT(differences, 20);
    // Nothing of the text above it.
    EXPECT_NEAR(seven.Gray(40, 20), kDisc, kTolerance);
}

TEST(ProgressPictureTest, PieSlicesFillTheirPartOfTheEllipse)
{
    const struct
    {
        const char* mName;
        int mStart;
        int mSweep;
        bool mTopRight;
        bool mBottomRight;
        bool mBottomLeft;
        bool mTopLeft;
    } kCases[] = {
        {"first quarter", 0, 90, true, false, false, false},
        {"a negative sweep runs back", 0, -90, false, false, false, true},
        {"from 3 o'clock", 90, 180, false, true, true, false},
        {"whole", 0, 360, true, true, true, true},
        {"nothing", 0, 0, false, false, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        FillPie(cr, PieRect{0, 0, 200, 100}, c.mStart, c.mSweep);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        auto filled = [&](int inX, int inY) { return data[inY * stride + inX * 4 + 3] == 255; };
        EXPECT_EQ(filled(150, 25), c.mTopRight);
        EXPECT_EQ(filled(150, 75), c.mBottomRight);
        EXPECT_EQ(filled(50, 75), c.mBottomLeft);
        EXPECT_EQ(filled(50, 25), c.mTopLeft);
        EXPECT_FALSE(filled(2, 2)); // outside the ellipse
        cairo_surface_destroy(surface);
    }
}

TEST(ProgressPictureTest, PieDegreesAreTruncatedAndBounded)
{
    const struct
    {
        SInt64 mDone;
        SInt64 mTotal;
        int mDegrees;
    } kCases[] = {
        {1, 2, 180},
        {1, 3, 120},
        {2, 3, 240},
        {1, 7, 51},
        {0, 5, 0},
        {5, 5, 360},
        {9, 5, 360},
        {3, 0, 0},
        {-1, 5, 0},
        {3, -2, 0},
        {1, SInt64(1) << 40, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.mDone) + "/" + std::to_string(c.mTotal));
        EXPECT_EQ(ProgressPieDegrees(c.mDone, c.mTotal), c.mDegrees);
    }
}
