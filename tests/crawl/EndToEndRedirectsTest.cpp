// Whole crawls through redirects and META refreshes on the fixture's site: what
// the server is asked for, the files saved (under the name each link asked for
// and under the target's own) and whether their links work on disk.

#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using testing_support::SitePage;

namespace
{
class EndToEndRedirectsTest : public testing_support::EndToEndFixture
{
protected:
    // A redirect whose response has a body of its own, so that the file saved
    // for it tells which response it was.
    static SitePage Moved(std::string inPath, std::string inTarget, int inStatus = 301)
    {
        std::string body = "moved from " + inPath;
        return {std::move(inPath), std::move(body), inStatus, {{"Location", std::move(inTarget)}}};
    }

    // Every file under the download folder, with the server's port written
    // "PORT" and generated names "UUID".
    std::vector<std::string> DownloadedFiles()
    {
        const std::string port = std::to_string(Site().Port());
        std::vector<std::string> names = FilesUnder(DownloadFolder());
        for (std::string& name : names)
        {
            name = testing_support::WithoutUUIDs(name);
            for (std::size_t at = name.find(port); at != std::string::npos; at = name.find(port))
                name.replace(at, port.size(), "PORT");
        }
        return names;
    }
};
} // namespace

TEST_F(EndToEndRedirectsTest, RedirectsAndRefreshesInAWholeCrawl)
{
    Serve({Moved("/r1.html", "/r2.html"),
           Moved("/r2.html", "/r3.html", 302),
           Moved("/r3.html", "r4.html"),
           Moved("/r4.html", "/final.html"),
           {"/final.html", "final"},
           {"/a.html", "<a href=\"/\">home</a>"},
           Moved("/moved.html", "/a.html"),
           Moved("/multi.html", "/a.html", 300),
           SitePage::Refresh("/self.html", "self.html"),
           SitePage::Refresh("/wait.html", "target.html"),
           {"/target.html", "<a href=\"/\">home</a>"},
           Moved("/away.html", OtherHostURL("/offsite.html"), 302),
           {"/offsite.html", "offsite"}});
    Site().Add(SitePage::Refresh("/selfabs.html", URL("/selfabs.html")));

    struct Case
    {
        const char* name;
        const char* links; // the start page's links
        bool offsite;      // other hosts may be grabbed
        std::vector<std::string> gets;
        std::vector<std::string> files;                         // under the download folder
        std::vector<std::pair<std::string, std::string>> texts; // saved file, its text
        SInt32 errors;
        bool linksResolve;
    };
    const std::string site = "127.0.0.1/PORT/";
    const Case kCases[] = {
        {"a chain of four: three are followed, the fourth response is the page",
         "<a href=\"r1.html\">r1</a>",
         false,
         {"/", "/r1.html", "/r2.html", "/r3.html", "/r4.html"},
         {site + "Index.html", site + "r1.html", site + "r4.html"},
         {{"r1.html", "moved from /r4.html"}, {"r4.html", "moved from /r4.html"}},
         0,
         true},
        {"the server's chain of four",
         "<a href=\"/redirect/chain/4\">chain</a>",
         false,
         {"/", "/redirect/chain/4", "/redirect/chain/3", "/redirect/chain/2", "/redirect/chain/1"},
         {site + "Index.html", site + "redirect/chain/1", site + "redirect/chain/4"},
         {{"redirect/chain/4", "redirect to /redirect/chain/0"}},
         0,
         true},
        {"a redirect to a page already grabbed is not followed; its 301 is the page",
         "<a href=\"a.html\">a</a> <a href=\"moved.html\">moved</a>",
         false,
         {"/", "/a.html", "/moved.html"},
         {site + "Index.html", site + "a.html", site + "moved.html"},
         {{"moved.html", "moved from /moved.html"}},
         0,
         true},
        {"a 300 to a page already grabbed is an error",
         "<a href=\"a.html\">a</a> <a href=\"multi.html\">multi</a>",
         false,
         {"/", "/a.html", "/multi.html"},
         {site + "Index.html", site + "a.html"},
         {},
         1,
         false}, // the link to the error stays a link to it
        {"a page grabbed through a redirect is not fetched again for its own link",
         "<a href=\"moved.html\">moved</a> <a href=\"a.html\">a</a>",
         false,
         {"/", "/moved.html", "/a.html"},
         {site + "Index.html", site + "a.html", site + "moved.html"},
         {{"moved.html", "<a href=\"Index.html\">home</a>"}, {"a.html", "<a href=\"Index.html\">home</a>"}},
         0,
         true},
        {"a META refresh to the page itself, written relative, is no redirect",
         "<a href=\"self.html\">self</a>",
         false,
         {"/", "/self.html"},
         {site + "Index.html", site + "self.html"},
         {},
         0,
         true},
        {"a META refresh to the page's own whole URL is no redirect",
         "<a href=\"selfabs.html\">self</a>",
         false,
         {"/", "/selfabs.html"},
         {site + "Index.html", site + "selfabs.html"},
         {},
         0,
         true}, // the refresh's URL is rewritten as a link
        {"a META refresh to another page: its target is saved under both names",
         "<a href=\"wait.html\">wait</a>",
         false,
         {"/", "/wait.html", "/target.html"},
         {site + "Index.html", site + "target.html", site + "wait.html"},
         {{"wait.html", "<a href=\"Index.html\">home</a>"},
          {"target.html", "<a href=\"Index.html\">home</a>"}},
         0,
         true},
        {"a redirect off the site is not followed; its 302 is the page",
         "<a href=\"away.html\">away</a>",
         false,
         {"/", "/away.html"},
         {site + "Index.html", site + "away.html"},
         {{"away.html", "moved from /away.html"}},
         0,
         true},
        {"with other hosts allowed, a redirect off the site is followed",
         "<a href=\"away.html\">away</a>",
         true,
         {"/", "/away.html", "/offsite.html"},
         {site + "Index.html", site + "away.html", "localhost/PORT/offsite.html"},
         {{"away.html", "offsite"}},
         0,
         true},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        Site().Add({{"/", std::string("<html><body>") + test.links + "</body></html>"}});
        mConfiguration.grabOffsiteURLs = test.offsite;
        const auto crawl = CrawlFrom("/");
        EXPECT_EQ(Gets(), test.gets);
        EXPECT_EQ(DownloadedFiles(), test.files);
        for (const auto& [name, text] : test.texts)
            EXPECT_EQ(SavedText(name), text) << name;
        EXPECT_EQ(crawl->mErrorCount, test.errors);
        if (test.linksResolve)
            ExpectLinksResolve();
    }
}

// A folder linked without its final slash ("dir"), which the server redirects to
// the folder ("dir/"), met before or after the folder's own link, on the same
// page or on an earlier level: the folder keeps its name, nothing is saved
// beside it under the slash-less name, every link to either address opens the
// folder's index page, and neither address is fetched twice.
TEST_F(EndToEndRedirectsTest, AFolderAskedWithoutItsSlashKeepsItsName)
{
    Serve({{"/dir/", "<html><body><a href=\"item.html\">item</a> <a href=\"../\">home</a>"
                     " <a href=\"../dir#top\">again</a></body></html>"},
           {"/dir/item.html", "<html><body><a href=\"../dir\">up</a> <a href=\"./\">here</a></body></html>"},
           Moved("/old", "/dir/")});

    struct Case
    {
        const char* name;
        const char* links;     // the start page's, after its link to b.html
        const char* pageLinks; // b.html's (on the next level)
        bool askServer;        // checkForRedirection: link naming asks about "dir"
        std::vector<std::string> files;
        std::vector<std::string> startLinks; // links the saved start page holds
    };
    const std::vector<std::string> kFolder = {"Index.html", "b.html", "dir/Index.html", "dir/item.html"};
    const std::vector<std::string> kToIndex = {"href=\"dir/Index.html\""};
    const Case kCases[] = {
        {"slash-less first, on the same page", "<a href=\"dir\">d</a> <a href=\"dir/\">d/</a>", "", true,
         kFolder, kToIndex},
        {"slash-less on an earlier level, fetched after the folder is claimed", "<a href=\"dir\">d</a>",
         "<a href=\"dir/\">d/</a> <a href=\"dir/item.html\">i</a>", true, kFolder, kToIndex},
        {"folder first, on the same page", "<a href=\"dir/\">d/</a> <a href=\"dir\">d</a>", "", true, kFolder,
         kToIndex},
        {"folder on an earlier level: the slash-less redirect is not followed", "<a href=\"dir/\">d/</a>",
         "<a href=\"dir\">d</a>", true, kFolder, kToIndex},
        // A redirect to another folder is a page of its own under the name asked for.
        {"a redirect to another folder keeps its copy",
         "<a href=\"old\">o</a> <a href=\"dir/\">d/</a>",
         "",
         true,
         {"Index.html", "b.html", "dir/Index.html", "dir/item.html", "old"},
         {"href=\"old\"", "href=\"dir/Index.html\""}},
        // Without asking, pages rewritten before the fetch link "dir" as written:
        // the copy under that name is what they open.
        {"without asking the server the copy stays",
         "<a href=\"dir\">d</a>",
         "<a href=\"dir/\">d/</a> <a href=\"dir/item.html\">i</a>",
         false,
         {"Index.html", "b.html", "dir", "dir~2/Index.html", "dir~2/item.html"},
         {"href=\"dir\""}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        Site().Add(
            {{"/", std::string("<html><body><a href=\"b.html\">b</a> ") + test.links + "</body></html>"},
             {"/b.html", std::string("<html><body>") + test.pageLinks + "</body></html>"}});
        mConfiguration.checkForRedirection = test.askServer;
        const auto crawl = CrawlFrom("/");
        EXPECT_EQ(crawl->mErrorCount, 0);
        const std::vector<std::string> gets = Gets();
        EXPECT_EQ(std::count(gets.begin(), gets.end(), "/dir"), 1);
        EXPECT_EQ(std::count(gets.begin(), gets.end(), "/dir/"), 1);
        const std::vector<std::string> heads = Heads();
        EXPECT_LE(std::count(heads.begin(), heads.end(), "/dir"), 1);
        EXPECT_EQ(SavedFiles(), test.files);
        const std::string home = SavedText("Index.html");
        for (const std::string& link : test.startLinks)
            EXPECT_NE(home.find(link), std::string::npos) << link << " in " << home;
        ExpectLinksResolve();
    }
}
