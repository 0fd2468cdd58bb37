// Rewriting grabbed pages so that their saved copies work offline, down to a
// small site crawled by hand whose saved links all resolve on disk.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CLinkDictionary.h"
#include "CPageProcessor.h"
#include "MirrorPath.h"
#include "NameUUID.h"
#include "Preferences.h"
#include "URLResolve.h"

#include "CheckLinks.h"
#include "CrawlFixture.h"
#include "FileText.h"
#include "RecordingCrawlWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::SitePage;

namespace
{
// Gives each test a crawl that is driven by hand: the test makes page records from strings, calls
// one rewriting step of CSiteIterator and reads the page's bytes back. Only the last test goes
// through fetching, rewriting and saving together.
class PageRewriteTest : public testing_support::CrawlFixture
{
protected:
    PageRewriteTest() { mConfiguration.localPath = DownloadFolder().c_str(); }

    // The crawl is made at the first call from mConfiguration as it stands then. Tests therefore
    // set mConfiguration before that call and use the crawl's own mConfiguration afterwards.
    // Resetting mCrawl makes the next call start a new crawl with no names remembered.
    CSiteIterator& Crawl()
    {
        if (!mCrawl)
        {
            mCrawl = std::make_unique<CSiteIterator>(mWindow,
                                                     mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
            // As the crawl's driver sets it before the first level.
            mCrawl->mStartHost = mCrawl->mStartURL.mHost.c_str();
        }
        return *mCrawl;
    }

    // A page record holding the bytes, as a fetch leaves it.
    static std::unique_ptr<CURL> Page(const std::string& inURL, const std::string& inBytes)
    {
        auto page = std::make_unique<CURL>(inURL.c_str());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(page->mData.ConcatenateBuffer(inBytes.data(), SInt64(inBytes.size())), noErr);
        return page;
    }
    static std::string Bytes(const CURL& inPage) { return std::string(inPage.mData.GetMemoryBytes()); }
    // Fills in just the resolved URL of each record. Tests of AddRelinkTarget need the link text
    // too and build their records themselves.
    static CCrawlRecordList Found(const std::vector<std::string>& inURLs)
    {
        CCrawlRecordList found;
        for (const std::string& url : inURLs)
        {
            CCrawlRecord record;
            record.mURL = url;
            found.Append(record);
        }
        return found;
    }

    CConfiguration mConfiguration; // after the fixture's sandbox: it makes its folders there
    testing_support::RecordingCrawlWindow mWindow;
    // Declared last and so destroyed first, while the window and the configuration it was made
    // with still exist.
    std::unique_ptr<CSiteIterator> mCrawl;
};

// A UUID as the platform writes it (upper-case hex digits in groups of 8, 4, 4,
// 4 and 12), then ".html".
bool IsGeneratedName(const std::string& inName)
{
    // 36 chars of UUID and 5 of ".html" make 41. The hyphens stand at 8, 13, 18 and 23, after
    // groups of 8, 4, 4 and 4 digits; lower-case digits are refused.
    if (inName.size() != 41 || !inName.ends_with(".html"))
        return false;
    for (std::size_t i = 0; i < 36; ++i)
    {
        const char c = inName[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

// The head's script stays and both body scripts go, tags and content together, whatever the case
// of their tags. The second page, which has no head and an upper-case BODY tag, must come back
// unchanged.
TEST_F(PageRewriteTest, RemovingJavaScriptKeepsTheHeadsScripts)
{
    struct Case
    {
        const char* page;
        const char* rewritten;
    };
    const Case kCases[] = {
        {"<head><script>h()</script></head><body>a<script>x()</script>b<SCRIPT src=y.js></SCRIPT>c</body>",
         "<head><script>h()</script></head><body>abc</body>"},
        {"<BODY>a<script>x()</script></BODY>", "<BODY>a<script>x()</script></BODY>"},
    };
    Serve({{"/", ""}});
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.page);
        auto page = Page(URL("/p.html"), test.page);
        Crawl().RemoveJavaScript(*page);
        EXPECT_EQ(Bytes(*page), test.rewritten);
    }
}

TEST_F(PageRewriteTest, RelativeToPageHostMatchesWholeHostsOnly)
{
    struct Case
    {
        const char* page;
        const char* link;
        const char* relative; // null: not on the page's host
    };
    const Case kCases[] = {
        {"http://h/a/b/p.html", "http://h/x/y.html", "../../x/y.html"},
        {"http://h/a/b/p.html", "/z.html", "../../z.html"},
        {"http://h/a/b/p.html", "HTTPS://H/a/q.html#top", "../q.html#top"},
        {"http://h/a/b/p.html", "//h/a/b/", "./"},
        {"http://h/a/b/p.html", "http://h2/x.html", nullptr},
        {"http://h/a/b/p.html", "http://other/x.html", nullptr},
        {"http://h/a/b/p.html", "x.html", nullptr},
        {"http://h:81/a/p.html", "http://h:81/x.html", "../x.html"},
        {"http://h:81/a/p.html", "http://h/x.html", nullptr},
        {"http://h/a/p.html", "http://h:81/x.html", nullptr},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(std::string(test.page) + " " + test.link);
        std::string relative;
        const bool onHost = RelativeToPageHost(CURL(test.page), test.link, relative);
        EXPECT_EQ(onHost, test.relative != nullptr);
        if (test.relative)
        {
            EXPECT_EQ(relative, test.relative);
        }
    }
}

TEST_F(PageRewriteTest, DynamicNamesAreRemappedToOneGeneratedNameForTheWholeCrawl)
{
    Serve({{"/", ""}});
    CSiteIterator& crawl = Crawl();
    const std::string dynamic = URL("/page.php?id=7");
    const std::string other = "http://other.example/list.php?p=1";

    for (const bool remapAllPHP : {false, true})
    {
        SCOPED_TRACE(remapAllPHP ? "remapAllPHP" : "no remapAllPHP");
        crawl.mConfiguration->remapAllPHP = remapAllPHP;
        // One crawl serves both rounds, so names given in the first round have to go before the
        // second is checked.
        crawl.mRemappedNames.Clear();
        auto page = Page(URL("/p.html"), "<a href=\"page.php?id=7\">7</a><a href='plain.php'>p</a>"
                                         "<a href=\"http://other.example/list.php?p=1\">o</a>"
                                         "<a href=\"cart$7.html\">c</a><a href=\"menu.phtml\">m</a>");
        // The second argument holds resolved URLs, but the names are kept by file name with its
        // query, such as "page.php?id=7", without host or folder. That is why a link written in
        // another form can still find its name.
        crawl.RemapPage(*page,
                        Found({dynamic, URL("/plain.php"), other, URL("/cart$7.html"), URL("/menu.phtml")}));

        const CLinkDictionary::Entry* name = crawl.mRemappedNames.Find("page.php?id=7");
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(IsGeneratedName(name->mValue)) << name->mValue;
        // Another host's dynamic URL is named too: it is saved under its name.
        ASSERT_NE(crawl.mRemappedNames.Find("list.php?p=1"), nullptr);
        // Without a query, a ".php" or ".phtml" name is replaced only when remapAllPHP is set;
        // otherwise the page keeps it as written.
        EXPECT_EQ(crawl.mRemappedNames.Find("plain.php") != nullptr, remapAllPHP);
        const std::string plain = remapAllPHP ? crawl.mRemappedNames.Find("plain.php")->mValue : "plain.php";
        // A '$' makes a URL dynamic as a '?' does; ".phtml" is PHP's too.
        ASSERT_NE(crawl.mRemappedNames.Find("cart$7.html"), nullptr);
        const std::string cart = crawl.mRemappedNames.Find("cart$7.html")->mValue;
        EXPECT_EQ(crawl.mRemappedNames.Find("menu.phtml") != nullptr, remapAllPHP);
        const std::string menu = remapAllPHP ? crawl.mRemappedNames.Find("menu.phtml")->mValue : "menu.phtml";
        // The other host's address stays whole: no host folder replaces its host.
        EXPECT_EQ(Bytes(*page), "<a href=\"" + name->mValue + "\">7</a><a href='" + plain + "'>p</a>" +
                                    "<a href=\"http://other.example/list.php?p=1\">o</a><a href=\"" + cart +
                                    "\">c</a><a href=\"" + menu + "\">m</a>");

        // A later page, in another folder, gets the same name; the folder part stays.
        auto later = Page(URL("/d/q.html"), "<a href=\"../page.php?id=7\">again</a>");
        // The name comes from the crawl's table and is not made anew. Only the last part of the
        // link is replaced, so the "../" in front stays right for the page's folder.
        crawl.RemapPage(*later, Found({dynamic}));
        EXPECT_EQ(Bytes(*later), "<a href=\"../" + name->mValue + "\">again</a>");
    }

    // A colon in a file name gets it a name of its own; the host's port does not
    // make its plain links candidates.
    crawl.mRemappedNames.Clear();
    // The link is written with "./" because a bare "a:b.html" would be read as a URL with the
    // scheme "a".
    auto colon = Page(URL("/p.html"), "<a href=\"./a:b.html\">c</a><a href=\"plain.html\">p</a>");
    crawl.RemapPage(*colon, Found({URL("/a:b.html"), URL("/plain.html")}));
    const CLinkDictionary::Entry* colonName = crawl.mRemappedNames.Find("a:b.html");
    ASSERT_NE(colonName, nullptr);
    EXPECT_TRUE(IsGeneratedName(colonName->mValue)) << colonName->mValue;
    EXPECT_EQ(crawl.mRemappedNames.Find("plain.html"), nullptr);
    EXPECT_EQ(Bytes(*colon), "<a href=\"./" + colonName->mValue + "\">c</a><a href=\"plain.html\">p</a>");

    // When the other hosts' addresses become their folders, their names change too.
    crawl.mConfiguration->allowSecondaryDomains = crawl.mConfiguration->remapSecondaryDomains = true;
    auto page = Page(URL("/p.html"), "<a href=\"http://other.example/list.php?p=1\">o</a>"
                                     "<img src=//other.example/list.php?p=1>");
    // The address keeps its host in this step and only the file name changes; turning the host
    // into a folder is RemapSecondaryHosts's work. The unquoted src value has to change like the
    // quoted one.
    crawl.RemapPage(*page, Found({other}));
    const std::string otherName = crawl.mRemappedNames.Find("list.php?p=1")->mValue;
    EXPECT_EQ(Bytes(*page), "<a href=\"http://other.example/" + otherName +
                                "\">o</a><img src=//other.example/" + otherName + ">");
}

TEST_F(PageRewriteTest, OtherHostsAbsoluteLinksLeadToTheirMirrorFolders)
{
    Serve({{"/", ""}});
    CSiteIterator& crawl = Crawl();
    CTextSet hosts;
    hosts.AddIfAbsent("cdn.h");
    hosts.AddIfAbsent("img.h:8081");
    auto page =
        Page(URL("/a/p.html"), "<img src=\"http://cdn.h/i.gif\"><img src='//cdn.h/j.gif'>"
                               "<img src=\"http://cdn.hx/k.gif\"><img src=\"https://img.h:8081/l.gif\">"
                               "<a href=\"" +
                                   URL("/x.html") + "\">x</a>");
    crawl.RemapSecondaryHosts(*page, hosts);
    EXPECT_EQ(Bytes(*page), "<img src=\"../../../cdn.h/i.gif\"><img src='../../../cdn.h/j.gif'>"
                            "<img src=\"http://cdn.hx/k.gif\"><img src=\"../../../img.h/8081/l.gif\">"
                            "<a href=\"../x.html\">x</a>");
}

// AddRelinkTarget records where a link's target will lie on disk when the link itself does not
// show it. A final slash is enough to know a folder; "/moved" is known as one only after the
// server has been asked, which checkForRedirection permits.
TEST_F(PageRewriteTest, FolderAndSuffixLessLinksAreNamedOnceFromTheServersAnswers)
{
    Serve({{"/", ""},
           {"/moved/", "<p>folder</p>"}, // the server redirects "/moved" to it
           {"/about", "<p>about</p>", 200, {{"Content-Type", "text/html; charset=utf-8"}}},
           SitePage::Redirect("/elsewhere", "/moved/"),
           SitePage::Redirect("/query", "/query/?x=1")});
    CSiteIterator& crawl = Crawl();
    // The test server's port is known only at run time and is a folder in the mirror, so it
    // replaces the "%s" of the expected paths.
    const std::string port = std::to_string(Site().Port());
    struct Case
    {
        const char* link;
        bool checkForRedirection;
        const char* target; // relink target; null: none
    };
    const Case kCases[] = {
        {"sub/", false, "127.0.0.1/%s/d/sub/Index.html"},
        {"sub/", true, "127.0.0.1/%s/d/sub/Index.html"}, // entered once
        {"/moved", false, nullptr},                      // nothing asks the server
        {"/moved", true, "127.0.0.1/%s/moved/Index.html"},
        // A redirect to another folder, or to another query, is no folder link:
        // the page is saved under the name asked for.
        {"/elsewhere", true, nullptr},
        {"/query", true, nullptr},
        {"/list?x=1", true, nullptr},
        {"/about", true, nullptr}, // named by its type instead
    };
    auto page = Page(URL("/d/p.html"), "");
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(std::string(test.link) + (test.checkForRedirection ? " asking" : ""));
        crawl.mConfiguration->checkForRedirection = test.checkForRedirection;
        CCrawlRecord record;
        record.mLinkText = test.link;
        // The record needs both forms: the link as the page writes it, and the full URL, which is
        // the key of the relink target looked up below.
        record.mURL = ResolveRelativeURL(std::string_view(page->mURLText.c_str()), test.link);
        const SInt32 before = crawl.mRelinkTargets.Count();
        crawl.AddRelinkTarget(*page, CURL(record.mURL.c_str()), record);
        const CLinkDictionary::Entry* entry = crawl.mRelinkTargets.Find(record.mURL);
        if (!test.target)
        {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        std::string target = test.target;
        target.replace(target.find("%s"), 2, port);
        EXPECT_EQ(entry->mValue, target);
        // The second "sub/" row finds the entry of the first one already there, so a call may add
        // one entry or none.
        EXPECT_LE(crawl.mRelinkTargets.Count(), before + 1);
    }
    // "/about" gets no relink target. Its text/html answer puts it into the remap table instead,
    // where its local URL is the same URL with ".html" added.
    const CRemapTable::Entry* about = crawl.mRemapTable.Find(URL("/about"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->LocalURL(), URL("/about") + ".html");
    EXPECT_TRUE(crawl.IsJavaScriptURL(CURL("http://h/a/JavaScript:void(0)")));
}

// A redirect makes a URL its folder's address only when it adds the final slash
// and nothing else: the scheme, host, port and query stay.
TEST(RedirectsToOwnFolderTest, OnlyTheFinalSlashMayBeAdded)
{
    struct Case
    {
        const char* url;
        const char* location;
        bool ownFolder;
    };
    const Case kCases[] = {
        {"http://h/dir", "/dir/", true},
        {"http://h/a/dir", "dir/", true}, // resolved against the URL
        {"http://h/dir", "http://H/dir/", true},
        {"http://h/dir", "/dir/#top", true},
        {"http://h/dir?x=1", "/dir/?x=1", true},
        {"http://h/dir", "https://h/dir/", false},
        {"http://h/dir", "http://h:8080/dir/", false},
        {"http://h/dir", "http://g/dir/", false},
        {"http://h/dir", "/other/", false},
        {"http://h/dir", "/dir2/", false},
        {"http://h/dir", "/dir//", false},
        {"http://h/dir", "/dir", false},
        {"http://h/dir", "/DIR/", false},
        {"http://h/dir?x=1", "/dir/", false},
        {"http://h/dir", "/dir/?x=1", false},
        {"http://h/dir/", "/dir//", false},
        {"http://h/dir", "", false},
    };
    for (const Case& test : kCases)
        EXPECT_EQ(RedirectsToOwnFolder(test.url, test.location), test.ownFolder)
            << test.url << " -> " << test.location;
}

// Links as a page writes them, each rewritten to the file the saver writes:
// fragments kept, escaped and shortened names, links above the host folder.
TEST_F(PageRewriteTest, RelinkingNamesTheSavedFileAndKeepsTheFragment)
{
    Serve({{"/", ""}});
    // Set before the crawl is made, so that folder and suffix-less links are judged without asking
    // the server.
    mConfiguration.checkForRedirection = false;
    CSiteIterator& crawl = Crawl();
    const std::string longName(300, 'n');
    const std::string home = URL("/d/p.html");
    // A suffix-less page named by its type, as link naming enters it.
    crawl.mRemapTable.FindOrInsert(URL("/d/misc/noext")).Set(URL("/d/misc/noext") + ".html", "");
    struct Case
    {
        std::string link;
        std::string relinked; // as the page holds it afterwards
    };
    // Escapes are not decoded on disk: the file for "a%2fb.html" is named "a%2Fb.html". A link to
    // it has to escape the percent sign itself, so "%252F" is written, which a browser decodes to
    // "%2F". For the same reason "%2e%2e" is a folder name here and does not climb. Real ".."
    // parts stop at the site's root: "../../../../up.html" from /d/ means /up.html, which is
    // "../up.html" from there.
    const std::vector<Case> kCases = {
        {"../#part0", "../Index.html#part0"},
        {"./#part0", "Index.html#part0"},
        {"sub/#x", "sub/Index.html#x"},
        {"misc/noext#part1", "misc/noext.html#part1"},
        {"misc/noext", "misc/noext.html"},
        {"plain.html#top", "plain.html#top"},
        {"%2e%2e/x.html", "%252E%252E/x.html"},
        {"a%2fb.html#f", "a%252Fb.html#f"},
        {"nul%00.html", "nul%2500.html"},
        {"../../../../up.html", "../up.html"},
        {"../../top.html", "../top.html"},
        {"../top.html", "../top.html"},
        {"sub/deeper/plain-name_2.html", "sub/deeper/plain-name_2.html"},
        {"/d/%2e%2e/y.html", "%252E%252E/y.html"},
        {home.substr(0, home.rfind('/') + 1) + "a%2fb.html", "a%252Fb.html"},
        // Shortened on disk: the short name with its extension.
        {longName + ".html", mirror::DiskName(longName + ".html")},
        {"JavaScript:void(0)", "JavaScript:void(0)"},
    };
    std::string bytes;
    CTextSet links;
    // All links go into one page, so the cases also check that replacing one link does not disturb
    // its neighbours, such as "misc/noext" beside "misc/noext#part1".
    for (const Case& test : kCases)
    {
        bytes += "<a href=\"" + test.link + "\">x</a>\n";
        links.AddIfAbsent(test.link);
        CCrawlRecord record;
        record.mLinkText = test.link;
        record.mURL = ResolveRelativeURL(home, test.link);
        // find returns npos for a link without a fragment, and erase would throw for that
        // position; the size in its place erases nothing. Targets are entered without fragment,
        // and RelinkPage has to put it back from the link text.
        record.mURL.erase(std::min(record.mURL.find('#'), record.mURL.size()));
        crawl.AddRelinkTarget(CURL(home.c_str()), CURL(record.mURL.c_str()), record);
    }
    auto page = Page(home, bytes);
    crawl.RelinkPage(*page, links);
    const std::string relinked = Bytes(*page);
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.link);
        // The closing quote is part of the search, so a longer link that only begins like the
        // expected one does not count.
        EXPECT_NE(relinked.find("<a href=\"" + test.relinked + "\">"), std::string::npos) << relinked;
    }

    // A page whose path has an empty segment: its URL climbs the empty one,
    // its folder on disk (d/e) has none, so a plain link upward is rewritten.
    auto odd = Page(URL("/d//e/q.html"), "<a href=\"../../r.html\">r</a><a href=\"s.html\">s</a>");
    CTextSet oddLinks;
    oddLinks.AddIfAbsent("../../r.html");
    oddLinks.AddIfAbsent("s.html");
    // In the URL, "../../r.html" leaves "e" and then the empty segment, which gives /d/r.html. On
    // disk one step up from d/e is d already, hence "../r.html". "s.html" lies in the page's own
    // folder under both views and stays.
    crawl.RelinkPage(*odd, oddLinks);
    EXPECT_EQ(Bytes(*odd), "<a href=\"../r.html\">r</a><a href=\"s.html\">s</a>");
}

// The word counts only with its colon and only at the start of the URL or of the last path part,
// in upper or lower case. A folder named "javascript", a file name that contains the word and a
// query that begins with it are all ordinary URLs to be saved.
TEST_F(PageRewriteTest, OnlyTheJavaScriptPseudoURLIsNoFile)
{
    Serve({{"/", ""}});
    CSiteIterator& crawl = Crawl();
    const struct
    {
        const char* url;
        bool pseudo;
    } kCases[] = {
        {"javascript:void(0)", true},
        {"http://h/a/JavaScript:void(0)", true}, // resolved against its page's folder
        {"http://h/_static/_sphinx_javascript_frameworks_compat.js", false},
        {"http://h/javascript/app.js", false},
        {"http://h/a.html?javascript:x", false},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.url);
        EXPECT_EQ(crawl.IsJavaScriptURL(CURL(test.url)), test.pseudo);
    }
}

// A dynamic URL's generated name is the same in every crawl, and a style sheet
// or a picture keeps its own suffix where a page would get the page extension.
TEST_F(PageRewriteTest, GeneratedNamesFollowTheURLAndKeepResourceSuffixes)
{
    Serve({{"/", ""},
           {"/style.css?v=1", "b {}", 200, {{"Content-Type", "text/css"}}},
           {"/app.js?v=2", "", 200, {{"Content-Type", "application/x-unknown-type"}}},
           {"/view?id=3", "<p>", 200, {{"Content-Type", "text/html"}}}});
    struct Case
    {
        const char* name;
        bool fromType;   // setExtensionFromContentType
        bool always;     // alwaysUseExtension
        const char* url; // path on the site
        const char* extension;
    };
    // Each row checks where the extension comes from. With alwaysUseExtension a page gets ".html",
    // but ".css" and ".png" win over it. With setExtensionFromContentType the answer's type
    // decides, and a type that gives no extension leaves the URL's own ".js". With neither set,
    // the URL's suffix is used.
    const Case kCases[] = {
        {"the page extension", false, true, "/view?id=3", ".html"},
        {"a style sheet keeps its suffix", false, true, "/style.css?v=1", ".css"},
        {"a picture keeps its suffix", false, true, "/i.png?w=2", ".png"},
        {"a script the type table does not name", true, false, "/app.js?v=2", ".js"},
        {"a page by its type", true, false, "/view?id=3", ".html"},
        {"the URL's own suffix", false, false, "/list.php?p=1", ".php"},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        mConfiguration.setExtensionFromContentType = test.fromType;
        mConfiguration.alwaysUseExtension = test.always;
        const std::string url = URL(test.url);
        std::string names[2];
        for (std::string& name : names)
        {
            // Two crawls, as an update runs after the first.
            mCrawl.reset();
            auto page = Page(URL("/p.html"), "");
            Crawl().RemapPage(*page, Found({url}));
            // Parsing the URL gives the table's key, the file name with its query: "view?id=3" for
            // "/view?id=3".
            const CURL parsed(url.c_str());
            const CLinkDictionary::Entry* entry =
                Crawl().mRemappedNames.Find(parsed.mFileNameWithArgs.c_str());
            ASSERT_NE(entry, nullptr);
            name = entry->mValue;
        }
        EXPECT_EQ(names[0], names[1]);
        // The name is computed from the full URL, host and port included, and from nothing that
        // belongs to one crawl. The expected text is therefore computed here too, as the port is
        // not fixed.
        EXPECT_EQ(names[0], name_uuid::URLNameUUIDText(url) + test.extension);
    }
}

// A small site crawled by hand-driven calls, as the crawl's pipeline makes
// them: every saved page's links, at depths 0 to 3, lead to files on disk.
TEST_F(PageRewriteTest, AHandCrawledSitesSavedLinksAllResolve)
{
    // The server is started without pages because some pages contain its address, which has to be
    // known before they can be written.
    Serve({});
    const std::string self = Site().BaseURL();
    const SitePage::Fields html = {{"Content-Type", "text/html"}};
    Serve({
        {"/", "<html><head><link rel=stylesheet href=\"" + self +
                  "/style.css\"></head><body>"
                  "<a href=\"a/\">folder</a> <a href=\"about\">about</a> <a href=\"list.php?page=2\">list</a>"
                  "<a href=\"" +
                  self +
                  "/a/b/c/deep.html\">deep</a> <img src=/img/logo.gif alt=logo> "
                  "<a href=\"folder\">redirected folder</a></body></html>"},
        {"/a/", "<html><body><a href=\"/about\">about</a> <a href=\"b/\">b</a> <a "
                "href=\"../list.php?page=2\">list</a>"
                " <a href=\"/\">home</a></body></html>"},
        {"/a/b/", "<html><body><a href='c/deep.html'>deep</a> <a href=\"/a/\">up</a> <a href=\"" + self +
                      "/about\">about</a> <img src=\"/img/logo.gif\"></body></html>"},
        {"/a/b/c/deep.html",
         "<html><body><a href=\"/list.php?page=2\">list</a> <a href=\"../../../folder\">folder</a>"
         " <a href=\"/\">home</a> <a href='/about'>about</a> <img src=/img/logo.gif alt=logo>"
         " <a href=\"" +
             self + "/list.php?page=2\">list again</a></body></html>"},
        // The server redirects "/folder" to the folder.
        {"/folder/", "<html><body><a href=\"../about\">about</a></body></html>"},
        {"/about", "<html><body><a href=\"a/b/c/deep.html\">deep</a></body></html>", 200, html},
        {"/list.php?page=2", "<html><body><a href=\"a/\">a</a> <a href=\"about\">about</a></body></html>",
         200, html},
        {"/img/logo.gif", "GIF89a"},
        {"/style.css", "body { color: black }"},
    });
    CSiteIterator& crawl = Crawl();
    CLinkDictionary emails;
    std::deque<std::string> queue = {URL("/")};
    std::set<std::string> seen(queue.begin(), queue.end());
    // insert reports whether the URL is new, so each URL is queued once. The loop depends on this
    // to end, because the pages link in circles: "/" to "/a/" and back.
    const auto enqueue = [&](const std::string& inURL)
    {
        if (seen.insert(inURL).second)
            queue.push_back(inURL);
    };
    while (!queue.empty())
    {
        const std::string url = queue.front();
        queue.pop_front();
        SCOPED_TRACE(url);
        CURL page(url.c_str());
        ASSERT_TRUE(page.Get(kUserAgent, "", "", 10));
        // A redirected URL is not saved under its own name; its target is queued in its place.
        // "/folder" leads to "/folder/", whose page becomes folder/Index.html.
        if (page.mStatusCode == 301 || page.mStatusCode == 302)
        {
            enqueue(ResolveRelativeURL(url, std::string_view(page.mLocation.c_str())));
            continue;
        }
        ASSERT_EQ(page.mStatusCode, 200);
        // Compared by its beginning, since the type may be followed by a charset.
        if (std::string_view(page.mContentType.c_str()).starts_with("text/html"))
        {
            CPageProcessor processor(mConfiguration.delimiterList, page, false, crawl, emails);
            for (const CCrawlRecord& record : processor.mFoundLinks)
            {
                CURL link(record.mURL.c_str());
                if (link.mHost != page.mHost || crawl.IsJavaScriptURL(link))
                    continue;
                // The order of these steps matters. The targets of the page's links have to be
                // entered before RelinkPage looks them up, and both rewriting steps have to be
                // done before SaveURL writes the page. RelinkPage comes before RemapPage because
                // it is given the link texts as the page first had them.
                crawl.AddRelinkTarget(page, link, record);
                enqueue(record.mURL);
            }
            crawl.RelinkPage(page, processor.mLinkTexts);
            crawl.RemapPage(page, processor.mFoundLinks);
        }
        FSRef file;
        crawl.SaveURL(page, file);
    }
    // Checked once for the whole crawl, before the files are looked at, so a failed save shows up
    // as such and not just as a broken link.
    EXPECT_EQ(crawl.mErrorCount, 0);

    const fs::path host = DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port());
    for (const char* saved : {"Index.html", "a/Index.html", "a/b/Index.html", "a/b/c/deep.html",
                              "folder/Index.html", "img/logo.gif", "style.css"})
        EXPECT_TRUE(fs::is_regular_file(host / saved)) << saved;
    const fs::path report = mSandbox.Root() / "check_links.txt";
    // The checker returns 0 when the saved links resolve; otherwise its report is printed with the
    // failure.
    EXPECT_EQ(testing_support::CheckSavedLinks(QUILLFIN_CHECK_LINKS, DownloadFolder(), report), 0)
        << testing_support::FileText(report);
    const std::string deep = testing_support::FileText(host / "a/b/c/deep.html");
    // deep.html also has an absolute link to list.php on the site's own address. Had it stayed
    // absolute, the saved copy would still need the server.
    EXPECT_EQ(deep.find("127.0.0.1"), std::string::npos) << deep;
    // Three folders, a, b and c, lie between this page and the host's folder, so "/img/logo.gif"
    // becomes a path with three "../". The value has no quotes in the page and must get none.
    EXPECT_NE(deep.find("src=../../../img/logo.gif"), std::string::npos) << deep;
}
