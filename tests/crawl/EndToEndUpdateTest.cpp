// Whole crawls that bring a download up to date, and the other ways a crawl
// keeps or writes what it grabs, on the crawl fixture's site: a second crawl
// with the date check (the configuration's checkFileModificationDates), one
// with the local disk files (preference "Use URL Disk File"), the ".webloc"
// form (preference "Only Save Webloc"), and the window's one-page and media
// modes. Each case is checked by the server's requests and the files on disk.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "Preferences.h"

#include "CheckLinks.h"
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using testing_support::HTTPDate;
using testing_support::SitePage;

namespace
{
constexpr std::time_t kFirstDate = 1600000000; // 2020
constexpr std::time_t kNewDate = 1700000000;   // 2023

std::vector<std::string> Sorted(std::vector<std::string> inList)
{
    std::sort(inList.begin(), inList.end());
    return inList;
}

SitePage::Fields Dated(const char* inType, std::time_t inTime)
{
    return {{"Content-Type", inType}, {"Last-Modified", HTTPDate(inTime)}};
}

class EndToEndUpdateTest : public testing_support::EndToEndFixture
{
protected:
    // The site as the first crawl finds it: pages, two images, a PDF, all dated
    // kFirstDate, and on the start page an image of another host (the same
    // server under the name "localhost").
    void ServeFirstVersion()
    {
        const std::string other = OtherHostURL("/other.png");
        const SitePage::Fields html = Dated("text/html", kFirstDate);
        Serve({{"/",
                "<html><body><a href=\"a.html\">a</a> <a href=\"b.html\">b</a> <img src=\"img/one.png\"> "
                "<img src=\"img/two.png\"> <a href=\"files/doc.pdf\">doc</a> <img src=\"" +
                    other + "\"></body></html>",
                200, html},
               {"/a.html", "<html>a first <a href=\"c.html\">c</a> <img src=\"img/one.png\"></html>", 200,
                html},
               {"/b.html", "<html>b</html>", 200, html},
               {"/c.html", "<html>c</html>", 200, html},
               {"/img/one.png", "one first", 200, Dated("image/png", kFirstDate)},
               {"/img/two.png", "two first", 200, Dated("image/png", kFirstDate)},
               {"/files/doc.pdf", "%PDF doc", 200, Dated("application/pdf", kFirstDate)},
               {"/other.png", "other host", 200, Dated("image/png", kFirstDate)}});
    }
    // What changes on the server between the crawls: a page and an image get new
    // bodies and dates; one.png gets a new body under its old date.
    void ChangeSite()
    {
        Site().Add({{"/a.html", "<html>a second <a href=\"c.html\">c</a> <img src=\"img/one.png\"></html>",
                     200, Dated("text/html", kNewDate)},
                    {"/img/two.png", "two second", 200, Dated("image/png", kNewDate)},
                    {"/img/one.png", "one second, same date", 200, Dated("image/png", kFirstDate)}});
    }

    // Every file under the download folder, the port written "PORT".
    std::vector<std::string> DownloadedFiles()
    {
        const std::string port = "/" + std::to_string(Site().Port()) + "/";
        std::vector<std::string> names;
        for (std::string name : FilesUnder(DownloadFolder()))
        {
            if (const std::size_t at = name.find(port); at != std::string::npos)
                name.replace(at, port.size(), "/PORT/");
            names.push_back(name);
        }
        return names;
    }
    void ClearDownloads()
    {
        std::filesystem::remove_all(DownloadFolder() / "127.0.0.1");
        std::filesystem::remove_all(DownloadFolder() / "localhost");
    }
    // The saved file's modification time, as a Unix time; -1 when it is missing.
    std::time_t SavedTime(const std::string& inName)
    {
        struct stat info = {};
        if (::stat((SiteFolder() / inName).c_str(), &info) != 0)
            return -1;
        return info.st_mtim.tv_sec;
    }
};

// Restores the preferences a case sets.
struct PreferenceGuard
{
    ~PreferenceGuard()
    {
        SetPreference("false", kPrefUseURLDiskFile);
        SetPreference("false", kPrefOnlySaveWebloc);
    }
};
} // namespace

TEST_F(EndToEndUpdateTest, ASecondCrawlFetchesWhatChanged)
{
    const std::vector<std::string> kAllFiles = {"Index.html",    "a.html",      "b.html",     "c.html",
                                                "files/doc.pdf", "img/one.png", "img/two.png"};
    struct Case
    {
        const char* name;
        bool dateCheck;
        bool diskFile; // preference "Use URL Disk File"
        // The configuration's crawl set scans text (so images and PDFs lead
        // nowhere); an empty one would scan every file.
        bool emptyCrawlSet;
        std::vector<std::string> redated; // local files given another date before the crawl
        std::vector<std::string> removed; // local files deleted before the crawl
        std::vector<std::string> gets;
        std::vector<std::string> heads;
        std::vector<std::pair<std::string, std::string>> texts; // saved file, its text after the crawl
    };
    const Case kCases[] = {
        // Pages that are scanned are fetched again (after their HEAD); leaves are
        // fetched only when their date differs, so one.png keeps its old body. A
        // leaf skipped as up to date is not recorded as grabbed: a.html's link to
        // one.png asks about it again.
        {"date check, leaves by date",
         true,
         false,
         false,
         {},
         {},
         {"/", "/a.html", "/b.html", "/img/two.png", "/c.html"},
         {"/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/c.html", "/img/one.png"},
         {{"a.html", "<html>a second <a href=\"c.html\">c</a> <img src=\"img/one.png\"></html>"},
          {"img/two.png", "two second"},
          {"img/one.png", "one first"},
          {"files/doc.pdf", "%PDF doc"}}},
        // Any difference of the local copy's date fetches the file again, also a
        // newer one; a missing local copy is fetched.
        {"date check, local copies redated or missing",
         true,
         false,
         false,
         {"files/doc.pdf"},
         {"img/one.png"},
         {"/", "/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/c.html"},
         {"/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/c.html"},
         {{"img/two.png", "two second"},
          {"img/one.png", "one second, same date"},
          {"files/doc.pdf", "%PDF doc"}}},
        // Without a crawl set every file of the start host would be scanned, so
        // every one is fetched again.
        {"date check, no crawl set",
         true,
         false,
         true,
         {},
         {},
         {"/", "/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/c.html"},
         {"/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/c.html"},
         {{"img/two.png", "two second"}, {"img/one.png", "one second, same date"}}},
        // Without the date check an existing file is never replaced.
        {"no date check",
         false,
         false,
         false,
         {},
         {},
         {"/", "/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/c.html"},
         {},
         {{"a.html", "<html>a first <a href=\"c.html\">c</a> <img src=\"img/one.png\"></html>"},
          {"img/two.png", "two first"}}},
        // "Use URL Disk File": a URL whose file is on disk is read from it, never
        // asked of the server, and scanned for links (c.html is reached through
        // the local a.html); only the missing file is fetched, and saved.
        {"local disk files",
         false,
         true,
         false,
         {},
         {"b.html"},
         {"/b.html"},
         {},
         {{"a.html", "<html>a first <a href=\"c.html\">c</a> <img src=\"img/one.png\"></html>"},
          {"img/two.png", "two first"},
          {"b.html", "<html>b</html>"}}},
        {"local disk files, nothing missing",
         false,
         true,
         false,
         {},
         {},
         {},
         {},
         {{"img/two.png", "two first"}}},
    };
    const CConfiguration configuration(mConfiguration);
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        PreferenceGuard preferences;
        ClearDownloads();
        mConfiguration = configuration;
        ServeFirstVersion();

        CrawlFrom("/");
        ASSERT_EQ(SavedFiles(), kAllFiles);
        EXPECT_EQ(SavedTime("img/two.png"), kFirstDate);

        ChangeSite();
        for (const std::string& name : test.redated)
            std::filesystem::last_write_time(SiteFolder() / name,
                                             std::filesystem::file_time_type::clock::now());
        for (const std::string& name : test.removed)
            std::filesystem::remove(SiteFolder() / name);
        mConfiguration.checkFileModificationDates = test.dateCheck;
        if (test.emptyCrawlSet)
            mConfiguration.crawlFilters = CFilterSet();
        if (test.diskFile)
            SetPreference("true", kPrefUseURLDiskFile);

        mWindow.mCalls.clear();
        auto second = CrawlFrom("/");
        EXPECT_EQ(Gets(), test.gets);
        EXPECT_EQ(Heads(), test.heads);
        EXPECT_EQ(SavedFiles(), kAllFiles);
        for (const auto& [name, text] : test.texts)
            EXPECT_EQ(SavedText(name), text) << name;
        // A file fetched again replaces its local copy, with the server's new
        // date, only under the date check.
        if (std::find(test.gets.begin(), test.gets.end(), "/img/two.png") != test.gets.end())
        {
            EXPECT_EQ(SavedTime("img/two.png"), test.dateCheck ? kNewDate : kFirstDate);
        }
        // The start page is the window's, also when it is read from disk.
        EXPECT_EQ(Calls("StartPageSaved: "),
                  std::vector<std::string>{(SiteFolder() / "Index.html").string() +
                                           " 127.0.0.1:" + std::to_string(Site().Port()) + " no site map"});
        EXPECT_EQ(second->mErrorCount, 0);
        EXPECT_EQ(second->mFilesGrabbed, SInt64(test.diskFile ? kAllFiles.size() : test.gets.size()));
        ExpectLinksResolve();
    }
}

TEST_F(EndToEndUpdateTest, TheWindowsModesAndTheWeblocForm)
{
    ServeFirstVersion();
    struct Case
    {
        const char* name;
        void (*prepare)(testing_support::RecordingCrawlWindow&);
        std::vector<std::string> gets;
        std::vector<std::string> heads;
        std::vector<std::string> files; // under the download folder, the port as "PORT"
        std::vector<std::string> brokenLinks;
    };
    const Case kCases[] = {
        // The other host's image is off the site.
        {"a plain crawl",
         [](testing_support::RecordingCrawlWindow&) {},
         {"/", "/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/c.html"},
         {},
         {"127.0.0.1/PORT/Index.html", "127.0.0.1/PORT/a.html", "127.0.0.1/PORT/b.html",
          "127.0.0.1/PORT/c.html", "127.0.0.1/PORT/files/doc.pdf", "127.0.0.1/PORT/img/one.png",
          "127.0.0.1/PORT/img/two.png"},
         {}},
        // "Only Save Webloc": every file grabbed is written as a ".webloc" that
        // names its URL, and nothing else; the pages are still scanned.
        {"only webloc",
         [](testing_support::RecordingCrawlWindow&) { SetPreference("true", kPrefOnlySaveWebloc); },
         {"/", "/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/c.html"},
         {},
         {"127.0.0.1/PORT/Index.html.webloc", "127.0.0.1/PORT/a.html.webloc", "127.0.0.1/PORT/b.html.webloc",
          "127.0.0.1/PORT/c.html.webloc", "127.0.0.1/PORT/files/doc.pdf.webloc",
          "127.0.0.1/PORT/img/one.png.webloc", "127.0.0.1/PORT/img/two.png.webloc"},
         {}},
        // One page: the start page and what it embeds, from any host; the pages it
        // links to are not fetched, so those links lead nowhere on disk.
        {"one page",
         [](testing_support::RecordingCrawlWindow& window) { window.mDownloadOnePage = true; },
         {"/", "/img/one.png", "/img/two.png", "/other.png"},
         {},
         {"127.0.0.1/PORT/Index.html", "127.0.0.1/PORT/img/one.png", "127.0.0.1/PORT/img/two.png",
          "localhost/PORT/other.png"},
         {"a.html", "b.html", "files/doc.pdf"}},
        // Media, images, one level: every link of the start page is asked about
        // (HEAD, the date check being on), from any host; pages of the site are
        // fetched (they would be scanned), images fetched and saved, the PDF
        // neither. The page is saved unrewritten.
        {"media: images",
         [](testing_support::RecordingCrawlWindow& window)
         {
             window.mMediaGrabber = true;
             window.mMediaKind = kMediaImages;
         },
         {"/", "/a.html", "/b.html", "/img/one.png", "/img/two.png", "/other.png"},
         {"/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/other.png"},
         {"127.0.0.1/PORT/Index.html", "127.0.0.1/PORT/img/one.png", "127.0.0.1/PORT/img/two.png",
          "localhost/PORT/other.png"},
         {"a.html", "b.html", "files/doc.pdf", "OTHER"}},
        // Media, PDF: the images, of another kind and leading nowhere, are
        // skipped after their HEAD, and so is the other host's.
        {"media: PDF",
         [](testing_support::RecordingCrawlWindow& window)
         {
             window.mMediaGrabber = true;
             window.mMediaKind = kMediaPDF;
         },
         {"/", "/a.html", "/b.html", "/files/doc.pdf"},
         {"/a.html", "/b.html", "/img/one.png", "/img/two.png", "/files/doc.pdf", "/other.png"},
         {"127.0.0.1/PORT/Index.html", "127.0.0.1/PORT/files/doc.pdf"},
         {"a.html", "b.html", "img/one.png", "img/two.png"}},
    };
    const CConfiguration configuration(mConfiguration);
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        PreferenceGuard preferences;
        ClearDownloads();
        // Each case starts from the same configuration.
        mConfiguration = configuration;
        mWindow.mDownloadOnePage = mWindow.mMediaGrabber = false;
        test.prepare(mWindow);

        auto crawl = CrawlFrom("/");
        EXPECT_EQ(Gets(), test.gets);
        EXPECT_EQ(Heads(), test.heads);
        EXPECT_EQ(DownloadedFiles(), test.files);
        EXPECT_EQ(crawl->mErrorCount, 0);
        std::vector<std::string> broken;
        for (const std::string& link : test.brokenLinks)
            broken.push_back(link == "OTHER" ? OtherHostURL("/other.png") : link);
        EXPECT_EQ(BrokenLinks(), Sorted(broken));
    }
    // The webloc form names the URL it stands for.
    PreferenceGuard preferences;
    ClearDownloads();
    mConfiguration = configuration;
    mWindow.mDownloadOnePage = mWindow.mMediaGrabber = false;
    SetPreference("true", kPrefOnlySaveWebloc);
    CrawlFrom("/");
    const std::string webloc = SavedText("img/two.png.webloc");
    EXPECT_NE(webloc.find("<key>URL</key>"), std::string::npos) << webloc;
    EXPECT_NE(webloc.find("<string>" + URL("/img/two.png") + "</string>"), std::string::npos) << webloc;
}

TEST_F(EndToEndUpdateTest, ARedirectToAnUpToDateFileKeepsItsLocalCopies)
{
    // A redirected URL is saved under its own name too, with its target's data.
    Serve({{"/", "<html><img src=\"moved.png\"> <a href=\"moved.html\">m</a></html>", 200,
            Dated("text/html", kFirstDate)},
           SitePage::Redirect("/moved.png", "/real.png"),
           SitePage::Redirect("/moved.html", "/real.html"),
           {"/real.png", "real image", 200, Dated("image/png", kFirstDate)},
           {"/real.html", "<html>real page</html>", 200, Dated("text/html", kFirstDate)}});
    CrawlFrom("/");
    const std::vector<std::string> kFiles = {"Index.html", "moved.html", "moved.png", "real.html",
                                             "real.png"};
    ASSERT_EQ(SavedFiles(), kFiles);
    ASSERT_EQ(SavedText("moved.png"), "real image");

    // The image's target is up to date: the redirect is not followed, and its
    // own empty answer must not replace the image saved under its name. The
    // page's target leads further and is fetched again.
    mConfiguration.checkFileModificationDates = true;
    auto update = CrawlFrom("/");
    EXPECT_EQ(Gets(), (std::vector<std::string>{"/", "/moved.png", "/moved.html", "/real.html"}));
    EXPECT_EQ(Heads(), (std::vector<std::string>{"/moved.png", "/real.png", "/moved.html", "/real.html"}));
    EXPECT_EQ(SavedFiles(), kFiles);
    EXPECT_EQ(SavedText("moved.png"), "real image");
    EXPECT_EQ(SavedText("real.png"), "real image");
    EXPECT_EQ(SavedText("moved.html"), "<html>real page</html>");
    EXPECT_EQ(update->mErrorCount, 0);
    ExpectLinksResolve();
}

TEST_F(EndToEndUpdateTest, AMediaCrawlAgainFetchesOnlyTheChangedImages)
{
    // The media mode turns the date check on: a second crawl asks about every
    // link, fetches the site's pages (they would be scanned) and the images whose
    // date changed, and keeps the rest.
    ServeFirstVersion();
    mWindow.mMediaGrabber = true;
    mWindow.mMediaKind = kMediaImages;
    const CConfiguration configuration(mConfiguration);
    CrawlFrom("/");
    const std::vector<std::string> kFiles = {"127.0.0.1/PORT/Index.html", "127.0.0.1/PORT/img/one.png",
                                             "127.0.0.1/PORT/img/two.png", "localhost/PORT/other.png"};
    ASSERT_EQ(DownloadedFiles(), kFiles);

    ChangeSite();
    mConfiguration = configuration;
    CrawlFrom("/");
    EXPECT_EQ(Gets(), (std::vector<std::string>{"/", "/a.html", "/b.html", "/img/two.png"}));
    EXPECT_EQ(Heads(), (std::vector<std::string>{"/a.html", "/b.html", "/img/one.png", "/img/two.png",
                                                 "/files/doc.pdf", "/other.png"}));
    EXPECT_EQ(DownloadedFiles(), kFiles);
    EXPECT_EQ(SavedText("img/two.png"), "two second");
    EXPECT_EQ(SavedTime("img/two.png"), kNewDate);
    EXPECT_EQ(SavedText("img/one.png"), "one first");
}
