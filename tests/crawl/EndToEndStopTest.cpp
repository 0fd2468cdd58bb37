// A stop in the middle of a level of a whole crawl by the crawl thread: the
// fetch in flight is given up however far it got (the body trickling in, a large
// body already spilling into the download folder, a server that never answers),
// the rest of the level is left alone, the outputs are still written with what
// was gathered, the window says "Aborted", and nothing half-written stays behind.

#include "CSiteIteratorThread.h"

#include "CConfiguration.h"
#include "Folders.h"
#include "LThreadEvent.h"
#include "ThreadManager.h"

#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::FileText;

namespace
{
class EndToEndStopTest : public testing_support::EndToEndFixture
{
protected:
    EndToEndStopTest()
    {
        mConfiguration.useCookies = true;
        mConfiguration.misc.generateSiteMap = true;
        mConfiguration.misc.extractEmailAddresses = true;
        // No HEAD for a link's type: the silent server is met by the GET alone.
        mConfiguration.checkForRedirection = false;
    }

    bool Requested(const std::string& inTarget)
    {
        const std::vector<std::string> gets = Gets();
        return std::find(gets.begin(), gets.end(), inTarget) != gets.end();
    }

    // Hidden or temporary files anywhere under inFolder: what a transfer or a
    // save in progress keeps until it ends.
    static std::vector<std::string> Leftovers(const std::filesystem::path& inFolder)
    {
        std::vector<std::string> found;
        for (const std::string& name : FilesUnder(inFolder))
        {
            const std::string leaf = std::filesystem::path(name).filename().string();
            if (leaf.front() == '.' || leaf.rfind("body-", 0) == 0 ||
                leaf.find("quillfin") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    std::string Output(const char* inSuffix)
    {
        return FileText(DownloadFolder() / ("127.0.0.1-" + std::to_string(Site().Port()) + inSuffix));
    }
};
} // namespace

TEST_F(EndToEndStopTest, AStopDuringALevelWritesTheOutputsAndLeavesNothingHalfWritten)
{
    struct Case
    {
        const char* name;
        std::string link; // the page of level 1 in flight when the stop comes
        bool spills;      // the stop comes once its body spills into the download folder
    };
    const Case kCases[] = {
        {"a body trickling in", "/trickle?chunks=600&size=100&pause=0.1", false},
        {"a large body spilling into the download folder",
         "/big?size=" + std::to_string(100 * 1024 * 1024) + "&stall_at=" + std::to_string(70 * 1024 * 1024) +
             "&stall=60",
         true},
        {"a server that never answers", "/hang", false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(DownloadFolder());
        mWindow.mCalls.clear();
        mWindow.mAbortedByUser = false;
        Serve({{"/",
                "<html><head><title>Home</title></head><body><a href=\"a.html\">a</a> <a href=\"" +
                    test.link + "\">in flight</a> <a href=\"mailto:ann@example.com\">Ann</a></body></html>",
                200,
                {{"Content-Type", "text/html"}, {"Set-Cookie", "sid=abc123; Max-Age=3600"}}},
               {"/a.html", "<a href=\"b.html\">b</a>"},
               {"/b.html", "b"}});

        LThreadEvent ended;
        auto* thread =
            new CSiteIteratorThread(mWindow, mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
        thread->SetEndEvent(&ended);
        Site().ClearRequests();
        thread->Resume();
        ASSERT_TRUE(YieldUntil(
            [&]
            {
                if (!Requested(test.link))
                    return false;
                if (!test.spills)
                    return true;
                for (const auto& entry : std::filesystem::directory_iterator(DownloadFolder()))
                    if (entry.path().filename().string().rfind(".quillfin-body-", 0) == 0)
                        return true;
                return false;
            },
            std::chrono::seconds(60)))
            << testing::PrintToString(Gets());
        const auto stopped = std::chrono::steady_clock::now();
        mWindow.mAbortedByUser = true; // as the window's Stop does
        thread->StopCrawl(false);
        ASSERT_TRUE(ended.Wait(std::chrono::seconds(20)));
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));

        // The next level is never asked for.
        EXPECT_FALSE(Requested("/b.html"));
        EXPECT_EQ(Calls("SetStatus: Aborted. Elapsed time = ").size(), 1u);
        EXPECT_TRUE(Calls("SetStatus: Done.").empty());
        EXPECT_EQ(Calls("ShowCrawlEnded").size(), 1u);

        // What came whole is saved; nothing of the page in flight, no temporary file.
        EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"Index.html", "a.html"}));
        EXPECT_EQ(Leftovers(DownloadFolder()), std::vector<std::string>{});
        EXPECT_EQ(Leftovers(FolderPath(kTemporaryFolderType)), std::vector<std::string>{});

        // The outputs tell what was gathered before the stop.
        const std::string map = Output(".sitemap.html");
        EXPECT_NE(map.find("<A HREF=\"" + URL("/") + "\">Home</A>"), std::string::npos) << map;
        EXPECT_NE(map.find("<A HREF=\"" + URL("/a.html") + "\">"), std::string::npos) << map;
        EXPECT_EQ(map.find(URL("/b.html")), std::string::npos) << map;
        EXPECT_EQ(Output(".email.txt"), "Ann\tann@example.com\r");
        EXPECT_NE(Output(".cookies.plist").find("abc123"), std::string::npos);
    }
}
