// Saving grabbed URLs into the download folder: where each URL's file goes,
// that nothing a URL holds writes outside the folder, and what a saved file
// carries (date, comment, origin, the .webloc form, the start page's alias).

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "DesktopServices.h"
#include "ExtendedAttributes.h"
#include "FileReferences.h"
#include "MirrorPath.h"
#include "Preferences.h"

#include "CrawlFixture.h"
#include "FileText.h"
#include "RecordingCrawlWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::SitePage;

namespace
{
using testing_support::FileText;

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A record as a fetch leaves it: the URL, its body and a Last-Modified date.
std::unique_ptr<CURL> Fetched(const std::string& inURL, const std::string& inBody, SInt64 inMacSeconds = 0)
{
    auto record = std::make_unique<CURL>(inURL.c_str());
    EXPECT_EQ(record->mData.ConcatenateBuffer(inBody.data(), SInt64(inBody.size())), noErr);
    record->mSucceeded = true;
    record->mStatusCode = 200;
    record->mLastModified = inMacSeconds;
    return record;
}

class SavingTest : public testing_support::CrawlFixture
{
protected:
    SavingTest() { mConfiguration.localPath = DownloadFolder().c_str(); }

    // Saves the record as a later save of a crawl does, straight through the record.
    OSErr Save(CURL& ioURL, const char* inFallback = "Index.html", bool inRemap = false,
               bool inFlatten = false, bool inOverwrite = true)
    {
        FSRef file;
        return ioURL.Save(true, inOverwrite, DownloadFolder().c_str(), 0, 0, inFallback,
                          ioURL.mURLText.c_str(), inRemap, true, file, inFlatten, false);
    }

    CSiteIterator& Crawl()
    {
        if (!mCrawl)
            mCrawl = std::make_unique<CSiteIterator>(mWindow,
                                                     mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
        return *mCrawl;
    }

    CConfiguration mConfiguration; // after the fixture's sandbox: it makes its folders there
    testing_support::RecordingCrawlWindow mWindow;
    std::unique_ptr<CSiteIterator> mCrawl;
};
} // namespace

TEST_F(SavingTest, AURLIsSavedUnderItsHostPortFoldersAndLastSegment)
{
    struct Case
    {
        const char* url;
        const char* fallback;
        bool remap, flatten;
        const char* path; // under the download folder
    };
    const Case kCases[] = {
        {"http://h:8080/a/b/c.html", "Index.html", false, false, "h/8080/a/b/c.html"},
        {"http://h/a/", "Index.html", false, false, "h/a/Index.html"},
        {"http://h/a/b/c.html", "Index.html", false, true, "h/c.html"},
        {"http://h/a%20b/c%20d.html", "Index.html", false, false, "h/a b/c d.html"},
        {"http://h/p.php?id=3", "", false, false, "h/p.php?id=3"},
        {"http://h/q.php?id=3", "0A2B.html", true, false, "h/0A2B.html"},
        {"http://h/r.php?id=3", "", true, false, "h/Index.html"},
        {"http://h/s.php", "S.html", true, false, "h/S.html"}, // a PHP suffix is remapped with remap-PHP
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.url);
        auto record = Fetched(test.url, test.url);
        ASSERT_EQ(Save(*record, test.fallback, test.remap, test.flatten), noErr);
        EXPECT_EQ(FileText(DownloadFolder() / test.path), test.url);
    }
}

// Whatever a URL holds, nothing is written outside the download folder, no
// planted link is followed, and two long names never meet.
TEST_F(SavingTest, HostileURLsSaveNothingOutsideTheDownloadFolder)
{
    const fs::path outside = mSandbox.Root() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "target.html") << "untouched";
    fs::create_directories(DownloadFolder() / "h");
    fs::create_directory_symlink(outside, DownloadFolder() / "h" / "evil");
    fs::create_symlink(outside / "target.html", DownloadFolder() / "h" / "link.html");
    fs::create_directory_symlink(outside, DownloadFolder() / "planted");

    const std::string long300(300, 'n');
    const std::string long5000(5000, 'n');
    const std::vector<std::string> kURLs = {
        "http://h/a/%2e%2e/%2e%2e/%2E%2E/escape.html",
        "http://h/../../../escape.html",
        "http://h/.%2e/.%2E/escape.html",
        "http://h/a%2F..%2F..%2F..%2Fescape.html",
        "http://h/%2F..%2F..%2Fescape/x.html",
        "http://h/x%00y/z%00.html",
        "http://h/..%5C..%5Cescape.html",
        "http://h/..\\..\\escape.html",
        "http://../escape.html",
        "http://..:../escape.html",
        "http://planted/escape.html",
        "http://h//escape.html",
        "http://h/evil/escape.html",
        "http://h/evil/%2e%2e/escape.html",
        "http://h/link.html",
        "http://h/" + long300 + "-one.html",
        "http://h/" + long300 + "-two.html",
        "http://h/" + long300 + "/" + long300 + ".html",
        "http://h/" + long5000 + ".html",
        "http://h/%FF%FE%C0%AF..%C0%AF.html",
    };
    for (const std::string& url : kURLs)
    {
        SCOPED_TRACE(url.substr(0, 80));
        auto record = Fetched(url, "saved");
        Save(*record);
    }

    // Walk the whole sandbox: everything new is a file inside the download folder.
    const fs::path downloads = fs::canonical(DownloadFolder());
    for (auto it = fs::recursive_directory_iterator(mSandbox.Root());
         it != fs::recursive_directory_iterator(); ++it)
    {
        std::error_code error;
        if (it->symlink_status(error).type() != fs::file_type::regular)
            continue;
        const fs::path file = fs::canonical(it->path());
        if (FileText(file) != "saved")
            continue;
        const auto relative = file.lexically_relative(downloads);
        EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << file;
        EXPECT_LE(file.filename().string().size(), 255u) << file;
    }
    EXPECT_EQ(FileText(outside / "target.html"), "untouched");
    EXPECT_EQ(std::vector<std::string>{"target.html"}, FilesUnder(outside));
    // The planted file link is replaced by the saved file, never written through.
    EXPECT_FALSE(fs::is_symlink(DownloadFolder() / "h" / "link.html"));
    EXPECT_EQ(FileText(DownloadFolder() / "h" / "link.html"), "saved");

    // Both long names were saved, apart, and each saves again onto its own file.
    int longNames = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(DownloadFolder() / "h"))
        if (entry.path().filename().string().starts_with(std::string(100, 'n')) && entry.is_regular_file())
            ++longNames;
    EXPECT_EQ(longNames, 2);
}

TEST_F(SavingTest, ASavedFileCarriesItsDateCommentAndOrigin)
{
    constexpr std::time_t kModified = 784111777; // 1994-11-06 08:49:37 UTC
    struct Case
    {
        const char* name;
        bool withDate;
    };
    for (const Case& test : {Case{"with Last-Modified", true}, Case{"without", false}})
    {
        SCOPED_TRACE(test.name);
        const std::string path = std::string("/") + (test.withDate ? "dated" : "undated") + ".html";
        SitePage::Fields fields = {{"Content-Type", "text/html"}};
        if (test.withDate)
            fields.push_back({"Last-Modified", testing_support::HTTPDate(kModified)});
        Serve({{path, "<p>page</p>", 200, fields}});
        CURL page(URL(path).c_str());
        ASSERT_TRUE(page.Get(kUserAgent, "", "", 10));
        const auto before = std::chrono::system_clock::now() - std::chrono::seconds(5);
        ASSERT_EQ(Save(page), noErr);

        const fs::path file = DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port()) / path.substr(1);
        EXPECT_EQ(FileText(file), "<p>page</p>");
        struct stat status;
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        if (test.withDate)
            EXPECT_EQ(status.st_mtime, kModified);
        else
            EXPECT_GE(status.st_mtime, std::chrono::system_clock::to_time_t(before))
                << "the time it was read";
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~CurrentUmask());
        std::string comment, origin;
        ASSERT_EQ(GetUserAttribute(file, kCommentAttribute, comment), noErr);
        ASSERT_EQ(GetUserAttribute(file, kOriginURLAttribute, origin), noErr);
        EXPECT_EQ(comment, URL(path));
        EXPECT_EQ(origin, URL(path));
        // No temporary file is left beside it.
        EXPECT_EQ(FilesUnder(file.parent_path()).size(), test.withDate ? 1u : 2u);
    }
}

// The desktop's custom icon as the crawl asks for it.
class RecordingIcons : public CDesktopServices
{
public:
    std::vector<std::string> mFiles;
    OSErr SetCustomIconFromContent(const FSRef& inFile) override
    {
        mFiles.push_back(inFile.mPath);
        return noErr;
    }
};

TEST_F(SavingTest, ASavedFileGetsItsCustomIconFromTheDesktopServicesWhenThePreferenceAsks)
{
    RecordingIcons icons;
    SetDesktopServices(&icons);
    auto page = Fetched("http://h/picture.png", "not really a picture");
    ASSERT_EQ(Save(*page), noErr);
    EXPECT_TRUE(icons.mFiles.empty()) << "off by default";
    SetPreference("true", kPrefShouldAddCustomIcon);
    ASSERT_EQ(Save(*page), noErr);
    SetDesktopServices(nullptr);
    EXPECT_EQ(icons.mFiles, std::vector<std::string>{(DownloadFolder() / "h/picture.png").string()});
}

TEST_F(SavingTest, AnExistingFileIsKeptUnlessDatesAreChecked)
{
    auto first = Fetched("http://h/a.html", "old");
    ASSERT_EQ(Save(*first), noErr);
    auto second = Fetched("http://h/a.html", "new");
    EXPECT_EQ(Save(*second, "Index.html", false, false, false), dupFNErr);
    EXPECT_EQ(FileText(DownloadFolder() / "h/a.html"), "old");
    EXPECT_EQ(Save(*second, "Index.html", false, false, true), noErr);
    EXPECT_EQ(FileText(DownloadFolder() / "h/a.html"), "new");
}

TEST_F(SavingTest, OnlySaveWeblocWritesTheURLsPropertyListInsteadOfTheData)
{
    SetPreference("true", kPrefOnlySaveWebloc);
    auto record = Fetched("http://h/a/c.html?x=1&y=<2>", "data");
    ASSERT_EQ(Save(*record), noErr);
    EXPECT_EQ(FilesUnder(DownloadFolder()), std::vector<std::string>{"h/a/c.html?x=1&y=<2>.webloc"});
    const std::string webloc = FileText(DownloadFolder() / "h/a/c.html?x=1&y=<2>.webloc");
    EXPECT_NE(webloc.find("<key>URL</key>"), std::string::npos) << webloc;
    EXPECT_NE(webloc.find("<string>http://h/a/c.html?x=1&amp;y=&lt;2&gt;</string>"), std::string::npos)
        << webloc;
}

TEST_F(SavingTest, TheFirstSaveIsTheStartPageWithItsAliasAndLaterSavesAnswerTheirFile)
{
    Serve({{"/", "<p>start</p>", 200, {{"Content-Type", "text/html"}}},
           {"/about", "<p>about</p>", 200, {{"Content-Type", "text/html"}}}});
    const fs::path aliases = mSandbox.Root() / "aliases";
    fs::create_directories(aliases);
    // The alias an earlier crawl left (a symbolic link) is replaced, never followed.
    const fs::path victim = mSandbox.Root() / "victim.html";
    std::ofstream(victim) << "keep";
    mSettings->mCreateAliases = true;
    mSettings->mGrabbedFilesPath = aliases.c_str();
    mConfiguration.misc.generateSiteMap = true;
    CSiteIterator& crawl = Crawl();
    fs::create_symlink(victim, aliases / (crawl.mStartHost + " alias"));

    CURL start(URL("/").c_str());
    ASSERT_TRUE(start.Get(kUserAgent, "", "", 10));
    FSRef file;
    EXPECT_FALSE(crawl.SaveURL(start, file)) << "the first save answers false";
    EXPECT_FALSE(file.IsValid());
    const fs::path hostFolder = DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port());
    EXPECT_EQ(mWindow.CallsStartingWith("StartPageSaved: "),
              std::vector<std::string>{"StartPageSaved: " + (hostFolder / "Index.html").string() + " " +
                                       crawl.mStartHost + " site map"});
    // The alias is a page that opens the start page by its relative path, so the
    // start page's own relative links work when a browser is handed the alias.
    const fs::path alias = aliases / (crawl.mStartHost + " alias");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(alias)));
    const std::string page = testing_support::FileText(alias);
    const std::size_t refresh = page.find("http-equiv=\"refresh\" content=\"0; url=");
    ASSERT_NE(refresh, std::string::npos) << page;
    const std::size_t begin = page.find("url=", refresh) + 4;
    const std::string link = page.substr(begin, page.find('"', begin) - begin);
    EXPECT_EQ(link, "../downloads/127.0.0.1/" + std::to_string(Site().Port()) + "/Index.html");
    EXPECT_EQ((aliases / mirror::PercentDecoded(link)).lexically_normal(), hostFolder / "Index.html");
    EXPECT_NE(page.find("<a href=\"" + link + "\">"), std::string::npos) << page;
    EXPECT_EQ(testing_support::FileText(victim), "keep");

    // A later save answers its file; a suffix-less page named by its type is
    // saved under that name, with the comment of the URL it came from.
    crawl.mRemapTable.FindOrInsert(URL("/about")).Set(URL("/about") + ".html", "");
    CURL about(URL("/about").c_str());
    ASSERT_TRUE(about.Get(kUserAgent, "", "", 10));
    EXPECT_TRUE(crawl.SaveURL(about, file));
    EXPECT_EQ(file.mPath, (hostFolder / "about.html").string());
    std::string comment;
    EXPECT_EQ(GetUserAttribute(file.mPath, kCommentAttribute, comment), noErr);
    EXPECT_EQ(comment, URL("/about"));
    EXPECT_EQ(crawl.mErrorCount, 0);

    // The disk-file lookup finds what the saver wrote, with the preference on.
    CURL lookup(URL("/about").c_str());
    FSRef found;
    EXPECT_FALSE(crawl.FindURLDiskFile(lookup, found));
    SetPreference("true", kPrefUseURLDiskFile);
    EXPECT_TRUE(crawl.FindURLDiskFile(lookup, found));
    EXPECT_EQ(found.mPath, file.mPath);
}

// A page takes the default browser's creator, looked up once a crawl: the lookup
// reads every mimeapps.list of the desktop, so it is not made again for each page,
// also when the desktop names no browser.
TEST_F(SavingTest, TheDefaultBrowserIsLookedUpOnceACrawl)
{
    Serve({{"/", "<p>start</p>"}});
    const fs::path list = mSandbox.Root() / "home/.config/mimeapps.list";
    fs::remove(list);
    CSiteIterator& crawl = Crawl();
    const auto savedCreator = [&](CSiteIterator& ioCrawl, const std::string& inPath)
    {
        auto record = Fetched(URL(inPath), "<p>page</p>");
        record->mContentType.AssignBytes("text/html", 9);
        FSRef file;
        ioCrawl.SaveURL(*record, file);
        std::string creator;
        if (file.IsValid())
            GetUserAttribute(file.mPath, kFileCreatorAttribute, creator);
        return creator;
    };
    savedCreator(crawl, "/"); // the start page
    const std::string before = savedCreator(crawl, "/a");

    fs::create_directories(list.parent_path());
    std::ofstream(list) << "[Default Applications]\nx-scheme-handler/http=firefox.desktop;\n";
    EXPECT_EQ(savedCreator(crawl, "/b"), before);
    mCrawl.reset();
    CSiteIterator next(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
    savedCreator(next, "/");
    EXPECT_EQ(savedCreator(next, "/c"), "MOZB") << "a new crawl reads the desktop's choice";
}

TEST_F(SavingTest, AFailedSaveIsReportedAndCountedAsAnError)
{
    Serve({{"/", "<p>start</p>"}, {"/a/b.html", "<p>b</p>"}});
    CSiteIterator& crawl = Crawl();
    crawl.mStartPagePending = false;
    // A file stands where the folder "a" belongs.
    const fs::path hostFolder = DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port());
    fs::create_directories(hostFolder);
    std::ofstream(hostFolder / "a") << "a file";

    CURL page(URL("/a/b.html").c_str());
    ASSERT_TRUE(page.Get(kUserAgent, "", "", 10));
    FSRef file;
    EXPECT_FALSE(crawl.SaveURL(page, file));
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(crawl.mErrorCount, 1);
    const std::vector<std::string> status = mWindow.CallsStartingWith("SetStatus: Could not save");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_NE(status[0].find(URL("/a/b.html")), std::string::npos);
}

TEST_F(SavingTest, DiskNamesAndRelativeLinks)
{
    struct NameCase
    {
        std::string decoded, disk;
    };
    const NameCase kNames[] = {
        {"c d.html", "c d.html"},
        {"", "%"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"a/b", "a%2Fb"},
        {"a/%.x", "a%2F%25.x"}, // the suffix stays
        {"a/..", "a%2F.."},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const NameCase& test : kNames)
    {
        SCOPED_TRACE(test.decoded);
        EXPECT_EQ(mirror::DiskName(test.decoded), test.disk);
    }
    // Long names keep their extension and differ by the hash of the whole name.
    const std::string a = mirror::DiskName(std::string(300, 'x') + "a.html");
    const std::string b = mirror::DiskName(std::string(300, 'x') + "b.html");
    EXPECT_EQ(a.size(), 255u);
    EXPECT_TRUE(a.ends_with(".html"));
    EXPECT_NE(a, b);

    struct LinkCase
    {
        const char* from;
        const char* to;
        const char* link;
    };
    const LinkCase kLinks[] = {
        {"h", "h/a.html", "a.html"},
        {"h/8080/a/b", "h/8080/x.html", "../../x.html"},
        {"h/a", "h/ab/x.html", "../ab/x.html"}, // components compare whole
        {"h/a", "cdn/i.gif", "../../cdn/i.gif"},
        {"h", "h/a b/p.php?id=3#", "a%20b/p.php%3Fid=3%23"},
        {"h/a/b", "h/a/b/c/", "c/"}, // a folder's path ends with its slash
        {"h/a/b", "h/x.html", "../../x.html"},
        {"h/a", "h/a", "../a"},       // the last component is a file, never a shared folder
        {"", "h/x.html", "h/x.html"}, // from the download folder itself
        {"h/a", "", "../../"},
        {"h", "h/%/x", "%25/x"},
    };
    for (const LinkCase& test : kLinks)
    {
        SCOPED_TRACE(test.to);
        EXPECT_EQ(mirror::RelativeLink(test.from, test.to), test.link);
    }
}

// A page sent gzip-compressed is saved as the page, not as its compressed bytes.
TEST_F(SavingTest, ACompressedPageIsSavedDecoded)
{
    Serve({{"/", "<p>start</p>"}});
    CURL page(URL("/gzip?type=text/html&body=%3Cp%3Epage%3C/p%3E").c_str());
    ASSERT_TRUE(page.Get(kUserAgent, "", "", 10));
    ASSERT_EQ(Save(page), noErr);
    const std::vector<std::string> files = FilesUnder(DownloadFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(FileText(DownloadFolder() / files.front()), "<p>page</p>");
}

// A body past the memory limit spills into the download folder's file system
// and is renamed into place: the saved file is the very file the fetch wrote.
TEST_F(SavingTest, ABodyTooLargeForMemoryIsRenamedIntoPlaceNotCopied)
{
    Serve({{"/", "<p>start</p>"}});
    CSiteIterator& crawl = Crawl();
    crawl.mStartPagePending = false;
    const SInt64 size = CLDynamicBuffer::kDefaultSpillSize + 1024 * 1024;
    CURL big(URL("/big?size=" + std::to_string(size)).c_str());
    crawl.PrepareDownload(big);
    ASSERT_TRUE(big.Get(kUserAgent, "", "", 30));
    ASSERT_TRUE(big.mData.HasBackingFile());
    FSSpec spill;
    ASSERT_TRUE(big.mData.GetFileSpec(spill));
    EXPECT_EQ(fs::canonical(spill.mParent), fs::canonical(DownloadFolder()));
    struct stat fetched;
    ASSERT_EQ(::fstat(big.mData.GetBackingDescriptor(), &fetched), 0);

    FSRef file;
    ASSERT_TRUE(crawl.SaveURL(big, file));
    struct stat saved;
    ASSERT_EQ(::stat(file.mPath.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_ino, fetched.st_ino) << "renamed, not copied";
    EXPECT_EQ(saved.st_size, size);
    EXPECT_EQ(saved.st_mode & 0777, 0666 & ~CurrentUmask());
    EXPECT_EQ(big.mData.GetBufferLength(), size) << "the record still reads its body";
    big.mData.Clear();
    EXPECT_TRUE(fs::exists(file.mPath)) << "the saved file is no longer the buffer's to remove";
    EXPECT_EQ(FilesUnder(DownloadFolder()).size(), 1u) << "no temporary file is left";
}
