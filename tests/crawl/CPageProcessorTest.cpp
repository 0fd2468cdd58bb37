#include "CPageProcessor.h"

#include "CConfiguration.h"
#include "CLinkDictionary.h"
#include "CSiteIterator.h"
#include "CrawlOutputFixture.h"
#include "LinkFixture.h"
#include "Preferences.h"
#include "RecordingCrawlWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace
{
constexpr const char* kPageURL = "http://h/d/p.html";

// Link text and URL of each found link, in order.
using Found = std::vector<std::pair<std::string, std::string>>;

// The crawl's start URL answers its HEAD; the pages below are handed to the
// processor as if fetched, so nothing else goes over the network.
class CPageProcessorTest : public testing_support::CrawlOutputFixture
{
protected:
    CPageProcessorTest() { UseLinkTestExtensions(mSettings); }

    // Runs a processor over the page's bytes; the page record is kept in mPage.
    std::unique_ptr<CPageProcessor> Process(const std::string& inBytes, const char* inURL = kPageURL,
                                            bool inOnePage = false)
    {
        mPage = std::make_unique<CURL>(inURL);
        EXPECT_EQ(mPage->mData.ConcatenateBuffer(inBytes.data(), SInt64(inBytes.size())), noErr);
        mPage->mContentType = mContentType.c_str();
        return std::make_unique<CPageProcessor>(mConfiguration.delimiterList, *mPage, inOnePage, Crawl(),
                                                mEmails);
    }

    static Found FoundLinks(const CPageProcessor& inProcessor)
    {
        Found found;
        for (const CCrawlRecord& record : inProcessor.mFoundLinks)
        {
            EXPECT_EQ(record.mParentURL, inProcessor.mURLText.c_str());
            found.emplace_back(record.mLinkText, record.mURL);
        }
        return found;
    }

    std::string PageBytes() const { return std::string(mPage->mData.GetMemoryBytes()); }

    CLinkDictionary mEmails;
    std::unique_ptr<CURL> mPage;
    std::string mContentType;
};
} // namespace

// Each built-in pair, quoted and unquoted; the values have no dot, so only the
// delimited pass finds them, and each comes out escaped and resolved.
TEST_F(CPageProcessorTest, FindsTheValuesOfEveryDelimiterPair)
{
    struct Case
    {
        const char* name;
        const char* page;
        Found found;
    } cases[] = {
        {"HREF quoted", "<a href=\"a\">", {{"a", "http://h/d/a"}}},
        {"SRC quoted", "<img SRC=\"i\">", {{"i", "http://h/d/i"}}},
        {"HREF apostrophes", "<a href='b'>", {{"b", "http://h/d/b"}}},
        {"SRC apostrophes", "<img src='j'>", {{"j", "http://h/d/j"}}},
        {"SRC before a blank", "<img src=k width=1>", {{"k", "http://h/d/k"}}},
        {"background quoted", "<td background=\"bg\">", {{"bg", "http://h/d/bg"}}},
        {"background apostrophes", "<td background='bg2'>", {{"bg2", "http://h/d/bg2"}}},
        {"option values are off", "<option value=\"o\">", {}},
        {"HREF before '>'", "<a href=c>", {{"c", "http://h/d/c"}}},
        {"SRC before '>'", "<img src=l>", {{"l", "http://h/d/l"}}},
        {"background before '>'", "<body background=bg3>", {{"bg3", "http://h/d/bg3"}}},
        {"HREF before a blank", "<a href=m title=t", {{"m", "http://h/d/m"}}},
        {"background before a blank", "<td background=bg4 x", {{"bg4", "http://h/d/bg4"}}},
        {"escaped", "<a href=\"a b\xE9\">", {{"a%20b%e9", "http://h/d/a%20b%e9"}}},
        {"the fragment goes, the query stays",
         "<a href=\"../up?x=1#f\">",
         {{"../up?x=1#f", "http://h/up?x=1"}}},
        {"repeats stay", "<a href=\"r\"><img src=\"r\">", {{"r", "http://h/d/r"}, {"r", "http://h/d/r"}}},
        {"pairs in list order",
         "<img src=\"1\"><a href=\"2\"><a href='3'>",
         {{"2", "http://h/d/2"}, {"1", "http://h/d/1"}, {"3", "http://h/d/3"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto processor = Process(c.page);
        EXPECT_EQ(FoundLinks(*processor), c.found);
    }

    // A configuration's own pairs replace the built-in ones; without any, only
    // the plain-text tokens are found.
    mConfiguration.delimiterList.Clear();
    mConfiguration.delimiterList.Append(CDelimiterPair("data-src=\"", "\"", true));
    EXPECT_EQ(FoundLinks(*Process("<img data-src=\"lazy\" src=\"i\">")),
              (Found{{"lazy", "http://h/d/lazy"}}));
    mConfiguration.delimiterList.Clear();
    EXPECT_EQ(FoundLinks(*Process("<a href=\"a\"><a href=\"b.html\">")),
              (Found{{"b.html", "http://h/d/b.html"}}));
}

// The plain-text pass comes first, in text order, then the pairs one by one:
// the queue, and so the order of requests, follows it.
TEST_F(CPageProcessorTest, FindsPlainTextLinksFirst)
{
    const auto processor = Process("<html><head><title>T</title></head><body>\n"
                                   "<a href=\"about\">About</a> <img src=\"logo.gif\">\n"
                                   "See http://o/x.html (or (www.site.com) and \"~ann/a.html\", e.g. here.\n"
                                   "<a href=\"news.html\">News</a> <a href=\"#top\">Top</a>\n"
                                   "<a href=\"mailto:ann@x.com\">Ann</a></body></html>");
    EXPECT_EQ(FoundLinks(*processor), (Found{{"logo.gif", "http://h/d/logo.gif"},
                                             {"www.site.com", "http://h/d/www.site.com"},
                                             {"news.html", "http://h/d/news.html"},
                                             {"about", "http://h/d/about"},
                                             {"news.html", "http://h/d/news.html"},
                                             {"logo.gif", "http://h/d/logo.gif"}}));
    EXPECT_EQ(std::vector<std::string>(processor->mLinkTexts.begin(), processor->mLinkTexts.end()),
              (std::vector<std::string>{"logo.gif", "www.site.com", "news.html", "about"}));
    EXPECT_STREQ(mPage->mPageTitle, "T");
    // "http://o/x.html" runs to " (": a blank is no stop char, so it is no plain-text token.
    EXPECT_EQ(mWindow.CallsStartingWith("SetActivity: Collecting URLs"),
              std::vector<std::string>{"SetActivity: Collecting URLs (0 of 3)"});
    EXPECT_EQ(mWindow.CallsStartingWith("SetActivity: Extracting URLs"),
              std::vector<std::string>{"SetActivity: Extracting URLs (0)"});
}

TEST_F(CPageProcessorTest, FindsTheURLsOfSrcsetListsLast)
{
    const auto processor = Process("<img src=\"a.gif\" SRCSET = \"a.gif 1x, /big/a.gif 2x,c.gif\">"
                                   "<img srcset='d.gif 100w' data-srcset=\"no.gif 1x\" srcset=e.gif>");
    // The plain-text pass, the src pair, then the srcset lists (data-srcset is no srcset).
    EXPECT_EQ(FoundLinks(*processor), (Found{{"a.gif", "http://h/d/a.gif"},
                                             {"a.gif", "http://h/d/a.gif"},
                                             {"a.gif", "http://h/d/a.gif"},
                                             {"/big/a.gif", "http://h/big/a.gif"},
                                             {"c.gif", "http://h/d/c.gif"},
                                             {"d.gif", "http://h/d/d.gif"},
                                             {"e.gif", "http://h/d/e.gif"}}));
}

// A style sheet's url() between blanks and a META refresh's target are no
// plain-text tokens and stand between no pair: they come after the srcset lists.
TEST_F(CPageProcessorTest, FindsStyleAndRefreshURLsLast)
{
    const auto processor = Process(
        "<head><meta http-equiv=\"Refresh\" content=\"5; URL=later/\"><style>@import url( base.css );"
        " p { background: url( img/local.png ) } q { background: URL( \"img/q.png\" ) }</style></head>"
        "<div style=\"background:url('bg.png')\"></div>");
    EXPECT_EQ(FoundLinks(*processor), (Found{{"img/q.png", "http://h/d/img/q.png"},
                                             {"bg.png", "http://h/d/bg.png"},
                                             {"base.css", "http://h/d/base.css"},
                                             {"img/local.png", "http://h/d/img/local.png"},
                                             {"img/q.png", "http://h/d/img/q.png"},
                                             {"bg.png", "http://h/d/bg.png"},
                                             {"later/", "http://h/d/later/"}}));
}

TEST_F(CPageProcessorTest, TakesAddressesAndSkipsPlacesInThePage)
{
    const char* const kPage = "<a href=\"#top\">Top</a> <a href=\"mailto:ann@x.com\">Ann</a>\n"
                              "<a href=\"mailto:bo@x.com\">Bo</a> <a href='mailto:cy@x.com'>Cy</a>\n"
                              "<a href=\"MAILTO:ann@x.com\">Ann Lee</a> write to (mailto:bo@x.com)\n"
                              "<a href=mailto:dee>Dee</a>";
    struct Case
    {
        const char* name;
        bool extract;
        Pairs addresses;
    } cases[] = {
        // The plain-text pass always collects, and names an address by its anchor.
        {"plain text only", false, {{"ann@x.com", "Ann Lee"}, {"bo@x.com", "Bo"}, {"cy@x.com", ""}}},
        // The delimited pass adds what only it finds, named when a quote and '>' follow.
        {"with e-mail extraction",
         true,
         {{"ann@x.com", "Ann Lee"}, {"bo@x.com", "Bo"}, {"cy@x.com", ""}, {"dee", ""}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mEmails.Clear();
        Crawl().mConfiguration->misc.extractEmailAddresses = c.extract;
        const auto processor = Process(kPage);
        EXPECT_TRUE(processor->mFoundLinks.IsEmpty());
        EXPECT_TRUE(processor->mLinkTexts.IsEmpty());
        EXPECT_EQ(Entries(mEmails), c.addresses);
    }

    // A link handed over alone is named by its first anchor in the page.
    const auto processor = Process("<a href=\"mailto:eve@x.com\">Eve</a>");
    mEmails.Clear();
    CTextBuffer link("mailto:eve@x.com");
    processor->HandleLink(link, false, false);
    EXPECT_EQ(Entries(mEmails), (Pairs{{"eve@x.com", "Eve"}}));
    EXPECT_EQ(std::string(link.View()), "mailto:eve@x.com");
}

TEST_F(CPageProcessorTest, DropsLinksByConfigurationAndMode)
{
    const Found page = {{"page.php", "http://h/d/page.php"}};
    const Found next = {{"next.html", "http://h/d/next.html"}};
    const Found image = {{"i.gif", "http://h/d/i.gif"}};
    const Found query = {{"page.php?id=1", "http://h/d/page.php?id=1"}};
    const Found folder = {{"dir/", "http://h/d/dir/"}};
    auto join = [](std::initializer_list<Found> inParts)
    {
        Found all;
        for (const Found& part : inParts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case
    {
        const char* name;
        bool ignoreDynamic;
        bool onePage;
        bool grabAllHyperlinks;
        Found found;
    } cases[] = {
        // Plain-text tokens, then the values of HREF="", SRC="" and HREF=''.
        {"all", false, false, false, join({page, next, image, query, next, image, folder})},
        {"dynamic URLs ignored", true, false, false, join({page, next, image, next, image, folder})},
        // One page: no anchor's link, nothing without a file name.
        {"one page", false, true, false, join({page, image, image})},
        // The delimited pass sees the anchors again; the plain-text pass does not.
        {"one page, all hyperlinks", false, true, true, join({page, image, query, next, image})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Crawl().mConfiguration->ignoreDynamicURLs = c.ignoreDynamic;
        SetPreference(c.grabAllHyperlinks ? "true" : "false", kPrefGrabAllHyperlinks);
        const auto processor =
            Process("<a href=\"page.php?id=1\">Q</a> (page.php) <a href=\"next.html\">Next</a>"
                    " <img src=\"i.gif\"> <a href='dir/'>D</a>",
                    kPageURL, c.onePage);
        EXPECT_EQ(FoundLinks(*processor), c.found);
    }
}

// The base element sends every relative link of the page to its URL: the saved
// page holds them written out in full, the base element disabled.
TEST_F(CPageProcessorTest, ResolvesLinksAgainstABaseInTheHead)
{
    struct Case
    {
        const char* name;
        const char* page;
        const char* saved;
        Found found;
    } cases[] = {
        {"base in the head",
         "<head><base href=\"http://o/dir/\"></head><img src=\"img/a.gif\"><a href=\"#top\">t</a>"
         "<a href=\"http://x/y.html\">y</a>",
         "<head><bc href=\"\"></head><img src=\"http://o/dir/img/a.gif\"><a href=\"http://o/dir/#top\">t</a>"
         "<a href=\"http://x/y.html\">y</a>",
         {{"http://o/dir/img/a.gif", "http://o/dir/img/a.gif"},
          {"http://x/y.html", "http://x/y.html"},
          {"http://o/dir/#top", "http://o/dir/"},
          {"http://x/y.html", "http://x/y.html"},
          {"http://o/dir/img/a.gif", "http://o/dir/img/a.gif"}}},
        {"any case, apostrophes and parentheses",
         "<HEAD><BASE HREF=\"http://o/dir/\"></HEAD><img src='../b.gif'><div style=\"x:url(c.png)\">",
         "<HEAD><bc HREF=\"\"></HEAD><img src='http://o/b.gif'><div style=\"x:url(http://o/dir/c.png)\">",
         {{"http://o/b.gif", "http://o/b.gif"},
          {"http://o/dir/c.png", "http://o/dir/c.png"},
          {"http://o/b.gif", "http://o/b.gif"},
          {"http://o/dir/c.png", "http://o/dir/c.png"}}},
        // A link with a scheme of its own stays: an address stays an address.
        {"addresses and scripts under a base",
         "<head><base href=\"http://o/\"></head><a href=\"mailto:ann@x.com\">Ann</a>"
         "<a href=\"javascript:go()\">go</a>",
         "<head><bc href=\"\"></head><a href=\"mailto:ann@x.com\">Ann</a><a href=\"javascript:go()\">go</a>",
         {{"javascript:go()", "javascript:go()"}}},
        {"a relative base counts from the page",
         "<head><base href=\"/root/\"></head><a href=\"x\">",
         "<head><bc href=\"\"></head><a href=\"http://h/root/x\">",
         {{"http://h/root/x", "http://h/root/x"}}},
        {"base outside the head",
         "<head></head><base href=\"http://o/dir/\"><a href=\"x\">",
         "<head></head><base href=\"http://o/dir/\"><a href=\"x\">",
         {{"http://o/dir/", "http://o/dir/"}, {"x", "http://h/d/x"}}},
        {"unquoted base",
         "<head><base href=http://o/></head><a href=\"x\">",
         "<head><base href=http://o/></head><a href=\"x\">",
         {{"x", "http://h/d/x"}, {"http://o/", "http://o/"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto processor = Process(c.page);
        EXPECT_EQ(PageBytes(), c.saved);
        EXPECT_EQ(FoundLinks(*processor), c.found);
    }

    // In media mode the base is taken out but no link is rewritten.
    Crawl().mMedia = true;
    Process("<head><base href=\"http://o/\"></head><img src=\"a.gif\">");
    EXPECT_EQ(PageBytes(), "<head><bc href=\"\"></head><img src=\"a.gif\">");
}

TEST_F(CPageProcessorTest, WritesTheServersContentTypeIntoTheHead)
{
    struct Case
    {
        const char* name;
        bool useServerType;
        const char* type;
        const char* page;
        const char* saved;
    } cases[] = {
        {"inserted", true, "text/html; charset=utf-8", "<html><head><title>t</title></head>",
         "<html><head><title>t</title>\r<meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=utf-8\">\r</head>"},
        {"replaced", true, "text/html; charset=utf-8",
         "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=x-mac-roman\"><b></HEAD>",
         "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><b></head>"},
        // A self-closed element is replaced whole; what follows it in the head stays.
        {"replaced, self-closed", true, "text/html; charset=utf-8",
         "<head><meta http-equiv=\"Content-Type\" content=\"text/html\" /><link href=\"a.css\"></head>",
         "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><link "
         "href=\"a.css\"></head>"},
        {"replaced, value never closed", true, "text/html",
         "<head><meta http-equiv=\"Content-Type\" content=\"x></head>",
         "<head><meta http-equiv=\"Content-Type\" content=\"x></head>"},
        {"a head with attributes", true, "text/html", "<head lang=\"en\"></head>",
         "<head lang=\"en\"></head>"},
        {"no type from the server", true, "", "<head></head>", "<head></head>"},
        {"switched off", false, "text/html", "<head></head>", "<head></head>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Crawl().mConfiguration->useServerContentType = c.useServerType;
        mContentType = c.type;
        Process(c.page);
        EXPECT_EQ(PageBytes(), c.saved);
    }
}

TEST_F(CPageProcessorTest, TakesThePageTitle)
{
    struct Case
    {
        const char* url;
        std::string page;
        std::string title;
    } cases[] = {
        {kPageURL, "<TITLE>Hello\r\n\tWorld</title>", "Hello World"},
        {kPageURL, "<title>Caf\xC3\xA9 \xE2\x80\x93 Men\xC3\xBC</title>",
         "Caf\xC3\xA9 \xE2\x80\x93 Men\xC3\xBC"},
        {kPageURL, "<title></title>", "p.html"},
        {kPageURL, "<p>no title", "p.html"},
        {"http://h/", "<p>no title", ""},
        {kPageURL, "<title>" + std::string(300, 't') + "</title>", std::string(255, 't')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page.substr(0, 40));
        Process(c.page, c.url);
        EXPECT_EQ(std::string(mPage->mPageTitle.c_str()), c.title);
    }
    // An empty page collects nothing and keeps the title it had.
    mPage = std::make_unique<CURL>(kPageURL);
    mPage->mPageTitle = "kept";
    CPageProcessor processor(mConfiguration.delimiterList, *mPage, false, Crawl(), mEmails);
    EXPECT_STREQ(mPage->mPageTitle, "kept");
    EXPECT_TRUE(processor.mFoundLinks.IsEmpty());
}

// NUL bytes and other binary bytes are ordinary bytes: the page is read whole,
// and what the processor writes back keeps every byte.
TEST_F(CPageProcessorTest, ReadsPagesWithNulBytesWhole)
{
    const std::string junk("\0\x01\xFF\0junk\0", 9);
    const std::string page = "<head><base href=\"http://o/\"></head>" + junk + "<a href=\"after.html\">" +
                             junk + "<img src=\"i\">";
    const auto processor = Process(page);
    EXPECT_EQ(FoundLinks(*processor), (Found{{"http://o/after.html", "http://o/after.html"},
                                             {"http://o/after.html", "http://o/after.html"},
                                             {"http://o/i", "http://o/i"}}));
    EXPECT_EQ(PageBytes(), "<head><bc href=\"\"></head>" + junk + "<a href=\"http://o/after.html\">" + junk +
                               "<img src=\"http://o/i\">");

    // UTF-16 text: its NUL bytes become blanks in the working text, nothing is cut.
    std::string utf16;
    for (const char c : std::string("<title>Wide</title><a href=\"w.html\">"))
        utf16 += std::string(1, c) + '\0';
    Process(utf16);
    EXPECT_EQ(PageBytes(), utf16);
}

// A URL is never cut: a link that would resolve to more than a URL may hold is
// left out, and the window is told.
TEST_F(CPageProcessorTest, RefusesLinksLongerThanAURL)
{
    const std::string longLink(kMaxURLLength, 'x');
    const auto processor =
        Process("<a href=\"" + longLink + "\"><a href=\"" + longLink + "y\"><a href=\"ok\">");
    EXPECT_EQ(FoundLinks(*processor), (Found{{"ok", "http://h/d/ok"}}));
    const auto status = mWindow.CallsStartingWith("SetStatus: URL refused: ");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_NE(status[0].find("(and 1 more on this page)"), std::string::npos);
}

// A stop ends both passes at their next link; the title is still taken.
TEST_F(CPageProcessorTest, StopsCollectingWhenTheCrawlStops)
{
    Crawl().mStopRequested = true;
    const auto processor =
        Process("<title>S</title>\"a.html\" <a href=\"x\"><a href=\"y\"><img src=\"z\"><img src=\"w\">");
    EXPECT_TRUE(processor->mFoundLinks.IsEmpty());
    EXPECT_STREQ(mPage->mPageTitle, "S");
}

// Hostile pages are read in one pass each and give a sensible list of links.
TEST_F(CPageProcessorTest, HostilePagesCostOnePass)
{
    std::string manyLinks;
    for (int i = 0; i < 100000; ++i)
        manyLinks += "<a href=\"p" + std::to_string(i) + "\">" + std::to_string(i) + "</a>\n";
    std::string addresses;
    for (int i = 0; i < 100000; ++i)
        addresses += "<a href=\"mailto:a" + std::to_string(i % 100) + "\">A\n";
    std::string markers;
    for (int i = 0; i < 300000; ++i)
        markers += "<head><title><!--<script";
    struct Case
    {
        const char* name;
        std::string page;
        SInt64 found;
    } cases[] = {
        {"100,000 links", manyLinks, 100000},
        {"100,000 links under a base", "<head><base href=\"http://o/\"></head>" + manyLinks, 100000},
        {"100,000 addresses in anchors never closed", addresses, 0},
        {"an unterminated 10 MB attribute", "<a href=\"" + std::string(10 * 1024 * 1024, 'u'), 0},
        {"an unterminated comment", "<!--" + std::string(10 * 1024 * 1024, '-') + "<a href=\"x\">", 1},
        {"repeated markers", markers, 0},
        {"a 10 MB title", "<title>" + std::string(10 * 1024 * 1024, 't'), 0},
        {"start markers without ends",
         []
         {
             std::string s;
             for (int i = 0; i < 300000; ++i)
                 s += "HREF=SRC=background=";
             return s;
         }(),
         0},
    };
    mConfiguration.misc.extractEmailAddresses = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto began = std::chrono::steady_clock::now();
        const auto processor = Process(c.page);
        EXPECT_LT(std::chrono::steady_clock::now() - began, 60s);
        EXPECT_EQ(processor->mFoundLinks.Count(), c.found);
    }
    EXPECT_EQ(mEmails.Count(), 100);
}
