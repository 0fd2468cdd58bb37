#include "StartUpSettings.h"
#include "CAppGlobals.h"
#include "CQuillfinApp.h"
#include "SupportFolders.h"

#include "FileText.h"
#include "ScopedAppGlobals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class StartingApp : public CQuillfinApp
{
public:
    using CQuillfinApp::StartUp;
};
} // namespace

TEST(StartUpSettings, TheStartUpBuildsAndFillsTheSettingsObject)
{
    testing_support::Sandbox sandbox;
    const fs::path support = sandbox.Home() / ".local/share/Varnock Software/Quillfin";
    fs::create_directories(support);
    std::ofstream(support / "Bookmarks2") << "kept";
    {
        StartingApp app;
        ASSERT_EQ(gAppGlobals, nullptr);
        app.StartUp();
        ASSERT_NE(gAppGlobals, nullptr);
        EXPECT_STREQ(gAppGlobals->mShortVersion.c_str(), QUILLFIN_TEST_PROJECT_VERSION);
        EXPECT_STREQ(gAppGlobals->mUserAgent.c_str(),
                     "Quillfin/" QUILLFIN_TEST_PROJECT_VERSION " (X11; Linux; en)");
        EXPECT_EQ(gAppGlobals->mConfigurationsFolder.mPath, (support / "Configurations").string());
        EXPECT_TRUE(fs::is_directory(support / "Configurations"));
        EXPECT_EQ(gAppGlobals->mBookmarksFile.mPath, (support / "Bookmarks2").string());
        EXPECT_EQ(testing_support::FileText(support / "Bookmarks2"),
                  "kept"); // an existing file is kept as it is
        EXPECT_EQ(gAppGlobals->mGrabbedFilesFolder.mPath, (support / "Grabbed Files").string());
        EXPECT_STREQ(gAppGlobals->mGrabbedFilesPath.c_str(), (support / "Grabbed Files").c_str());
        EXPECT_TRUE(fs::is_directory(support / "Grabbed Files"));
        EXPECT_NE(testing_support::FileText(support / "Quillfin.log").find("Quillfin starting logging at "),
                  std::string::npos);
    }
    EXPECT_EQ(gAppGlobals, nullptr);
    EXPECT_NE(testing_support::FileText(support / "Quillfin.log").find("Quillfin stopping logging at "),
              std::string::npos);
}

TEST(StartUpSettings, MissingItemsAreMadeAndFoldersInTheWayReported)
{
    testing_support::Sandbox sandbox;
    const fs::path support = sandbox.Home() / ".local/share/Varnock Software/Quillfin";
    testing_support::ScopedAppGlobals globals;
    fs::create_directories(support / "Bookmarks2"); // a folder where the file belongs
    std::ofstream(support / "Configurations") << "a file where the folder belongs";
    FillStartUpSettings();
    EXPECT_FALSE(globals->mBookmarksFile.IsValid());
    EXPECT_FALSE(globals->mConfigurationsFolder.IsValid());
    EXPECT_TRUE(fs::is_directory(support / "Grabbed Files"));
    globals.Withdraw();

    fs::remove(support / "Bookmarks2");
    EXPECT_EQ(FindOrCreateGrabbedFilesFolder(), noErr); // works without a settings object too
    FSRef file;
    ASSERT_EQ(FindOrCreateSupportFile("Bookmarks2", file), noErr);
    EXPECT_EQ(fs::file_size(file.mPath), 0u);
    EXPECT_EQ(FindOrCreateSupportFile("../escape", file), bdNamErr);
    EXPECT_EQ(FindOrCreateSupportFolder("", file), bdNamErr);
}
