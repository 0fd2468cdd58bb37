/*
 * Runs whole batch downloads against a local HTTP server and checks both the files they leave and
 * what the run reports. A test hands a list of URLs, the settings and a listener to a download
 * thread, resumes it, and yields until the listener has heard the end of the run. The listener
 * keeps the rows, codes and summary, so the assertions read them only after that. Each test works
 * in its own sandbox, with one folder that the server serves and another that the run writes to.
 */
#include "BatchFiles.h"
#include "BatchNames.h"
#include "CBatchDownloadThread.h"
#include "ThreadManager.h"

#include "HttpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/xattr.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
class RecordingListener : public CBatchRunListener
{
public:
    // The name is worked out from the URL, which is why the tests can expect "/dir/b.html" to
    // arrive as "b.html".
    std::string MakeRunFileName(const std::string& inURL, std::size_t inPosition) override
    {
        return batch_names::MakeFileName(inURL, inPosition, batch_names::SNaming{1, false});
    }
    void EntryStarted(std::size_t inPosition, std::size_t inRow) override
    {
        mStarted.push_back(inRow);
        // The callback is optional: calling an empty std::function would throw
        // std::bad_function_call.
        if (mOnStart)
            mOnStart(inPosition);
    }
    void EntryFinished(std::size_t, std::size_t inRow, long inCode) override
    {
        mCodes.emplace_back(inRow, inCode);
    }
    void RunEnded(const SBatchRunSummary& inSummary) override
    {
        mSummary = inSummary;
        // Set after the summary, because the tests wait for this flag and then read the summary.
        mEnded = true;
    }

    std::vector<std::size_t> mStarted;
    // Row and code of each finished entry, in the order they finished. The code is the HTTP
    // status, or 0 when there was no answer, as for a refused connection or a skipped name.
    std::vector<std::pair<std::size_t, long>> mCodes;
    SBatchRunSummary mSummary;
    bool mEnded = false;
    std::function<void(std::size_t)> mOnStart;
};

class BatchRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSite = mSandbox.Root() / "site";
        mFolder = mSandbox.Root() / "downloads";
        fs::create_directories(mSite / "dir");
        fs::create_directories(mFolder);
        std::ofstream(mSite / "a.txt") << "alpha";
        std::ofstream(mSite / "dir" / "b.html") << "<html>beta</html>";
        mServer = std::make_unique<testing_support::HttpTestServer>(mSite);
    }

    // Runs the items to the end (at most 20 s) and returns what the listener heard.
    void Run(const std::vector<std::string>& inPaths, bool inRename = false,
             CBatchDownloadThread** outThread = nullptr)
    {
        std::vector<SBatchRunItem> items;
        // A path such as "/a.txt" becomes a URL on the test server; anything else goes in
        // unchanged, so a test can name another port or put a login in the URL.
        for (std::size_t i = 0; i < inPaths.size(); ++i)
            items.push_back({i, inPaths[i].starts_with("/") ? mServer->URL(inPaths[i]) : inPaths[i]});
        SBatchRunSettings settings;
        settings.mFolder = mFolder.string();
        settings.mRenameDuplicates = inRename;
        settings.mTimeout = 10;
        // Clears what an earlier run in the same test left. With the old mEnded still true the
        // wait below would end at once and the test would read stale results.
        mListener = RecordingListener();
        auto* thread = new CBatchDownloadThread(std::move(items), settings, mListener);
        if (outThread)
            *outThread = thread;
        thread->Resume();
        ASSERT_TRUE(YieldUntil([&] { return mListener.mEnded; }, 20s));
        // The thread deletes itself once Run returns.
        YieldUntil([] { return false; }, 50ms);
    }
    std::string Read(const std::string& inName) const
    {
        // A file that cannot be opened reads as an empty string, so comparing with the expected
        // text also shows that the file is there.
        std::ifstream in(mFolder / inName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t CountFiles() const
    {
        // Counts every entry directly in the folder, so a leftover partial file or one under an
        // unexpected name is noticed too.
        return std::size_t(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()));
    }

    // Declared before the server and so destroyed after it: the server's folder lies inside the
    // sandbox.
    testing_support::Sandbox mSandbox;
    fs::path mSite;
    fs::path mFolder;
    std::unique_ptr<testing_support::HttpTestServer> mServer;
    RecordingListener mListener;
};
} // namespace

TEST_F(BatchRun, SavesOnly200AnswersWithTheirSourceAndShowsEveryCode)
{
    // Four outcomes in one run: two files served, an HTTP error, and a connection to port 1 that
    // is refused. An entry that fails must not keep the next from starting.
    Run({"/a.txt", "/dir/b.html", "/status/404", "http://127.0.0.1:1/refused.txt"});
    EXPECT_EQ(mListener.mStarted, (std::vector<std::size_t>{0, 1, 2, 3}));
    ASSERT_EQ(mListener.mCodes.size(), 4u);
    EXPECT_EQ(mListener.mCodes[0].second, 200);
    EXPECT_EQ(mListener.mCodes[1].second, 200);
    EXPECT_EQ(mListener.mCodes[2].second, 404);
    EXPECT_EQ(mListener.mCodes[3].second, 0);
    EXPECT_EQ(Read("a.txt"), "alpha");
    EXPECT_EQ(Read("b.html"), "<html>beta</html>");
    // "404" is the last part of that URL's path, the name its error page would have been saved
    // under.
    EXPECT_FALSE(fs::exists(mFolder / "404"));
    EXPECT_EQ(CountFiles(), 2u);
    char origin[512] = {};
    // getxattr gives a length and no terminating null, hence the string built from both. It gives
    // -1 where the attribute cannot be read, for instance on a file system without user
    // attributes, and the check is then left out.
    const ssize_t length =
        getxattr((mFolder / "a.txt").c_str(), "user.xdg.origin.url", origin, sizeof origin);
    if (length >= 0)
    {
        EXPECT_EQ(std::string(origin, std::size_t(length)), mServer->URL("/a.txt"));
    }
    EXPECT_EQ(mListener.mSummary.mSaved, 2);
    EXPECT_EQ(mListener.mSummary.mHTTPErrors, 1);
    EXPECT_EQ(mListener.mSummary.mFetchFailed, 1);
    EXPECT_NE(mListener.mSummary.Describe().find("1 could not be downloaded"), std::string::npos)
        << mListener.mSummary.Describe();
}

TEST_F(BatchRun, ExistingNamesAreSkippedUnlessDuplicatesAreRenamed)
{
    Run({"/a.txt"});
    ASSERT_EQ(Read("a.txt"), "alpha");
    // New content on the server tells a kept file ("alpha") from one fetched again ("changed").
    // The request count is reset as well, so that it covers the second run alone.
    std::ofstream(mSite / "a.txt") << "changed";
    mServer->ResetStats();
    Run({"/a.txt"});
    EXPECT_EQ(mListener.mCodes.at(0).second, 0);
    EXPECT_EQ(mListener.mSummary.mExisting, 1);
    EXPECT_EQ(Read("a.txt"), "alpha");
    EXPECT_EQ(mServer->GetStats().mRequests, 0) << "a skipped entry is not fetched";

    // With renaming on, the same URL is fetched and stored beside the first file: the folder goes
    // from one file to two, and "a.txt" keeps its old text.
    Run({"/a.txt"}, true);
    EXPECT_EQ(mListener.mCodes.at(0).second, 200);
    EXPECT_EQ(CountFiles(), 2u);
    EXPECT_EQ(Read("a.txt"), "alpha");
}

TEST_F(BatchRun, AURLsLoginIsUsedAndNotSaved)
{
    Run({"http://ann:pw@127.0.0.1:" + std::to_string(mServer->Port()) +
         "/auth/basic/a.txt?user=ann&password=pw"});
    EXPECT_EQ(mListener.mCodes.at(0).second, 200);
    // The saved name is the last part of the path; neither the login nor the query gets into it.
    EXPECT_EQ(Read("a.txt"), "alpha");
}

TEST_F(BatchRun, StoppingCancelsTheFetchAndWritesNothingForIt)
{
    CBatchDownloadThread* thread = nullptr;
    mListener.mOnStart = nullptr;
    // Built here and not through Run, which would wait for the end before the test could stop
    // anything. The first entry completes, the second hangs, and the third must not start.
    std::vector<SBatchRunItem> items = {
        {0, mServer->URL("/a.txt")}, {1, mServer->URL("/hang?limit=30")}, {2, mServer->URL("/dir/b.html")}};
    SBatchRunSettings settings;
    settings.mFolder = mFolder.string();
    // As long as the server's own hang limit, and well above the 8 seconds allowed below, so an
    // end within that time comes from the stop and not from a timeout.
    settings.mTimeout = 30;
    thread = new CBatchDownloadThread(std::move(items), settings, mListener);
    thread->Resume();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(YieldUntil([&] { return mListener.mStarted.size() == 2; }, 10s));
    YieldUntil([] { return false; }, 200ms); // the fetch of /hang is under way
    thread->RequestStop();
    ASSERT_TRUE(YieldUntil([&] { return mListener.mEnded; }, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
    EXPECT_TRUE(mListener.mSummary.mStopped);
    EXPECT_EQ(mListener.mStarted.size(), 2u) << "the run ends after the entry it was stopped in";
    // The one file is a.txt, finished before the stop; the cancelled fetch leaves not even a
    // partial file.
    EXPECT_EQ(CountFiles(), 1u);
    EXPECT_FALSE(fs::exists(mFolder / "b.html"));
}

TEST_F(BatchRun, AFolderThatCannotBeOpenedEndsTheRunAndSaysSo)
{
    std::vector<SBatchRunItem> items = {{0, mServer->URL("/a.txt")}};
    SBatchRunSettings settings;
    // This folder is never created, and the run has to end before it starts an entry instead of
    // creating it.
    settings.mFolder = (mSandbox.Root() / "missing").string();
    auto* thread = new CBatchDownloadThread(std::move(items), settings, mListener);
    thread->Resume();
    ASSERT_TRUE(YieldUntil([&] { return mListener.mEnded; }, 10s));
    EXPECT_TRUE(mListener.mSummary.mNoFolder);
    EXPECT_TRUE(mListener.mStarted.empty());
    EXPECT_NE(mListener.mSummary.Describe().find("could not be opened"), std::string::npos);
}

TEST_F(BatchRun, AThousandSmallFilesInOneRun)
{
    fs::create_directories(mSite / "many");
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i)
    {
        std::ofstream(mSite / "many" / ("f" + std::to_string(i) + ".txt")) << "file number " << i << "\n";
        paths.push_back("/many/f" + std::to_string(i) + ".txt");
    }
    const auto start = std::chrono::steady_clock::now();
    Run(paths);
    // The measured time includes the short wait at the end of Run. It is only reported: the limit
    // that can fail the test is the 20 seconds in Run.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
    std::printf("1000 files in %.2f s\n", seconds);
    EXPECT_EQ(mListener.mSummary.mSaved, 1000);
    EXPECT_EQ(CountFiles(), 1000u);
    EXPECT_EQ(Read("f999.txt"), "file number 999\n");
}
