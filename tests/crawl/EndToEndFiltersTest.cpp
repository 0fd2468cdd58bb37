// Whole crawls through the three filter sets of a configuration, on the crawl
// fixture's site: the grab set decides before the fetch (a refused URL is never
// requested), the crawl set decides which fetched pages are scanned for links (a
// refused page is fetched and saved, but what it links to is not requested),
// and the save set decides after the fetch (fetched, scanned, not saved). Each
// case names the URLs the server never sees and those fetched but not saved;
// everything else of the site must be requested and saved, and every saved link
// must lead to a file on disk unless it leads to a file the case keeps off it.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CFilterSet.h"

#include "CheckLinks.h"
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testing_support::HTTPDate;
using testing_support::SitePage;

namespace
{
// Every page of the site, as the server sees its path.
const std::vector<std::string> kSitePaths = {"/",
                                             "/a.html",
                                             "/a2.html",
                                             "/docs/guide.html",
                                             "/docs/deep.html",
                                             "/img/logo.png",
                                             "/files/report.pdf",
                                             "/big.html",
                                             "/big-child.html",
                                             "/old.html",
                                             "/old-child.html",
                                             "/secret.html",
                                             "/secret-child.html",
                                             "/notes.txt",
                                             "/notes-child.html"};

// The file a path is saved as, relative to the site's folder.
std::string SavedName(const std::string& inPath)
{
    return inPath == "/" ? "Index.html" : inPath.substr(1);
}

std::vector<std::string> Sorted(std::vector<std::string> inList)
{
    std::sort(inList.begin(), inList.end());
    return inList;
}

class EndToEndFiltersTest : public testing_support::EndToEndFixture
{
protected:
    // The start page links (or embeds) one file of each kind; the pages below it
    // link one more page each, so that a page scanned or not shows in the requests.
    // Everything is dated 2020 but old.html (1995); big.html is over 2000 bytes;
    // notes.txt is plain text that holds a link; the start page and a.html say "CrawlMe".
    void ServeSite()
    {
        const SitePage::Fields html = {{"Content-Type", "text/html"},
                                       {"Last-Modified", HTTPDate(1600000000)}};
        const auto dated = [](const char* inType, std::time_t inTime) -> SitePage::Fields {
            return {{"Content-Type", inType}, {"Last-Modified", HTTPDate(inTime)}};
        };
        Serve({{"/",
                "<html><body>CrawlMe <a href=\"a.html\">a</a> <a href=\"docs/guide.html\">guide</a> "
                "<img src=\"img/logo.png\"> <a href=\"files/report.pdf\">report</a> <a "
                "href=\"big.html\">big</a> "
                "<a href=\"old.html\">old</a> <a href=\"secret.html\">secret</a> <a "
                "href=\"notes.txt\">notes</a>"
                "</body></html>",
                200, html},
               {"/a.html", "<html>crawlme <a href=\"a2.html\">a2</a></html>", 200, html},
               {"/a2.html", "<html>a2</html>", 200, html},
               {"/docs/guide.html", "<html><a href=\"deep.html\">deep</a></html>", 200, html},
               {"/docs/deep.html", "<html>deep</html>", 200, html},
               {"/img/logo.png", "\x89PNG logo", 200, dated("image/png", 1600000000)},
               {"/files/report.pdf", "%PDF-1.4 report", 200, dated("application/pdf", 1600000000)},
               {"/big.html", "<html><a href=\"big-child.html\">c</a>" + std::string(2000, ' ') + "</html>",
                200, html},
               {"/big-child.html", "<html>big child</html>", 200, html},
               {"/old.html", "<html><a href=\"old-child.html\">c</a></html>", 200,
                dated("text/html", 800000000)},
               {"/old-child.html", "<html>old child</html>", 200, html},
               {"/secret.html", "<html>Classified <a href=\"secret-child.html\">c</a></html>", 200, html},
               {"/secret-child.html", "<html>secret child</html>", 200, html},
               {"/notes.txt", "see <a href=\"notes-child.html\">c</a>", 200, dated("text/plain", 1600000000)},
               {"/notes-child.html", "<html>notes child</html>", 200, html}});
    }
};

struct FilterCase
{
    const char* name;
    CFilterSet CConfiguration::*set;
    void (*configure)(CFilterSet&);
    std::vector<std::string> unrequested;     // never asked of the server
    std::vector<std::string> fetchedNotSaved; // asked, but not on disk
    std::vector<std::string> brokenLinks;     // saved links that lead nowhere, as written
    SInt64 errors = 0;                        // URLs that failed
};

// Everything the start page leads to.
const std::vector<std::string> kAllButStart(kSitePaths.begin() + 1, kSitePaths.end());
const std::vector<std::string> kStartLinks = {"a.html",           "big.html",     "docs/guide.html",
                                              "files/report.pdf", "img/logo.png", "notes.txt",
                                              "old.html",         "secret.html"};
} // namespace

TEST_F(EndToEndFiltersTest, EachSetDecidesAtItsOwnStepOfTheCrawl)
{
    ServeSite();
    const FilterCase kCases[] = {
        {"the configuration's own sets: the whole site",
         &CConfiguration::grabFilters,
         [](CFilterSet&) {},
         {},
         {},
         {}},

        // ---- the grab set: before the fetch, so a refused URL is never requested,
        // nor anything only it links to. The start URL passes whatever it says.
        {"grab: suffix is not .png",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.suffixIsNot.Append(".png"); },
         {"/img/logo.png"},
         {},
         {"img/logo.png"}},
        {"grab: suffix is html (the dot put in front)",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.suffixIs.Append("html"); },
         {"/img/logo.png", "/files/report.pdf", "/notes.txt", "/notes-child.html"},
         {},
         {"files/report.pdf", "img/logo.png", "notes.txt"}},
        {"grab: name does not contain secret",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.filenameDoesNotContain.Append("SECRET"); },
         {"/secret.html", "/secret-child.html"},
         {},
         {"secret.html"}},
        {"grab: path does not begin with docs",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.pathDoesNotBeginWith.Append("docs"); },
         {"/docs/guide.html", "/docs/deep.html"},
         {},
         {"docs/guide.html"}},
        {"grab: path contains docs",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.pathContains.Append("docs"); },
         {"/a.html", "/a2.html", "/img/logo.png", "/files/report.pdf", "/big.html", "/big-child.html",
          "/old.html", "/old-child.html", "/secret.html", "/secret-child.html", "/notes.txt",
          "/notes-child.html"},
         {},
         {"a.html", "big.html", "files/report.pdf", "img/logo.png", "notes.txt", "old.html", "secret.html"}},
        // Before the fetch there is no type, size, date or data to test: a
        // condition that needs one refuses every link, one that an empty value
        // meets lets every link pass.
        {"grab: MIME type contains text/html (no type before the fetch)",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.mimeContains.Append("text/html"); },
         kAllButStart,
         {},
         kStartLinks},
        {"grab: after 2000 (no date before the fetch)",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.afterDate.Assign("2000-01-01 00:00:00"); },
         kAllButStart,
         {},
         kStartLinks},
        {"grab: content holds CrawlMe (no data before the fetch)",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.contentQuery.Append("CrawlMe"); },
         kAllButStart,
         {},
         kStartLinks},
        // No size before the fetch: big.html is asked for, but its body stops as
        // soon as it passes the bound, and fails.
        {"grab: at most 1000 bytes",
         &CConfiguration::grabFilters,
         [](CFilterSet& set) { set.sizeLessThan = 1000; },
         {"/big-child.html"},
         {"/big.html"},
         {"big.html"},
         1},
        // With an alternative condition the size bound alone decides nothing:
        // every body is taken whole (before the fetch the size is 0, which passes).
        {"grab: at most 1000 bytes or after 2000",
         &CConfiguration::grabFilters,
         [](CFilterSet& set)
         {
             set.sizeLessThan = 1000;
             set.afterDate.Assign("2000-01-01 00:00:00");
         },
         {},
         {},
         {}},

        // ---- the crawl set: the page it refuses is fetched and saved, but its
        // links are not followed (and stay as written, leading nowhere on disk).
        {"crawl: suffix is not .txt",
         &CConfiguration::crawlFilters,
         [](CFilterSet& set) { set.suffixIsNot.Append(".txt"); },
         {"/notes-child.html"},
         {},
         {}},
        {"crawl: name does not begin with secret",
         &CConfiguration::crawlFilters,
         [](CFilterSet& set) { set.filenameDoesNotBeginWith.Append("secret"); },
         {"/secret-child.html"},
         {},
         {"secret-child.html"}},
        {"crawl: path does not end with docs",
         &CConfiguration::crawlFilters,
         [](CFilterSet& set) { set.pathDoesNotEndWith.Append("docs"); },
         {"/docs/deep.html"},
         {},
         {"deep.html"}},
        {"crawl: MIME type contains html",
         &CConfiguration::crawlFilters,
         [](CFilterSet& set) { set.mimeContains.Append("html"); },
         {"/notes-child.html"},
         {},
         {}},
        {"crawl: at most 1000 bytes",
         &CConfiguration::crawlFilters,
         [](CFilterSet& set) { set.sizeLessThan = 1000; },
         {"/big-child.html"},
         {},
         {"big-child.html"}},
        {"crawl: after 2000",
         &CConfiguration::crawlFilters,
         [](CFilterSet& set) { set.afterDate.Assign(HTTPDate(946684800).c_str()); },
         {"/old-child.html"},
         {},
         {"old-child.html"}},
        {"crawl: content holds CrawlMe, in any case",
         &CConfiguration::crawlFilters,
         [](CFilterSet& set) { set.contentQuery.Append("CRAWLME"); },
         {"/docs/deep.html", "/big-child.html", "/old-child.html", "/secret-child.html", "/notes-child.html"},
         {},
         {"big-child.html", "deep.html", "old-child.html", "secret-child.html"}},

        // ---- the save set: after the fetch, and after the scan, so what a page
        // refused by it links to is still requested and saved. The start page is
        // saved whatever it says.
        {"save: suffix is not .png",
         &CConfiguration::saveFilters,
         [](CFilterSet& set) { set.suffixIsNot.Append("png"); },
         {},
         {"/img/logo.png"},
         {"img/logo.png"}},
        {"save: name does not end with secret.html",
         &CConfiguration::saveFilters,
         [](CFilterSet& set) { set.filenameDoesNotEndWith.Append("secret.html"); },
         {},
         {"/secret.html"},
         {"secret.html"}},
        {"save: path does not begin with docs",
         &CConfiguration::saveFilters,
         [](CFilterSet& set) { set.pathDoesNotBeginWith.Append("DOCS"); },
         {},
         {"/docs/guide.html", "/docs/deep.html"},
         {"docs/guide.html"}},
        {"save: MIME type does not contain pdf",
         &CConfiguration::saveFilters,
         [](CFilterSet& set) { set.mimeDoesNotContain.Append("pdf"); },
         {},
         {"/files/report.pdf"},
         {"files/report.pdf"}},
        {"save: MIME type contains image (and the start page)",
         &CConfiguration::saveFilters,
         [](CFilterSet& set) { set.mimeContains.Append("image/"); },
         {},
         {"/a.html", "/a2.html", "/docs/guide.html", "/docs/deep.html", "/files/report.pdf", "/big.html",
          "/big-child.html", "/old.html", "/old-child.html", "/secret.html", "/secret-child.html",
          "/notes.txt", "/notes-child.html"},
         {"a.html", "big.html", "docs/guide.html", "files/report.pdf", "notes.txt", "old.html",
          "secret.html"}},
        {"save: at least 1000 bytes (and the start page)",
         &CConfiguration::saveFilters,
         [](CFilterSet& set) { set.sizeGreaterThan = 1000; },
         {},
         {"/a.html", "/a2.html", "/docs/guide.html", "/docs/deep.html", "/img/logo.png", "/files/report.pdf",
          "/big-child.html", "/old.html", "/old-child.html", "/secret.html", "/secret-child.html",
          "/notes.txt", "/notes-child.html"},
         {"a.html", "big-child.html", "docs/guide.html", "files/report.pdf", "img/logo.png", "notes.txt",
          "old.html", "secret.html"}},
        {"save: before 2000",
         &CConfiguration::saveFilters,
         [](CFilterSet& set) { set.beforeDate.Assign(HTTPDate(946684800).c_str()); },
         {},
         {"/a.html", "/a2.html", "/docs/guide.html", "/docs/deep.html", "/img/logo.png", "/files/report.pdf",
          "/big.html", "/big-child.html", "/old-child.html", "/secret.html", "/secret-child.html",
          "/notes.txt", "/notes-child.html"},
         {"a.html", "big.html", "docs/guide.html", "files/report.pdf", "img/logo.png", "notes.txt",
          "old-child.html", "secret.html"}},
        {"save: content holds classified",
         &CConfiguration::saveFilters,
         [](CFilterSet& set) { set.contentQuery.Append("classified"); },
         {},
         {"/a.html", "/a2.html", "/docs/guide.html", "/docs/deep.html", "/img/logo.png", "/files/report.pdf",
          "/big.html", "/big-child.html", "/old.html", "/old-child.html", "/secret-child.html", "/notes.txt",
          "/notes-child.html"},
         {"a.html", "big.html", "docs/guide.html", "files/report.pdf", "img/logo.png", "notes.txt",
          "old.html", "secret-child.html"}},
    };
    const CConfiguration defaults(mConfiguration);
    for (const FilterCase& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder() / "127.0.0.1");
        // The case's set replaces the configuration's own (the grab and save sets
        // are empty, the crawl set scans text).
        mConfiguration = defaults;
        CFilterSet& set = mConfiguration.*test.set;
        set = CFilterSet();
        test.configure(set);
        set.BuildPredicates();

        auto crawl = CrawlFrom("/");

        std::vector<std::string> gets;
        std::vector<std::string> saved;
        for (const std::string& path : kSitePaths)
        {
            const auto listed = [&](const std::vector<std::string>& inList)
            { return std::find(inList.begin(), inList.end(), path) != inList.end(); };
            if (listed(test.unrequested))
                continue;
            gets.push_back(path);
            if (!listed(test.fetchedNotSaved))
                saved.push_back(SavedName(path));
        }
        // Each URL once, and no HEAD asks about a URL for a filter.
        EXPECT_EQ(Sorted(Gets()), Sorted(gets));
        EXPECT_EQ(Heads(), std::vector<std::string>{});
        EXPECT_EQ(SavedFiles(), Sorted(saved));
        EXPECT_EQ(crawl->mErrorCount, test.errors);
        EXPECT_EQ(crawl->mFilesGrabbed, SInt64(gets.size()));
        EXPECT_EQ(BrokenLinks(), Sorted(test.brokenLinks));
    }
}

TEST_F(EndToEndFiltersTest, TheGrabSetAlsoDecidesARedirectsTarget)
{
    Serve({{"/", "<html><a href=\"go.html\">go</a> <a href=\"page.html\">page</a></html>"},
           SitePage::Redirect("/go.html", "/secret.html"),
           SitePage::Redirect("/page.html", "/target.html"),
           {"/secret.html", "<html>secret</html>"},
           {"/target.html", "<html>target</html>"}});
    mConfiguration.grabFilters.filenameDoesNotContain.Append("secret");
    mConfiguration.grabFilters.BuildPredicates();
    auto crawl = CrawlFrom("/");
    // The refused target is never asked for; the redirect stays the page.
    EXPECT_EQ(Gets(), (std::vector<std::string>{"/", "/go.html", "/page.html", "/target.html"}));
    EXPECT_EQ(crawl->mErrorCount, 0);
    // The redirect's own (empty) answer is saved under its name; the followed
    // one's page under both names.
    EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"Index.html", "go.html", "page.html", "target.html"}));
    EXPECT_EQ(SavedText("page.html"), "<html>target</html>");
    EXPECT_EQ(SavedText("go.html"), "");
}
