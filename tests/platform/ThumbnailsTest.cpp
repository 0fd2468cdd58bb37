/*
 * Checks the writing, finding and removing of thumbnails in the desktop's cache below the home
 * folder. A file's absolute path becomes a URI, the MD5 of the URI names the PNG, and text chunks
 * inside the PNG record the URI, modification time and size of the file. A later lookup compares
 * the file with that record to tell whether the thumbnail still fits. The fixture supplies a saved
 * file in a sandbox with its own home folder, and Picture supplies plain images of a given size.
 */
#include "Thumbnails.h"

#include "CBitmapContext.h"
#include "FileText.h"
#include "TestSupport.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/time.h>

namespace fs = std::filesystem;

namespace
{
std::vector<UInt8> ReadBytes(const fs::path& inPath)
{
    const std::string bytes = testing_support::FileText(inPath);
    return {bytes.begin(), bytes.end()};
}

// The mask drops the file type and keeps the permission bits. A failed stat gives 0, which matches
// none of the modes expected here.
unsigned Mode(const fs::path& inPath)
{
    struct stat info;
    return ::stat(inPath.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

std::unique_ptr<CBitmapContext> Picture(SInt32 inWidth, SInt32 inHeight)
{
    auto picture = CreateRGBBitmapContext(inWidth, inHeight);
    picture->SetFillColor(0.9, 0.2, 0.1);
    picture->FillRect(0, 0, inWidth, inHeight);
    return picture;
}

class ThumbnailsTest : public ::testing::Test
{
protected:
    testing_support::Sandbox mSandbox;
    // Initialised from mSandbox, so it has to be declared after it. The spaces and the # make sure
    // that the URI needs escaping.
    fs::path mFile = mSandbox.Root() / "saved pictures" / "photo #1.png";

    void SetUp() override
    {
        fs::create_directories(mFile.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the 14 bytes are on
        // disk before a test looks at the file.
        std::ofstream(mFile) << "the saved file";
    }
};
} // namespace

TEST(Thumbnails, URIsAndNamesAreTheDesktops)
{
    EXPECT_EQ(FileURIForPath("/home/jens/photos/me.png"), "file:///home/jens/photos/me.png");
    // Escaping goes byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9 and the percent sign
    // itself %25, while the slashes stay.
    EXPECT_EQ(FileURIForPath("/tmp/a b/\xC3\xA9#?%.png"), "file:///tmp/a%20b/%C3%A9%23%3F%25.png");
    EXPECT_EQ(FileURIForPath("relative/me.png"), "");

    testing_support::Sandbox sandbox;
    const fs::path cache = sandbox.Home() / ".cache" / "thumbnails";
    // The cache's own example: the MD5 of the URI names the file.
    EXPECT_EQ(ThumbnailPathForFile("/home/jens/photos/me.png", 128),
              (cache / "normal" / "c6ee772d9e49320e97ec29a7eb5b1697.png").string());
    // The side chooses only the folder; the name depends on the URI alone and is the same for both
    // sizes.
    EXPECT_EQ(ThumbnailPathForFile("/home/jens/photos/me.png", 256),
              (cache / "large" / "c6ee772d9e49320e97ec29a7eb5b1697.png").string());
    // 64 is not a side the cache has a folder for, so there is no path.
    EXPECT_EQ(ThumbnailPathForFile("/home/jens/photos/me.png", 64), "");
}

TEST(Thumbnails, TextChunksAreReadByOtherPNGReaders)
{
    // Unequal sides, so that width and height read in the wrong order would show.
    auto picture = Picture(7, 5);
    const std::vector<UInt8> png = AddPNGTextChunks(
        picture->EncodePNG(),
        {{"Thumb::URI", "file:///x%20y"}, {"Thumb::MTime", "1234"}, {"", "no key: left out"}});
    std::map<std::string, std::string> entries;
    SInt32 width = 0, height = 0;
    ASSERT_TRUE(ReadPNGTextChunks(png, entries, &width, &height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 5);
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"Thumb::URI", "file:///x%20y"},
                                                           {"Thumb::MTime", "1234"}}));

    // gdk-pixbuf checks every chunk's CRC and reports the text chunks as options.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr));
    ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    ASSERT_NE(pixbuf, nullptr);
    EXPECT_STREQ(gdk_pixbuf_get_option(pixbuf, "tEXt::Thumb::URI"), "file:///x%20y");
    EXPECT_STREQ(gdk_pixbuf_get_option(pixbuf, "tEXt::Thumb::MTime"), "1234");
    // The loader owns the pixbuf, and the option texts belong to the pixbuf, so the loader is
    // released only after the last comparison.
    g_object_unref(loader);
}

TEST(Thumbnails, DamagedPNGsAreRefused)
{
    auto picture = Picture(4, 4);
    const std::vector<UInt8> png = AddPNGTextChunks(picture->EncodePNG(), {{"Thumb::URI", "file:///a"}});
    std::map<std::string, std::string> entries;
    EXPECT_TRUE(AddPNGTextChunks({'n', 'o', 't'}, {{"k", "v"}}).empty());
    EXPECT_FALSE(ReadPNGTextChunks({}, entries));
    // A PNG begins with 8 signature bytes and a header chunk of 25. The first cut falls inside
    // that header, the second inside the type of the next chunk, and the last takes away one byte
    // of the final CRC.
    for (std::size_t cut : {std::size_t(20), std::size_t(40), png.size() - 1})
    {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(
            ReadPNGTextChunks(std::vector<UInt8>(png.begin(), png.begin() + std::ptrdiff_t(cut)), entries));
    }
    std::vector<UInt8> flipped = png;
    // Signature and header take 33 bytes, and the length and type of a chunk 8 more, so in a text
    // chunk placed right after the header offset 45 is the b of "Thumb", which becomes a c.
    flipped[45] ^= 0x01; // inside the text chunk: its CRC no longer holds
    EXPECT_FALSE(ReadPNGTextChunks(flipped, entries));
}

TEST_F(ThumbnailsTest, WritesAPrivateThumbnailThatDescribesTheFile)
{
    auto picture = Picture(128, 64);
    ASSERT_EQ(WriteThumbnail(mFile.string(), kThumbnailNormalSide, *picture), noErr);
    const fs::path thumbnail = ThumbnailPathForFile(mFile.string(), kThumbnailNormalSide);
    ASSERT_TRUE(fs::exists(thumbnail));
    EXPECT_EQ(Mode(thumbnail), 0600u);
    EXPECT_EQ(Mode(thumbnail.parent_path()), 0700u);
    EXPECT_EQ(Mode(thumbnail.parent_path().parent_path()), 0700u);

    struct stat info;
    ASSERT_EQ(::stat(mFile.c_str(), &info), 0);
    std::map<std::string, std::string> entries;
    SInt32 width = 0, height = 0;
    ASSERT_TRUE(ReadPNGTextChunks(ReadBytes(thumbnail), entries, &width, &height));
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(entries["Thumb::URI"], FileURIForPath(mFile.string()));
    // The time is recorded in whole seconds, as stat gives it without the nanoseconds.
    EXPECT_EQ(entries["Thumb::MTime"], std::to_string(info.st_mtim.tv_sec));
    EXPECT_EQ(entries["Thumb::Size"], "14");

    EXPECT_EQ(FindValidThumbnail(mFile.string()), thumbnail.string());
    EXPECT_EQ(FindValidThumbnail(mFile.string(), kThumbnailLargeSide),
              thumbnail.string()); // the only one there

    // A changed file makes the thumbnail stale.
    const struct timeval later[2] = {{info.st_mtim.tv_sec + 10, 0}, {info.st_mtim.tv_sec + 10, 0}};
    // Moves the file's time by 10 whole seconds; a change within the same second would not alter
    // the recorded value.
    ASSERT_EQ(::utimes(mFile.c_str(), later), 0);
    EXPECT_EQ(FindValidThumbnail(mFile.string()), "");

    // The thumbnail no longer matches its file, yet removal must still find it, since it goes by
    // the path.
    RemoveThumbnails(mFile.string());
    EXPECT_FALSE(fs::exists(thumbnail));
}

TEST_F(ThumbnailsTest, RefusesWhatTheCacheCannotHold)
{
    EXPECT_EQ(WriteThumbnail(mFile.string(), 100, *Picture(10, 10)), paramErr);
    // One pixel wider than the 128 that the normal size allows.
    EXPECT_EQ(WriteThumbnail(mFile.string(), kThumbnailNormalSide, *Picture(129, 10)), paramErr);
    // Without the file there is no time or size to record, so a missing one is an error of its
    // own.
    EXPECT_EQ(
        WriteThumbnail((mSandbox.Root() / "missing.png").string(), kThumbnailNormalSide, *Picture(10, 10)),
        fnfErr);
    EXPECT_EQ(WriteThumbnail("relative.png", kThumbnailNormalSide, *Picture(10, 10)), paramErr);
    // The refusals must come before a folder is made, so that a failed call leaves nothing behind.
    EXPECT_FALSE(fs::exists(mSandbox.Home() / ".cache" / "thumbnails" / "normal"));
}
