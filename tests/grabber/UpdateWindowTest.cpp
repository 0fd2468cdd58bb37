// The update window and its walk without a display, against the HTTP test
// server: a 200 answer replaces a saved file, a 404, an empty answer, a non-web
// address and a file without a comment leave theirs, folders are walked and symbolic links
// left alone, logins stay out of the log, and Stop ends the walk after the
// file in hand.

#include "CThread.h"
#include "CUpdateIterator.h"
#include "CUpdateIteratorWindow.h"
#include "FileReferences.h"
#include "LApplication.h"
#include "LPushButton.h"
#include "LWindow.h"
#include "RegisterClasses.h"
#include "ThreadManager.h"
#include "WindowResources.h"

#include "FileText.h"
#include "HttpTestServer.h"
#include "ScopedAppGlobals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// Runs the update window against a local HTTP server and a fresh sandbox folder. A test saves
// files whose Finder comment holds the URL to fetch, hands the folder to the window and starts the
// walk. The walk advances while the test yields, and a null iterator marks its end. Results are
// then read from two places: the files on disk and the window's log text. The folder must be set
// before Start, and the window is destroyed while the server and the globals still exist.
class UpdateWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Classes and resources go in first, because the window is then built from its resource
        // ID.
        RegisterClasses();
        InstallWindowResources();
        mFolder = mSandbox.Root() / "saved";
        fs::create_directories(mFolder);
        mWindow.reset(CreateWindowOrThrow<CUpdateIteratorWindow>(CUpdateIteratorWindow::kResourceID, nullptr,
                                                                 "UpdateWindowTest"));
    }
    void TearDown() override { mWindow.reset(); }

    // A saved file: its text and, unless null, the URL in its comment.
    void Save(const std::string& inName, const std::string& inText, const char* inURL)
    {
        const fs::path path = mFolder / inName;
        // Creates missing parents, so a name such as "sub/inner.html" also makes the folder the
        // walk has to descend into.
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the comment is attached.
        std::ofstream(path, std::ios::binary) << inText;
        if (inURL)
        {
            ASSERT_EQ(SetFinderComment(FSRef{path.string()}, inURL), noErr);
        }
    }
    bool Enabled(PaneIDT inButton) { return mWindow->FindPaneByIDAs<LPushButton>(inButton)->IsEnabled(); }
    void Walk()
    {
        mWindow->SetFolder(mFolder.string());
        mWindow->Start();
        // A failed ASSERT returns from this helper only; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(YieldUntil([&] { return mWindow->GetIterator() == nullptr; }, 60s));
    }
    // The log's lines (its line ends are CRs).
    std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        std::string line;
        // A line counts once its CR has arrived: "a\r\rb" gives "a" and "", and the unfinished "b"
        // is dropped. The exchange hands over the line and empties it for the next one.
        for (const char c : mWindow->GetLogText())
            if (c == '\r')
                lines.push_back(std::exchange(line, {}));
            else
                line += c;
        return lines;
    }

    testing_support::Sandbox mSandbox;
    testing_support::ScopedAppGlobals mGlobals;
    testing_support::HttpTestServer mServer;
    fs::path mFolder;
    std::unique_ptr<CUpdateIteratorWindow> mWindow;
};

std::string Bullet(const std::string& inName)
{
    // Byte 0xA5 is the bullet in Mac Roman, so the log is compared as raw bytes and not as UTF-8.
    return std::string(1, char(0xA5)) + " " + inName;
}
} // namespace

TEST_F(UpdateWindow, OnlyAWholeAnswerReplacesASavedFile)
{
    // Nothing to start before a folder is chosen, and a path that is no folder
    // is not taken.
    EXPECT_FALSE(Enabled(CUpdateIteratorWindow::kStartButtonID));
    EXPECT_FALSE(Enabled(CUpdateIteratorWindow::kStopButtonID));
    mWindow->SetFolder((mSandbox.Root() / "missing").string());
    EXPECT_FALSE(Enabled(CUpdateIteratorWindow::kStartButtonID));

    const std::string fresh = mServer.URL("/respond?status=200&body=fresh");
    const std::string withLogin =
        "http://joe:secret@" + mServer.URL("/respond?status=200&body=again").substr(7);
    Save("a-page.html", "old page", fresh.c_str());
    Save("b-gone.html", "old gone", mServer.URL("/status/404").c_str());
    Save("c-local.txt", "old local", "file:///etc/hostname");
    Save("d-empty.html", "old empty", mServer.URL("/empty").c_str());
    Save("e-plain.txt", "no comment", nullptr);
    Save("f-login.html", "old login", withLogin.c_str());
    Save("sub/inner.html", "old inner", fresh.c_str());
    fs::create_symlink(mFolder / "a-page.html", mFolder / "g-link.html");

    Walk();
    EXPECT_EQ(testing_support::FileText(mFolder / "a-page.html"), "fresh");
    EXPECT_EQ(testing_support::FileText(mFolder / "sub/inner.html"), "fresh");
    EXPECT_EQ(testing_support::FileText(mFolder / "f-login.html"), "again");
    EXPECT_EQ(testing_support::FileText(mFolder / "b-gone.html"), "old gone");
    EXPECT_EQ(testing_support::FileText(mFolder / "c-local.txt"), "old local");
    EXPECT_EQ(testing_support::FileText(mFolder / "d-empty.html"), "old empty");
    EXPECT_EQ(testing_support::FileText(mFolder / "e-plain.txt"), "no comment");
    // The link's target was itself rewritten, so its text proves nothing here; what counts is that
    // the link was not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(mFolder / "g-link.html"));
    // The replaced file keeps its URL for the next time.
    std::string comment;
    EXPECT_EQ(GetFinderCommentText(FSRef{(mFolder / "a-page.html").string()}, comment), noErr);
    EXPECT_EQ(comment, fresh);

    const std::vector<std::string> lines = LogLines();
    // Finds the run as consecutive lines anywhere in the log, so the checks don't depend on the
    // order in which the folder is walked. A trailing "" demands the blank line that closes an
    // entry.
    const auto has = [&](const std::vector<std::string>& inRun)
    { return std::search(lines.begin(), lines.end(), inRun.begin(), inRun.end()) != lines.end(); };
    EXPECT_TRUE(has({Bullet("a-page.html"), "URL = " + fresh, "grabbing...", "saving...", ""}));
    EXPECT_TRUE(has({Bullet("b-gone.html"), "URL = " + mServer.URL("/status/404"), "grabbing...",
                     "The url could not be grabbed.", ""}));
    EXPECT_TRUE(has({Bullet("c-local.txt"), "URL = file:///etc/hostname", "grabbing...",
                     "The url could not be grabbed.", ""}));
    // A file without a comment has no address to grab.
    EXPECT_TRUE(has({Bullet("e-plain.txt"), "URL = ", "grabbing...", "The url could not be grabbed.", ""}));
    EXPECT_TRUE(has({Bullet("sub"), Bullet("inner.html")}) || has({Bullet("inner.html")}));
    EXPECT_TRUE(has({Bullet("g-link.html")}));
    // The file was replaced with "again" above, so its address was really used, yet neither part
    // of the login may show up in the log.
    EXPECT_EQ(mWindow->GetLogText().find("secret"), std::string::npos);
    EXPECT_EQ(mWindow->GetLogText().find("joe"), std::string::npos);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Done.");
    // The walk's end leaves the buttons as they are.
    EXPECT_FALSE(mWindow->IsWalking());
    EXPECT_FALSE(Enabled(CUpdateIteratorWindow::kStartButtonID));
    EXPECT_TRUE(Enabled(CUpdateIteratorWindow::kStopButtonID));
    // Stop is called here with no walk running; it is what turns Start back on and Stop off.
    mWindow->Stop();
    EXPECT_TRUE(Enabled(CUpdateIteratorWindow::kStartButtonID));
    EXPECT_FALSE(Enabled(CUpdateIteratorWindow::kStopButtonID));
}

TEST_F(UpdateWindow, StopEndsTheWalkAfterTheFileInHand)
{
    // Twelve answers delayed by 0.3 s each take about 3.6 s one after another, which leaves ample
    // time to stop midway.
    const std::string slow = mServer.URL("/slow?delay=0.3&body=new");
    for (int i = 0; i < 12; ++i)
        Save("file" + std::to_string(10 + i) + ".html", "old", slow.c_str());
    mWindow->SetFolder(mFolder.string());
    mWindow->Start();
    EXPECT_TRUE(mWindow->IsWalking());
    // "saving..." shows that an answer has arrived, which is why at least one file must turn out
    // replaced below.
    ASSERT_TRUE(
        YieldUntil([&] { return mWindow->GetLogText().find("saving...") != std::string::npos; }, 30s));
    mWindow->Stop();
    // Checked without yielding first: the walk has to be over by the time Stop returns.
    EXPECT_EQ(mWindow->GetIterator(), nullptr);
    EXPECT_FALSE(mWindow->IsWalking());
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Done.");
    int replaced = 0;
    // Adds 1 for each file that now reads "new"; the others must still hold "old", so a count of
    // 12 would mean that Stop had no effect.
    for (const auto& entry : fs::directory_iterator(mFolder))
        replaced += testing_support::FileText(entry.path()) == "new";
    EXPECT_GE(replaced, 1);
    EXPECT_LT(replaced, 12);
}

TEST_F(UpdateWindow, ClosingTheWindowDuringAWalkWaitsForIt)
{
    const std::string slow = mServer.URL("/slow?delay=0.2&body=new");
    for (int i = 0; i < 5; ++i)
        Save("file" + std::to_string(i) + ".html", "old", slow.c_str());
    mWindow->SetFolder(mFolder.string());
    mWindow->Start();
    // Waits until a request is under way, so that the window closes in the middle of a file.
    ASSERT_TRUE(
        YieldUntil([&] { return mWindow->GetLogText().find("grabbing...") != std::string::npos; }, 30s));
    mWindow.reset(); // must not leave a walk writing into a deleted window
    // The thread list is shared by the whole process, so a walk thread outliving its window would
    // keep the count above zero.
    EXPECT_TRUE(YieldUntil([] { return CThread::sThreadList.Count() == 0; }, 30s));
}
