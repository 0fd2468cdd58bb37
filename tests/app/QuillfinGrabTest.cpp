// `quillfin --grab` end to end: the program runs as a child process in the
// test's sandboxed home against a site served on 127.0.0.1, and the test reads
// what the server saw and what the download folder holds.

#include "CConfiguration.h"
#include "CTextBuffer.h"
#include "ConfigurationFiles.h"
#include "StartUpSettings.h"
#include "ThreadManager.h"

#include "CheckLinks.h"
#include "CrawlFixture.h"
#include "FileText.h"
#include "GeneratedNames.h"
#include "QuillfinProgram.h"
#include "ScopedTmpfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using testing_support::HTTPDate;
using testing_support::SitePage;

namespace
{
constexpr std::time_t kModified = 784111777; // every page's Last-Modified

class QuillfinGrabTest : public testing_support::CrawlFixture
{
protected:
    // The folders the program finds (configurations, grabbed files), as it fills them.
    QuillfinGrabTest() { FillStartUpSettings(); }

    // The site: folders, a suffix-less and a dynamic page, absolute and
    // root-relative links over depths 0 to 3, a style sheet with url(), a
    // redirect, a META refresh, a cookie and a link to another host.
    // inSlowLink: the start page also links to a page that never comes, then to one more.
    void ServeSite(bool inSlowLink = false)
    {
        const std::string modified = HTTPDate(kModified);
        const auto page = [&](std::string inPath, std::string inBody, SitePage::Fields inFields = {})
        {
            inFields.push_back({"Last-Modified", modified});
            if (std::none_of(inFields.begin(), inFields.end(),
                             [](const auto& inField) { return inField.first == "Content-Type"; }))
                inFields.push_back({"Content-Type", inPath.ends_with(".css")   ? "text/css"
                                                    : inPath.ends_with(".png") ? "image/png"
                                                                               : "text/html"});
            return SitePage(std::move(inPath), std::move(inBody), 200, std::move(inFields));
        };
        Serve();
        const std::string absolute = URL("/abs.html");
        const std::string offsite = OtherHostURL("/offsite.html");
        Serve(
            {page("/",
                  "<html><head><title>Start</title><link rel=\"stylesheet\" href=\"style.css\"></head><body>"
                  "<a href=\"folder/\">folder</a> <a href=\"about\">about</a> "
                  "<a href=\"list.php?page=2\">list</a> <a href=\"" +
                      absolute +
                      "\">abs</a> <a href=\"/folder/sub/page.html\">sub</a> "
                      "<a href=\"old.html\">old</a> <a href=\"wait.html\">wait</a> "
                      "<a href=\"" +
                      offsite + "\">elsewhere</a>" +
                      (inSlowLink ? " <a href=\"/slow?delay=60\">slow</a> <a href=\"list.php?page=3\">3</a>"
                                  : "") +
                      "</body></html>",
                  {{"Set-Cookie", "session=abc; Max-Age=3600"}}),
             page("/style.css", "body { background: url(img/bg.png) }"), page("/img/bg.png", "png"),
             page("/folder/", "<a href=\"sub/page.html\">page</a> <a href=\"/about\">about</a>"),
             page("/folder/sub/page.html", "<a href=\"../../deep.html\">deep</a>"),
             page("/deep.html", "<p>deep</p>"), page("/about", "<p>about</p>"),
             page("/list.php?page=2", "<p>two</p>"), page("/abs.html", "<p>abs</p>"),
             SitePage::Redirect("/old.html", "/new.html"), page("/new.html", "<p>new</p>"),
             page("/wait.html", "<html><head><meta http-equiv=\"refresh\" content=\"0; url=fresh.html\">"
                                "</head></html>"),
             page("/fresh.html", "<p>fresh</p>"), page("/offsite.html", "off")});
    }

    // A configuration file of that name: the defaults, the sandbox's download
    // folder, then inChange.
    template <typename F> void WriteConfiguration(const char* inName, F&& inChange)
    {
        CConfiguration configuration;
        configuration.localPath.Assign(DownloadFolder().c_str());
        configuration.misc.logFolder.Assign(DownloadFolder().c_str());
        inChange(configuration);
        CTextBuffer text("", 1024);
        configuration.WriteText(text);
        FSRef file;
        ASSERT_EQ(GetConfigurationFile(inName, file), noErr);
        std::ofstream(file.mPath, std::ios::binary | std::ios::trunc) << text.View();
    }

    // A run of the program with `--configuration inName --grab` and the site's root.
    int Grab(const char* inName, std::vector<std::string> inMore = {})
    {
        std::vector<std::string> arguments{"--configuration", inName, "--grab", URL("/")};
        arguments.insert(arguments.end(), inMore.begin(), inMore.end());
        testing_support::QuillfinProgram program(arguments, mSandbox.Root());
        const int status = program.Wait(std::chrono::seconds(120));
        mOut = program.Out();
        mErr = program.Err();
        return status;
    }

    std::vector<std::string> Requests(const char* inMethod)
    {
        std::vector<std::string> found;
        for (const std::string& request : Site().Requests())
            if (request.rfind(inMethod, 0) == 0)
                found.push_back(request.substr(std::strlen(inMethod) + 1));
        return found;
    }

    // The files of the download folder, a dynamic page's UUID name as "UUID".
    std::vector<std::string> SavedFiles()
    {
        std::vector<std::string> files;
        for (const std::string& name : FilesUnder(DownloadFolder()))
            files.push_back(testing_support::WithoutUUIDs(name));
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string PortFolder() { return "127.0.0.1/" + std::to_string(Site().Port()) + "/"; }

    std::string mOut;
    std::string mErr;
};
} // namespace

TEST_F(QuillfinGrabTest, GrabsTheSiteIntoTheDownloadFolder)
{
    ServeSite();
    WriteConfiguration("Site", [](CConfiguration&) {});
    Site().ClearRequests();
    ASSERT_EQ(Grab("Site"), 0) << mErr;

    // One GET per page, none for the other host.
    std::vector<std::string> gets = Requests("GET");
    std::sort(gets.begin(), gets.end());
    EXPECT_EQ(gets, (std::vector<std::string>{"/", "/about", "/abs.html", "/deep.html", "/folder/",
                                              "/folder/sub/page.html", "/fresh.html", "/img/bg.png",
                                              "/list.php?page=2", "/new.html", "/old.html", "/style.css",
                                              "/wait.html"}));
    // HEADs: the start URL's, and the suffix-less link's for its type.
    const std::vector<std::string> heads = Requests("HEAD");
    EXPECT_NE(std::find(heads.begin(), heads.end(), "/"), heads.end());
    EXPECT_NE(std::find(heads.begin(), heads.end(), "/about"), heads.end());
    EXPECT_EQ(std::find(heads.begin(), heads.end(), "/offsite.html"), heads.end());

    const std::string port = PortFolder();
    const std::string cookieFile = "127.0.0.1-" + std::to_string(Site().Port()) + ".cookies.plist";
    // A redirected or refreshed page is saved under its own name and the one asked for.
    EXPECT_EQ(SavedFiles(),
              (std::vector<std::string>{cookieFile, port + "Index.html", port + "UUID.html",
                                        port + "about.html", port + "abs.html", port + "deep.html",
                                        port + "folder/Index.html", port + "folder/sub/page.html",
                                        port + "fresh.html", port + "img/bg.png", port + "new.html",
                                        port + "old.html", port + "style.css", port + "wait.html"}));

    // Every saved link resolves on disk.
    const std::filesystem::path checkFolder = mSandbox.Root() / "check";
    std::filesystem::create_directories(checkFolder);
    std::string report;
    EXPECT_EQ(testing_support::CheckSavedLinks(QUILLFIN_CHECK_LINKS, DownloadFolder(),
                                               checkFolder / "report.txt", &report),
              0)
        << report;

    // The server's Last-Modified is each saved file's time.
    for (const char* name : {"Index.html", "deep.html", "img/bg.png", "style.css"})
    {
        SCOPED_TRACE(name);
        struct stat info = {};
        ASSERT_EQ(::stat((DownloadFolder() / (port + name)).c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, kModified);
    }
    const std::string cookies = testing_support::FileText(DownloadFolder() / cookieFile);
    EXPECT_NE(cookies.find("session"), std::string::npos);
    EXPECT_NE(cookies.find("abc"), std::string::npos);
    EXPECT_NE(mOut.find("Files saved in " + DownloadFolder().string()), std::string::npos) << mOut;
}

TEST_F(QuillfinGrabTest, TheConfigurationsDepthsLimitTheGrab)
{
    ServeSite();
    struct Case
    {
        const char* name;
        SInt32 linkDepth;
        SInt32 directoryDepth;
        std::vector<std::string> gets;
    };
    const Case kCases[] = {
        {"LinkDepth1", 1, 99, {"/"}},
        {"LinkDepth2",
         2,
         99,
         {"/", "/about", "/abs.html", "/folder/", "/folder/sub/page.html", "/fresh.html", "/list.php?page=2",
          "/new.html", "/old.html", "/style.css", "/wait.html"}},
        {"DirectoryDepth0",
         99,
         0,
         {"/", "/about", "/abs.html", "/fresh.html", "/list.php?page=2", "/new.html", "/old.html",
          "/style.css", "/wait.html"}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        WriteConfiguration(test.name,
                           [&](CConfiguration& ioConfiguration)
                           {
                               ioConfiguration.linkDepth = test.linkDepth;
                               ioConfiguration.directoryDepth = test.directoryDepth;
                           });
        Site().ClearRequests();
        ASSERT_EQ(Grab(test.name), 0) << mErr;
        std::vector<std::string> gets = Requests("GET");
        std::sort(gets.begin(), gets.end());
        EXPECT_EQ(gets, test.gets);
    }
}

TEST_F(QuillfinGrabTest, CtrlCStopsTheCrawlAndStillWritesItsOutputs)
{
    ServeSite();
    Site().Add({"/folder/",
                "<a href=\"/slow?delay=60\">slow</a> <a href=\"sub/page.html\">page</a>",
                200,
                {{"Content-Type", "text/html"}}});
    WriteConfiguration("Site", [](CConfiguration&) {});
    testing_support::QuillfinProgram program({"--configuration", "Site", "--grab", URL("/")},
                                             mSandbox.Root());
    ASSERT_TRUE(YieldUntil(
        [&]
        {
            const auto requests = Site().Requests();
            return std::find(requests.begin(), requests.end(), "GET /slow?delay=60") != requests.end();
        },
        std::chrono::seconds(60)));
    program.Interrupt();
    const int status = program.Wait(std::chrono::seconds(20));
    EXPECT_EQ(status, 1) << program.Err();
    EXPECT_NE(program.Err().find("stopped"), std::string::npos) << program.Err();
    const auto requests = Site().Requests();
    // The page queued after the slow one on its level is not fetched.
    EXPECT_EQ(std::find(requests.begin(), requests.end(), "GET /list.php?page=3"), requests.end())
        << testing::PrintToString(requests);
    EXPECT_TRUE(std::filesystem::exists(DownloadFolder() /
                                        ("127.0.0.1-" + std::to_string(Site().Port()) + ".cookies.plist")));
    EXPECT_TRUE(std::filesystem::exists(DownloadFolder() / (PortFolder() + "Index.html")));
}

TEST_F(QuillfinGrabTest, BadStartsSayWhyAndHelpListsTheOptions)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        const char* text; // in stdout for status 0, else in stderr
    };
    const Case kCases[] = {
        {{"--help"}, 0, "--grab URL"},
        // No arguments start the desktop application, which needs a display.
        {{}, 2, "quillfin --grab URL"},
        {{"--stay-in-folder"}, 2, "no URL to grab"},
        {{"--grab"}, 2, "--grab needs a value"},
        {{"--grab", "http://127.0.0.1:1/", "--bogus"}, 2, "unknown option --bogus"},
        {{"--grab", "http://127.0.0.1:1/", "--media", "sound"}, 2, "--media takes"},
        // One window is either the media window or a download-one-page one.
        {{"--grab", "http://127.0.0.1:1/", "--one-page", "--media", "pdf"}, 2, "cannot be combined"},
        {{"--grab", "http://127.0.0.1:1/", "--media", "pdf", "--one-page"}, 2, "cannot be combined"},
        {{"--configuration", "No Such One", "--grab", "http://127.0.0.1:1/"}, 2, "no configuration named"},
    };
    // Never the display or the session bus of whoever runs the tests.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(testing::PrintToString(test.arguments));
        testing_support::QuillfinProgram program(test.arguments, mSandbox.Root());
        EXPECT_EQ(program.Wait(std::chrono::seconds(30)), test.status);
        const std::string text = test.status == 0 ? program.Out() : program.Err();
        EXPECT_NE(text.find(test.text), std::string::npos) << text;
    }
}

// The exit status tells whether every URL was fetched and saved; each URL that
// was not has its own status line on standard output, saying why in words.
TEST_F(QuillfinGrabTest, TheExitStatusSaysWhetherEveryURLWasFetchedAndSaved)
{
    const SitePage::Fields html{{"Content-Type", "text/html"}};
    Serve({{"/", "<a href=\"a.html\">a</a>", 200, html},
           {"/a.html", "<p>a</p>", 200, html},
           {"/faulty/",
            "<a href=\"../a.html\">a</a> <a href=\"gone.html\">gone</a> <a href=\"/status/500\">500</a>", 200,
            html}});
    WriteConfiguration("Site", [](CConfiguration&) {});
    const std::string port = std::to_string(Site().Port());
    struct Case
    {
        const char* name;
        std::string url;
        int status;
        std::vector<std::string> out; // status lines, in this order
        std::string err;
    };
    const Case kCases[] = {
        {"every URL saved", URL("/"), 0, {"Done. Elapsed time = "}, ""},
        {"two URLs failed",
         URL("/faulty/"),
         3,
         {"Could not fetch " + URL("/faulty/gone.html") + ": the server answered 404 Not Found.",
          "Could not fetch " + URL("/status/500") + ": the server answered 500 Internal Server Error.",
          "Done, but 2 URLs failed. Elapsed time = "},
         "quillfin: 2 URLs could not be fetched or saved"},
        {"the start page is missing",
         URL("/missing.html"),
         2,
         {"Could not fetch " + URL("/missing.html") + ": the server answered 404 Not Found.",
          "Failed: nothing was saved, 1 URL failed."},
         "quillfin: Could not fetch " + URL("/missing.html") + ": the server answered 404 Not Found."},
        {"nothing listens",
         "http://127.0.0.1:1/",
         2,
         {"Could not fetch http://127.0.0.1:1/: could not connect"},
         "quillfin: Could not fetch http://127.0.0.1:1/: could not connect to the server"},
        {"an ftp URL", "ftp://127.0.0.1:" + port + "/", 2, {}, "Only http and https URLs are fetched"},
        {"a file URL", "file:///x", 2, {}, "Only http and https URLs are fetched"},
        {"a host without a scheme", "127.0.0.1:" + port + "/a.html", 0, {"Done. Elapsed time = "}, ""},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        testing_support::QuillfinProgram program({"--configuration", "Site", "--grab", test.url},
                                                 mSandbox.Root());
        EXPECT_EQ(program.Wait(std::chrono::seconds(60)), test.status) << program.Err();
        const std::string out = program.Out();
        std::size_t at = 0;
        for (const std::string& line : test.out)
        {
            const std::size_t found = out.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n---\n" << out;
            if (found != std::string::npos)
                at = found + line.size();
        }
        if (test.err.empty())
        {
            EXPECT_EQ(program.Err().find("quillfin: "), std::string::npos) << program.Err();
        }
        else
        {
            EXPECT_NE(program.Err().find(test.err), std::string::npos) << program.Err();
        }
        // No file: URL is ever taken for a host named "file".
        EXPECT_EQ((out + program.Err()).find("http://file"), std::string::npos);
        // A grab that saved nothing names no folder of saved files.
        if (test.status == 2)
        {
            EXPECT_EQ(out.find("Files saved in"), std::string::npos) << out;
        }
    }
}

// A download folder nothing can be written in fails at once (a read-only file
// system: the superuser's writes fail there too).
TEST_F(QuillfinGrabTest, AReadOnlyDownloadFolderCannotStart)
{
    testing_support::ScopedTmpfs disk(mSandbox.Root() / "readonly", 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    Serve({{"/", "<p>start</p>", 200, {{"Content-Type", "text/html"}}}});
    const std::filesystem::path folder = disk.Folder() / "downloads";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(disk.MakeReadOnly()) << disk.Reason();
    WriteConfiguration("ReadOnly",
                       [&](CConfiguration& ioConfiguration)
                       {
                           ioConfiguration.localPath.Assign(folder.c_str());
                           ioConfiguration.misc.logFolder.Assign(folder.c_str());
                       });
    Site().ClearRequests();
    EXPECT_EQ(Grab("ReadOnly"), 2) << mErr;
    EXPECT_NE(mErr.find("cannot be written: Read-only file system"), std::string::npos) << mErr;
    EXPECT_EQ(Site().Requests(), std::vector<std::string>{});
    EXPECT_EQ(mOut.find("Done"), std::string::npos) << mOut;
}

// FIFOs planted at the cookie file's name and at a page's name hold nothing up:
// the grab reads neither, replaces both with its own files and ends as usual.
TEST_F(QuillfinGrabTest, PlantedFIFOsNeitherHangTheGrabNorAreRead)
{
    Serve({{"/",
            "<a href=\"a.html\">a</a>",
            200,
            {{"Content-Type", "text/html"}, {"Set-Cookie", "s=1; Max-Age=60"}}},
           {"/a.html", "<p>a</p>", 200, {{"Content-Type", "text/html"}}}});
    WriteConfiguration("Site", [](CConfiguration& ioConfiguration) { ioConfiguration.useCookies = true; });
    const std::filesystem::path cookies =
        DownloadFolder() / ("127.0.0.1-" + std::to_string(Site().Port()) + ".cookies.plist");
    const std::filesystem::path page = DownloadFolder() / (PortFolder() + "a.html");
    std::filesystem::create_directories(page.parent_path());
    for (const std::filesystem::path& fifo : {cookies, page})
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Grab("Site"), 0) << mErr;
    for (const std::filesystem::path& file : {cookies, page})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) << file;
    EXPECT_EQ(testing_support::FileText(page), "<p>a</p>");
}
