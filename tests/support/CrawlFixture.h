#pragma once
// The crawl test fixture, for tests of fetching, crawling, grabbing and the
// application: a sandboxed home (HOME and every XDG_* inside a temporary folder),
// a scoped settings object in gAppGlobals, a crawl session, an observer that
// records what the fetch threads post and lends the session, and a site written
// from a table and served on 127.0.0.1 (TestSite.h). A crawl case is then data:
//
//   class MyCrawlTest : public testing_support::CrawlFixture {};
//   TEST_F(MyCrawlTest, FollowsLinks)
//   {
//       Serve({{"/", "<a href=\"a.html\">a</a>"}, {"/a.html", "a"}});
//       ... crawl URL("/") into DownloadFolder() ...
//       EXPECT_EQ(FilesUnder(DownloadFolder()), (std::vector<std::string>{...}));
//       EXPECT_EQ(Site().Requests(), (std::vector<std::string>{"GET /", "GET /a.html"}));
//   }

#include "CCrawlSession.h"
#include "CFetchObserver.h"
#include "ScopedAppGlobals.h"
#include "TestSite.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support
{
// An observer that records what the fetch threads post (under a lock: they post
// from their own POSIX threads) and lends a crawl session.
class RecordingFetchObserver : public CFetchObserver
{
public:
    struct Progress
    {
        SInt64 mTotal = 0;
        SInt64 mExpected = 0;
        SInt64 mRate = 0;
    };
    struct Record
    {
        std::vector<Progress> mProgress;
        std::vector<std::string> mResponses; // URL, a line end, then the response text
        std::vector<SInt64> mBlocks;         // byte counts of the blocks read; -1 at each end
    };

    void PostProgress(SInt64 inTotal, SInt64 inExpected, SInt64 inRate) override
    {
        std::lock_guard lock(mMutex);
        mRecord.mProgress.push_back({inTotal, inExpected, inRate});
    }
    void PostServerResponse(const char* inURL, const char* inResponseText) override
    {
        std::lock_guard lock(mMutex);
        mRecord.mResponses.push_back(std::string(inURL) + "\n" + inResponseText);
    }
    void PostBytesRead(SInt64 inCount) override
    {
        std::lock_guard lock(mMutex);
        mRecord.mBlocks.push_back(inCount);
    }
    bool WantsServerResponse() const override { return mWantsServerResponse; }
    CCrawlSession* GetCrawlSession() override { return mSession; }

    // A copy of what was posted so far.
    Record Snapshot() const
    {
        std::lock_guard lock(mMutex);
        return mRecord;
    }

    bool mWantsServerResponse = false;
    CCrawlSession* mSession = nullptr; // lent to the fetches; null: no crawl runs

private:
    mutable std::mutex mMutex;
    Record mRecord;
};

class CrawlFixture : public ::testing::Test
{
protected:
    static constexpr const char* kUserAgent = "Quillfin/Test (X11; Linux; en)";

    CrawlFixture()
    {
        mSettings->mUserAgent.Assign(kUserAgent);
        // A fixed starting point, whatever the preferences say.
        mSettings->mAutoRedirect = false;
        mObserver.mSession = &mSession;
    }

    // Writes the pages into the site and starts its server on the first call; the
    // session's start URL is then the site's root.
    TestSite& Serve(const std::vector<SitePage>& inPages = {})
    {
        if (!mSite)
        {
            mSite = std::make_unique<TestSite>(mSandbox.Root() / "site", inPages);
            mSession.SetStartURL(mSite->URL("/").c_str());
        }
        else
            mSite->Add(inPages);
        return *mSite;
    }
    TestSite& Site() { return Serve(); }
    std::string URL(std::string_view inPath) { return Serve().URL(inPath); }
    // The same server under another host name: another origin and cookie domain.
    std::string OtherHostURL(std::string_view inPath)
    {
        return "http://localhost:" + std::to_string(Serve().Port()) + std::string(inPath);
    }

    // A download folder inside the sandbox, made on first use.
    std::filesystem::path DownloadFolder()
    {
        const std::filesystem::path folder = mSandbox.Root() / "downloads";
        std::filesystem::create_directories(folder);
        return folder;
    }
    // Every file under inFolder as a path relative to it ("a/b.html"), sorted.
    static std::vector<std::string> FilesUnder(const std::filesystem::path& inFolder)
    {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(inFolder, error))
            if (entry.is_regular_file(error))
                files.push_back(std::filesystem::relative(entry.path(), inFolder).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    Sandbox mSandbox;           // first: the settings object reads and writes inside it
    ScopedAppGlobals mSettings; // the test's own gAppGlobals
    CCrawlSession mSession;     // cookies off, no login, no start URL until Serve
    RecordingFetchObserver mObserver;
    std::unique_ptr<TestSite> mSite;
};
} // namespace testing_support
