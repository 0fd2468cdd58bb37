// Whole crawls behind logins, on the fixture's site, on the same server under
// the name "localhost" and on a second server (another port): the site login
// of the configuration goes to the start origin only, a 401 is answered from
// the realm list, and a log-in form's cookie reaches the crawl's first pages.

#include "CFormSettings.h"
#include "CInputItemList.h"
#include "CRealmList.h"

#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testing_support::FileText;
using testing_support::SitePage;
using testing_support::TestSite;

namespace
{
const char kAuthorization[] = "Authorization: Basic dXNlcjpzZWNyZXQ="; // user:secret

class EndToEndLoginsTest : public testing_support::EndToEndFixture
{
protected:
    // inText with every "PORT" replaced by the site's port.
    std::string WithPort(std::string inText)
    {
        const std::string port = std::to_string(Site().Port());
        for (std::size_t at = inText.find("PORT"); at != std::string::npos; at = inText.find("PORT", at))
            inText.replace(at, 4, port);
        return inText;
    }

    // The saved files of the site whose name was generated (dynamic URLs).
    std::vector<std::filesystem::path> GeneratedFiles()
    {
        std::vector<std::filesystem::path> found;
        for (const std::string& name : FilesUnder(SiteFolder()))
            if (testing_support::WithoutUUIDs(name) != name)
                found.push_back(SiteFolder() / name);
        return found;
    }

    static CRealm Realm(const char* inRealm, const char* inUser, const char* inPassword)
    {
        return CRealm{CFixedString256(inRealm), CFixedString256(inUser), CFixedString256(inPassword)};
    }

    static CInputItem Item(const char* inName, const char* inValue)
    {
        return CInputItem{CFixedString256(inName), CFixedString256(inValue)};
    }
};
} // namespace

TEST_F(EndToEndLoginsTest, TheSiteLoginGoesToTheStartOriginOnly)
{
    // "/auth/basic/private/page" is the fixture file "/private/page" to a request
    // with the login, a 401 (text/plain) to one without.
    Serve({{"/private/page", "<p>private</p>", 200, {{"Content-Type", "text/html"}}},
           SitePage::Redirect("/away.html", OtherHostURL("/echo?via=away"), 302)});
    TestSite otherPort(mSandbox.Root() / "other-port");
    const std::string otherFolder = "../" + std::to_string(otherPort.Port()) + "/";
    struct Case
    {
        const char* name;
        std::string link;
        std::string rewritten; // the link in the saved start page
        std::string saved;     // the file saved for it, under the download folder; "" for none
        const char* text;      // a part of the saved file's text
        bool authorized;       // the saved request carried the login
    };
    const Case kCases[] = {
        {"the start origin", "/echo", "echo.txt", "127.0.0.1/PORT/echo.txt", "GET /echo HTTP/1.1", true},
        {"a protected page of the start origin", "/auth/basic", "auth/basic.txt",
         "127.0.0.1/PORT/auth/basic.txt", "authorized: user", false},
        {"a suffix-less protected page, named by a HEAD with the login", "/auth/basic/private/page",
         "auth/basic/private/page.html", "127.0.0.1/PORT/auth/basic/private/page.html", "<p>private</p>",
         false},
        {"another host", OtherHostURL("/echo"), "../../localhost/PORT/echo.txt", "localhost/PORT/echo.txt",
         "Host: localhost:", false},
        {"another port", otherPort.URL("/echo"), otherFolder + "echo.txt",
         "127.0.0.1/" + std::to_string(otherPort.Port()) + "/echo.txt", "GET /echo HTTP/1.1", false},
        {"a redirect from the start origin to another host", "away.html", "away.html",
         "127.0.0.1/PORT/away.html", "GET /echo?via=away HTTP/1.1", false},
        // Neither the HEAD that names the link nor the GET carries the login:
        // the name comes from the 401's type, and nothing is saved.
        {"a protected page of another host", OtherHostURL("/auth/basic/private/page"),
         "../../localhost/PORT/auth/basic/private/page.txt", "", nullptr, false},
    };
    std::string page;
    for (const Case& test : kCases)
        page += "<a href=\"" + test.link + "\">" + test.name + "</a>\n";
    Site().Add({{"/", page}});
    mConfiguration.grabOffsiteURLs = true;
    mConfiguration.siteLogin.siteUsername.Assign("user");
    mConfiguration.siteLogin.sitePassword.Assign("secret");
    const auto crawl = CrawlFrom("/");

    const std::string start = SavedText("Index.html");
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        const std::string rewritten = "<a href=\"" + WithPort(test.rewritten) + "\">" + test.name + "</a>";
        EXPECT_NE(start.find(rewritten), std::string::npos) << rewritten << "\n" << start;
        if (test.saved.empty())
            continue;
        const std::filesystem::path file = DownloadFolder() / WithPort(test.saved);
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
        const std::string text = FileText(file);
        EXPECT_NE(text.find(test.text), std::string::npos) << text;
        EXPECT_EQ(text.find(kAuthorization) != std::string::npos, test.authorized) << text;
    }
    EXPECT_EQ(otherPort.Requests(), (std::vector<std::string>{"HEAD /echo", "GET /echo"}));
    EXPECT_EQ(crawl->mUnauthorizedCount, 1);
    EXPECT_EQ(crawl->mErrorCount, 1);
}

TEST_F(EndToEndLoginsTest, A401IsAnsweredFromTheRealmList)
{
    Serve();
    mConfiguration.grabOffsiteURLs = true;
    mConfiguration.siteLogin.realmList.Append(Realm("Members", "ann", "pw"));
    mConfiguration.siteLogin.realmList.Append(Realm("Staff", "bob", "pw2"));
    struct Case
    {
        const char* name;
        std::string url;   // the one link of the start page
        SInt32 gets;       // requests of the URL
        const char* saved; // the saved answer; null: nothing saved
    };
    const std::string members = "/auth/basic?user=ann&password=pw&realm=Members";
    const Case kCases[] = {
        {"the realm's entry answers", members, 2, "authorized: ann"},
        {"the second entry answers its realm", "/auth/basic?user=bob&password=pw2&realm=Staff", 2,
         "authorized: bob"},
        {"a realm is matched exactly", "/auth/basic?user=ann&password=pw&realm=members", 1, nullptr},
        {"a realm not in the list", "/auth/basic?user=ann&password=pw&realm=Other", 1, nullptr},
        {"the entry's login is refused", "/auth/basic?user=ann&password=other&realm=Members", 2, nullptr},
        {"the realm's password never goes to another host", OtherHostURL(members), 2, nullptr},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        Site().Add({{"/", "<a href=\"" + test.url + "\">protected</a>"}});
        const auto crawl = CrawlFrom("/");
        const std::string target = test.url.substr(test.url.find("/auth/"));
        std::vector<std::string> gets{"/"};
        gets.insert(gets.end(), std::size_t(test.gets), target);
        EXPECT_EQ(Gets(), gets);
        const std::vector<std::filesystem::path> answers = GeneratedFiles();
        if (test.saved)
        {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(FileText(answers.front()), test.saved);
            EXPECT_EQ(crawl->mErrorCount, 0);
        }
        else
        {
            EXPECT_TRUE(answers.empty());
            EXPECT_EQ(crawl->mErrorCount, 1);
        }
        EXPECT_EQ(crawl->mUnauthorizedCount, 1);
    }
}

TEST_F(EndToEndLoginsTest, ALogInFormLeavesTheCrawlLoggedIn)
{
    Serve({{"/members/", "<a href=\"/cookies/show\">who</a> <a href=\"page.html\">page</a>"},
           {"/members/page.html", "<a href=\"../cookies/show\">who</a>"}});
    mConfiguration.useCookies = true;
    struct Case
    {
        const char* name;
        SInt32 method;
        std::string action;
        std::vector<CInputItem> items;
        std::vector<std::string> posts;
        std::vector<std::string> gets;
        const char* shown;  // the file /cookies/show is saved as
        const char* cookie; // what it received
    };
    // The log-in answers with its cookie and a redirect to the members' page.
    const std::string login = "/cookies/set?c=sid%3Dabc%3B%20Path%3D%2F&status=302&location=/members/";
    const std::string straight = "/cookies/set?c=sid%3Dnow&status=303&location=/cookies/show";
    const std::vector<CInputItem> user{Item("user", "ann"), Item("password", "pw")};
    const Case kCases[] = {
        {"posted",
         CFormSettings::kMethodPOST,
         login,
         user,
         {login},
         {"/members/", "/members/page.html", "/cookies/show"},
         "cookies/show.txt",
         "sid=abc"},
        {"sent with GET",
         CFormSettings::kMethodGET,
         "/cookies/set",
         {Item("c", "sid=xyz; Path=/"), Item("status", "302"), Item("location", "/members/")},
         {},
         {"/cookies/set?c=sid%3Dxyz%3B+Path%3D%2F&status=302&location=%2Fmembers%2F", "/members/",
          "/members/page.html", "/cookies/show"},
         "cookies/show.txt",
         "sid=xyz"},
        // The page the log-in leads to is the crawl's first page.
        {"leading to the page that shows the cookie",
         CFormSettings::kMethodPOST,
         straight,
         user,
         {straight},
         {"/cookies/show"},
         "cookies/show", // the start page: saved under its URL's own name
         "sid=now"},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        mConfiguration.form.formActionURL.Assign(URL(test.action).c_str());
        mConfiguration.form.method = test.method;
        mConfiguration.form.inputItemList.Clear();
        for (const CInputItem& item : test.items)
            mConfiguration.form.inputItemList.Append(item);
        const auto crawl = CrawlFrom("/members/");
        EXPECT_EQ(Requests("POST"), test.posts);
        EXPECT_EQ(Gets(), test.gets);
        EXPECT_EQ(SavedText(test.shown), test.cookie) << testing::PrintToString(SavedFiles());
        EXPECT_EQ(crawl->mErrorCount, 0);
        ExpectLinksResolve();
    }
}
