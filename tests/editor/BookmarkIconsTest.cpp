// Site icons of bookmarks against the test server: "/favicon.ico" on the
// bookmark's own scheme and port, the page's icon link when there is none
// ("shortcut icon" before "icon"), the size cap; the placing of a picture in the
// icon square; and the cache asking each URL once, off the main thread.

#include "BookmarkIcons.h"
#include "CBookmarkIconCache.h"
#include "HttpTestServer.h"
#include "LApplication.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A picture of the size filled with one colour, as PNG bytes.
std::string PNG(SInt32 inWidth, SInt32 inHeight, double inRed)
{
    auto picture = CBitmapContext::Create(inWidth, inHeight);
    picture->SetFillColor(inRed, 0, 0);
    picture->FillRect(0, 0, inWidth, inHeight);
    const std::vector<UInt8> bytes = picture->EncodePNG();
    return std::string(bytes.begin(), bytes.end());
}

void Write(const fs::path& inPath, const std::string& inBytes)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inBytes;
}

TEST(BookmarkIconsTest, TheIconIsAskedOnTheBookmarksOwnSchemeHostAndPort)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"http://site.example/a/b?c#d", "http://site.example/favicon.ico"},
        {"https://site.example:8443/x", "https://site.example:8443/favicon.ico"},
        {"HTTP://Site.example", "HTTP://Site.example/favicon.ico"},
        {"http://user:secret@site.example/", "http://site.example/favicon.ico"},
        {"ftp://site.example/", std::nullopt},
        {"file:///home/me/page.html", std::nullopt},
        {"site.example/page", std::nullopt},
        {"http:///nohost", std::nullopt},
        {"Untitled", std::nullopt},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(FaviconLocation(url), expected) << url;
}

TEST(BookmarkIconsTest, ThePagesHeadNamesItsIconShortcutIconFirst)
{
    const std::string page = "http://site.example/dir/page.html";
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {R"(<html><head><link rel="icon" href="i.png"></head></html>)", "http://site.example/dir/i.png"},
        {R"(<HEAD><LINK REL="icon" HREF="/a.png"><link rel="shortcut icon" href="b.ico"></HEAD>)",
         "http://site.example/dir/b.ico"},
        {R"(<head><link href='//cdn.example/c.png' rel='icon'></head>)", "http://cdn.example/c.png"},
        {R"(<head><link rel="stylesheet" href="s.css"></head>)", std::nullopt},
        {R"(<head></head><body><link rel="icon" href="late.png"></body>)", std::nullopt},
        {R"(<body>no head</body>)", std::nullopt},
        {R"(<head><link rel="icon" href=""></head>)", std::nullopt},
        {R"(<head><link rel="icon" href="unclosed)", std::nullopt},
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(FindIconLink(page, html), expected) << html;
}

TEST(BookmarkIconsTest, FetchesTheFaviconOrThePagesIconWithinTheCap)
{
    testing_support::Sandbox sandbox;
    const fs::path withFavicon = sandbox.Root() / "a";
    Write(withFavicon / "favicon.ico", PNG(32, 32, 1.0));
    Write(withFavicon / "index.html", "<head><link rel=\"icon\" href=\"other.png\"></head>");
    const fs::path withLinks = sandbox.Root() / "b";
    Write(withLinks / "icon-only.html", "<head><link rel=\"icon\" href=\"/img/one.png\"></head>");
    Write(withLinks / "both.html", "<head><link rel=\"icon\" href=\"/img/one.png\"><link rel=\"shortcut "
                                   "icon\" href=\"/img/two.png\"></head>");
    Write(withLinks / "none.html", "<head><title>x</title></head>");
    Write(withLinks / "img" / "one.png", PNG(8, 8, 1.0));
    Write(withLinks / "img" / "two.png", PNG(48, 24, 0.0));
    const fs::path tooLarge = sandbox.Root() / "c";
    Write(tooLarge / "favicon.ico", PNG(16, 16, 1.0) + std::string(kFaviconMaxBytes, '\0'));

    testing_support::HttpTestServer a(withFavicon);
    auto icon = FetchFavicon(a.URL("/index.html"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(a.RequestLog(), "GET /favicon.ico\n") << "the site's icon is enough";

    testing_support::HttpTestServer b(withLinks);
    icon = FetchFavicon(b.URL("/icon-only.html"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 8);
    icon = FetchFavicon(b.URL("/both.html"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 48) << "the shortcut icon comes first";
    EXPECT_EQ(FetchFavicon(b.URL("/none.html")), nullptr);
    EXPECT_EQ(FetchFavicon(b.URL("/missing.html")), nullptr);

    testing_support::HttpTestServer c(tooLarge);
    EXPECT_EQ(FetchFavicon(c.URL("/")), nullptr) << "a body over the cap is no icon";
}

TEST(BookmarkIconsTest, PicturesArePlacedInTheIconSquareKeepingTheirProportions)
{
    // A small picture keeps its size, centred; a wide one fills the width.
    auto small = CBitmapContext::Create(4, 4);
    small->SetFillColor(1, 0, 0);
    small->FillRect(0, 0, 4, 4);
    auto icon = MakeIconFromImage(*small);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), kBookmarkIconSize);
    EXPECT_EQ(icon->PixelAt(5, 5).alpha, 0);
    EXPECT_EQ(icon->PixelAt(6, 6).red, 255);
    EXPECT_EQ(icon->PixelAt(9, 9).red, 255);
    EXPECT_EQ(icon->PixelAt(10, 10).alpha, 0);

    auto wide = CBitmapContext::Create(64, 32);
    wide->SetFillColor(0, 0, 1);
    wide->FillRect(0, 0, 64, 32);
    icon = MakeIconFromImage(*wide);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->PixelAt(0, 3).alpha, 0);
    EXPECT_EQ(icon->PixelAt(0, 4).blue, 255);
    EXPECT_EQ(icon->PixelAt(15, 11).blue, 255);
    EXPECT_EQ(icon->PixelAt(15, 12).alpha, 0);
}

TEST(BookmarkIconsTest, TheCacheAsksEachURLOnceOffTheMainThread)
{
    std::atomic<int> fetched{0};
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> offMain{true};
    CBookmarkIconCache cache(
        [&](const std::string& inURL, const std::atomic<bool>*)
        {
            ++fetched;
            if (std::this_thread::get_id() == mainThread)
                offMain = false;
            if (inURL.find("none") != std::string::npos)
                return std::unique_ptr<CBitmapContext>();
            return CBitmapContext::Create(16, 16);
        });
    EXPECT_EQ(cache.Lookup("http://a.example/"), nullptr) << "not in yet: the row draws the generic icon";
    cache.Lookup("http://a.example/");
    cache.Lookup("http://none.example/");
    cache.Lookup("Untitled"); // no web address: answered at once, never fetched
    EXPECT_TRUE(testing_support::waitFor([&] { return cache.IsIdle(); }));
    EXPECT_NE(cache.Lookup("http://a.example/"), nullptr);
    EXPECT_EQ(cache.Lookup("http://none.example/"), nullptr);
    EXPECT_EQ(cache.Lookup("Untitled"), nullptr);
    EXPECT_EQ(cache.GetFetchCount(), 2);
    EXPECT_EQ(fetched.load(), 2);
    EXPECT_TRUE(offMain.load());
}
} // namespace
