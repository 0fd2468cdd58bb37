// The check for a new version and the archive's download: the version list read
// from fixtures (newer, same, damaged), then fetched from a local https server
// with a test certificate of its own, and the archive saved into a folder.

#include "SoftwareUpdate.h"

#include "Preferences.h"

#include "ChildProcess.h"
#include "FileText.h"
#include "HttpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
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
    for (const auto& entry : cases)
    {
        CUpdateInfo info;
        EXPECT_EQ(ParseVersionList(info, entry.bytes), entry.parsed) << entry.name;
        EXPECT_EQ(info.mCurrentVersion, entry.version) << entry.name;
        EXPECT_EQ(info.mDownloadLocation, entry.download) << entry.name;
    }
    EXPECT_EQ(DotlessVersion("2.4.1"), 241);
    EXPECT_EQ(DotlessVersion("3"), 3);
    EXPECT_EQ(DotlessVersion(""), 0);
}

class UpdateOverTLS : public testing::Test
{
protected:
    void SetUp() override
    {
        mSite = mSandbox.Root() / "site";
        fs::create_directories(mSite);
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
    void TearDown() override { SetUpdateTrustedCertificate(""); }

    testing_support::Sandbox mSandbox;
    fs::path mSite;
    fs::path mCertificate;
    std::unique_ptr<testing_support::HttpTestServer> mServer;
};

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
    std::ofstream(mSite / "ProductVersions.plist")
        << VersionList("<key>CurrentVersion</key><integer>242</integer>" + kNotes);
    SetUpdateTrustedCertificate("");
    EXPECT_EQ(FetchVersionList(info, "2.4.1", &reason), kUpdateCheckFailed);
    SetUpdateTrustedCertificate(mCertificate.string());
    SetPreference(("http://127.0.0.1:" + std::to_string(mServer->Port())).c_str(), "Version List Host");
    EXPECT_EQ(FetchVersionList(info, "2.4.1", &reason), kUpdateCheckFailed);
    EXPECT_NE(reason.find("No https address"), std::string::npos) << reason;
}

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
    std::atomic<bool> cancel{true};
    const SUpdateDownload cancelled =
        DownloadUpdate(mServer->URL("/Quillfin.tar.gz"), folder.string(), &cancel);
    EXPECT_TRUE(cancelled.mCancelled);
    EXPECT_EQ(UpdateResultMessage(cancelled), "The download has been cancelled.");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}
