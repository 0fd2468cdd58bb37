// The picture view's importer: where a picture goes in its box (the fitting
// rules), each source (shipped resource, picture file, PDF document, data, URL
// with a login from a real server on 127.0.0.1), what gives no picture, the
// drawing into a port and the export.

#include "CImageImporter.h"

#include "CAppGlobals.h"
#include "CBitmapContext.h"
#include "HttpTestServer.h"
#include "PictureCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A picture of the size, red with a blue right half.
std::vector<UInt8> PNGOf(SInt32 inWidth, SInt32 inHeight)
{
    auto picture = CBitmapContext::Create(inWidth, inHeight);
    picture->SetFillColor(1, 0, 0);
    picture->FillRect(0, 0, inWidth, inHeight);
    picture->SetFillColor(0, 0, 1);
    picture->FillRect(inWidth / 2.0, 0, inWidth / 2.0, inHeight);
    return picture->EncodePNG();
}

// A two-page PDF of 300 × 150 points: page 1 green, page 2 black.
std::string TwoPagePDF()
{
    std::string pdf;
    auto append = [](void* closure, const unsigned char* data, unsigned int length)
    {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, 300, 150);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return pdf;
}

void WriteFile(const fs::path& inPath, const void* inBytes, std::size_t inLength)
{
    std::ofstream(inPath, std::ios::binary)
        .write(static_cast<const char*>(inBytes), std::streamsize(inLength));
}

SImageRect Bounds(const CImageImporter& inImporter)
{
    SImageRect bounds;
    EXPECT_EQ(inImporter.GetNaturalBounds(bounds), noErr);
    return bounds;
}

std::string Colour(const CBitmapContext& inPicture, SInt32 inX, SInt32 inY)
{
    const RGBA8 pixel = inPicture.PixelAt(inX, inY);
    return std::to_string(pixel.red) + "," + std::to_string(pixel.green) + "," + std::to_string(pixel.blue);
}
} // namespace

TEST(CImageImporter, PicturesFitTheirBox)
{
    struct Case
    {
        SInt32 boxW, boxH, imgW, imgH;
        SImageRect expected; // left, top, right, bottom
    };
    const Case cases[] = {
        {200, 200, 100, 50, {50, 75, 150, 125}},  // smaller both ways: natural size, centred
        {200, 200, 400, 300, {0, 25, 200, 175}},  // larger, wider than high: to the width
        {200, 200, 300, 400, {25, 0, 175, 200}},  // larger, higher than wide: to the height
        {300, 200, 400, 100, {0, 62, 300, 137}},  // wider than the box, lower: to the width
        {300, 200, 100, 300, {117, 0, 183, 200}}, // narrower, higher: to the height (66 wide)
        {100, 300, 400, 300, {0, 112, 100, 187}}, // as high as the box, wider than high: to the width
        {200, 200, 200, 100, {0, 50, 200, 150}},  // as wide as the box: scaled (by 1) to the width
        {200, 200, 0, 0, {0, 0, 0, 0}},           // no picture
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.imgW) + "x" + std::to_string(c.imgH) + " in " + std::to_string(c.boxW) +
                     "x" + std::to_string(c.boxH));
        EXPECT_EQ(CalcImageDrawRect(c.boxW, c.boxH, c.imgW, c.imgH), c.expected);
    }
}

TEST(CImageImporter, ReadsEachSourceAndNothingFromWhatIsNoPicture)
{
    testing_support::Sandbox sandbox;
    const fs::path folder = sandbox.Root() / "pictures";
    fs::create_directories(folder);
    const std::vector<UInt8> png = PNGOf(40, 30);
    WriteFile(folder / "photo.png", png.data(), png.size());
    const std::string pdf = TwoPagePDF();
    WriteFile(folder / "paper.pdf", pdf.data(), pdf.size());
    const std::string movie = std::string("\0\0\0\x18"
                                          "ftypqt  ",
                                          12) +
                              std::string(500, '\x01');
    WriteFile(folder / "clip.mov", movie.data(), movie.size());

    {
        CImageImporter importer(FSRef{(folder / "photo.png").string()});
        EXPECT_TRUE(importer.IsOK());
        EXPECT_EQ(Bounds(importer), (SImageRect{0, 0, 40, 30}));
    }
    {
        CImageImporter importer(FSRef{(folder / "paper.pdf").string()});
        ASSERT_TRUE(importer.IsOK());
        EXPECT_EQ(Bounds(importer), (SImageRect{0, 0, 300, 150}));
        EXPECT_EQ(Colour(*importer.GetImporter(), 150, 75), "0,255,0"); // the first page
    }
    {
        Handle data = NewHandleFromData(png.data(), SInt64(png.size()));
        CImageImporter importer(data);
        EXPECT_EQ(Bounds(importer), (SImageRect{0, 0, 40, 30}));
        EXPECT_EQ(GetHandleSize(data), SInt64(png.size())); // the caller's handle is untouched
        DisposeHandle(data);
    }
    {
        CImageImporter importer("Search", "png"); // a shipped picture
        EXPECT_TRUE(importer.IsOK());
        EXPECT_GT(Bounds(importer).Width(), 0);
    }
    const struct
    {
        const char* name;
        std::unique_ptr<CImageImporter> importer;
    } nothing[] = {
        {"a movie", std::make_unique<CImageImporter>(FSRef{(folder / "clip.mov").string()})},
        {"a missing file", std::make_unique<CImageImporter>(FSRef{(folder / "none.png").string()})},
        {"no file", std::make_unique<CImageImporter>(FSRef{})},
        {"a missing resource", std::make_unique<CImageImporter>("NoSuchPicture", "png")},
        {"a null handle", std::make_unique<CImageImporter>(Handle(nullptr))},
    };
    for (const auto& n : nothing)
    {
        SCOPED_TRACE(n.name);
        EXPECT_FALSE(n.importer->IsOK());
        EXPECT_EQ(n.importer->GetImporter(), nullptr);
        EXPECT_EQ(Bounds(*n.importer), SImageRect{});
    }
}

TEST(CImageImporter, FetchesWithTheLoginAndOnlyAcceptsAPictureAnswer)
{
    testing_support::Sandbox sandbox;
    const fs::path root = sandbox.Root() / "site";
    fs::create_directories(root);
    const std::vector<UInt8> png = PNGOf(64, 48);
    WriteFile(root / "pic.png", png.data(), png.size());
    WriteFile(root / "page.html", "<html></html>", 13);
    testing_support::HttpTestServer server(root);

    struct Case
    {
        const char* name;
        std::string url;
        const char* user;
        const char* password;
        bool picture;
    };
    const Case cases[] = {
        {"plain", server.URL("/pic.png"), "", "", true},
        {"with its login", server.URL("/auth/basic/pic.png"), "user", "secret", true},
        {"wrong password", server.URL("/auth/basic/pic.png"), "user", "wrong", false},
        {"not a picture", server.URL("/page.html"), "", "", false},
        {"an error page", server.URL("/status/404"), "", "", false},
        {"another scheme", "file://" + (root / "pic.png").string(), "", "", false},
        {"nowhere", "http://127.0.0.1:1/pic.png", "", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CImageImporter importer(c.url.c_str(), c.user, c.password);
        EXPECT_EQ(importer.IsOK(), c.picture);
        if (c.picture)
        {
            EXPECT_EQ(Bounds(importer), (SImageRect{0, 0, 64, 48}));
        }
    }
}

TEST(CImageImporter, DrawsTheWellAndThePictureScaledIntoItsBox)
{
    const std::vector<UInt8> png = PNGOf(400, 300);
    Handle data = NewHandleFromData(png.data(), SInt64(png.size()));
    CImageImporter importer(data);
    DisposeHandle(data);
    auto port = CBitmapContext::Create(240, 240);
    port->SetFillColor(0, 0, 0);
    port->FillRect(0, 0, 240, 240);
    importer.Draw(SImageRect{20, 20, 220, 220}, *port);
    // Fitted to the width: 200 × 150 at top 25 of the box, red left and blue right.
    EXPECT_EQ(Colour(*port, 60, 120), "255,0,0");
    EXPECT_EQ(Colour(*port, 180, 120), "0,0,255");
    EXPECT_EQ(Colour(*port, 120, 30), "255,255,255"); // the box above the picture
    EXPECT_EQ(Colour(*port, 15, 120), "222,222,222"); // the well around the box
    EXPECT_EQ(Colour(*port, 5, 120), "0,0,0");        // outside the well: untouched
    EXPECT_EQ(Colour(*port, 120, 12), "140,140,140"); // the well's shadowed top edge

    CImageImporter none(FSRef{});
    auto empty = CBitmapContext::Create(60, 60);
    none.Draw(SImageRect{10, 10, 50, 50}, *empty);
    EXPECT_EQ(Colour(*empty, 30, 30), "255,255,255"); // only the well
}

TEST(CImageImporter, ExportsPNGAndJPEG)
{
    const std::vector<UInt8> png = PNGOf(20, 10);
    Handle data = NewHandleFromData(png.data(), SInt64(png.size()));
    CImageImporter importer(data);
    DisposeHandle(data);
    for (OSType type : {FOUR_CHAR_CODE("PNGf"), FOUR_CHAR_CODE("JPEG")})
    {
        Handle out = nullptr;
        ASSERT_EQ(importer.ExportToHandle(out, type), noErr);
        const auto decoded = DecodePicture(*out, GetHandleSize(out));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->Width(), 20);
        DisposeHandle(out);
    }
    Handle out = nullptr;
    EXPECT_EQ(importer.ExportToHandle(out, FOUR_CHAR_CODE("TIFF")), cantFindHandler);
    EXPECT_EQ(CImageImporter(FSRef{}).ExportToHandle(out, FOUR_CHAR_CODE("PNGf")), fnfErr);
    EXPECT_EQ(out, nullptr);
}
