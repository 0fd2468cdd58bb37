// Whole crawls that keep cookies, on the fixture's site and on the same server
// under the name "localhost" (another host and cookie domain): the cookies sent
// to each path and host, the Secure rule over plain http, and the cookie file
// that one crawl writes at its end and the next one reads.

#include "CCookie.h"
#include "CCookieJar.h"
#include "CSiteIteratorThread.h"
#include "LThreadEvent.h"

#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::FileText;
using testing_support::SitePage;

namespace
{
class EndToEndCookiesTest : public testing_support::EndToEndFixture
{
protected:
    EndToEndCookiesTest() { mConfiguration.useCookies = true; }

    // A whole crawl as a window runs it: on its own thread, which writes the
    // crawl's output files (the cookie file among them) at the end.
    void CrawlOnThread(const std::string& inPath)
    {
        Site().ClearRequests();
        LThreadEvent ended;
        auto* thread =
            new CSiteIteratorThread(mWindow, mWindow.Request(mConfiguration, CURL(URL(inPath).c_str())));
        thread->SetEndEvent(&ended);
        thread->Resume();
        ASSERT_TRUE(ended.Wait(std::chrono::seconds(30)));
    }

    // The crawl's cookie file, named after the start host and port.
    std::filesystem::path CookieFile()
    {
        return DownloadFolder() / ("127.0.0.1-" + std::to_string(Site().Port()) + ".cookies.plist");
    }

    // The cookies /cookies/show received, as saved (under "cookies/show.txt" of
    // the host's folder), sorted.
    static std::vector<std::string> CookiesShown(const std::filesystem::path& inHostFolder)
    {
        const std::string text = FileText(inHostFolder / "cookies/show.txt");
        std::vector<std::string> cookies;
        for (std::size_t start = 0; start < text.size();)
        {
            const std::size_t end = std::min(text.find("; ", start), text.size());
            cookies.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        std::sort(cookies.begin(), cookies.end());
        return cookies;
    }
    std::vector<std::string> CookiesShownOnSite() { return CookiesShown(SiteFolder()); }
    std::vector<std::string> CookiesShownOnOtherHost()
    {
        return CookiesShown(DownloadFolder() / "localhost" / std::to_string(Site().Port()));
    }

    // A query value with its reserved characters percent-encoded.
    static std::string QueryValue(const std::string& inText)
    {
        static const char kHex[] = "0123456789ABCDEF";
        std::string encoded;
        for (unsigned char c : inText)
        {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
                encoded.push_back(char(c));
            else
                encoded.append({'%', kHex[c >> 4], kHex[c & 15]});
        }
        return encoded;
    }
};
} // namespace

TEST_F(EndToEndCookiesTest, ExpiringCookiesOutliveTheCrawlAndSessionCookiesDoNot)
{
    const std::string inAnHour = testing_support::HTTPDate(std::time(nullptr) + 3600);
    const std::string anHourAgo = testing_support::HTTPDate(std::time(nullptr) - 3600);
    Serve({{"/",
            "<a href=\"/cookies/show\">show</a>",
            200,
            {{"Content-Type", "text/html"},
             {"Set-Cookie", "aged=1; Max-Age=3600"},
             {"Set-Cookie", "dated=1; Expires=" + inAnHour},
             {"Set-Cookie", "session=1"},
             {"Set-Cookie", "ended=1; Expires=" + anHourAgo},
             {"Set-Cookie", "unset=1; Max-Age=0"}}},
           {"/second.html", "<a href=\"/cookies/show\">show</a>"}});
    struct Case
    {
        const char* name;
        bool secondUsesCookies;
        std::vector<std::string> secondSent;
    };
    const Case kCases[] = {
        {"the next crawl with cookies reads the file", true, {"aged=1", "dated=1"}},
        {"the next crawl without cookies neither reads nor writes it", false, {}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        mConfiguration.useCookies = true;
        CrawlOnThread("/");
        EXPECT_EQ(Gets(), (std::vector<std::string>{"/", "/cookies/show"}));
        // Within the crawl every live cookie goes back; ended ones never.
        EXPECT_EQ(CookiesShownOnSite(), (std::vector<std::string>{"aged=1", "dated=1", "session=1"}));
        struct stat info = {};
        ASSERT_EQ(::stat(CookieFile().c_str(), &info), 0) << "the first crawl writes its cookie file";
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const std::string written = FileText(CookieFile());

        std::filesystem::remove_all(SiteFolder());
        mConfiguration.useCookies = test.secondUsesCookies;
        CrawlOnThread("/second.html");
        EXPECT_EQ(Gets(), (std::vector<std::string>{"/second.html", "/cookies/show"}));
        EXPECT_EQ(CookiesShownOnSite(), test.secondSent);
        if (!test.secondUsesCookies)
        {
            EXPECT_EQ(FileText(CookieFile()), written);
        }
        ExpectLinksResolve();
    }
}

TEST_F(EndToEndCookiesTest, CookiesGoToTheirPathsAndHostsOnly)
{
    // Who sets the cookie: the start page, a page in a folder of the site, or
    // the other host's /cookies/set (whose folder is "/cookies").
    enum Setter
    {
        kStartPage,
        kCookiesFolder,
        kDeeperFolder,
        kOtherHost
    };
    struct Case
    {
        Setter setter;
        const char* value; // the Set-Cookie value
        bool toSite;       // sent to the site's /cookies/show
        bool toOtherHost;  // sent to the other host's /cookies/show
    };
    const Case kCases[] = {
        {kStartPage, "root=1; Path=/", true, false},
        {kStartPage, "plain=1", true, false}, // the start page's folder: "/"
        {kStartPage, "inside=1; Path=/cookies", true, false},
        {kStartPage, "elsewhere=1; Path=/a", false, false},
        {kStartPage, "below=1; Path=/cookies/deeper", false, false},
        {kStartPage, "address=1; Domain=127.0.0.1", true, false},
        {kStartPage, "foreign=1; Domain=localhost", false, false},     // not the setter's to give
        {kStartPage, "secure=1; Secure; Path=/", false, false},        // Secure over http
        {kStartPage, "script=1; HttpOnly; SameSite=Lax", true, false}, // attributes, never cookies
        {kCookiesFolder, "here=1", true, false},                       // the folder "/cookies"
        {kDeeperFolder, "deep=1", false, false},                       // the folder "/cookies/deeper"
        {kOtherHost, "other=1", false, true},
        {kOtherHost, "otherroot=1; Path=/", false, true},
        {kOtherHost, "claim=1; Domain=127.0.0.1; Path=/", false, false},
        {kOtherHost, "othersecure=1; Secure", false, false},
    };
    SitePage::Fields startFields{{"Content-Type", "text/html"}};
    SitePage::Fields folderFields;
    SitePage::Fields deeperFields;
    std::string links =
        "<a href=\"/cookies/page.html\">here</a> <a href=\"/cookies/deeper/page.html\">deep</a>";
    std::vector<std::string> gets{"/", "/cookies/page.html", "/cookies/deeper/page.html"};
    std::vector<std::string> toSite;
    std::vector<std::string> toOtherHost;
    for (const Case& test : kCases)
    {
        switch (test.setter)
        {
        case kStartPage:
            startFields.emplace_back("Set-Cookie", test.value);
            break;
        case kCookiesFolder:
            folderFields.emplace_back("Set-Cookie", test.value);
            break;
        case kDeeperFolder:
            deeperFields.emplace_back("Set-Cookie", test.value);
            break;
        case kOtherHost:
        {
            const std::string target = "/cookies/set?c=" + QueryValue(test.value);
            links += " <a href=\"" + OtherHostURL(target) + "\">set</a>";
            gets.push_back(target);
            break;
        }
        }
        const std::string value = test.value;
        const std::string pair = value.substr(0, value.find(';'));
        if (test.toSite)
            toSite.push_back(pair);
        if (test.toOtherHost)
            toOtherHost.push_back(pair);
    }
    links +=
        " <a href=\"/cookies/show\">show</a> <a href=\"" + OtherHostURL("/cookies/show") + "\">other</a>";
    gets.insert(gets.end(), {"/cookies/show", "/cookies/show"});
    std::sort(toSite.begin(), toSite.end());
    std::sort(toOtherHost.begin(), toOtherHost.end());

    Serve({{"/", links, 200, startFields},
           {"/cookies/page.html", "here", 200, folderFields},
           {"/cookies/deeper/page.html", "deep", 200, deeperFields}});
    mConfiguration.grabOffsiteURLs = true;
    CrawlFrom("/");
    EXPECT_EQ(Gets(), gets);
    EXPECT_EQ(CookiesShownOnSite(), toSite);
    EXPECT_EQ(CookiesShownOnOtherHost(), toOtherHost);
    // The links are not checked here: another host's links stay absolute when
    // only grabOffsiteURLs lets the crawl reach it.
}

TEST_F(EndToEndCookiesTest, SecureCookiesOfTheFileAreNotSentOverHttp)
{
    Serve({{"/", "<a href=\"/cookies/show\">show</a>"}});
    // The file an earlier crawl of the site over https would have left.
    const std::string host = "127.0.0.1:" + std::to_string(Site().Port());
    {
        CCookieJar jar;
        for (const char* value : {"secure=1; Secure; Max-Age=3600; Path=/", "plain=1; Max-Age=3600; Path=/"})
        {
            CCookieList list;
            ASSERT_TRUE(ParseSetCookie(CTextBuffer(value), host.c_str(), "/", true, list));
            jar.Merge(list);
        }
        CFRef<CFMutableArrayRef> array(jar.ToArray());
        ASSERT_EQ(WriteCookieFile(array.Get(), CookieFile().string()), noErr);
    }
    CrawlOnThread("/");
    EXPECT_EQ(Gets(), (std::vector<std::string>{"/", "/cookies/show"}));
    EXPECT_EQ(CookiesShownOnSite(), (std::vector<std::string>{"plain=1"}));
    // Kept for a later crawl over https all the same.
    EXPECT_NE(FileText(CookieFile()).find("<string>secure</string>"), std::string::npos);
    ExpectLinksResolve();
}
