/*
 * Draws small pictures, encodes them and checks what the decoder makes of the bytes: size and
 * sampled pixels when it succeeds, a null result when it must refuse. The helpers supply the
 * inputs: drawn PNG and JPEG data, the same data with another size patched into the header, a PDF
 * produced by cairo and a BMP spelled out byte by byte. Tests in memory go through the Decode
 * overloads to DecodePicture, while the last one writes files into a sandbox folder and calls
 * DecodePictureFile. Each test builds its own input, so they can run in any order.
 */
#include "PictureCodec.h"

#include "TestSupport.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Two opaque halves whose red and blue differ strongly, so swapped channels or a mirrored picture
// show up in a single sample. The widths used here are even, which puts the colour edge on a pixel
// boundary.
std::unique_ptr<CBitmapContext> TwoColourPicture(SInt32 inWidth, SInt32 inHeight)
{
    auto picture = CreateRGBBitmapContext(inWidth, inHeight);
    picture->SetFillColor(0.8, 0.2, 0.1, 1);
    picture->FillRect(0, 0, inWidth / 2.0, inHeight);
    picture->SetFillColor(0.1, 0.3, 0.9, 1);
    picture->FillRect(inWidth / 2.0, 0, inWidth / 2.0, inHeight);
    return picture;
}

// Compares channel by channel, with the slack in steps of the 0 to 255 range, so a failure names
// the channel that is off.
void ExpectNear(RGBA8 inGot, RGBA8 inWanted, int inSlack)
{
    EXPECT_NEAR(inGot.red, inWanted.red, inSlack);
    EXPECT_NEAR(inGot.green, inWanted.green, inSlack);
    EXPECT_NEAR(inGot.blue, inWanted.blue, inSlack);
    EXPECT_NEAR(inGot.alpha, inWanted.alpha, inSlack);
}

// Passes the length along with the pointer, because picture data contains zero bytes and cannot be
// measured as a C string.
std::unique_ptr<CBitmapContext> Decode(const std::vector<UInt8>& inBytes)
{
    return DecodePicture(inBytes.data(), SInt64(inBytes.size()));
}

std::unique_ptr<CBitmapContext> Decode(const std::string& inBytes)
{
    return DecodePicture(inBytes.data(), SInt64(inBytes.size()));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: start with all ones, shift right,
// invert at the end. Speed does not matter for the 17 bytes it is given here.
UInt32 CRC32(const UInt8* inBytes, std::size_t inLength)
{
    UInt32 crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < inLength; ++i)
    {
        crc ^= inBytes[i];
        // Subtracting the low bit from zero gives a mask: 1 becomes 0xFFFFFFFF and lets the
        // polynomial through, 0 stays 0 and leaves a plain shift.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Overwrites bytes in place, highest first, and never grows the vector, so the whole field must
// already exist. 10000 in four bytes becomes 00 00 27 10; 65000 in two becomes FD E8. Bits above
// the field's width are dropped.
void PutBigEndian(std::vector<UInt8>& ioBytes, std::size_t inAt, UInt32 inValue, int inBytes)
{
    for (int i = 0; i < inBytes; ++i)
        ioBytes[inAt + std::size_t(i)] = UInt8(inValue >> (8 * (inBytes - 1 - i)));
}

// A real PNG whose header claims another size (its checksum mended so that the
// decoder believes it).
std::vector<UInt8> PNGClaiming(UInt32 inWidth, UInt32 inHeight)
{
    std::vector<UInt8> png = TwoColourPicture(8, 8)->EncodePNG();
    // Signature (8), IHDR length and type (8), then width and height.
    PutBigEndian(png, 16, inWidth, 4);
    PutBigEndian(png, 20, inHeight, 4);
    // The checksum covers the chunk's type (4 bytes) and data (13), which is 17 bytes from offset
    // 12, and is stored right behind them at 29. It has to be computed after both sizes are
    // patched.
    PutBigEndian(png, 29, CRC32(png.data() + 12, 17), 4);
    return png;
}

// A real JPEG whose frame header claims another size.
std::vector<UInt8> JPEGClaiming(UInt32 inWidth, UInt32 inHeight)
{
    std::vector<UInt8> jpeg = EncodeJPEG(*TwoColourPicture(8, 8));
    // Starts behind the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. The bound keeps i + 8, the last byte patched below, inside the data.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
        {
            // Behind the marker come a two-byte length and one byte of precision, hence i + 5; the
            // height stands before the width. A JPEG header has no checksum to mend.
            PutBigEndian(jpeg, i + 5, inHeight, 2);
            PutBigEndian(jpeg, i + 7, inWidth, 2);
            break;
        }
    return jpeg;
}

// A one-page PDF drawn with cairo: the left half of a 200 × 100 page filled blue.
std::string OnePagePDF()
{
    std::string pdf;
    // Cairo calls this for each piece of output, with the string's address as closure. The lambda
    // captures nothing, so it converts to the plain function pointer that cairo expects.
    auto append = [](void* closure, const unsigned char* data, unsigned int length)
    {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, 200, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 100, 100);
    cairo_fill(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing makes cairo write whatever it still holds back, through append into the local
    // string, so it must happen before pdf is returned.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return pdf;
}

// A 2 × 1 24-bit BMP: blue then red.
std::string TinyBMP()
{
    // The sizes in the headers have to agree with the data: 14 + 40 bytes of headers put the
    // pixels at 54, and one row of 2 × 3 bytes padded to 8 makes 62 in all.
    const unsigned char bytes[] = {
        'B',  'M', 62, 0, 0,    0,    0, 0, 0,    0,    54, 0, 0, 0,                    // file header
        40,   0,   0,  0, 2,    0,    0, 0, 1,    0,    0,  0, 1, 0, 24, 0, 0, 0, 0, 0, // info header
        8,    0,   0,  0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
        0xFF, 0,   0,  0, 0,    0xFF, 0, 0, // one row, B G R order, padded to 4 bytes
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
} // namespace

TEST(PictureCodec, PNGRoundTripKeepsSizeColourAndAlpha)
{
    auto picture = TwoColourPicture(30, 20);
    picture->SetFillColor(0, 1, 0, 0.5);
    picture->FillRect(0, 0, 5, 5);
    const std::vector<UInt8> png = picture->EncodePNG();
    // Stops the test here if the data is too short, since the memcmp below reads the first bytes
    // unchecked.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);

    auto decoded = Decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width(), 30);
    EXPECT_EQ(decoded->Height(), 20);
    for (const auto& [x, y] : {std::pair{2, 2}, {10, 10}, {25, 15}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        // Compares with the source picture instead of fixed colours, so the blend of the
        // half-transparent green need not be worked out here.
        ExpectNear(decoded->PixelAt(x, y), picture->PixelAt(x, y), 1);
    }
}

TEST(PictureCodec, JPEGRoundTripKeepsSizeAndColourAndTurnsTransparencyWhite)
{
    auto picture = TwoColourPicture(64, 32);
    // Drops both fills and keeps only the 64 × 32 size, so that what is not painted again has no
    // colour of its own.
    picture->Clear();
    picture->SetFillColor(0.8, 0.2, 0.1, 1);
    picture->FillRect(0, 0, 32, 32); // the right half stays transparent
    const std::vector<UInt8> jpeg = EncodeJPEG(*picture, 95);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    auto decoded = Decode(jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width(), 64);
    EXPECT_EQ(decoded->Height(), 32);
    // 0.8, 0.2 and 0.1 of 255 give 204, 51 and 26. JPEG is lossy, hence the slack of 8 and samples
    // well away from the edge at x = 32.
    ExpectNear(decoded->PixelAt(10, 16), {204, 51, 26, 255}, 8);
    ExpectNear(decoded->PixelAt(50, 16), {255, 255, 255, 255}, 8);
}

TEST(PictureCodec, DecodesOtherFormatsThroughTheImageLoaders)
{
    auto decoded = Decode(TinyBMP());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width(), 2);
    EXPECT_EQ(decoded->Height(), 1);
    // No slack: BMP stores the pixels uncompressed, so the colours must come back exactly.
    ExpectNear(decoded->PixelAt(0, 0), {0, 0, 255, 255}, 0);
    ExpectNear(decoded->PixelAt(1, 0), {255, 0, 0, 255}, 0);
}

TEST(PictureCodec, BrokenDataIsNoPicture)
{
    const std::vector<UInt8> png = TwoColourPicture(40, 40)->EncodePNG();
    const std::vector<UInt8> jpeg = EncodeJPEG(*TwoColourPicture(40, 40));
    std::vector<UInt8> badChecksum = png;
    badChecksum[20] ^= 0x01; // the header's checksum no longer matches
    std::vector<UInt8> badPixels = png;
    // Spares the header chunk, which ends at byte 33, and the 12 bytes of the closing chunk, so
    // the damage lies between an intact start and an intact end.
    for (std::size_t i = 45; i < badPixels.size() - 12; ++i)
        badPixels[i] = UInt8(i * 7);
    std::string pdfHeaderOnly = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n";
    std::string pdf = OnePagePDF();

    struct Case
    {
        const char* name;
        // A string serves for every kind of data here because it is built from iterator ranges,
        // which keep zero bytes.
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "this is not a picture at all"},
        {"PNG cut in half", std::string(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2))},
        {"PNG signature only", std::string(png.begin(), png.begin() + 8)},
        {"PNG with a bad header checksum", std::string(badChecksum.begin(), badChecksum.end())},
        {"PNG with scrambled pixel data", std::string(badPixels.begin(), badPixels.end())},
        {"JPEG cut short", std::string(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 3))},
        {"PDF without pages", pdfHeaderOnly},
        {"PDF cut short", pdf.substr(0, pdf.size() / 3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Decode(c.bytes));
    }
    // Called directly with a length that promises bytes, because the Decode helpers take the
    // pointer from a container.
    EXPECT_FALSE(DecodePicture(nullptr, 10));
}

TEST(PictureCodec, OverLargePicturesAreNoPictureAndAreNotDecoded)
{
    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
    };
    // The sides and the area are tried separately. (2^31 - 1) squared wraps to 1 in 32 bits, so an
    // area computed that narrowly would look tiny. JPEG sizes have 16 bits, so the last case needs
    // kMaxBitmapSide + 1 to fit in them.
    const Case cases[] = {
        {"PNG wider than allowed", PNGClaiming(kMaxBitmapSide + 1, 1)},
        {"PNG of too many pixels", PNGClaiming(10000, 10000)},
        {"PNG of 2^31 - 1 square", PNGClaiming(0x7FFFFFFF, 0x7FFFFFFF)},
        {"JPEG of too many pixels", JPEGClaiming(65000, 65000)},
        {"JPEG higher than allowed", JPEGClaiming(1, kMaxBitmapSide + 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Refused from the header: a decoder that went on would allocate gigabytes
        // and take seconds, or fail under the sanitizers.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Decode(c.bytes));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // The same pictures at a size within the limits still decode.
    auto fits = Decode(PNGClaiming(8, 8));
    // Patching in the true size gives a readable PNG, which shows that the refusals above do not
    // come from a badly mended checksum.
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->Width(), 8);
}

TEST(PictureCodec, RendersTheFirstPageOfAPDF)
{
    const std::string pdf = OnePagePDF();
    ASSERT_TRUE(IsPDFData(pdf.data(), SInt64(pdf.size())));
    auto page = Decode(pdf);
    ASSERT_TRUE(page);
    // One point of the page becomes one pixel. The blue ends at x = 100, so the samples at 50 and
    // 150 lie in the middle of each half.
    EXPECT_EQ(page->Width(), 200);
    EXPECT_EQ(page->Height(), 100);
    ExpectNear(page->PixelAt(50, 50), {0, 0, 255, 255}, 2);
    ExpectNear(page->PixelAt(150, 50), {255, 255, 255, 255}, 2); // the page's white
}

TEST(PictureCodec, DecodesFilesAndRefusesWhatIsNoPictureFile)
{
    testing_support::Sandbox sandbox;
    const auto& folder = sandbox.Root();
    const std::string pdf = OnePagePDF();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is decoded.
    std::ofstream(folder / "page.pdf", std::ios::binary) << pdf;
    const std::vector<UInt8> png = TwoColourPicture(12, 6)->EncodePNG();
    std::ofstream(folder / "picture.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Larger than any picture file is allowed to be (sparse: nothing is written).
    const auto huge = folder / "huge.png";
    {
        const int file = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        // A valid PNG comes first, so that the size alone is the reason to refuse the file.
        ASSERT_EQ(::pwrite(file, png.data(), png.size(), 0), ssize_t(png.size()));
        // Stretches the file to one byte over the limit; the added part is a hole that reads as
        // zeros.
        ASSERT_EQ(::ftruncate(file, kMaxPictureDataBytes + 1), 0);
        ::close(file);
    }

    auto page = DecodePictureFile((folder / "page.pdf").c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Width(), 200);
    auto picture = DecodePictureFile((folder / "picture.png").c_str());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 12);
    EXPECT_EQ(picture->Height(), 6);

    EXPECT_FALSE(DecodePictureFile(huge.c_str()));
    EXPECT_FALSE(DecodePictureFile((folder / "missing.png").c_str()));
    // A folder can be opened for reading like a file, so it is tried as well as a path that does
    // not exist.
    EXPECT_FALSE(DecodePictureFile(folder.c_str()));
    EXPECT_FALSE(DecodePictureFile(nullptr));
}
