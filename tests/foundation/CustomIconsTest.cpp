/*
 * Checks how pictures become file icons, which are stored as PNG thumbnails in the cache folder of
 * a sandboxed home. The icon functions take a picture from the file itself, from memory, from a
 * URL or from a ready icon family, and the tests then find the thumbnail by the file's path and
 * read back its size, text entries or pixels. Further tests cover the icon that the file manager
 * gets for a file, the program's own bundled icons and opening an item with xdg-open. Each fixture
 * test constructs its own sandbox.
 */
#include "CustomIcons.h"

#include "CBitmapContext.h"
#include "FileText.h"
#include "PictureCodec.h"
#include "TestSite.h"
#include "TestSupport.h"
#include "Thumbnails.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/time.h>

namespace fs = std::filesystem;

TEST(CustomIcons, PicturesAreFittedIntoTheSquare)
{
    struct Case
    {
        SInt32 width, height, side;
        IconRect expected; // left, top, right, bottom
    };
    // A picture larger than the square is scaled down to fit and a smaller one keeps its size;
    // both are centred. So 64 by 32 in 16 becomes 16 by 8 with a margin of (16 - 8) / 2 = 4 above
    // and below, while in 128 it stays as it is, with margins of 32 and 48. At 1000 by 3 in 128
    // the height comes to 3 * 128 / 1000 = 0.384, which becomes 0, so an empty rectangle is
    // expected.
    const Case cases[] = {
        {64, 32, 16, {0, 4, 16, 12}},
        {64, 32, 32, {0, 8, 32, 24}},
        {64, 32, 48, {0, 12, 48, 36}},
        {64, 32, 128, {32, 48, 96, 80}},
        {10, 10, 16, {3, 3, 13, 13}},
        {10, 10, 128, {59, 59, 69, 69}},
        {20, 10, 16, {0, 4, 16, 12}},
        {20, 10, 32, {6, 11, 26, 21}},
        {300, 300, 128, {0, 0, 128, 128}},
        {320, 240, 32, {0, 4, 32, 28}},
        {240, 320, 32, {4, 0, 28, 32}},
        {128, 10, 128, {0, 59, 128, 69}}, // one side reaching the square scales
        {1000, 3, 128, {0, 64, 128, 64}},
        {640, 480, 256, {0, 32, 256, 224}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " +
                     std::to_string(c.side));
        EXPECT_EQ(FitPictureInSquare(c.width, c.height, c.side), c.expected);
    }
}

namespace
{
std::vector<UInt8> ReadBytes(const fs::path& inPath)
{
    const std::string bytes = testing_support::FileText(inPath);
    return {bytes.begin(), bytes.end()};
}

void WriteBytes(const fs::path& inPath, const std::vector<UInt8>& inBytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before anyone reads it.
    std::ofstream(inPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
}

// A picture with a red left half and a blue right half, so scaling shows.
std::unique_ptr<CBitmapContext> TwoColourPicture(SInt32 inWidth, SInt32 inHeight)
{
    auto picture = CreateRGBBitmapContext(inWidth, inHeight);
    picture->SetFillColor(1, 0, 0);
    picture->FillRect(0, 0, inWidth / 2.0, inHeight);
    picture->SetFillColor(0, 0, 1);
    picture->FillRect(inWidth / 2.0, 0, inWidth / 2.0, inHeight);
    return picture;
}

class CustomIconsTest : public ::testing::Test
{
protected:
    testing_support::Sandbox mSandbox;
    // The folder name has a space, which has to be escaped in the file URI of a thumbnail. The
    // sandbox must be declared first, since this initializer uses it.
    fs::path mFolder = mSandbox.Root() / "Grabbed Files" / "www.example.com";

    void SetUp() override { fs::create_directories(mFolder); }

    struct Thumbnail
    {
        bool exists = false;
        SInt32 width = 0, height = 0;
        std::map<std::string, std::string> entries;
        std::unique_ptr<CBitmapContext> picture;
    };
    Thumbnail ReadThumbnail(const fs::path& inFile, SInt32 inSide)
    {
        Thumbnail thumbnail;
        const fs::path path = ThumbnailPathForFile(inFile.string(), inSide);
        if (!fs::exists(path))
            return thumbnail;
        thumbnail.exists = true;
        const std::vector<UInt8> png = ReadBytes(path);
        EXPECT_TRUE(ReadPNGTextChunks(png, thumbnail.entries, &thumbnail.width, &thumbnail.height));
        thumbnail.picture = DecodePicture(png.data(), SInt64(png.size()));
        return thumbnail;
    }
    static std::string MTime(const fs::path& inFile)
    {
        struct stat info;
        // Whole seconds as decimal text, to compare with the Thumb::MTime entry; if stat fails the
        // result is an empty string.
        return ::stat(inFile.c_str(), &info) == 0 ? std::to_string(info.st_mtim.tv_sec) : "";
    }
};
} // namespace

TEST_F(CustomIconsTest, SavedPicturesGetThumbnailsOfTheFittedSizes)
{
    struct Case
    {
        const char* name;
        SInt32 width, height;
        bool jpeg;
        SInt32 normalWidth, normalHeight, largeWidth, largeHeight;
    };
    // The longer side shrinks to 128 or 256 and the other side follows, with fractions dropped: 90
    // by 300 gives 90 * 128 / 300 = 38.4, so 38, and 90 * 256 / 300 = 76.8, so 76. A picture
    // between the two sizes, such as 200 by 100, shrinks for the normal thumbnail and keeps its
    // size in the large one.
    const Case cases[] = {
        {"photo.jpg", 640, 320, true, 128, 64, 256, 128},
        {"tall picture.png", 90, 300, false, 38, 128, 76, 256},
        {"small.png", 100, 50, false, 100, 50, 100, 50}, // never enlarged
        {"mid.png", 200, 100, false, 128, 64, 200, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = mFolder / c.name;
        auto picture = TwoColourPicture(c.width, c.height);
        WriteBytes(file, c.jpeg ? EncodeJPEG(*picture, 90) : picture->EncodePNG());
        const std::vector<UInt8> before = ReadBytes(file);

        ASSERT_EQ(SetCustomIconFromContent(FSRef{file.string()}), noErr);
        EXPECT_EQ(ReadBytes(file), before); // the file itself is untouched

        for (const auto& [side, width, height] :
             {std::tuple{kThumbnailNormalSide, c.normalWidth, c.normalHeight},
              std::tuple{kThumbnailLargeSide, c.largeWidth, c.largeHeight}})
        {
            SCOPED_TRACE(side);
            const Thumbnail thumbnail = ReadThumbnail(file, side);
            ASSERT_TRUE(thumbnail.exists);
            EXPECT_EQ(thumbnail.width, width);
            EXPECT_EQ(thumbnail.height, height);
            EXPECT_EQ(thumbnail.entries.at("Thumb::URI"), FileURIForPath(file.string()));
            EXPECT_EQ(thumbnail.entries.at("Thumb::MTime"), MTime(file));
            ASSERT_NE(thumbnail.picture, nullptr);
            // The samples lie one pixel in from the left and right edges, far from the middle,
            // where scaling may blend red and blue. The limits of 200 and 60 leave room for the
            // colour loss of JPEG.
            const RGBA8 left = thumbnail.picture->PixelAt(1, height / 2);
            const RGBA8 right = thumbnail.picture->PixelAt(width - 2, height / 2);
            EXPECT_GT(left.red, 200);
            EXPECT_LT(left.blue, 60);
            EXPECT_GT(right.blue, 200);
            EXPECT_LT(right.red, 60);
            EXPECT_EQ(right.alpha, 255);
        }
    }
}

TEST_F(CustomIconsTest, WhatIsNoPictureGetsNoIcon)
{
    const std::vector<UInt8> png = TwoColourPicture(64, 64)->EncodePNG();
    std::vector<UInt8> corrupt = png;
    // Damages every seventh byte between the first 60 and the last 20, so the file still begins as
    // a PNG but its contents are broken. An XOR with a value other than 0 is sure to change the
    // byte.
    for (std::size_t i = 60; i < corrupt.size() - 20; i += 7)
        corrupt[i] ^= 0x5A;
    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
    };
    const Case cases[] = {
        {"corrupt.png", corrupt},
        {"cut.png", std::vector<UInt8>(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2))},
        {"page.html", {'<', 'h', 't', 'm', 'l', '>'}},
        {"empty.jpg", {}},
        {"fake.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = mFolder / c.name;
        WriteBytes(file, c.bytes);
        // Data that can't be decoded is not an error for the caller: the result is noErr and just
        // no thumbnail appears.
        EXPECT_EQ(SetCustomIconFromContent(FSRef{file.string()}), noErr);
        EXPECT_EQ(SetCustomIconFromImageData(c.bytes.data(), SInt64(c.bytes.size()), FSRef{file.string()}),
                  noErr);
        EXPECT_FALSE(ReadThumbnail(file, kThumbnailNormalSide).exists);
        EXPECT_FALSE(ReadThumbnail(file, kThumbnailLargeSide).exists);
    }
    EXPECT_EQ(SetCustomIconFromContent(FSRef{(mFolder / "missing.png").string()}), noErr);
    EXPECT_EQ(SetCustomIconFromContent(FSRef{}), noErr);
    EXPECT_FALSE(fs::exists(mSandbox.Home() / ".cache" / "thumbnails"));
}

TEST_F(CustomIconsTest, ImageDataInMemoryAndTheFileManagersIcon)
{
    const fs::path file = mFolder / "index.html";
    // The file is no picture itself, so a thumbnail for it can come only from the data handed over
    // in memory.
    std::ofstream(file) << "<html>a page about a picture</html>";

    IconRef icon = nullptr;
    ASSERT_EQ(GetFileIconSuite(FSSpec{mFolder.string(), "index.html"}, icon), noErr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(fs::path(IconRefPath(icon)).filename(), "Document.png"); // no thumbnail yet
    ReleaseIconRef(icon);

    const std::vector<UInt8> png = TwoColourPicture(300, 150)->EncodePNG();
    Handle data = NewHandleFromData(png.data(), SInt64(png.size()));
    ASSERT_EQ(SetCustomIconFromImageData(data, FSRef{file.string()}), noErr);
    // The handle still belongs to the caller after the call.
    DisposeHandle(data);
    EXPECT_EQ(ReadThumbnail(file, kThumbnailNormalSide).height, 64);

    icon = nullptr;
    ASSERT_EQ(GetFileIconSuite(FSSpec{mFolder.string(), "index.html"}, icon), noErr);
    EXPECT_EQ(IconRefPath(icon), ThumbnailPathForFile(file.string(), kThumbnailNormalSide));
    ReleaseIconRef(icon);

    // Once the file changes its thumbnail no longer counts.
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // utimes takes the access time first and the modification time second. Moving the latter a
    // minute ahead makes the file's time differ from the Thumb::MTime stored in the thumbnail, so
    // the document icon comes back.
    const struct timeval later[2] = {{info.st_mtim.tv_sec + 60, 0}, {info.st_mtim.tv_sec + 60, 0}};
    ASSERT_EQ(::utimes(file.c_str(), later), 0);
    icon = nullptr;
    ASSERT_EQ(GetFileIconSuite(FSSpec{mFolder.string(), "index.html"}, icon), noErr);
    EXPECT_EQ(fs::path(IconRefPath(icon)).filename(), "Document.png");
    ReleaseIconRef(icon);

    // Cleared after the release, so that the null check for the folder below can't see an old
    // icon.
    icon = nullptr;
    EXPECT_EQ(GetFileIconSuite(FSSpec{mFolder.string(), "missing.html"}, icon), fnfErr);
    EXPECT_EQ(GetFileIconSuite(FSSpec{mFolder.parent_path().string(), mFolder.filename().string()}, icon),
              noErr);
    EXPECT_EQ(icon, nullptr); // a folder: the file manager draws its own
}

TEST_F(CustomIconsTest, WriteCustomIconReplacesTheOldIcon)
{
    const fs::path file = mFolder / "picture.gif";
    std::ofstream(file) << "GIF89a";
    auto family = MakeIconFamilyFromPicture(*TwoColourPicture(400, 100));
    ASSERT_EQ(family->mMembers.size(), 2u);
    WriteCustomIcon(FSSpec{mFolder.string(), "picture.gif"}, *family);
    // 400 by 100 fits into 256 as 256 by 64; the second picture is the same shape turned on its
    // side, so 64 then shows up as the width and proves the replacement.
    EXPECT_EQ(ReadThumbnail(file, kThumbnailLargeSide).height, 64);
    family = MakeIconFamilyFromPicture(*TwoColourPicture(100, 400));
    WriteCustomIcon(FSSpec{mFolder.string(), "picture.gif"}, *family);
    EXPECT_EQ(ReadThumbnail(file, kThumbnailLargeSide).width, 64);
    // One thumbnail per size and file, however often it is written.
    EXPECT_EQ(std::distance(fs::directory_iterator(mSandbox.Home() / ".cache/thumbnails/large"),
                            fs::directory_iterator()),
              1);
}

TEST(CustomIcons, BundleIconsAreRegisteredUnderTheProgramsCreator)
{
    for (const char* name :
         {"Search", "Grab", "GrabQuickly", "DownloadOne", "PictureFrame", "Pause", "Quillfin"})
    {
        SCOPED_TRACE(name);
        IconRef icon = nullptr;
        ASSERT_EQ(RegisterBundleIcon(name, FOUR_CHAR_CODE("Test"), icon), noErr);
        IconRef found = nullptr;
        // Every name is registered under the same type code, so from the second round on this also
        // shows that a new registration replaces the previous one.
        ASSERT_EQ(GetIconRef(kOnSystemDisk, FOUR_CHAR_CODE("Vqfn"), FOUR_CHAR_CODE("Test"), &found), noErr);
        EXPECT_EQ(found, icon);
        auto picture = IconRefPicture(icon);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 64);
    }
    IconRef icon = nullptr;
    EXPECT_EQ(RegisterBundleIcon("NoSuchIcon", FOUR_CHAR_CODE("None"), icon), fnfErr);
    EXPECT_EQ(RegisterBundleIcon("../Search", FOUR_CHAR_CODE("None"), icon), fnfErr);
    EXPECT_EQ(icon, nullptr);
}

TEST_F(CustomIconsTest, PicturesFetchedFromAURL)
{
    const std::vector<UInt8> png = TwoColourPicture(512, 128)->EncodePNG();
    const testing_support::TestSite server(
        mSandbox.Root() / "site",
        {{"/logo.png", std::string(png.begin(), png.end())}, {"/page.html", "<html>not a picture</html>"}});

    const fs::path file = mFolder / "logo.webloc";
    std::ofstream(file) << "a link to the logo";
    ASSERT_EQ(SetCustomIconFromURL(server.URL("/logo.png").c_str(), FSRef{file.string()}), noErr);
    // 512 by 128 is scaled by 1/4 to 128 by 32 and by 1/2 to 256 by 64.
    EXPECT_EQ(ReadThumbnail(file, kThumbnailNormalSide).height, 32);
    EXPECT_EQ(ReadThumbnail(file, kThumbnailLargeSide).height, 64);

    const fs::path other = mFolder / "other.webloc";
    std::ofstream(other) << "x";
    // A page, an unknown path, an empty address and an ftp address all leave the file without a
    // thumbnail, and the caller still gets noErr.
    for (const std::string& url : {server.URL("/page.html"), server.URL("/missing.png"), std::string(),
                                   std::string("ftp://127.0.0.1/logo.png")})
    {
        SCOPED_TRACE(url);
        EXPECT_EQ(SetCustomIconFromURL(url.c_str(), FSRef{other.string()}), noErr);
        EXPECT_FALSE(ReadThumbnail(other, kThumbnailNormalSide).exists);
    }
    EXPECT_EQ(SetCustomIconFromURL(nullptr, FSRef{other.string()}), noErr);
}

TEST_F(CustomIconsTest, OpenFinderSelectionOpensTheItemAsADoubleClickWould)
{
    std::ofstream(mFolder / "page.html") << "<p>";
    const fs::path tool = mFolder / "tool";
    std::ofstream(tool) << "#!/bin/sh\n";
    fs::permissions(tool, fs::perms::owner_all);
    {
        // The block limits the life of the replacement xdg-open, so that it ends before the check
        // without one.
        testing_support::XdgOpenStandIn xdgOpen(mSandbox.Root());
        const struct
        {
            const char* mName;
            OSErr mResult;
            std::string mOpened; // what xdg-open is given; empty when it must not run
        } cases[] = {
            {"page.html", noErr, (mFolder / "page.html").string()},
            {"", noErr, mFolder.string()}, // a folder opens in the file manager
            {"missing.html", fnfErr, ""},
            {"tool", permErr, ""}, // a double-click never runs a downloaded program
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.mName);
            EXPECT_EQ(OpenFinderSelection(FSSpec{mFolder.string(), c.mName}), c.mResult);
            if (c.mOpened.empty())
                EXPECT_FALSE(xdgOpen.WasRun());
            else
                EXPECT_EQ(xdgOpen.WaitForArguments(), (std::vector<std::string>{"1", c.mOpened}));
        }
    }
    // Without xdg-open nothing can open it.
    const char* path = std::getenv("PATH");
    // Copied before setenv, because changing PATH can invalidate the pointer that getenv returned.
    const std::string oldPath = path ? path : "";
    ::setenv("PATH", mSandbox.Root().c_str(), 1);
    // EXPECT does not leave the test on failure, so PATH is restored afterwards either way.
    EXPECT_EQ(OpenFinderSelection(FSSpec{mFolder.string(), "page.html"}), procNotFound);
    ::setenv("PATH", oldPath.c_str(), 1);
}
