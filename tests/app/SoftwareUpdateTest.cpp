// The check for a new version and the archive's download: the version list read
// from fixtures (newer, same, damaged), then fetched from a local https server
// with a test certificate of its own, and the archive saved into a folder.

#include "SoftwareUpdate.h"

#include "CCleanupList.h"
#include "CThread.h"
#include "FileChooser.h"
#include "LApplication.h"
#include "LControl.h"
#include "LProgressBar.h"
#include "LTextEditView.h"
#include "LWindow.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "SoftwareUpdateWindows.h"
#include "StandardAlert.h"
#include "TextEncoding.h"
#include "ThreadManager.h"
#include "WindowResources.h"

#include "ChildProcess.h"
#include "FileText.h"
#include "HttpTestServer.h"
#include "ScopedAppGlobals.h"
#include "TestSupport.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
// Puts the entries into a whole list, behind another product whose version is 999. A parser that
// took the first CurrentVersion it met would report 999 instead of the version under Quillfin.
std::string VersionList(const std::string& inEntries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Other</key><dict><key>CurrentVersion</key><integer>999</integer></dict>"
           "<key>Quillfin</key><dict>" +
           inEntries + "</dict></dict></plist>\n";
}
const std::string kNotes = "<key>ReleaseNotesLocation</key><string>https://example.org/notes.html</string>";
const std::string kDownload =
    "<key>DownloadLocation</key><string>https://example.org/Quillfin.tar.gz</string>";
} // namespace

// The version has to be an integer and the notes' address has to be there; the download address
// may be missing and is then empty. A list that fails to parse leaves the info at version 0 with
// no download address, even where the entry held a good version such as 300.
TEST(VersionList, ParsedFromTheProductsEntry)
{
    const struct
    {
        const char* name;
        std::string bytes;
        bool parsed;
        SInt32 version;
        const char* download;
    } cases[] = {
        {"whole", VersionList("<key>CurrentVersion</key><integer>242</integer>" + kNotes + kDownload), true,
         242, "https://example.org/Quillfin.tar.gz"},
        {"without a download", VersionList("<key>CurrentVersion</key><integer>241</integer>" + kNotes), true,
         241, ""},
        {"without notes", VersionList("<key>CurrentVersion</key><integer>300</integer>" + kDownload), false,
         0, ""},
        {"version as text", VersionList("<key>CurrentVersion</key><string>242</string>" + kNotes), false, 0,
         ""},
        {"not a list", "<html>Not found</html>", false, 0, ""},
        {"cut short", VersionList("<key>CurrentVersion</key><integer>242</integer>" + kNotes).substr(0, 120),
         false, 0, ""},
    };
    // The list cut to 120 characters ends inside the other product's integer tag, before the
    // Quillfin entry begins.
    for (const auto& entry : cases)
    {
        CUpdateInfo info;
        EXPECT_EQ(ParseVersionList(info, entry.bytes), entry.parsed) << entry.name;
        EXPECT_EQ(info.mCurrentVersion, entry.version) << entry.name;
        EXPECT_EQ(info.mDownloadLocation, entry.download) << entry.name;
    }
    // The dots are dropped and the digits read as one number, so "2.4.1" becomes 241 and can be
    // compared with the integer in the list. Without digits the result is 0.
    EXPECT_EQ(DotlessVersion("2.4.1"), 241);
    EXPECT_EQ(DotlessVersion("3"), 3);
    EXPECT_EQ(DotlessVersion(""), 0);
}

// Serves a folder of the sandbox over https with a certificate made anew for each test, and points
// the version check at it. Members are destroyed in reverse order, so the server goes before the
// sandbox that holds its files.
class UpdateOverTLS : public testing::Test
{
protected:
    // The order matters: the certificate and key must exist before the server starts, and the
    // server must be up before its address can go into the preference. A failed assertion here
    // makes googletest skip the test's body.
    void SetUp() override
    {
        mSite = mSandbox.Root() / "site";
        fs::create_directories(mSite);
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement. The tests rely on this when they rewrite the list and fetch it on the next
        // line.
        std::ofstream(mSite / "ProductVersions.plist")
            << VersionList("<key>CurrentVersion</key><integer>242</integer>" + kNotes + kDownload);
        std::ofstream(mSite / "Quillfin.tar.gz", std::ios::binary) << "archive bytes";
        const fs::path key = mSandbox.Root() / "key.pem";
        mCertificate = mSandbox.Root() / "cert.pem";
        ASSERT_EQ(testing_support::RunChild(
                      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1", "-keyout", key.string(), "-out", mCertificate.string()},
                      {.mStderr = testing_support::ChildStream::Null(), .mSearchPath = true}),
                  0);
        mServer = std::make_unique<testing_support::HttpTestServer>(
            mSite, std::vector<std::string>{"--tls-cert", mCertificate.string(), "--tls-key", key.string()});
        SetPreference((mServer->BaseURL() + "/").c_str(), "Version List Host");
        SetUpdateTrustedCertificate(mCertificate.string());
    }
    // The trusted certificate is kept outside the fixture and would carry over into the next test,
    // so it is cleared here.
    void TearDown() override { SetUpdateTrustedCertificate(""); }

    testing_support::Sandbox mSandbox;
    fs::path mSite;
    fs::path mCertificate;
    std::unique_ptr<testing_support::HttpTestServer> mServer;
};

// The list says 242. An application at 2.4.1 counts as 241 and gets an update; 2.4.2 is equal, and
// 3.0.0 counts as 300, so a copy newer than the list is up to date as well.
TEST_F(UpdateOverTLS, TheListDecidesWhetherAnUpdateIsAvailable)
{
    CUpdateInfo info;
    std::string reason;
    EXPECT_EQ(FetchVersionList(info, "2.4.1", &reason), kUpdateAvailable) << reason;
    EXPECT_EQ(info.mCurrentVersion, 242);
    EXPECT_EQ(FetchVersionList(info, "2.4.2", &reason), kUpdateUpToDate) << reason;
    EXPECT_EQ(FetchVersionList(info, "3.0.0", &reason), kUpdateUpToDate) << reason;

    // A damaged list, a missing one, an untrusted server and no address all fail.
    std::ofstream(mSite / "ProductVersions.plist") << VersionList("<key>CurrentVersion</key><integer>9");
    EXPECT_EQ(FetchVersionList(info, "2.4.1", &reason), kUpdateCheckFailed);
    fs::remove(mSite / "ProductVersions.plist");
    EXPECT_EQ(FetchVersionList(info, "2.4.1", &reason), kUpdateCheckFailed);
    // The list is whole again, so the next failure can come only from the certificate that is no
    // longer trusted, not from the list itself.
    std::ofstream(mSite / "ProductVersions.plist")
        << VersionList("<key>CurrentVersion</key><integer>242</integer>" + kNotes);
    SetUpdateTrustedCertificate("");
    EXPECT_EQ(FetchVersionList(info, "2.4.1", &reason), kUpdateCheckFailed);
    SetUpdateTrustedCertificate(mCertificate.string());
    // The same server's port, but with an http address: the check has to refuse it and give the
    // missing https address as its reason.
    SetPreference(("http://127.0.0.1:" + std::to_string(mServer->Port())).c_str(), "Version List Host");
    EXPECT_EQ(FetchVersionList(info, "2.4.1", &reason), kUpdateCheckFailed);
    EXPECT_NE(reason.find("No https address"), std::string::npos) << reason;
}

// A file already in the folder is kept and the new one gets a number. The number goes before the
// whole ".tar.gz", giving "Quillfin 1.tar.gz" and not "Quillfin.tar 1.gz".
TEST_F(UpdateOverTLS, TheArchiveGoesIntoTheFolderUnderANameOfItsOwn)
{
    const fs::path folder = mSandbox.Root() / "Downloads";
    fs::create_directories(folder);
    std::ofstream(folder / "Quillfin.tar.gz") << "kept";

    const SUpdateDownload download = DownloadUpdate(mServer->URL("/Quillfin.tar.gz"), folder.string());
    ASSERT_TRUE(download.mSucceeded) << download.mReason;
    EXPECT_EQ(download.mArchivePath, (folder / "Quillfin 1.tar.gz").string());
    EXPECT_EQ(testing_support::FileText(folder / "Quillfin 1.tar.gz"), "archive bytes");
    EXPECT_EQ(testing_support::FileText(folder / "Quillfin.tar.gz"), "kept");
    struct stat info;
    ASSERT_EQ(::stat(download.mArchivePath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u); // never executable
    EXPECT_NE(UpdateResultMessage(download).find(download.mArchivePath), std::string::npos);

    const struct
    {
        const char* name;
        std::string location;
    } failures[] = {
        {"a missing archive", mServer->URL("/missing.tar.gz")},
        {"plain http", "http://127.0.0.1:" + std::to_string(mServer->Port()) + "/Quillfin.tar.gz"},
    };
    for (const auto& entry : failures)
    {
        const SUpdateDownload failed = DownloadUpdate(entry.location, folder.string());
        EXPECT_FALSE(failed.mSucceeded) << entry.name;
        EXPECT_EQ(UpdateResultMessage(failed), "The update was not downloaded.") << entry.name;
    }
    // The flag is set before the download starts, so the outcome does not depend on timing. A
    // cancelled download has its own message, apart from the one for failures.
    std::atomic<bool> cancel{true};
    const SUpdateDownload cancelled =
        DownloadUpdate(mServer->URL("/Quillfin.tar.gz"), folder.string(), &cancel);
    EXPECT_TRUE(cancelled.mCancelled);
    EXPECT_EQ(UpdateResultMessage(cancelled), "The download has been cancelled.");
    // Two entries are the file that was there and the one good download. Neither the two failures
    // nor the cancelled download may leave a partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// The windows of the check and the download, driven through their panes without
// a display: each outcome opens its window, the download window's bar follows the
// byte counts the fetch posts, Cancel stops the transfer, and the result window
// shows where the archive went.
namespace
{
// Adds to the https server what the windows need: registered pane classes, window resources,
// application globals and a Downloads folder in the sandbox's home. The helpers find windows by
// ID, click their buttons and follow a download to its result.
class UpdateWindowsOverTLS : public UpdateOverTLS
{
protected:
    void SetUp() override
    {
        UpdateOverTLS::SetUp();
        RegisterClasses();
        InstallWindowResources();
        // CheckForUpdate is given no version to compare, so the tests set the running
        // application's version here. Against 2.4.1, a list with 242 is newer, 241 the same and 99
        // older.
        mGlobals = std::make_unique<testing_support::ScopedAppGlobals>();
        (*mGlobals)->mShortVersion = "2.4.1";
        mDownloads = mSandbox.Home() / "Downloads";
        fs::create_directories(mDownloads);
        // The script is there to be left out of the notes as shown, while the heading, the
        // paragraph and the two list items must each come out as a line.
        std::ofstream(mSite / "notes.html")
            << "<html><head><script>alert('no')</script></head><body><h1>Version 2.4.2</h1>"
               "<p>Faster grabs.</p><ul><li>One fix</li><li>Another fix</li></ul></body></html>";
    }
    // Holders waiting in the cleanup list go first, then windows a test left open. The globals
    // stay until the windows are gone, and the base class comes last.
    void TearDown() override
    {
        gCleanupList.DeleteAll();
        // Loops over a copy, because a deleted window leaves the window list and would upset a
        // loop over the list itself.
        for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
            delete window;
        mGlobals.reset();
        UpdateOverTLS::TearDown();
    }

    // The list naming the test server's notes and, unless empty, an archive path.
    void ServeList(int inVersion, const std::string& inArchivePath)
    {
        std::string entries = "<key>CurrentVersion</key><integer>" + std::to_string(inVersion) +
                              "</integer><key>ReleaseNotesLocation</key><string>" +
                              mServer->URL("/notes.html") + "</string>";
        // The archive paths of some tests carry a query, and a bare "&" would make the list
        // malformed XML. "chunks=10&size=100" is written as "chunks=10&amp;size=100".
        if (!inArchivePath.empty())
            entries +=
                "<key>DownloadLocation</key><string>" + Escaped(mServer->URL(inArchivePath)) + "</string>";
        std::ofstream(mSite / "ProductVersions.plist") << VersionList(entries);
    }
    // Replaces the ampersand alone, which is enough for the addresses the tests use; "<" and ">"
    // pass through unchanged.
    static std::string Escaped(const std::string& inText)
    {
        std::string escaped;
        for (const char c : inText)
            escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
        return escaped;
    }

    // The visible window of that ID; null when none is shown.
    static LWindow* Shown(PaneIDT inID)
    {
        for (LWindow* window : LWindow::GetWindowList())
            if (window->GetPaneID() == inID && window->IsVisible())
                return window;
        return nullptr;
    }
    // A missing window or button is reported as a failure and nothing is clicked. The assertion
    // leaves this function only, so the calling test goes on.
    static void Click(LWindow* inWindow, PaneIDT inButton)
    {
        auto* button = inWindow ? inWindow->FindPaneByIDAs<LControl>(inButton) : nullptr;
        ASSERT_NE(button, nullptr);
        button->SimulateHotSpotClick(kControlButtonPart);
    }
    // A missing window or pane gives a text that no expected message equals, so the comparison
    // fails readably instead of reading through a null pointer.
    static std::string Text(LWindow* inWindow, PaneIDT inPane)
    {
        LPane* pane = inWindow ? inWindow->FindPaneByID(inPane) : nullptr;
        return pane ? ProgramTextToUTF8(pane->GetDescriptorText()) : std::string("(no pane)");
    }

    struct SProgress
    {
        std::vector<SInt32> mValues; // the bar's values while determinate, as they changed
        bool mEverDeterminate = false;
        // Set with the click on Cancel, so that later passes do not click again.
        bool mCancelled = false;
    };
    // Starts the download of the list's archive from the update-available window
    // and yields until the result window shows, watching the download window's bar.
    // With inCancelAtPercent, Cancel is clicked once the bar shows that much.
    LWindow* DownloadFromAvailableWindow(SProgress& outProgress, SInt32 inCancelAtPercent = -1)
    {
        LWindow* available = Shown(kAvailable);
        EXPECT_NE(available, nullptr);
        if (!available)
            return nullptr;
        EXPECT_NE(dynamic_cast<CUpdateAvailableWindow*>(CUpdateWindowHolder::FindHolder(available)), nullptr);
        // The click closes the window and starts the download. The closed window is only hidden
        // until the cleanup list is emptied, which is why it can still be asked whether it is
        // visible.
        Click(available, msg_UpdateYes);
        EXPECT_FALSE(available->IsVisible());
        gCleanupList.DeleteAll();
        EXPECT_EQ(Shown(kAvailable), nullptr);
        // The condition is tested again and again while the main loop runs, which lets the posted
        // byte counts reach the bar. Running out of time is not reported here: the result window
        // is then missing, and the caller's check for null fails.
        YieldUntil(
            [&]
            {
                // Looked up anew on each pass, because the window goes away when the transfer ends
                // and a kept pointer would dangle.
                LWindow* progress = Shown(kDownloading);
                auto* bar =
                    progress ? progress->FindPaneByIDAs<LProgressBar>(CDownloadUpdateWindow::kProgressBarID)
                             : nullptr;
                if (bar && !bar->IsIndeterminate())
                {
                    outProgress.mEverDeterminate = true;
                    // Stores a value only when it differs from the last one: a bar seen at 0, 0,
                    // 10, 10, 20 gives 0, 10, 20.
                    if (outProgress.mValues.empty() || outProgress.mValues.back() != bar->GetValue())
                        outProgress.mValues.push_back(bar->GetValue());
                }
                if (bar && inCancelAtPercent >= 0 && !outProgress.mCancelled && !bar->IsIndeterminate() &&
                    bar->GetValue() >= inCancelAtPercent)
                {
                    Click(progress, msg_UpdateCancel);
                    outProgress.mCancelled = true;
                }
                return Shown(kResult) != nullptr;
            },
            std::chrono::seconds(60));
        EXPECT_EQ(Shown(kDownloading), nullptr);
        return Shown(kResult);
    }

    // These must match the IDs of the windows themselves. With a wrong one Shown returns null, and
    // the checks that a window is not shown would pass without testing anything.
    static constexpr PaneIDT kChecking = FOUR_CHAR_CODE("CHKW");
    static constexpr PaneIDT kAvailable = FOUR_CHAR_CODE("UPAV");
    static constexpr PaneIDT kUpToDate = FOUR_CHAR_CODE("UPTD");
    static constexpr PaneIDT kFailed = FOUR_CHAR_CODE("UPCF");
    static constexpr PaneIDT kDownloading = FOUR_CHAR_CODE("DLUW");
    static constexpr PaneIDT kResult = FOUR_CHAR_CODE("UPRS");

    // Held by pointer so that TearDown can end the globals at a chosen point, after the windows
    // and before the base class.
    std::unique_ptr<testing_support::ScopedAppGlobals> mGlobals;
    fs::path mDownloads;
};
} // namespace

// A quiet check still opens the window for an available update, but says nothing when the
// application is up to date or the check fails. The outcome returned is the same either way.
TEST_F(UpdateWindowsOverTLS, EachOutcomeOpensItsWindow)
{
    const struct
    {
        const char* name;
        int version; // 0: a list that does not parse
        bool quiet;
        SInt32 outcome;
        PaneIDT window; // 0: none
        PaneIDT closeButton;
    } cases[] = {
        {"newer", 242, false, kUpdateAvailable, kAvailable, msg_UpdateNo},
        {"newer, quiet", 300, true, kUpdateAvailable, kAvailable, msg_UpdateNo},
        {"the same", 241, false, kUpdateUpToDate, kUpToDate, msg_UpdateOK},
        {"the same, quiet", 241, true, kUpdateUpToDate, 0, 0},
        {"older", 99, false, kUpdateUpToDate, kUpToDate, msg_UpdateOK},
        {"damaged", 0, false, kUpdateCheckFailed, kFailed, msg_UpdateOK},
        {"damaged, quiet", 0, true, kUpdateCheckFailed, 0, 0},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        if (entry.version)
            ServeList(entry.version, "/Quillfin.tar.gz");
        else
            std::ofstream(mSite / "ProductVersions.plist")
                << VersionList("<key>CurrentVersion</key><integer>9");
        EXPECT_EQ(CheckForUpdate(entry.quiet), entry.outcome);
        // The checking window is gone once the check is done.
        EXPECT_EQ(Shown(kChecking), nullptr);
        // Exactly the expected window may be visible. With 0 expected, no ID matches and all five
        // must be absent. The failure text shows the ID's four bytes as characters.
        const PaneIDT windows[] = {kAvailable, kUpToDate, kFailed, kDownloading, kResult};
        for (const PaneIDT id : windows)
            EXPECT_EQ(Shown(id) != nullptr, id == entry.window)
                << std::string(reinterpret_cast<const char*>(&id), 4);
        if (!entry.window)
            continue;
        LWindow* window = Shown(entry.window);
        ASSERT_NE(window, nullptr);
        // The holder is looked up while its window is open, and as a CCleanupObject because that
        // is what the cleanup list is searched for.
        auto* holder = dynamic_cast<CCleanupObject*>(CUpdateWindowHolder::FindHolder(window));
        ASSERT_NE(holder, nullptr);
        Click(window, entry.closeButton);
        EXPECT_FALSE(window->IsVisible());
        // Closing puts the holder on the list without deleting it, so window and holder are still
        // valid here. DeleteAll then destroys both, which the empty window list confirms, and
        // neither pointer may be used afterwards.
        EXPECT_TRUE(gCleanupList.Contains(holder));
        gCleanupList.DeleteAll();
        EXPECT_TRUE(LWindow::GetWindowList().empty());
    }
}

// Goes through the available, up-to-date and failed windows in turn. Each is closed and cleaned up
// before the next check, so that Shown cannot find one left from the step before.
TEST_F(UpdateWindowsOverTLS, TheWindowsSayWhatTheCheckFound)
{
    ServeList(242, "/Quillfin.tar.gz");
    ASSERT_EQ(CheckForUpdate(false), kUpdateAvailable);
    LWindow* available = Shown(kAvailable);
    ASSERT_NE(available, nullptr);
    EXPECT_NE(Text(available, CUpdateAvailableWindow::kVersionCaptionID).find("(you have 2.4.1)"),
              std::string::npos);
    // The notes as text: their words, line by line, and nothing of their script.
    auto* notes = available->FindPaneByIDAs<LTextEditView>(CUpdateAvailableWindow::kNotesID);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(ProgramTextToUTF8(notes->GetText()), "Version 2.4.2\nFaster grabs.\nOne fix\nAnother fix");
    EXPECT_TRUE(available->FindPaneByID(msg_UpdateYes)->IsEnabled());
    Click(available, msg_UpdateNo);
    gCleanupList.DeleteAll();

    // Without an archive to download (or an https one), Download is disabled; without
    // notes, so is saving them, and the window says where they are.
    ServeList(242, "");
    fs::remove(mSite / "notes.html");
    ASSERT_EQ(CheckForUpdate(false), kUpdateAvailable);
    available = Shown(kAvailable);
    ASSERT_NE(available, nullptr);
    EXPECT_FALSE(available->FindPaneByID(msg_UpdateYes)->IsEnabled());
    EXPECT_FALSE(available->FindPaneByID(msg_UpdateSaveNotes)->IsEnabled());
    EXPECT_NE(ProgramTextToUTF8(
                  available->FindPaneByIDAs<LTextEditView>(CUpdateAvailableWindow::kNotesID)->GetText())
                  .find(mServer->URL("/notes.html")),
              std::string::npos);
    Click(available, msg_UpdateYes); // disabled: nothing starts
    EXPECT_TRUE(available->IsVisible());
    Click(available, msg_UpdateNo);
    gCleanupList.DeleteAll();

    ServeList(241, "");
    ASSERT_EQ(CheckForUpdate(false), kUpdateUpToDate);
    EXPECT_EQ(Text(Shown(kUpToDate), CUpToDateWindow::kVersionCaptionID),
              "You have the newest version, 2.4.1.");
    Click(Shown(kUpToDate), msg_UpdateOK);
    gCleanupList.DeleteAll();

    // With the list gone the server answers 404, and that status has to reach the user as part of
    // the reason.
    fs::remove(mSite / "ProductVersions.plist");
    ASSERT_EQ(CheckForUpdate(false), kUpdateCheckFailed);
    EXPECT_NE(Text(Shown(kFailed), CUpdateCheckFailedWindow::kReasonCaptionID).find("404"), std::string::npos)
        << Text(Shown(kFailed), CUpdateCheckFailedWindow::kReasonCaptionID);
    Click(Shown(kFailed), msg_UpdateOK);
    gCleanupList.DeleteAll();
}

TEST_F(UpdateWindowsOverTLS, TheReleaseNotesAreSavedWhereTheUserChooses)
{
    ServeList(242, "/Quillfin.tar.gz");
    ASSERT_EQ(CheckForUpdate(false), kUpdateAvailable);
    LWindow* available = Shown(kAvailable);
    ASSERT_NE(available, nullptr);
    const fs::path chosen = mSandbox.Root() / "notes folder" / "Saved Notes.html";
    fs::create_directories(chosen.parent_path());
    std::string offered;
    // Stands in for the file dialog and records the name offered. A request that is not for saving
    // is answered as if cancelled, so no file would appear and the comparison below would fail.
    // The earlier chooser is kept and put back at the end.
    const FileChooser previous = SetFileChooser(
        [&](const SFileChooserRequest& inRequest) -> std::optional<std::string>
        {
            offered = inRequest.defaultName;
            if (inRequest.kind != SFileChooserRequest::kSaveFile)
                return std::nullopt;
            return chosen.string();
        });
    Click(available, msg_UpdateSaveNotes);
    EXPECT_EQ(offered, "Quillfin Release Notes.html");
    // The file holds the page as served, script and all, unlike the plain text that the window
    // shows.
    EXPECT_EQ(testing_support::FileText(chosen), testing_support::FileText(mSite / "notes.html"));
    EXPECT_TRUE(available->IsVisible()); // the window stays open
    struct stat info;
    ASSERT_EQ(::stat(chosen.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u);

    // A folder that cannot be written to: the user is told, nothing is saved.
    const fs::path missing = mSandbox.Root() / "gone" / "Notes.html";
    SetFileChooser([&](const SFileChooserRequest&) -> std::optional<std::string>
                   { return missing.string(); });
    int alerts = 0;
    // Runs in place of a user when the alert opens: it counts the alert and closes it, since
    // nobody is there to answer it.
    SetModalScript(
        [&](LWindow* inModal)
        {
            ++alerts;
            inModal->AttemptClose();
        });
    Click(available, msg_UpdateSaveNotes);
    SetModalScript(nullptr);
    EXPECT_EQ(alerts, 1);
    EXPECT_FALSE(fs::exists(missing));

    // Cancelled: nothing is written.
    fs::remove(chosen);
    SetFileChooser([](const SFileChooserRequest&) -> std::optional<std::string> { return std::nullopt; });
    Click(available, msg_UpdateSaveNotes);
    EXPECT_FALSE(fs::exists(chosen));
    SetFileChooser(previous);
    Click(available, msg_UpdateNo);
    gCleanupList.DeleteAll();
}

// Both archives come as 10 chunks of 100 bytes. With the length announced the bar shows a
// percentage; without it the bar has to stay indeterminate to the end, though the download
// succeeds all the same.
TEST_F(UpdateWindowsOverTLS, TheDownloadWindowFollowsTheBytesAndTheResultSaysWhereTheArchiveIs)
{
    const struct
    {
        const char* name;
        std::string path;
        bool determinate;
    } cases[] = {
        {"announced length", "/trickle?chunks=10&size=100&pause=0.1", true},
        {"no length", "/trickle?chunks=10&size=100&pause=0.1&chunked=1", false},
    };
    testing_support::XdgOpenStandIn opener(mSandbox.Root());
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // Both cases save under the same name, "trickle", so the folder is emptied first.
        // Otherwise the second archive would get a number and not be at the path checked below.
        for (const auto& item : fs::directory_iterator(mDownloads))
            fs::remove_all(item.path());
        ServeList(242, entry.path);
        ASSERT_EQ(CheckForUpdate(false), kUpdateAvailable);
        SProgress progress;
        LWindow* result = DownloadFromAvailableWindow(progress);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(progress.mEverDeterminate, entry.determinate);
        if (entry.determinate)
        {
            // Up step by step to 100 at the end of the transfer.
            EXPECT_TRUE(std::is_sorted(progress.mValues.begin(), progress.mValues.end()));
            EXPECT_EQ(progress.mValues.back(), 100);
            // A bar that jumped from 0 straight to 100 would pass the two checks above. Each chunk
            // is a tenth of the archive, so some value in between has to be seen.
            EXPECT_TRUE(std::any_of(progress.mValues.begin(), progress.mValues.end(),
                                    [](SInt32 v) { return v > 0 && v < 100; }));
        }
        // The name is the last part of the address's path, without the query.
        const fs::path archive = mDownloads / "trickle";
        EXPECT_EQ(fs::file_size(archive), 1000u);
        EXPECT_EQ(Text(result, CUpdateResultWindow::kMessageID),
                  "The archive was successfully downloaded to \"" + archive.string() +
                      "\". Open it from there to replace this application by the update.");
        // Show in Folder opens the folder, never the archive.
        ASSERT_TRUE(result->FindPaneByID(CUpdateResultWindow::kShowButtonID)->IsVisible());
        Click(result, msg_UpdateShowInFolder);
        EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", mDownloads.string()}));
        Click(result, msg_UpdateOK);
        gCleanupList.DeleteAll();
        EXPECT_TRUE(LWindow::GetWindowList().empty());
    }
}

// The same window reports all three outcomes, with no button to show a folder, since there is no
// archive to show. The part received before a cancel or a broken connection must not stay in
// Downloads.
TEST_F(UpdateWindowsOverTLS, CancelAndFailuresSaveNothingAndOpenNothing)
{
    testing_support::XdgOpenStandIn opener(mSandbox.Root());
    const struct
    {
        const char* name;
        std::string path;
        bool cancel;
        const char* message;
    } cases[] = {
        {"cancelled", "/trickle?chunks=40&size=100&pause=0.2", true, "The download has been cancelled."},
        {"missing", "/missing.tar.gz", false, "The update was not downloaded."},
        {"broken off", "/drop?length=1000&sent=100", false, "The update was not downloaded."},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        ServeList(242, entry.path);
        ASSERT_EQ(CheckForUpdate(false), kUpdateAvailable);
        SProgress progress;
        // 5 percent of 40 chunks of 100 bytes is 200 bytes, reached after two chunks. The whole
        // transfer would take about 8 seconds, so the cancel comes well before its end.
        LWindow* result = DownloadFromAvailableWindow(progress, entry.cancel ? 5 : -1);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(progress.mCancelled, entry.cancel);
        EXPECT_EQ(Text(result, CUpdateResultWindow::kMessageID), entry.message);
        EXPECT_FALSE(result->FindPaneByID(CUpdateResultWindow::kShowButtonID)->IsVisible());
        // The button is hidden at this point, and a click on it must still open nothing. That is
        // checked once for all cases, after the loop.
        Click(result, msg_UpdateShowInFolder);
        Click(result, msg_UpdateOK);
        gCleanupList.DeleteAll();
        EXPECT_TRUE(fs::is_empty(mDownloads));
    }
    EXPECT_FALSE(opener.WasRun());
}

TEST_F(UpdateWindowsOverTLS, TheCheckingWindowShowsWhileTheListIsFetchedUnlessQuiet)
{
    // A list that takes a second to come (and then does not parse).
    SetPreference((mServer->BaseURL() + "/slow?delay=1&body=").c_str(), "Version List Host");
    for (const bool quiet : {false, true})
    {
        SCOPED_TRACE(quiet ? "quiet" : "asked for");
        // The posted function writes to this variable by reference, so it has to run before the
        // variable goes out of scope. If the check never ran the main loop while waiting, the
        // value would stay false and the first case would fail.
        bool seen = false;
        // Runs in a pass of the loop that the check runs while it waits.
        LApplication::PostToMainThread([&] { seen = Shown(kChecking) != nullptr; });
        EXPECT_EQ(CheckForUpdate(quiet), kUpdateCheckFailed);
        EXPECT_EQ(seen, !quiet);
        EXPECT_EQ(Shown(kChecking), nullptr);
        EXPECT_EQ(Shown(kFailed) != nullptr, !quiet);
        gCleanupList.DeleteAll();
        // The failed window of the first case is not closed by its button, so it is deleted here.
        // Left open, it would be found again in the quiet case.
        for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
            delete window;
    }
}

TEST_F(UpdateWindowsOverTLS, TheQuitStopsADownloadWithoutAResult)
{
    ServeList(242, "/trickle?chunks=50&size=100&pause=0.2");
    ASSERT_EQ(CheckForUpdate(false), kUpdateAvailable);
    Click(Shown(kAvailable), msg_UpdateYes);
    // Waits until some bytes have arrived, so that the quit meets a running transfer. The first
    // 100 of 5000 bytes already show as 2 percent, and the whole would take about 10 seconds.
    ASSERT_TRUE(YieldUntil(
        [&]
        {
            LWindow* progress = Shown(kDownloading);
            auto* bar = progress
                            ? progress->FindPaneByIDAs<LProgressBar>(CDownloadUpdateWindow::kProgressBarID)
                            : nullptr;
            return bar && !bar->IsIndeterminate() && bar->GetValue() > 0;
        },
        std::chrono::seconds(30)));
    // Stopping the threads has to end the transfer within the time given, take down the download
    // window and leave no partial file. Unlike Cancel, it opens no result window.
    EXPECT_TRUE(CThread::StopAll(std::chrono::seconds(10)).empty());
    EXPECT_EQ(Shown(kDownloading), nullptr);
    EXPECT_EQ(Shown(kResult), nullptr);
    EXPECT_TRUE(fs::is_empty(mDownloads));
}
