// The steps of a grab's start: the start URL, the download folder, the redirect
// probe against the test server, the grab log's name and the site's folder.

#include "GrabStart.h"

#include "CConfiguration.h"
#include "CURL.h"
#include "ConfigurationFiles.h"

#include "CrawlFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace grab_start;

namespace
{
// Configuration files need the settings object's "Configurations" folder.
void MakeConfigurationsFolder(testing_support::Sandbox& inSandbox, CAppGlobals& ioSettings)
{
    const fs::path folder = inSandbox.Root() / "Configurations";
    fs::create_directories(folder);
    // Configurations are then saved and looked up inside the sandbox. This must run before the
    // first SaveConfiguration.
    ioSettings.mConfigurationsFolder.mPath = folder.string();
}
} // namespace

TEST(GrabStart, TheStartURLIsTheFormsActionOrTheTypedTextWithAScheme)
{
    testing_support::Sandbox sandbox;
    CConfiguration configuration;
    struct Case
    {
        const char* typed;
        const char* action;
        bool withItem;
        const char* start;
    };
    const Case cases[] = {
        {"example.com/a", "", false, "http://example.com/a"},
        {"HTTPS://example.com/", "", false, "HTTPS://example.com/"},
        {"ftp://example.com/f", "", false, "ftp://example.com/f"},
        {"Http://example.com", "", false, "Http://example.com"},
        {"mailto:x@example.com", "", false, "http://mailto:x@example.com"},
        // An action URL counts only with an input item to submit; it stands as written.
        {"example.com", "example.org/login", false, "http://example.com"},
        {"example.com", "example.org/login", true, "example.org/login"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed + std::string(" / ") + c.action);
        configuration.form.formActionURL.Assign(c.action);
        // One configuration serves all cases, so the item of an earlier case has to go before the
        // next is set up.
        configuration.form.inputItemList.Clear();
        if (c.withItem)
            configuration.form.inputItemList.Append(
                CInputItem{CFixedString256("name"), CFixedString256("v")});
        EXPECT_EQ(StartURLText(configuration, c.typed), c.start);
    }
}

TEST(GrabStart, OnlyTheDownloadFoldersLastComponentIsMade)
{
    testing_support::Sandbox sandbox;
    const fs::path root = sandbox.Root() / "folders";
    fs::create_directories(root / "there");
    std::ofstream(root / "a-file") << "x";
    struct Case
    {
        std::string path;
        bool ready;
        const char* made; // the folder that exists afterwards, when one should
    };
    // An existing folder is accepted, a missing last component is created, and slashes at the end
    // are ignored. A missing parent, a file in the way, a relative path and an empty path are
    // refused. "/" is ready but has nothing to create, so its last field is null.
    const Case cases[] = {
        {(root / "there").string(), true, "there"},
        {(root / "new").string(), true, "new"},
        {(root / "trailing").string() + "//", true, "trailing"},
        {(root / "missing/new").string(), false, nullptr},
        {(root / "a-file").string(), false, nullptr},
        {(root / "a-file/new").string(), false, nullptr},
        {"relative/folder", false, nullptr},
        {"", false, nullptr},
        {"/", true, nullptr},
    };
    CConfiguration configuration;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        configuration.localPath.Assign(c.path.c_str());
        EXPECT_EQ(EnsureDownloadFolder(configuration), c.ready);
        if (c.made)
        {
            EXPECT_TRUE(fs::is_directory(root / c.made));
        }
    }
    EXPECT_FALSE(fs::exists(root / "missing")) << "a missing parent is never made";
}

TEST(GrabStart, AConfigurationIsReadFromItsFileOrTakesTheDefaults)
{
    testing_support::Sandbox sandbox;
    testing_support::ScopedAppGlobals settings;
    MakeConfigurationsFolder(sandbox, *settings);
    CConfiguration saved;
    saved.linkDepth = 3;
    saved.timeout = 7;
    ASSERT_EQ(SaveConfiguration(saved, "Shallow"), noErr);

    CConfiguration configuration;
    // A value unlike the saved 3, so the check below can pass only if loading really overwrites
    // the field.
    configuration.linkDepth = 42;
    LoadWindowConfiguration(configuration, "Shallow");
    EXPECT_EQ(configuration.linkDepth, 3);
    EXPECT_EQ(configuration.timeout, 7);
    // None of these names was saved, so each load must fall back to the defaults. The
    // configuration still holds the saved 3 and 7 when the loop starts, which shows that old
    // values are replaced.
    for (const char* name : {"Default", "No Such Configuration", ""})
    {
        SCOPED_TRACE(name);
        LoadWindowConfiguration(configuration, name);
        EXPECT_EQ(configuration.linkDepth, CConfiguration().linkDepth) << "the defaults, not what was there";
    }
    EXPECT_FALSE(ConfigurationFileExists("No Such Configuration")) << "reading made no file";
}

TEST(GrabStart, AMetaRefreshNeedsItsURLClosedByAQuote)
{
    const std::string page = "http://example.com/dir/page.html";
    struct Case
    {
        const char* html;
        // An empty target means that there is nothing to follow. A refresh to the page itself
        // gives one too: "page.html" resolves to the page's own address, and following it would
        // lead nowhere new.
        const char* target;
    };
    // The closing quote must lie inside the same tag; the one in a later <p title="x"> does not
    // help. The javascript case is an ordinary literal because its )" would end a raw string.
    const Case cases[] = {
        {R"(<META HTTP-EQUIV="REFRESH" CONTENT="0; URL=http://example.org/next">)",
         "http://example.org/next"},
        {R"(<meta http-equiv=refresh content="5;url=http://example.org/">)", "http://example.org/"},
        // Relative targets are resolved against the page.
        {R"(<meta http-equiv="refresh" content="0; url=../up.html">)", "http://example.com/up.html"},
        {R"(<meta http-equiv="refresh" content="0; url=/root.html">)", "http://example.com/root.html"},
        // No quote after the URL inside the tag: no target.
        {"<META HTTP-EQUIV=REFRESH CONTENT=0;URL=/next>", ""},
        {R"(<META HTTP-EQUIV=REFRESH CONTENT=0;URL=/next><p title="x">)", ""},
        // The page itself, no URL, another scheme, no refresh at all.
        {R"(<meta http-equiv="refresh" content="0; url=page.html">)", ""},
        {R"(<meta http-equiv="refresh" content="10">)", ""},
        {"<meta http-equiv=\"refresh\" content=\"0; url=javascript:go(1)\">", ""},
        {R"(<meta http-equiv="content-type" content="text/html; url=x">)", ""},
        // The first refresh counts.
        {R"(<meta http-equiv="refresh" content="0; url=a.html"><meta http-equiv="refresh" content="0; url=b.html">)",
         "http://example.com/dir/a.html"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(FindMetaRefresh(std::string("<html><head>") + c.html + "</head></html>", page), c.target);
    }
}

namespace
{
// Serves a small site of redirections and refresh pages, and holds the configuration that the
// probe is run with. Both are set up anew for each test.
class RedirectProbe : public testing_support::CrawlFixture
{
protected:
    void SetUp() override
    {
        // URL() is already called while this list is being built, so it has to work before any
        // page is served. The self and quoted pages name absolute addresses, while the
        // redirections name paths to be resolved.
        Serve({
            {"/page.html", "<html>a page</html>"},
            testing_support::SitePage::Redirect("/moved", "/page.html", 302),
            testing_support::SitePage::Redirect("/permanent", "page.html", 301),
            testing_support::SitePage::Refresh("/refresh.html", "page.html"),
            {"/self.html", "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=" + URL("/self.html") + "\">"},
            {"/quoted.html", "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=" + URL("/page.html") + "\">"},
            {"/unquoted.html", "<META HTTP-EQUIV=REFRESH CONTENT=0;URL=/page.html>"},
            // Served only with the site login: then it redirects.
            testing_support::SitePage::Redirect("/secret-move", "/page.html", 302),
        });
        mConfiguration.timeout = 5;
    }

    CConfiguration mConfiguration;
};
} // namespace

TEST_F(RedirectProbe, RedirectionsAndQuotedRefreshesAreFollowedToTheirEnd)
{
    struct Case
    {
        std::string start;
        // The address the probe ends at. Where nothing can be followed, as with a missing page, a
        // refused connection, a 307 or a file: target, it is the start address unchanged.
        std::string final;
        int followed;
    };
    // The chain counts down by one with each redirection: from 3 it reaches 0 after three steps.
    // From 12 the limit of eleven steps ends it at 1, one short of the end.
    const Case cases[] = {
        {URL("/page.html"), URL("/page.html"), 0},
        {URL("/moved"), URL("/page.html"), 1},
        {URL("/permanent"), URL("/page.html"), 1},
        {URL("/quoted.html"), URL("/page.html"), 1},
        {URL("/refresh.html"), URL("/page.html"), 1},
        {URL("/self.html"), URL("/self.html"), 0},
        {URL("/unquoted.html"), URL("/unquoted.html"), 0},
        {URL("/missing.html"), URL("/missing.html"), 0},
        {URL("/redirect/chain/3"), URL("/redirect/chain/0"), 3},
        // Twelve redirections: eleven probes, and the eleventh target stands.
        {URL("/redirect/chain/12"), URL("/redirect/chain/1"), 11},
        {URL("/redirect/307?to=/page.html"), URL("/redirect/307?to=/page.html"), 0},
        // Only http, https and ftp targets.
        {URL("/redirect/302?to=file:///etc/passwd"), URL("/redirect/302?to=file:///etc/passwd"), 0},
        {"http://127.0.0.1:1/nothing", "http://127.0.0.1:1/nothing", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        // FollowRedirections changes the address in place and returns the number of steps it took,
        // so it gets a copy of the start.
        std::string url = c.start;
        EXPECT_EQ(FollowRedirections(mConfiguration, url), c.followed);
        EXPECT_EQ(url, c.final);
    }
}

TEST_F(RedirectProbe, TheFetcherFollowsRedirectionsItselfWhenThePreferenceSaysSo)
{
    // With this set, a redirection is dealt with inside the fetch and the probe has no step to
    // count. A META refresh is part of the page's content, so the probe still has to find and
    // follow it.
    mSettings->mAutoRedirect = true;
    std::string url = URL("/moved");
    EXPECT_EQ(FollowRedirections(mConfiguration, url), 0) << "the probe sees the final page";
    // The address is set again because the call before may have changed it.
    url = URL("/refresh.html");
    EXPECT_EQ(FollowRedirections(mConfiguration, url), 1) << "a META refresh still counts";
    EXPECT_EQ(url, URL("/page.html"));
}

TEST_F(RedirectProbe, TheSiteLoginGoesOnlyToTheOriginAsked)
{
    mConfiguration.siteLogin.siteUsername.Assign("user");
    mConfiguration.siteLogin.sitePassword.Assign("secret");
    // The other origin answers a redirect only to a request carrying the login.
    const std::string guarded = OtherHostURL("/auth/basic/secret-move");
    std::string url = guarded;
    EXPECT_EQ(FollowRedirections(mConfiguration, url), 1) << "asked there: the login goes";
    // The redirection names only a path, so it is resolved against the other host, where it was
    // answered.
    EXPECT_EQ(url, OtherHostURL("/page.html"));

    // Starts at the test server's usual address, so the guarded page on the other host is reached
    // only through a redirection. Had the login gone along, that page would have redirected as
    // well: the count would be 2 and the address the other host's page.html.
    url = URL("/redirect/302?to=" + guarded);
    EXPECT_EQ(FollowRedirections(mConfiguration, url), 1) << "reached by a redirection: no login";
    EXPECT_EQ(url, guarded);
}

TEST(GrabStart, TheGrabLogAndTheSitesFolderAreNamedAfterTheStartHost)
{
    testing_support::Sandbox sandbox;
    testing_support::ScopedAppGlobals settings;
    MakeConfigurationsFolder(sandbox, *settings);
    CConfiguration configuration;
    const CURL start("http://127.0.0.1:8080/a/b.html");
    // The log folder may end in a slash or not; exactly one separates it from the name. The port
    // stays in the log's name, after a colon.
    for (const char* folder : {"/logs", "/logs/"})
    {
        configuration.misc.logFolder.Assign(folder);
        EXPECT_EQ(GrabLogPath(configuration, start, ".log.html"), "/logs/127.0.0.1:8080.log.html");
    }
    EXPECT_EQ(GrabLogPath(configuration, CURL("http://example.com/"), ".log"), "/logs/example.com.log");

    CConfiguration saved;
    saved.localPath.Assign((sandbox.Root() / "mirror").c_str());
    // SiteDownloadFolder is given a configuration's name, not the object, so the configuration has
    // to be saved before the calls below.
    ASSERT_EQ(SaveConfiguration(saved, "Mirror"), noErr);
    const std::string mirror = (sandbox.Root() / "mirror").string();
    // Here the port becomes a folder of its own below the host, unlike in the log's name. An
    // address without a port gives the host folder alone, and the scheme may be missing.
    EXPECT_EQ(SiteDownloadFolder("127.0.0.1:8080/a/b.html", "Mirror"), mirror + "/127.0.0.1/8080");
    EXPECT_EQ(SiteDownloadFolder("https://example.com/x", "Mirror"), mirror + "/example.com");
    // With no address there is no host to add, so the configuration's download folder comes back
    // as it is. "Default" was not saved here, so the next check expects the built-in path.
    EXPECT_EQ(SiteDownloadFolder("", "Mirror"), mirror);
    EXPECT_EQ(SiteDownloadFolder("", "Default"), std::string(CConfiguration().localPath.View()));
}
