// `quillfin --grab` interrupted while the server trickles a page to it: one
// Ctrl-C stops the crawl, which still writes its outputs; a second one quits at
// once. Either way the program ends well within the ten seconds a quit gives
// its threads, with an aborted exit status and no half-written file.

#include "CConfiguration.h"
#include "CTextBuffer.h"
#include "ConfigurationFiles.h"
#include "StartUpSettings.h"
#include "ThreadManager.h"

#include "CrawlFixture.h"
#include "QuillfinProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
class EndToEndQuitTest : public testing_support::CrawlFixture
{
protected:
    EndToEndQuitTest() { FillStartUpSettings(); }

    // A configuration file of that name: the defaults with the sandbox's download folder.
    void WriteConfiguration(const char* inName)
    {
        CConfiguration configuration;
        configuration.localPath.Assign(DownloadFolder().c_str());
        configuration.misc.logFolder.Assign(DownloadFolder().c_str());
        configuration.misc.generateSiteMap = true;
        CTextBuffer text("", 1024);
        configuration.WriteText(text);
        FSRef file;
        ASSERT_EQ(GetConfigurationFile(inName, file), noErr);
        std::ofstream(file.mPath, std::ios::binary | std::ios::trunc) << text.View();
    }

    bool Requested(const std::string& inRequest)
    {
        const auto requests = Site().Requests();
        return std::find(requests.begin(), requests.end(), inRequest) != requests.end();
    }

    // Hidden or temporary files anywhere in the download folder.
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> found;
        for (const std::string& name : FilesUnder(DownloadFolder()))
        {
            const std::string leaf = std::filesystem::path(name).filename().string();
            if (leaf.front() == '.' || leaf.find("quillfin") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }
};
} // namespace

TEST_F(EndToEndQuitTest, CtrlCWhileAPageTricklesEndsTheProgramInTime)
{
    // A page that comes a hundred bytes at a time for a minute, then one more page.
    const std::string trickle = "/trickle?chunks=600&size=100&pause=0.1";
    Serve({{"/",
            "<a href=\"" + trickle + "\">slow</a> <a href=\"after.html\">after</a>",
            200,
            {{"Content-Type", "text/html"}}},
           {"/after.html", "<a href=\"next.html\">next</a>"},
           {"/next.html", "next"}});
    WriteConfiguration("Site");
    struct Case
    {
        const char* name;
        int interrupts;
        int status;
        const char* says; // on standard error
        bool outputs;     // the site map is written
    };
    const Case kCases[] = {
        {"stop", 1, 1, "stopped before its end", true},
        {"quit", 2, 130, "quillfin: quit", false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        DownloadFolder();
        Site().ClearRequests();
        testing_support::QuillfinProgram program({"--configuration", "Site", "--grab", URL("/")},
                                                 mSandbox.Root());
        // The trickle may be asked for while the page before it, fetched ahead, is
        // still being saved: interrupt once that page is on disk.
        const std::filesystem::path after =
            DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port()) / "after.html";
        ASSERT_TRUE(YieldUntil([&] { return Requested("GET " + trickle) && std::filesystem::exists(after); },
                               std::chrono::seconds(60)));
        const auto interrupted = std::chrono::steady_clock::now();
        for (int i = 0; i < test.interrupts; ++i)
            program.Interrupt();
        const int status = program.Wait(std::chrono::seconds(20));
        const auto took = std::chrono::steady_clock::now() - interrupted;
        EXPECT_EQ(status, test.status) << program.Err();
        EXPECT_LT(took, std::chrono::seconds(10));
        EXPECT_NE(program.Err().find(test.says), std::string::npos) << program.Err();
        // Nothing after the page in flight, nothing of it on disk.
        EXPECT_FALSE(Requested("GET /next.html"));
        // Dynamic pages go last on their level: the page in flight is its last.
        EXPECT_EQ(FilesUnder(DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port())),
                  (std::vector<std::string>{"Index.html", "after.html"}));
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        EXPECT_EQ(std::filesystem::exists(DownloadFolder() /
                                          ("127.0.0.1-" + std::to_string(Site().Port()) + ".sitemap.html")),
                  test.outputs);
    }
}
