/*
 * Checks what a crawl writes out: the site map, the address, error and off-site lists, the cookie
 * file, their paths, and the response record for the window's log. The writer tests fetch nothing;
 * they put state straight into the crawl's members, call a writer and compare its whole output
 * with literal text. mStartHost has to be set before a writer runs, because the file name derives
 * from it. The first Crawl() call builds the crawl that the rest of the test shares, so a setting
 * it needs from the start goes into mConfiguration before that call.
 */
#include "CSiteIterator.h"

#include "CCookieJar.h"
#include "CrawlOutputText.h"

#include "CrawlOutputFixture.h"
#include "FileText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using testing_support::FileText;

namespace
{
class CrawlOutputsTest : public testing_support::CrawlOutputFixture
{
protected:
    // Puts a record straight into the site tree under the given folder path; an empty path means
    // the top level. An empty title stands for a page without one, for which the map falls back to
    // the URL.
    void AddFile(const std::vector<std::string>& inFolders, const char* inURL, const char* inTitle)
    {
        CCrawlRecord record;
        record.mURL = inURL;
        record.mTitle = inTitle;
        Crawl().mSiteTree.AddGrabbed(inFolders, record);
    }
    // Works for tests whose mStartHost is "h:8080": the colon becomes a dash in the file name, so
    // ".email.txt" is read from h-8080.email.txt.
    std::string OutputFile(const char* inSuffix)
    {
        return FileText(LogFolder() / (std::string("h-8080") + inSuffix));
    }
};

// The host appears here twice as literal text, so this head fits a crawl whose mStartHost is
// "h:8080" and no other.
const char kHead[] = "<HTML>\n<HEAD>\n<TITLE>\nh:8080 Site Map</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\">\n"
                     "<H2>h:8080</H2>\n";
const char kTail[] = "</BODY>\n</HTML>";
} // namespace

TEST_F(CrawlOutputsTest, SiteMapListsTheTreeInEachFormatAndSuffixMode)
{
    Crawl().mStartHost = "h:8080";
    AddFile({}, "http://h/index.html", "Home");
    AddFile({}, "http://h/logo.gif", "");
    AddFile({"docs"}, "http://h/docs/a.html", "");
    // Consulted when includeAll is off: mode 1 then keeps the files whose suffix is listed, mode 2
    // keeps the others. With ".html" listed, mode 1 drops logo.gif and mode 2 leaves nothing but
    // logo.gif.
    CFixedStringList suffixes;
    suffixes.Append(".html");

    struct Case
    {
        const char* name;
        SInt32 format;
        SInt32 suffixMode;
        bool includeAll;
        const char* list; // between the heading and the end
    };
    // Format 1 shows the title, 2 the URL, and 3 the title with the URL in brackets. A file
    // without a title shows its bare URL in formats 1 and 3, so logo.gif looks the same in both.
    // The first case also shows that includeAll overrides the suffix mode, since logo.gif is
    // listed although mode 1 would drop it.
    const Case kCases[] = {
        {"titles, everything", 1, 1, true,
         "\t<UL>\n\t<LI><A HREF=\"http://h/index.html\">Home</A>\n"
         "\t<LI><A HREF=\"http://h/logo.gif\">http://h/logo.gif</A>\n"
         "\t<LI><B>docs</B>\n\t\t<UL>\n\t\t<LI><A HREF=\"http://h/docs/a.html\">http://h/docs/a.html</A>\n"
         "\t\t</UL>\n\t</UL>\n"},
        {"URLs, listed suffixes only", 2, 1, false,
         "\t<UL>\n\t<LI><A HREF=\"http://h/index.html\">http://h/index.html</A>\n"
         "\t<LI><B>docs</B>\n\t\t<UL>\n\t\t<LI><A HREF=\"http://h/docs/a.html\">http://h/docs/a.html</A>\n"
         "\t\t</UL>\n\t</UL>\n"},
        // A folder stays in the map when none of its files is listed.
        {"both, all but listed suffixes", 3, 2, false,
         "\t<UL>\n\t<LI><A HREF=\"http://h/logo.gif\">http://h/logo.gif</A>\n"
         "\t<LI><B>docs</B>\n\t\t<UL>\n\t\t</UL>\n\t</UL>\n"},
        {"both, everything", 3, 1, true,
         "\t<UL>\n\t<LI><A HREF=\"http://h/index.html\">Home (http://h/index.html)</A>\n"
         "\t<LI><A HREF=\"http://h/logo.gif\">http://h/logo.gif</A>\n"
         "\t<LI><B>docs</B>\n\t\t<UL>\n\t\t<LI><A HREF=\"http://h/docs/a.html\">http://h/docs/a.html</A>\n"
         "\t\t</UL>\n\t</UL>\n"},
        {"unknown format: empty link texts", 7, 1, false,
         "\t<UL>\n\t<LI><A HREF=\"http://h/index.html\"></A>\n"
         "\t<LI><B>docs</B>\n\t\t<UL>\n\t\t<LI><A HREF=\"http://h/docs/a.html\"></A>\n\t\t</UL>\n\t</UL>\n"},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        // Set anew for each case, since the crawl and its configuration carry over from one case
        // to the next.
        Crawl().mConfiguration->misc.includeAll = test.includeAll;
        // Each case writes the same file name, so the comparison also proves that a new map
        // replaces the old one rather than adding to it.
        Crawl().WriteSiteMap(suffixes, LogFolder().c_str(), test.format, test.suffixMode, false);
        EXPECT_EQ(OutputFile(".sitemap.html"), std::string(kHead) + test.list + kTail);
    }
    // The window's calls are not cleared between cases, so one notice per map adds up to the
    // number of cases.
    EXPECT_EQ(mWindow.CallsStartingWith("SetActivity: Generating site map").size(), std::size(kCases));
}

TEST_F(CrawlOutputsTest, SiteMapWritesStrangersTextsAsText)
{
    Crawl().mStartHost = "h:8080";
    // Folder name, URL and title each hold characters with a meaning in HTML, so each place the
    // map writes them has to escape them: & becomes &amp;amp; in the file, and the quotes inside
    // HREF must not end the attribute early.
    AddFile({"a&b"}, "http://h/a&b/c.html?x=\"1\"", "<script>Tom & Jerry</script>");
    CFixedStringList suffixes;
    Crawl().WriteSiteMap(suffixes, LogFolder().c_str(), 3, 1, false);
    EXPECT_EQ(OutputFile(".sitemap.html"),
              std::string(kHead) +
                  "\t<UL>\n\t<LI><B>a&amp;b</B>\n\t\t<UL>\n"
                  "\t\t<LI><A HREF=\"http://h/a&amp;b/c.html?x=&quot;1&quot;\">&lt;script&gt;Tom &amp; "
                  "Jerry&lt;/script&gt; (http://h/a&amp;b/c.html?x=&quot;1&quot;)</A>\n\t\t</UL>\n\t</UL>\n" +
                  kTail);
}

TEST_F(CrawlOutputsTest, ListsOfAddressesErrorsAndOffsiteURLsWithCarriageReturns)
{
    CSiteIterator& crawl = Crawl();
    crawl.mStartHost = "h:8080";
    const std::string folder = LogFolder().string() + "/"; // a folder given with its slash
    // Addresses are keys, so setting ann@h twice leaves one entry and one line in the file.
    crawl.mEmailAddresses.Set("ann@h", "Ann");
    crawl.mEmailAddresses.Set("bob@h", "");
    crawl.mEmailAddresses.Set("ann@h", "Write to Ann"); // the later anchor text wins
    // The two lists run in parallel: entry i of mErrorParents is the page that referred to entry i
    // of mErrorURLs. They have to be filled and cleared together.
    crawl.mErrorURLs = {"http://h/1", "http://h/2", "http://h/3"};
    crawl.mErrorParents = {"http://h/", "http://h/a", "http://h/b"};
    crawl.mUnauthorizedURLs.AddIfAbsent("http://h/secret");
    crawl.mOffsiteURLs.AddIfAbsent("http://x/");
    crawl.mOffsiteURLs.AddIfAbsent("http://y/");
    crawl.WriteEmailFile(folder.c_str());
    crawl.WriteErrorsFile(folder.c_str());
    crawl.WriteOffsiteFile(folder.c_str());

    // Each line is anchor text, tab, address, carriage return. Without an anchor text the tab
    // stays, so the address keeps its column.
    EXPECT_EQ(OutputFile(".email.txt"), "Write to Ann\tann@h\r\tbob@h\r");
    EXPECT_EQ(OutputFile(".errors.txt"), "Errors: \r"
                                         "\rhttp://h/1\rReferred from: http://h/\r\r"
                                         "\rhttp://h/2\rReferred from: http://h/a\r\r"
                                         "\rhttp://h/3\rReferred from: http://h/b\r\r"
                                         "\rUnauthorized URLs: \r\rhttp://h/secret\r\r");
    EXPECT_EQ(OutputFile(".offsite.txt"), "Offsite URLs: \r\rhttp://x/\r\rhttp://y/\r");

    // Only refused URLs; nothing off-site: the old off-site list stays as it was.
    crawl.mErrorURLs.clear();
    crawl.mErrorParents.clear();
    crawl.mOffsiteURLs.Clear();
    crawl.WriteErrorsFile(folder.c_str());
    crawl.WriteOffsiteFile(folder.c_str());
    EXPECT_EQ(OutputFile(".errors.txt"), "\rUnauthorized URLs: \r\rhttp://h/secret\r\r");
    EXPECT_EQ(OutputFile(".offsite.txt"), "Offsite URLs: \r\rhttp://x/\r\rhttp://y/\r");

    // No address: an empty list is still written.
    crawl.mEmailAddresses.Clear();
    crawl.WriteEmailFile(folder.c_str());
    // Existence is checked apart from the content, so that an empty file is told from a missing
    // one.
    EXPECT_TRUE(std::filesystem::exists(LogFolder() / "h-8080.email.txt"));
    EXPECT_EQ(OutputFile(".email.txt"), "");
}

TEST_F(CrawlOutputsTest, TheCookieFileIsReadBackByTheNextCrawl)
{
    Serve({{"/", "home"}});
    // Has to precede the first Crawl() call, which builds the crawl's request from this
    // configuration.
    mConfiguration.useCookies = true;
    const std::string folder = LogFolder().string();
    std::string path;
    {
        CSiteIterator& crawl = Crawl();
        // The session later loads cookies given a folder alone, so the file has to be saved under
        // the session's own start host for the next crawl to find it.
        crawl.mStartHost = crawl.mSession.GetStartHost();
        // The query decodes to "sid=abc; Max-Age=600": ten minutes of life, so the cookie is still
        // valid when the second crawl sends it back.
        CURL login(URL("/cookies/set?c=sid%3Dabc%3B%20Max-Age%3D600").c_str());
        ASSERT_TRUE(login.GetObserved(&mWindow, kUserAgent, "", "", 10, nullptr));
        // The page was fetched by a URL object of its own, not through the crawl, yet its cookie
        // has to land in this crawl's session.
        ASSERT_EQ(crawl.mSession.mCookies.Count(), 1);
        EXPECT_EQ(crawl.SaveCookies(folder.c_str()), noErr);
        path = CookieFilePath(folder.c_str(), crawl.mStartHost.c_str());
        EXPECT_EQ(OutputFilePath(folder.c_str(), crawl.mStartHost.c_str(), ".cookies.plist"), path);
        // Destroys the object that the reference names, so the next Crawl() call builds a fresh
        // one. The path is kept outside the block because it is still needed.
        mCrawl.reset();
    }
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u); // it holds the site's session

    CSiteIterator& next = Crawl();
    // The new crawl starts with an empty jar, so a cookie the server sees below can have come from
    // the file alone.
    EXPECT_EQ(next.mSession.mCookies.Count(), 0);
    next.mSession.LoadCookies(folder.c_str());
    CURL page(URL("/cookies/show").c_str());
    ASSERT_TRUE(page.GetObserved(&mWindow, kUserAgent, "", "", 10, nullptr));
    CTextBuffer body;
    ASSERT_EQ(page.mData.CopyToText(body), noErr);
    EXPECT_EQ(body.View(), "sid=abc");
}

TEST_F(CrawlOutputsTest, OutputFilesAreNamedAfterTheStartHost)
{
    // The folder gets a slash when it lacks one, and in the next line keeps the single one it has.
    EXPECT_EQ(OutputFilePath("/L", "h:8080", ".sitemap.html"), "/L/h-8080.sitemap.html");
    EXPECT_EQ(OutputFilePath("/L/", "h", ".email.txt"), "/L/h.email.txt");
    // Never cut, however long.
    const std::string folder = "/" + std::string(300, 'f');
    EXPECT_EQ(OutputFilePath(folder.c_str(), "h", ".errors.txt"), folder + "/h.errors.txt");
}

TEST_F(CrawlOutputsTest, ResponseRecordGoesToTheLogOfTheSecondWindowClassWithoutLogin)
{
    CSiteIterator& crawl = Crawl();
    CURL url("http://joe:pw@h/a.html");
    url.mParentURL.Assign("http://h/");
    // The record puts a tab in place of each line feed of the header, the last one included, which
    // is why "Server: x" is followed by a tab below.
    url.mHeaderText.Assign("HTTP/1.1 200 OK\nServer: x\n");
    url.mStatusLine.Assign("HTTP/1.1 200 OK");
    crawl.LogResponse(url);
    EXPECT_TRUE(mWindow.CallsStartingWith("Log: ").empty()); // a quick grabber keeps no such log
    // The same crawl changes kind and logs the same URL again. Exactly one record is expected,
    // with "joe:pw@" gone from its URL.
    crawl.mRequest.mKind = ECrawlKind::kGrabber;
    crawl.LogResponse(url);
    EXPECT_EQ(mWindow.CallsStartingWith("Log: "),
              (std::vector<std::string>{"Log: \rURL: http://h/a.html\rParent URL: http://h/\rHeader:\r"
                                        "HTTP/1.1 200 OK\tServer: x\t\rResponse: HTTP/1.1 200 OK"}));
}
