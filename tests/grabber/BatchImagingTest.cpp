// Batch imaging with the real web-view plug-in on an X server of its own: each
// listed page of the test server loaded in the web window and saved as a
// picture in the download folder, the status column saying YES or NO.

#include "BatchServices.h"
#include "CBatchDownloadWindow.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "URegistrar.h"
#include "WebWindowBinding.h"
#include "WindowResources.h"

#include "GtkTestFixture.h"
#include "HttpTestServer.h"
#include "ProgramWindowsOnGtk.h"
#include "TestSupport.h"
#include "WebKitLeaks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
class BatchImaging : public testing_support::ProgramWindowsOnGtk
{
protected:
    void SetUp() override
    {
        ProgramWindowsOnGtk::SetUp();
        PageliftBinding().SetLoadTimeout(30s);
        mServer = std::make_unique<testing_support::HttpTestServer>(fs::path(QUILLFIN_WEB_FIXTURES));
    }
    void TearDown() override
    {
        CBatchDownloadWindow::CloseForQuit();
        RunUntil([] { return false; }, 50ms);
        GtkFixture::TearDown();
    }

    testing_support::Sandbox mSandbox;
    std::unique_ptr<testing_support::HttpTestServer> mServer;
};
} // namespace

TEST_F(BatchImaging, EveryPageBecomesAPictureOnceAndTheRowsSayWhich)
{
    const fs::path folder = mSandbox.Root() / "pictures";
    fs::create_directories(folder);
    SetPreference("png", kPrefBatchImagingFormat);
    InstallBatchServices(mApp.get());
    CBatchDownloadWindow* window = CBatchDownloadWindow::Open(mApp.get());
    ASSERT_TRUE(WaitUntilLaidOut(window));
    SetPreference(folder.c_str(), kPrefBatchWindowDownloadFolder);
    window->AddDroppedText(mServer->URL("/page.html") + "\n" + mServer->URL("/small.html") + "\n" +
                           mServer->URL("/status/404") + "\n");
    ASSERT_EQ(window->GetList().Count(), 3u);

    window->ListenToMessage(CBatchDownloadWindow::cmd_Image, nullptr);
    EXPECT_FALSE(window->IsBusy());
    EXPECT_TRUE(fs::exists(folder / "page.html.png"));
    EXPECT_TRUE(fs::exists(folder / "small.html.png"));
    EXPECT_TRUE(fs::exists(folder / "404.png")) << "an error page is still a page";
    std::vector<std::string> codes;
    for (std::size_t row = 0; row < 3; ++row)
        codes.push_back(window->GetCellText(row, CBatchListView::kCodeColumn));
    EXPECT_EQ(codes, (std::vector<std::string>{"YES", "YES", "YES"}));
    EXPECT_EQ(window->GetCount(), "3/3 (100%)");
    EXPECT_EQ(window->GetStatus(), "3 pages imaged.");

    // Again: every name is taken, nothing is written and every row says NO.
    const auto before = fs::last_write_time(folder / "page.html.png");
    window->ListenToMessage(CBatchDownloadWindow::cmd_Image, nullptr);
    for (std::size_t row = 0; row < 3; ++row)
        EXPECT_EQ(window->GetCellText(row, CBatchListView::kCodeColumn), "NO");
    EXPECT_EQ(fs::last_write_time(folder / "page.html.png"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);

    // A format no exporter writes images nothing.
    SetPreference("webarchive", kPrefBatchImagingFormat);
    window->ListenToMessage(CBatchDownloadWindow::cmd_Image, nullptr);
    EXPECT_EQ(window->GetCellText(0, CBatchListView::kCodeColumn), "NO");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}
