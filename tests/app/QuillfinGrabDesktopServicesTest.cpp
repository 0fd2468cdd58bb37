// `quillfin --grab` and the desktop's services it loads only when the crawl asks
// for one (the program links none of the desktop's libraries): a configuration's
// site login from the keyring (a real secret service on a private bus), and the
// custom icon of a saved picture. A services library that cannot be loaded costs
// the icons and nothing else, and a grab that asks for none never misses it.

#include "CConfiguration.h"
#include "ConfigurationFiles.h"
#include "InstallDesktopServices.h"
#include "Preferences.h"
#include "SecretServiceHarness.h"
#include "StartUpSettings.h"
#include "Thumbnails.h"

#include "CrawlFixture.h"
#include "FileText.h"
#include "QuillfinProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::SitePage;

namespace
{
[[maybe_unused]] const auto* const gHarness =
    ::testing::AddGlobalTestEnvironment(new testing_support::SecretServiceHarness);
// The test stores the configurations' passwords in the keyring, as the application does.
[[maybe_unused]] const bool gDesktopServices = (InstallDesktopServices(), true);

const SitePage::Fields kHTML{{"Content-Type", "text/html"}};
const SitePage::Fields kPNG{{"Content-Type", "image/png"}};

class QuillfinGrabDesktopServicesTest : public testing_support::CrawlFixture
{
protected:
    QuillfinGrabDesktopServicesTest() { FillStartUpSettings(); }

    // A configuration saved as the application saves one (its passwords in the
    // keyring), downloading into the sandbox.
    void SaveConfigurationNamed(const char* inName, const char* inSiteUser, const char* inSitePassword)
    {
        CConfiguration configuration;
        configuration.localPath.Assign(DownloadFolder().c_str());
        configuration.misc.logFolder.Assign(DownloadFolder().c_str());
        configuration.siteLogin.siteUsername.Assign(inSiteUser);
        configuration.siteLogin.sitePassword.Assign(inSitePassword);
        ASSERT_EQ(SaveConfiguration(configuration, inName), noErr);
    }

    int Grab(const std::vector<std::string>& inArguments)
    {
        testing_support::QuillfinProgram program(inArguments, mSandbox.Root());
        const int status = program.Wait(std::chrono::seconds(120));
        mOut = program.Out();
        mErr = program.Err();
        return status;
    }

    std::filesystem::path Saved(const std::string& inPath)
    {
        return DownloadFolder() / ("127.0.0.1/" + std::to_string(Site().Port())) / inPath;
    }
    // A file saved by the built-in configuration, in the sandbox's "Grabbed Files".
    std::filesystem::path SavedByDefault(const std::string& inPath)
    {
        const char* data = std::getenv("XDG_DATA_HOME");
        return std::filesystem::path(data ? data : "") / "Varnock Software/Quillfin/Grabbed Files" /
               ("127.0.0.1/" + std::to_string(Site().Port())) / inPath;
    }

    // A page with a picture (the program's own PNG) and a page that only looks
    // like one by its name.
    void ServePicturePages()
    {
        const char* source = std::getenv("QUILLFIN_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const std::string png =
            testing_support::FileText(std::filesystem::path(source) / "resources/Folder.png");
        ASSERT_FALSE(png.empty());
        Serve({{"/", "<img src=\"folder.png\"> <img src=\"fake.png\">", 200, kHTML},
               {"/folder.png", png, 200, kPNG},
               {"/fake.png", "not a picture", 200, kPNG}});
    }

    std::string mOut;
    std::string mErr;
};
} // namespace

// The site login's password is not in the configuration file but in the keyring:
// the grab reaches it (and only through it) for a start page behind the login.
TEST_F(QuillfinGrabDesktopServicesTest, TheSiteLoginsPasswordComesFromTheKeyring)
{
    // "/auth/basic/private/page" is "/private/page" to a request with user:secret.
    Serve({{"/private/page", "<p>private</p>", 200, kHTML}});
    SaveConfigurationNamed("Kept", "user", "secret");
    SaveConfigurationNamed("Wrong", "user", "not the secret");
    struct Case
    {
        const char* configuration;
        int status;
    };
    for (const Case& test : {Case{"Kept", 0}, Case{"Wrong", 2}})
    {
        SCOPED_TRACE(test.configuration);
        std::filesystem::remove_all(DownloadFolder());
        EXPECT_EQ(Grab({"--configuration", test.configuration, "--one-page", "--grab",
                        URL("/auth/basic/private/page")}),
                  test.status)
            << mErr;
        const std::string saved = testing_support::FileText(Saved("auth/basic/private/page.html"));
        EXPECT_EQ(saved.find("<p>private</p>") != std::string::npos, test.status == 0) << saved;
    }
}

// With custom icons on, a saved picture gets its custom icon (the desktop's
// thumbnail of it); a file that only has a picture's name gets none.
TEST_F(QuillfinGrabDesktopServicesTest, ASavedPictureGetsItsCustomIcon)
{
    SetPreference("true", kPrefShouldAddCustomIcon);
    ServePicturePages();
    SaveConfigurationNamed("Plain", "", "");
    ASSERT_EQ(Grab({"--configuration", "Plain", "--grab", URL("/")}), 0) << mErr;
    ASSERT_TRUE(std::filesystem::exists(Saved("folder.png")));
    ASSERT_TRUE(std::filesystem::exists(Saved("fake.png")));
    EXPECT_FALSE(FindValidThumbnail(Saved("folder.png").string()).empty());
    EXPECT_TRUE(FindValidThumbnail(Saved("fake.png").string()).empty());
    EXPECT_EQ(mErr.find("cannot be loaded"), std::string::npos) << mErr;
}

// Without the services library (a resource folder whose lib/quillfin lacks it),
// a grab of pages with the built-in configuration never looks for it, and a grab
// with a picture to give an icon says once that the icons are left out and saves
// everything as before. A desktop start says the application is not there.
TEST_F(QuillfinGrabDesktopServicesTest, AMissingServicesLibraryCostsTheIconsOnly)
{
    const char* kVariable = "QUILLFIN_SHARE_DIR";
    const char* before = std::getenv(kVariable);
    ASSERT_NE(before, nullptr);
    const std::string kept = before;
    const std::filesystem::path root = mSandbox.Root() / "no-desktop";
    std::filesystem::create_directories(root / "share");
    std::filesystem::create_directory_symlink(kept, root / "share/quillfin");
    ::setenv(kVariable, (root / "share/quillfin").c_str(), 1);
    SetPreference("true", kPrefShouldAddCustomIcon);
    const std::string kSaid = "the desktop's services (keyring, custom icons) cannot be loaded";

    Serve({{"/pages.html", "<a href=\"other.html\">other</a>", 200, kHTML},
           {"/other.html", "<p>other</p>", 200, kHTML}});
    EXPECT_EQ(Grab({"--grab", URL("/pages.html")}), 0) << mErr;
    EXPECT_TRUE(std::filesystem::exists(SavedByDefault("other.html")));
    EXPECT_EQ(mErr.find(kSaid), std::string::npos) << mErr;

    ServePicturePages();
    EXPECT_EQ(Grab({"--grab", URL("/")}), 0) << mErr;
    EXPECT_TRUE(std::filesystem::exists(SavedByDefault("folder.png")));
    EXPECT_TRUE(FindValidThumbnail(SavedByDefault("folder.png").string()).empty());
    const std::size_t said = mErr.find(kSaid);
    EXPECT_NE(said, std::string::npos) << mErr;
    EXPECT_EQ(mErr.find(kSaid, said + kSaid.size()), std::string::npos) << "said more than once:\n" << mErr;

    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(Grab({}), 2);
    EXPECT_NE(mErr.find("the desktop application " + (root / "lib/quillfin/quillfin-desktop").string() +
                        " cannot be started"),
              std::string::npos)
        << mErr;

    ::setenv(kVariable, kept.c_str(), 1);
}
