// The mail job as the crawl uses it: settings from the preferences, one thread
// per notice, the job free to go once Send returns, and a failed notice written
// to the program log.

#include "CMailAttachment.h"
#include "CMailContent.h"
#include "CMailJob.h"
#include "CSMTPSendMsgThread.h"
#include "FileText.h"
#include "FileUtilities.h"
#include "Preferences.h"
#include "ProgressPicture.h"
#include "ScopedAppGlobals.h"
#include "ScriptedSmtpPeer.h"
#include "SmtpTestServer.h"
#include "SystemLibraryLeaks.h"
#include "TestSupport.h"
#include "ThreadManager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

using testing_support::SmtpTestServer;

namespace
{
// Each test writes its settings as preferences, sends one or more jobs, waits until no sending
// thread is left and then looks at what the server received or at the program log. The settings
// object is a member, so it outlives the test body and TearDown, where the last wait takes place.
class MailJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPreference("127.0.0.1", kPrefMailServer);
        SetPreference("bob@example.com", kPrefMailRecipient);
    }
    void TearDown() override
    {
        // No thread may outlive the settings object it reads.
        EXPECT_TRUE(WaitForSenders());
    }

    // Gives false if senders are still running after 30 seconds. The count covers all sending
    // threads, so no test needs to keep hold of its own.
    static bool WaitForSenders()
    {
        return YieldUntil([] { return CSMTPSendMsgThread::CountRunning() == 0; }, std::chrono::seconds(30));
    }

    // Preferences are stored as text, so the port goes in as decimal digits.
    static void SetPort(std::uint16_t inPort)
    {
        SetPreference(std::to_string(inPort).c_str(), kPrefMailServerPort);
    }

    // The picture stays with the caller, who may dispose of it once the notice is built.
    static CMailContent ProgressNotice(Handle inPicture)
    {
        CMailContent content;
        content.mTo.Assign("bob@example.com");
        content.mFrom.Assign("bob@example.com");
        content.mSubject.Assign("Quillfin: Level 1, 25% complete");
        content.mBody.Assign("Crawling \"http://example.com/\". Elapsed time: 10 secs");
        content.mAttachments.Append(CMailAttachment(inPicture));
        return content;
    }

    // A missing folder is reported with EXPECT, because the ASSERT macros cannot be used in a
    // function that returns a value.
    std::string ProgramLog() const
    {
        FSRef folder;
        EXPECT_TRUE(FindAppSupportFolder(folder));
        return testing_support::FileText(std::filesystem::path(folder.mPath) / "Quillfin.log");
    }

    // Members are destroyed in reverse order, so the settings object goes before the folder it may
    // refer to.
    testing_support::Sandbox mSandbox;
    testing_support::ScopedAppGlobals mGlobals; // gAppGlobals until the senders are done
};

// Finds a port on which a connection is refused. The port in the address is left at 0, so bind
// lets the system choose a free one; getsockname reads it back, and after the close nothing
// listens there.
std::uint16_t ClosedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}
} // namespace

TEST_F(MailJobTest, NoticesGoOutOnTheirOwnThreadsWithTheSettingsOfThePreferences)
{
    SmtpTestServer server(mSandbox.Root(), {});
    SetPort(server.Port());
    Handle picture = RenderProgressJPEG(1, 1, 4);
    // The bytes are copied now, since the handle is disposed of long before they are compared.
    const std::string jpeg(*picture, std::size_t(GetHandleSize(picture)));
    {
        // The crawl's way: build, send, destroy at once; two notices close together.
        auto job = std::make_unique<CMailJob>(ProgressNotice(picture));
        job->Send();
        job.reset();
        CMailContent completion;
        completion.mTo.Assign("bob@example.com");
        completion.mFrom.Assign("bob@example.com");
        completion.mSubject.Assign("Quillfin: download complete.");
        completion.mBody.Assign("Crawl of \"http://example.com/\" completed. Elapsed time: 1 min");
        CMailJob(completion).Send();
    }
    // The picture goes while the senders may still be at work, so they must not depend on it.
    DisposeHandle(picture);
    // The settings object was made before these preferences were written, so this checks that the
    // later values reached it.
    EXPECT_EQ(mGlobals->mMailServerPort, server.Port());
    EXPECT_STREQ(mGlobals->mMailRecipient.c_str(), "bob@example.com");

    ASSERT_TRUE(WaitForSenders());
    // The count is waited for separately, as the server may finish recording a message after its
    // sender has ended.
    ASSERT_TRUE(YieldUntil([&] { return server.MessageCount() == 2; }, std::chrono::seconds(10)));
    int pictures = 0;
    // Messages are numbered from 1. Each notice has its own thread, so either may arrive first;
    // the picture part tells them apart, and the count after the loop makes sure that exactly one
    // had it.
    for (int n = 1; n <= 2; ++n)
    {
        const std::string summary = server.WaitForSummary(n);
        EXPECT_NE(summary.find("rcpt_to bob@example.com\n"), std::string::npos);
        EXPECT_NE(summary.find("defects 0\n"), std::string::npos);
        if (summary.find("part 2 image/jpeg Progress.jpg") != std::string::npos)
        {
            ++pictures;
            EXPECT_EQ(server.PartBytes(n, 2), jpeg);
        }
        else
        {
            EXPECT_NE(server.MessageBytes(n).find(
                          "MIME-Version: 1.0\r\nContent-Type: text/html; charset=iso-8859-1\r\n"
                          "Content-Transfer-Encoding: 8bit\r\nMessage-Id: <"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(ProgramLog().find("was not sent"), std::string::npos);
}

TEST_F(MailJobTest, AFailedNoticeWritesOneLineToTheProgramLog)
{
    SetPort(ClosedPort());
    CMailContent content;
    content.mTo.Assign("bob@example.com");
    content.mFrom.Assign("bob@example.com");
    content.mBody.Assign("body");
    CMailJob(content).Send();
    ASSERT_TRUE(WaitForSenders());

    const std::string log = ProgramLog();
    // The expected text stops before the port number, which differs from run to run.
    const std::string expected = "Quillfin: the notice mail to bob@example.com was not sent (" +
                                 std::to_string(ECONNREFUSED) + "): cannot connect to 127.0.0.1 port ";
    const std::size_t at = log.find(expected);
    ASSERT_NE(at, std::string::npos) << log;
    // The search starts behind the first match, so a second failure line would be found.
    EXPECT_EQ(log.find("was not sent", at + expected.size()), std::string::npos); // one line only
    // Log lines end with a CR. The 18 characters before it are the length of "Connection refused",
    // the system's text for the error.
    const std::size_t end = log.find('\r', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(log.substr(end - 18, 18), "Connection refused");
}

TEST_F(MailJobTest, WithoutAServerTheNoticeFailsAtOnce)
{
    SetPreference("", kPrefMailServer);
    // The server is cleared in the settings object as well as in the stored preferences, so no
    // earlier address can be used. The failure then carries paramErr instead of a socket error.
    mGlobals->mMailServer.Assign("");
    CMailContent content;
    content.mTo.Assign("bob@example.com");
    content.mBody.Assign("body");
    CMailJob(content).Send();
    ASSERT_TRUE(WaitForSenders());
    EXPECT_NE(ProgramLog().find("was not sent (" + std::to_string(paramErr) + "): no mail server is set"),
              std::string::npos);
}

TEST_F(MailJobTest, AServersRefusalIsRecordedWithItsCodeAndText)
{
    using Peer = testing_support::ScriptedSmtpPeer;
    // A hyphen after the code means that more lines follow, and a space marks the last one. The
    // log shows 554 as the result code and joins both lines with a space, the second code
    // included, so a reply of several lines still takes one log line.
    Peer peer({Peer::Say("554-no service here\r\n554 try later\r\n"), Peer::Hang()});
    SetPort(peer.Port());
    CMailContent content;
    content.mTo.Assign("bob@example.com");
    content.mBody.Assign("body");
    CMailJob(content).Send();
    ASSERT_TRUE(WaitForSenders());
    EXPECT_NE(ProgramLog().find("Quillfin: the notice mail to bob@example.com was not sent (554): "
                                "554-no service here 554 try later\r"),
              std::string::npos)
        << ProgramLog();
}
