// The batch window's login with a real secret service (gnome-keyring-daemon on
// a private session bus, SecretServiceHarness) on an X server of its own: the
// user name kept as a setting, the password in the keyring only, both back in
// the login sheet when the window is opened again after the keyring restarted;
// without a secret service the password is kept nowhere and the user is told.

#include "CBatchDownloadWindow.h"
#include "CGtkPeerHost.h"
#include "InstallDesktopServices.h"
#include "LControl.h"
#include "LEditText.h"
#include "LPushButton.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "URegistrar.h"
#include "WindowResources.h"

#include "GtkTestFixture.h"
#include "SecretServiceHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{
using testing_support::SecretServiceHarness;

// The passwords go to the secret service through the desktop services.
[[maybe_unused]] const bool gDesktopServices = (InstallDesktopServices(), true);

// The harness keeps D-Bus off any display; this program's windows need the X
// server RunUnderXvfb.sh started, so its address comes back after the harness.
class DisplayBack : public ::testing::Environment
{
public:
    DisplayBack()
    {
        if (const char* display = std::getenv("DISPLAY"))
            mDisplay = display;
    }
    void SetUp() override
    {
        if (mDisplay)
            ::setenv("DISPLAY", mDisplay->c_str(), 1);
    }

private:
    std::optional<std::string> mDisplay;
};

[[maybe_unused]] const auto* const gHarness = ::testing::AddGlobalTestEnvironment(new SecretServiceHarness);
[[maybe_unused]] const auto* const gDisplay = ::testing::AddGlobalTestEnvironment(new DisplayBack);

constexpr const char* kPassword = "batch-login-5ecret";

// The files under inFolder that hold inBytes.
std::vector<std::string> FilesHolding(const std::filesystem::path& inFolder, std::string_view inBytes)
{
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             inFolder, std::filesystem::directory_options::skip_permission_denied, ignored))
    {
        if (!entry.is_regular_file(ignored))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(inBytes) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

int StoredItems(const std::string& inUser)
{
    return SecretServiceHarness::Instance().CountItems(
        {{"service", "Quillfin"}, {"server", "Quillfin-BatchDownload"}, {"account", inUser}});
}

class BatchLogin : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        URegistrar::UnregisterAll();
        RegisterClasses();
        InstallWindowResources();
    }
    void TearDown() override
    {
        SetModalScript(nullptr);
        CBatchDownloadWindow::CloseForQuit();
        GtkFixture::TearDown();
    }
    CBatchDownloadWindow* OpenWindow()
    {
        CBatchDownloadWindow* window = CBatchDownloadWindow::Open(mApp.get());
        EXPECT_TRUE(WaitUntilLaidOut(window));
        return window;
    }
    // Opens the login sheet; what its fields showed (name, password), then the
    // fields filled with inUser and inPassword (when given) and OK pressed. The
    // alerts that follow are noted and answered.
    std::pair<std::string, std::string> Login(CBatchDownloadWindow* inWindow,
                                              std::optional<std::pair<std::string, std::string>> inTyped)
    {
        std::pair<std::string, std::string> shown;
        SetModalScript(
            [&](LWindow* inModal)
            {
                if (inModal->GetDescriptorText() != "Batch Download Login")
                {
                    mAlerts.push_back(inModal->FindPaneByID(kAlertMessageID)->GetDescriptorText());
                    inModal->FindPaneByIDAs<LControl>(kAlertStdAlertOKButton)
                        ->SimulateHotSpotClick(kControlButtonPart);
                    return;
                }
                auto* name = inModal->FindPaneByIDAs<LEditText>(1);
                auto* password = inModal->FindPaneByIDAs<LEditText>(2);
                ASSERT_TRUE(name && password);
                CGtkPeerHost::Get().Flush();
                ASSERT_TRUE(Widget(name) && Widget(password));
                // What GTK shows in the fields; the password field hides its text.
                shown = {gtk_entry_get_text(GTK_ENTRY(Widget(name))),
                         gtk_entry_get_text(GTK_ENTRY(Widget(password)))};
                EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(Widget(password))));
                if (inTyped)
                {
                    name->SetDescriptorText(inTyped->first);
                    password->SetDescriptorText(inTyped->second);
                }
                inModal->FindPaneByIDAs<LPushButton>(FOUR_CHAR_CODE("ok  "))
                    ->SimulateHotSpotClick(kControlButtonPart);
            });
        inWindow->ListenToMessage(CBatchDownloadWindow::cmd_Login, nullptr);
        SetModalScript(nullptr);
        return shown;
    }
    static std::string UserSetting()
    {
        char* stored = GetPreference(kPrefBatchDownloadLoginUsername);
        const std::string user = stored ? stored : "";
        delete[] stored;
        return user;
    }

    testing_support::Sandbox mSandbox;
    std::vector<std::string> mAlerts;
};
} // namespace

TEST_F(BatchLogin, ThePasswordIsKeptInTheKeyringAndComesBackWithTheWindow)
{
    CBatchDownloadWindow* window = OpenWindow();
    EXPECT_EQ(Login(window, std::pair{std::string("ann"), std::string(kPassword)}),
              (std::pair<std::string, std::string>{"", ""}));
    EXPECT_TRUE(mAlerts.empty());
    EXPECT_EQ(window->GetLoginUser(), "ann");
    EXPECT_EQ(UserSetting(), "ann");
    EXPECT_EQ(StoredItems("ann"), 1);
    // Nowhere in the clear: not in the settings, not in the keyring's files.
    EXPECT_TRUE(SecretServiceHarness::Instance().FilesHolding(kPassword).empty());
    EXPECT_EQ(FilesHolding(mSandbox.Root(), kPassword), std::vector<std::string>{});

    // The window closed, the keyring restarted from its files: the sheet shows both.
    CBatchDownloadWindow::CloseForQuit();
    ASSERT_EQ(CBatchDownloadWindow::Get(), nullptr);
    SecretServiceHarness::Instance().StopKeyring();
    ASSERT_TRUE(SecretServiceHarness::Instance().StartKeyring());
    window = OpenWindow();
    EXPECT_EQ(window->GetLoginUser(), "ann");
    EXPECT_EQ(Login(window, std::nullopt), (std::pair<std::string, std::string>{"ann", kPassword}));
    EXPECT_TRUE(mAlerts.empty());
    EXPECT_EQ(StoredItems("ann"), 1);
}

TEST_F(BatchLogin, WithoutASecretServiceThePasswordIsKeptNowhereAndTheUserIsTold)
{
    SecretServiceHarness::Instance().StopKeyring();
    struct KeyringBack
    {
        ~KeyringBack() { EXPECT_TRUE(SecretServiceHarness::Instance().StartKeyring()); }
    } keyringBack;

    CBatchDownloadWindow* window = OpenWindow();
    Login(window, std::pair{std::string("bob"), std::string(kPassword)});
    ASSERT_EQ(mAlerts.size(), 1u);
    EXPECT_EQ(mAlerts[0],
              "The password could not be kept in the keyring; it is used until the program quits.");
    EXPECT_EQ(window->GetLoginUser(), "bob");
    EXPECT_EQ(FilesHolding(mSandbox.Root(), kPassword), std::vector<std::string>{});

    // Opened again (the keyring still away), the sheet has the name, no password.
    CBatchDownloadWindow::CloseForQuit();
    window = OpenWindow();
    EXPECT_EQ(Login(window, std::nullopt), (std::pair<std::string, std::string>{"bob", ""}));
    ASSERT_TRUE(SecretServiceHarness::Instance().StartKeyring());
    EXPECT_EQ(StoredItems("bob"), 0);
    SecretServiceHarness::Instance().StopKeyring(); // KeyringBack starts it again
}
