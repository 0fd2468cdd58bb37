// The mail job with a login: the user name from the preferences and the password
// from the keyring (a real secret service on a private bus), delivered with
// LOGIN to a real SMTP server on 127.0.0.1.

#include "CMailContent.h"
#include "CMailJob.h"
#include "CSMTPSendMsgThread.h"
#include "InstallDesktopServices.h"
#include "Keychain.h"
#include "Preferences.h"
#include "ScopedAppGlobals.h"
#include "SecretServiceHarness.h"
#include "SmtpTestServer.h"
#include "SystemLibraryLeaks.h"
#include "TestMailHost.h"
#include "ThreadManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
[[maybe_unused]] const auto* const gHarness =
    ::testing::AddGlobalTestEnvironment(new testing_support::SecretServiceHarness);
// The settings object reads the mail password through the desktop's services, as in the program.
[[maybe_unused]] const bool gDesktopServices = (InstallDesktopServices(), true);
} // namespace

TEST(MailJobKeyringTest, TheLoginComesFromThePreferencesAndTheKeyring)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    testing_support::SmtpTestServer server(home, {"mailer:kept in the keyring", {"PLAIN"}, false});
    SetPreference("127.0.0.1", kPrefMailServer);
    SetPreference(std::to_string(server.Port()).c_str(), kPrefMailServerPort);
    SetPreference("mailer", kPrefUsername);
    SetPreference("bob@example.com", kPrefMailRecipient);
    ASSERT_EQ(StoreKeychainPassword("127.0.0.1", "mailer", "kept in the keyring"), errSecSuccess);

    testing_support::ScopedAppGlobals globals;
    CMailContent content;
    content.mTo.Assign("bob@example.com");
    content.mFrom.Assign("bob@example.com");
    content.mSubject.Assign("Quillfin: download complete.");
    content.mBody.Assign("done");
    CMailJob(content).Send();
    EXPECT_TRUE(YieldUntil([] { return CSMTPSendMsgThread::CountRunning() == 0; }, std::chrono::seconds(30)));
    globals.Withdraw();

    const std::string summary = server.WaitForSummary(1);
    EXPECT_NE(summary.find("auth mailer\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("header Subject: Quillfin: download complete.\n"), std::string::npos) << summary;
}

TEST(MailJobKeyringTest, TheTestMailsPasswordComesFromTheKeyring)
{
    SetPreference("smtp.example.test", kPrefTestMailServer);
    SetPreference("tester", kPrefTestMailUser);
    EXPECT_EQ(ReadTestMailSettings().mPassword, "") << "none stored yet";
    ASSERT_EQ(StoreKeychainPassword("smtp.example.test", "tester", "from the keyring"), errSecSuccess);
    const STestMailSettings settings = ReadTestMailSettings();
    EXPECT_EQ(settings.mUser, "tester");
    EXPECT_EQ(settings.mPassword, "from the keyring");
}
