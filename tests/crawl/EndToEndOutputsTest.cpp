// The outputs of whole crawls: a site with titles, folders, e-mail links, a
// cookie, a missing page, a page behind a login and a link to another host is
// crawled by the crawl thread for each window class, and the site map (in each
// format), the e-mail list, the error and off-site lists and the cookie file it
// leaves in the log folder must tell what that crawl met.

#include "CSiteIteratorThread.h"

#include "CConfiguration.h"
#include "LThreadEvent.h"

#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::FileText;
using testing_support::SitePage;

namespace
{
class EndToEndOutputsTest : public testing_support::EndToEndFixture
{
protected:
    EndToEndOutputsTest()
    {
        mConfiguration.useCookies = true;
        mConfiguration.misc.generateSiteMap = true;
        mConfiguration.misc.extractEmailAddresses = true;
        mConfiguration.misc.errorLinks = true;
        mConfiguration.misc.offsiteLinks = true;
        mConfiguration.misc.includeAll = true;
    }

    // The site: the start page (titled, with a cookie) links to a titled page in
    // a folder, an untitled one, two addresses, a page that is missing, one
    // behind a login and one on another host; the folder's page names an address
    // again with other words, and an image.
    void ServeSite()
    {
        Serve();
        const SitePage::Fields html = {{"Content-Type", "text/html"}};
        Serve(
            {{"/",
              "<html><head><title>Home</title></head><body>"
              "<a href=\"docs/a.html\">a</a> <a href=\"plain.html\">plain</a> "
              "<a href=\"mailto:ann@example.com\">Ann</a> <a href=\"mailto:bob@example.com\">Bob</a> "
              "<a href=\"gone.html\">gone</a> <a href=\"/auth/basic/secret.html\">secret</a> "
              "<a href=\"" +
                  OtherHostURL("/elsewhere.html") + "\">elsewhere</a></body></html>",
              200,
              {{"Content-Type", "text/html"}, {"Set-Cookie", "sid=abc123; Max-Age=3600; Path=/"}}},
             {"/docs/a.html",
              "<html><head><title>Page A</title></head><body>"
              "<a href=\"mailto:ann@example.com\">Write to Ann</a> <img src=\"../img/p.png\"></body></html>",
              200, html},
             {"/plain.html", "<p>no title</p>", 200, html},
             {"/img/p.png", "png", 200, {{"Content-Type", "image/png"}}}});
    }

    // A whole crawl by the crawl thread, which writes the outputs as it ends.
    void CrawlWithThread(bool inClassic)
    {
        mWindow.mClassic = inClassic;
        LThreadEvent ended;
        CURL start(URL("/").c_str());
        auto* thread = new CSiteIteratorThread(mWindow, mWindow.Request(mConfiguration, start));
        thread->SetEndEvent(&ended);
        Site().ClearRequests();
        thread->Resume();
        ASSERT_TRUE(ended.Wait(std::chrono::seconds(60)));
    }

    std::string Output(const char* inSuffix)
    {
        return FileText(DownloadFolder() / ("127.0.0.1-" + std::to_string(Site().Port()) + inSuffix));
    }
    bool HasOutput(const char* inSuffix)
    {
        return std::filesystem::exists(DownloadFolder() /
                                       ("127.0.0.1-" + std::to_string(Site().Port()) + inSuffix));
    }
    static std::size_t Count(const std::string& inText, const std::string& inPart)
    {
        std::size_t count = 0;
        for (std::size_t at = inText.find(inPart); at != std::string::npos; at = inText.find(inPart, at + 1))
            ++count;
        return count;
    }
};
} // namespace

TEST_F(EndToEndOutputsTest, ACrawlFillsEachOutputWithWhatItMet)
{
    ServeSite();
    struct Case
    {
        const char* name;
        bool classic;
        SInt32 format;
        bool lists; // the error and off-site lists are the second window class's
    };
    const Case kCases[] = {
        {"titles, quick window", false, 1, false},
        {"URLs, quick window", false, 2, false},
        {"titles and URLs, second window class", true, 3, true},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        mConfiguration.misc.siteMapFormat = test.format;
        CrawlWithThread(test.classic);
        EXPECT_EQ(mWindow.CallsStartingWith("ShowCrawlEnded").size(), 1u);
        mWindow.mCalls.clear();

        // The site map: one entry for each URL of the site the crawl took up,
        // titled as the format says, the folders in bold; nothing of the other host.
        const std::string map = Output(".sitemap.html");
        const std::string host = "127.0.0.1:" + std::to_string(Site().Port());
        EXPECT_EQ(map.rfind("<HTML>\n<HEAD>\n<TITLE>\n" + host + " Site Map</TITLE>\n", 0), 0u) << map;
        EXPECT_NE(map.find("<H2>" + host + "</H2>\n"), std::string::npos) << map;
        const auto text = [&](const std::string& inTitle, const std::string& inURL)
        {
            switch (test.format)
            {
            case 1:
                return inTitle.empty() ? inURL : inTitle;
            case 2:
                return inURL;
            default:
                return inTitle.empty() ? inURL : inTitle + " (" + inURL + ")";
            }
        };
        const std::pair<const char*, const char*> kEntries[] = {
            {"/", "Home"},      {"/plain.html", "plain.html"}, // an untitled page is named by its file
            {"/gone.html", ""}, {"/docs/a.html", "Page A"},    {"/img/p.png", ""},
        };
        for (const auto& [path, title] : kEntries)
        {
            SCOPED_TRACE(path);
            const std::string entry =
                "<LI><A HREF=\"" + URL(path) + "\">" + text(title, URL(path)) + "</A>\n";
            EXPECT_EQ(Count(map, entry), 1u) << map;
        }
        EXPECT_EQ(Count(map, "<LI><B>docs</B>\n"), 1u) << map;
        EXPECT_EQ(Count(map, "<LI><B>img</B>\n"), 1u) << map;
        EXPECT_EQ(map.find("elsewhere"), std::string::npos) << map;
        EXPECT_EQ(map.substr(map.size() - 15), "</BODY>\n</HTML>");

        // The addresses in the order found, each with its last anchor text.
        EXPECT_EQ(Output(".email.txt"), "Write to Ann\tann@example.com\rBob\tbob@example.com\r");

        // The cookie the start page set, for the next crawl.
        const std::string cookies = Output(".cookies.plist");
        EXPECT_NE(cookies.find("sid"), std::string::npos) << cookies;
        EXPECT_NE(cookies.find("abc123"), std::string::npos) << cookies;

        // The failures and the other host's page.
        EXPECT_EQ(HasOutput(".errors.txt"), test.lists);
        EXPECT_EQ(HasOutput(".offsite.txt"), test.lists);
        if (test.lists)
        {
            const std::string secret = URL("/auth/basic/secret.html");
            EXPECT_EQ(Output(".errors.txt"), "Errors: \r"
                                             "\r" +
                                                 URL("/gone.html") + "\rReferred from: " + URL("/") +
                                                 "\r\r"
                                                 "\r" +
                                                 secret + "\rReferred from: " + URL("/") +
                                                 "\r\r"
                                                 "\rUnauthorized URLs: \r"
                                                 "\r" +
                                                 secret + "\r\r");
            EXPECT_EQ(Output(".offsite.txt"), "Offsite URLs: \r\r" + OtherHostURL("/elsewhere.html") + "\r");
        }
    }
}

TEST_F(EndToEndOutputsTest, OutputsTheConfigurationDoesNotAskForAreNotWritten)
{
    ServeSite();
    mConfiguration.useCookies = false;
    mConfiguration.misc.generateSiteMap = false;
    mConfiguration.misc.extractEmailAddresses = false;
    mConfiguration.misc.errorLinks = false;
    mConfiguration.misc.offsiteLinks = false;
    for (bool classic : {false, true})
    {
        SCOPED_TRACE(classic ? "second window class" : "quick window");
        std::filesystem::remove_all(DownloadFolder());
        CrawlWithThread(classic);
        for (const char* suffix :
             {".sitemap.html", ".email.txt", ".errors.txt", ".offsite.txt", ".cookies.plist"})
            EXPECT_FALSE(HasOutput(suffix)) << suffix;
        // The site itself is still saved.
        EXPECT_TRUE(std::filesystem::exists(SiteFolder() / "Index.html"));
        EXPECT_TRUE(std::filesystem::exists(SiteFolder() / "docs/a.html"));
    }
}
