// The test mail the web-view plug-in sends through the program's mail client:
// each step of the dialogue with a real SMTP server on 127.0.0.1 as the plug-in
// hears it, and its settings.

#include "TestMailHost.h"
#include "Preferences.h"
#include "SmtpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::SmtpTestServer;

namespace
{
struct Heard
{
    std::vector<int> mEvents;
    std::vector<std::string> mTexts;
};

void Record(int32_t inEvent, const char* inText, const char* inDetail, void* inHeard)
{
    auto* heard = static_cast<Heard*>(inHeard);
    heard->mEvents.push_back(inEvent);
    heard->mTexts.push_back(std::string(inText) + "|" + inDetail);
}

STestMailSettings LocalSettings(UInt16 inPort)
{
    STestMailSettings settings;
    settings.mServer = "127.0.0.1";
    settings.mPort = inPort;
    settings.mSender = "quillfin@example.test";
    settings.mRecipient = "owner@example.test";
    return settings;
}
} // namespace

TEST(TestMail, EachStepOfTheDialogueIsToldAndOnlyASentMessageSucceeds)
{
    testing_support::Sandbox sandbox;
    SmtpTestServer plain(sandbox.Root() / "plain", {});
    SmtpTestServer login(sandbox.Root() / "login", {"tester:right", {}, false});
    SmtpTestServer secure(sandbox.Root() / "secure", {"tester:right", {}, true});
    const UInt16 closedPort = [&]
    {
        SmtpTestServer gone(sandbox.Root() / "gone", {});
        return gone.Port();
    }();

    const struct
    {
        const char* name;
        SmtpTestServer* server; // null: nothing listens
        const char* user;
        const char* password;
        bool trusted; // the server's certificate is trusted
        std::vector<int> events;
        bool sent;
    } cases[] = {
        {"no login",
         &plain,
         "",
         "",
         false,
         {kPageliftMailConnected, kPageliftMailSent, kPageliftMailClosed},
         true},
        {"a login taken",
         &login,
         "tester",
         "right",
         false,
         {kPageliftMailConnected, kPageliftMailAuthenticated, kPageliftMailSent, kPageliftMailClosed},
         true},
        {"a login refused",
         &login,
         "tester",
         "wrong",
         false,
         {kPageliftMailConnected, kPageliftMailAuthFailed, kPageliftMailClosed},
         false},
        {"STARTTLS, then the login",
         &secure,
         "tester",
         "right",
         true,
         {kPageliftMailConnected, kPageliftMailStartingTLS, kPageliftMailTLSStarted,
          kPageliftMailAuthenticated, kPageliftMailSent, kPageliftMailClosed},
         true},
        {"a certificate not trusted",
         &secure,
         "tester",
         "right",
         false,
         {kPageliftMailConnected, kPageliftMailStartingTLS, kPageliftMailError, kPageliftMailClosed},
         false},
        {"nothing listens", nullptr, "", "", false, {kPageliftMailError, kPageliftMailClosed}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        STestMailSettings settings = LocalSettings(c.server ? c.server->Port() : closedPort);
        settings.mUser = c.user;
        settings.mPassword = c.password;
        if (c.trusted)
            settings.mCAFile = c.server->CertificateFile().string();
        const int before = c.server ? c.server->MessageCount() : 0;
        Heard heard;
        EXPECT_EQ(RunTestMail(settings, &Record, &heard), c.sent);
        EXPECT_EQ(heard.mEvents, c.events) << ::testing::PrintToString(heard.mTexts);
        if (c.server && c.sent)
        {
            const std::string summary = c.server->WaitForSummary(before + 1);
            EXPECT_NE(summary.find("header Subject: Test\n"), std::string::npos) << summary;
            EXPECT_NE(summary.find("owner@example.test"), std::string::npos) << summary;
        }
        else if (c.server)
        {
            EXPECT_EQ(c.server->MessageCount(), before) << "nothing was delivered";
        }
    }

    // Without a server or a recipient nothing is tried.
    for (const char* missing : {"server", "recipient"})
    {
        SCOPED_TRACE(missing);
        STestMailSettings settings = LocalSettings(plain.Port());
        (std::string(missing) == "server" ? settings.mServer : settings.mRecipient).clear();
        Heard heard;
        EXPECT_FALSE(RunTestMail(settings, &Record, &heard));
        EXPECT_EQ(heard.mEvents, (std::vector<int>{kPageliftMailError, kPageliftMailClosed}));
    }
}

TEST(TestMail, TheSettingsAreTheTestMailPreferencesWithPort587ByDefault)
{
    testing_support::Sandbox sandbox;
    EXPECT_EQ(ReadTestMailSettings().mServer, "") << "no account unless one is set";
    SetPreference("mail.example.test", kPrefTestMailServer);
    SetPreference("me@example.test", kPrefTestMailSender);
    SetPreference("you@example.test", kPrefTestMailRecipient);
    const struct
    {
        const char* port; // null: absent
        UInt16 expected;
    } ports[] = {{nullptr, 587}, {"2525", 2525}, {"0", 587}, {"70000", 587}, {"abc", 587}};
    for (const auto& p : ports)
    {
        SCOPED_TRACE(p.port ? p.port : "absent");
        if (p.port)
            SetPreference(p.port, kPrefTestMailPort);
        const STestMailSettings settings = ReadTestMailSettings();
        EXPECT_EQ(settings.mServer, "mail.example.test");
        EXPECT_EQ(settings.mSender, "me@example.test");
        EXPECT_EQ(settings.mRecipient, "you@example.test");
        EXPECT_EQ(settings.mPort, p.expected);
        EXPECT_EQ(settings.mPassword, "") << "no user, so no password is looked up";
    }
}
