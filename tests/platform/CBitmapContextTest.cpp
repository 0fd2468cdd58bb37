/*
 * Draws into small bitmaps in memory and reads single pixels back, either as the raw stored word
 * or as a colour with the alpha divided out again. Sample points lie well inside or outside each
 * shape, so smoothed edges don't matter. A context starts out transparent, and the fill colour
 * stays set until the next SetFillColor, so the order of the drawing calls counts.
 */
#include "CBitmapContext.h"

#include "SystemLibraryLeaks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Reads the four stored bytes as one word in the machine's byte order. Copying them avoids any
// demand on the alignment of Data().
UInt32 WordAt(const CBitmapContext& inContext, SInt32 inX, SInt32 inY)
{
    UInt32 word;
    std::memcpy(&word, inContext.Data() + inY * inContext.RowBytes() + inX * 4, sizeof word);
    return word;
}

// The slack is for each channel and is 0 for flat fills; scaled pictures need a little.
void ExpectPixel(const CBitmapContext& inContext, SInt32 inX, SInt32 inY, RGBA8 inWanted, int inSlack = 0)
{
    const RGBA8 got = inContext.PixelAt(inX, inY);
    SCOPED_TRACE("pixel " + std::to_string(inX) + "," + std::to_string(inY));
    EXPECT_NEAR(got.red, inWanted.red, inSlack);
    EXPECT_NEAR(got.green, inWanted.green, inSlack);
    EXPECT_NEAR(got.blue, inWanted.blue, inSlack);
    EXPECT_NEAR(got.alpha, inWanted.alpha, inSlack);
}
} // namespace

TEST(CBitmapContext, SizesOutsideTheLimitsMakeNoContext)
{
    struct Case
    {
        SInt32 width;
        SInt32 height;
        bool made;
    };
    // Each side is limited, and so is their product: the longest side passes with a height of 4
    // but not with itself.
    const Case cases[] = {
        {0, 10, false},
        {10, 0, false},
        {-4, 4, false},
        {kMaxBitmapSide + 1, 1, false},
        {1, kMaxBitmapSide + 1, false},
        {kMaxBitmapSide, kMaxBitmapSide, false}, // more pixels than allowed
        {1, 1, true},
        {kMaxBitmapSide, 4, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(CreateRGBBitmapContext(c.width, c.height) != nullptr, c.made);
    }
}

TEST(CBitmapContext, StartsTransparentWithRowsOfFourBytesPerPixel)
{
    auto context = CreateRGBBitmapContext(7, 3);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->Width(), 7);
    EXPECT_EQ(context->Height(), 3);
    EXPECT_EQ(context->RowBytes(), 28);
    // 7 pixels of 4 bytes make 28 with no padding, so this walks all 84 bytes.
    for (SInt64 i = 0; i < context->RowBytes() * context->Height(); ++i)
        ASSERT_EQ(context->Data()[i], 0) << i;
}

TEST(CBitmapContext, StoresPremultipliedPixelsAndReadsThemBackStraight)
{
    auto context = CreateRGBBitmapContext(4, 4);
    ASSERT_TRUE(context);
    context->SetFillColor(1, 0, 0, 0.5);
    context->FillRect(0, 0, 2, 4);
    context->SetFillColor(0, 0, 1, 1);
    context->FillRect(2, 0, 2, 4);

    // 0xAARRGGBB with the colour scaled by alpha.
    EXPECT_EQ(WordAt(*context, 0, 0), 0x80800000u);
    EXPECT_EQ(WordAt(*context, 3, 3), 0xFF0000FFu);
    ExpectPixel(*context, 1, 2, {255, 0, 0, 128});
    ExpectPixel(*context, 2, 2, {0, 0, 255, 255});
    ExpectPixel(*context, 9, 9, {0, 0, 0, 0}); // outside

    context->Clear();
    ExpectPixel(*context, 3, 3, {0, 0, 0, 0});
}

TEST(CBitmapContext, PieStartsAtTwelveOClockAndTurnsClockwise)
{
    auto context = CreateRGBBitmapContext(100, 100);
    ASSERT_TRUE(context);
    context->SetFillColor(0, 1, 0, 1);
    // The point 70,30 is 20 right of and 20 above the centre, about 28 away and so inside the
    // radius of 40.
    context->FillPie(50, 50, 40, 0, 90); // the upper right quarter
    ExpectPixel(*context, 70, 30, {0, 255, 0, 255});
    ExpectPixel(*context, 30, 30, {0, 0, 0, 0});
    ExpectPixel(*context, 70, 70, {0, 0, 0, 0});

    // The last argument is how far to turn, not where to end: from 90 it goes on by 180 to 270.
    context->FillPie(50, 50, 40, 90, 180); // then on to 9 o'clock
    ExpectPixel(*context, 70, 70, {0, 255, 0, 255});
    ExpectPixel(*context, 30, 70, {0, 255, 0, 255});
    ExpectPixel(*context, 30, 30, {0, 0, 0, 0});

    context->SetFillColor(1, 1, 1, 0.25);
    context->FillEllipse(0, 0, 100, 100);
    const RGBA8 corner = context->PixelAt(1, 1);
    EXPECT_EQ(corner.alpha, 0); // outside the disc
    // Neither pie covered this point, so it holds only the new fill: a quarter of 255 is about 64.
    EXPECT_NEAR(context->PixelAt(30, 30).alpha, 64, 1);
}

TEST(CBitmapContext, DrawsAPictureScaledIntoARectangle)
{
    auto picture = CreateRGBBitmapContext(2, 2);
    ASSERT_TRUE(picture);
    picture->SetFillColor(1, 0, 0, 1);
    picture->FillRect(0, 0, 1, 2);
    picture->SetFillColor(0, 0, 1, 1);
    picture->FillRect(1, 0, 1, 2);

    auto context = CreateRGBBitmapContext(40, 20);
    ASSERT_TRUE(context);
    // Each picture pixel becomes 10 by 5 pixels. The samples at 11 and 28 stay away from the seam
    // at 20, where the colours may blend.
    context->DrawPicture(*picture, 10, 5, 20, 10);
    ExpectPixel(*context, 11, 8, {255, 0, 0, 255}, 2);
    ExpectPixel(*context, 28, 8, {0, 0, 255, 255}, 2);
    ExpectPixel(*context, 5, 8, {0, 0, 0, 0});   // left of the rectangle
    ExpectPixel(*context, 20, 16, {0, 0, 0, 0}); // below it
}

TEST(CBitmapContext, DrawsText)
{
    auto context = CreateRGBBitmapContext(128, 64);
    ASSERT_TRUE(context);
    context->SetFillColor(0, 0, 0, 1);
    context->DrawText("42", 20, 48, "Lucida Grande", 48);
    // The exact shapes depend on the fonts installed, so only a fair number of mostly opaque
    // pixels is asked for.
    int inked = 0;
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 128; ++x)
            inked += context->PixelAt(x, y).alpha > 128;
    EXPECT_GT(inked, 100);
}
