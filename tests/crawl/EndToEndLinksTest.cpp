// A whole crawl of a site that holds every kind of link a saved copy must get
// right offline: fragments on folders and suffix-less pages, style sheets'
// url() with blanks, pages reached through a redirect or a META refresh and
// saved under the name asked for, names escaped on disk, a script whose name
// holds "javascript", style sheets and scripts with a query, and the site alias.
// Every saved link must lead to a file on disk.

#include "EndToEndFixture.h"

#include "CAppGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::SitePage;

namespace
{
class EndToEndLinksTest : public testing_support::EndToEndFixture
{
};

const SitePage::Fields kHTML = {{"Content-Type", "text/html"}};
const SitePage::Fields kCSS = {{"Content-Type", "text/css"}};
} // namespace

TEST_F(EndToEndLinksTest, EverySavedLinkOfASiteOfAwkwardLinksWorksOffline)
{
    Serve({
        {"/", "<html><head><title>Home</title>"
              "<link rel=\"stylesheet\" href=\"_static/site.css\">"
              "<link rel=\"stylesheet\" href=\"_static/pydoctheme.css?2022.1\">"
              "<script src=\"_static/_sphinx_javascript_frameworks_compat.js\"></script>"
              "<script src=\"_static/app.js?v=1\"></script></head>\n"
              "<body id=\"top\"><a href=\"dir/\">dir</a> <a href=\"dir/#part0\">dir, part 0</a>"
              " <a href=\"./#top\">top</a>\n"
              "<a href=\"misc/noext\">page</a> <a href=\"misc/noext#part1\">page, part 1</a>\n"
              "<a href=\"moved.html\">moved</a> <a href=\"refresh.html\">refresh</a> <a "
              "href=\"again.html\">again</a>\n"
              "<a href=\"odd/%2e%2e/dots.html\">dots</a> <a href=\"odd/a%2fb.html\">slash</a>\n"
              "<a href=\"javascript:void(0)\">print</a>\n"
              "<div style=\"background: url( _static/img/inline.png )\"></div></body></html>"},
        {"/dir/", "<html><body><a href=\"../#part0\">home</a> <a href=\"./#part0\">here</a>"
                  " <a href=\"item.html\">item</a> <a href=\"../misc/noext#part1\">page</a>"
                  " <img src=\"pic.png\"></body></html>"},
        {"/dir/item.html", "<html><body><a href=\"../#part0\">home</a> <a href=\"../dir/\">dir</a>"
                           " <a href=\"../misc/noext\">page</a> <a href=\"../moved.html\">moved</a>"
                           " <img src=\"pic.png\"></body></html>"},
        {"/dir/pic.png", "PNG"},
        SitePage::Redirect("/moved.html", "/dir/item.html"),
        SitePage::Refresh("/refresh.html", "dir/"),
        // A refresh to the start page, grabbed already: not followed, the page is its own.
        SitePage::Refresh("/again.html", "./"),
        {"/misc/noext", "<html><body><a href=\"../#part0\">home</a></body></html>", 200, kHTML},
        // The server reads "/odd/%2e%2e/dots.html" as "/dots.html" and "a%2fb.html" as "a/b.html".
        {"/dots.html", "<html><body><a href=\"../../#part0\">home</a></body></html>"},
        {"/odd/a/b.html", "<html><body><a href=\"../#part0\">home</a></body></html>"},
        {"/_static/site.css",
         "@import url( base.css );\nbody { background: url( img/local.png ) }\n"
         "h1 { background: url( \"img/q.png\" ) }\n",
         200, kCSS},
        {"/_static/base.css", "p { color: black }", 200, kCSS},
        {"/_static/img/local.png", "PNG"},
        {"/_static/img/q.png", "PNG"},
        {"/_static/img/inline.png", "PNG"},
        {"/_static/pydoctheme.css?2022.1", "body { margin: 0 }", 200, kCSS},
        {"/_static/_sphinx_javascript_frameworks_compat.js", "/* compat */"},
        {"/_static/app.js?v=1", "var x;"},
    });
    // The alias beside the host folders, where a file manager shows it.
    mSettings->mCreateAliases = true;
    mSettings->mGrabbedFilesPath = DownloadFolder().c_str();
    const auto crawl = CrawlFrom("/");
    EXPECT_EQ(crawl->mErrorCount, 0);

    // Each URL once: the redirected one is not asked for again when a later
    // page links it, and the pseudo-URL never.
    std::vector<std::string> gets = Gets();
    std::sort(gets.begin(), gets.end());
    EXPECT_EQ(gets, (std::vector<std::string>{
                        "/", "/_static/_sphinx_javascript_frameworks_compat.js", "/_static/app.js?v=1",
                        "/_static/base.css", "/_static/img/inline.png", "/_static/img/local.png",
                        "/_static/img/q.png", "/_static/pydoctheme.css?2022.1", "/_static/site.css",
                        "/again.html", "/dir/", "/dir/item.html", "/dir/pic.png", "/misc/noext",
                        "/moved.html", "/odd/%2e%2e/dots.html", "/odd/a%2fb.html", "/refresh.html"}));
    // Escaped names on disk; a style sheet and a script with a query keep their suffix.
    EXPECT_EQ(SavedFiles(),
              (std::vector<std::string>{
                  "Index.html", "_static/UUID.css", "_static/UUID.js",
                  "_static/_sphinx_javascript_frameworks_compat.js", "_static/base.css",
                  "_static/img/inline.png", "_static/img/local.png", "_static/img/q.png", "_static/site.css",
                  "again.html", "dir/Index.html", "dir/item.html", "dir/pic.png", "misc/noext.html",
                  "moved.html", "odd/%2E%2E/dots.html", "odd/a%2Fb.html", "refresh.html"}));

    const std::string home = SavedText("Index.html");
    for (const char* link : {"dir/Index.html\"", "dir/Index.html#part0\"", "Index.html#top\"",
                             "misc/noext.html\"", "misc/noext.html#part1\"", "odd/%252E%252E/dots.html\"",
                             "odd/a%252Fb.html\"", "url( _static/img/inline.png )", "\"javascript:void(0)\""})
        EXPECT_NE(home.find(link), std::string::npos) << link << " in " << home;
    // The copies under the names asked for link from their own folder.
    EXPECT_EQ(SavedText("moved.html"),
              "<html><body><a href=\"Index.html#part0\">home</a> <a "
              "href=\"dir/Index.html\">dir</a> <a href=\"misc/noext.html\">page</a> "
              "<a href=\"moved.html\">moved</a> <img src=\"dir/pic.png\"></body></html>");
    EXPECT_NE(SavedText("refresh.html").find("<a href=\"dir/item.html\">item</a>"), std::string::npos);
    EXPECT_NE(SavedText("_static/site.css").find("url( img/local.png )"), std::string::npos);
    EXPECT_NE(SavedText("again.html").find("content=\"0; url=Index.html\""), std::string::npos)
        << SavedText("again.html");

    // The alias opens the start page.
    const std::string alias = testing_support::FileText(DownloadFolder() / (crawl->mStartHost + " alias"));
    EXPECT_NE(alias.find("url=127.0.0.1/" + std::to_string(Site().Port()) + "/Index.html\""),
              std::string::npos)
        << alias;
    ExpectLinksResolve();
}

// A menu on every page, written absolute, root-relative and relative, with a
// suffix-less page and a query among its links: the crawl settles a link it met
// before without looking at it again, and each page's copy of the menu must
// still be rewritten for that page's own folder.
TEST_F(EndToEndLinksTest, AMenuRepeatedOnEveryPageIsFetchedOnceAndWorksOfflineFromEachFolder)
{
    const std::string menu = "<a href=\"" + URL("/a/") +
                             "\">a</a> <a href=\"/misc/noext\">page</a> <a href=\"/list?x=1\">list</a>"
                             " <a href=\"/b.html#top\">b</a>";
    Serve({
        {"/", "<html><body>" + menu + " <a href=\"a/deep/q.html\">q</a></body></html>"},
        {"/a/", "<html><body>" + menu + " <a href=\"p.html\">p</a></body></html>"},
        {"/a/p.html", "<html><body>" + menu + " <a href=\"deep/q.html\">q</a></body></html>"},
        {"/a/deep/q.html", "<html><body>" + menu + " <a href=\"../../b.html\">b</a></body></html>"},
        {"/b.html", "<html><body id=\"top\">" + menu + "</body></html>"},
        {"/misc/noext", "<html><body>" + menu + "</body></html>", 200, kHTML},
        {"/list?x=1", "<html><body>" + menu + "</body></html>", 200, kHTML},
    });
    const auto crawl = CrawlFrom("/");
    EXPECT_EQ(crawl->mErrorCount, 0);
    std::vector<std::string> gets = Gets();
    std::sort(gets.begin(), gets.end());
    EXPECT_EQ(gets, (std::vector<std::string>{"/", "/a/", "/a/deep/q.html", "/a/p.html", "/b.html",
                                              "/list?x=1", "/misc/noext"}));
    // The suffix-less page's type is asked for once, however many pages link it.
    const std::vector<std::string> heads = Heads();
    EXPECT_LE(std::count(heads.begin(), heads.end(), "/misc/noext"), 1);
    EXPECT_NE(
        SavedText("a/deep/q.html").find("<a href=\"../Index.html\">a</a> <a href=\"../../misc/noext.html\""),
        std::string::npos)
        << SavedText("a/deep/q.html");
    EXPECT_NE(SavedText("a/Index.html").find("<a href=\"../b.html#top\">b</a>"), std::string::npos)
        << SavedText("a/Index.html");
    ExpectLinksResolve();
}
