// The SMTP dialogue against a scripted peer on 127.0.0.1, for what a real server
// will not do on demand: the exact commands, multi-line replies, the greeting
// fallback, the login exchanges, a refusing greeting, silence, a connection
// dropped during DATA and a refused connection. Each delivery runs on a
// cooperative thread, and the main thread must keep getting its turns meanwhile.

#include "CSMTPConnection.h"
#include "CTCPConnection.h"
#include "MIMEText.h"
#include "MailTestSupport.h"
#include "ScopedAppGlobals.h"
#include "ScriptedSmtpPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using mail_test::Outcome;
using Peer = testing_support::ScriptedSmtpPeer;

namespace
{
// Longest the main thread may wait for a turn while a delivery waits on the network.
constexpr auto kMaxMainThreadWait = std::chrono::milliseconds(400);

// Makes one delivery to the scripted peer and returns how it ended. The connection is created
// inside the lambda, so it lives and dies on the cooperative thread that uses it. With the default
// empty user name no login is attempted.
Outcome Deliver(const Peer& inPeer, const LMailMessage& inMessage, const char* inUser = "",
                const char* inPassword = "", std::chrono::milliseconds inTimeout = std::chrono::seconds(10))
{
    return mail_test::RunCooperatively(
        [&]
        {
            CSMTPConnection connection(inTimeout);
            connection.SetUserName(inUser);
            connection.SetPassword(inPassword);
            connection.SendOneMessage("127.0.0.1", inMessage, inPeer.Port());
        });
}

// The dialogue after the greeting and EHLO, for a delivery the peer takes.
std::vector<Peer::Step> Delivery()
{
    // The reads stand for RSET, MAIL, RCPT, DATA, the message text and QUIT, in that order, and
    // each is paired with its answer. The recipient gets 251 instead of 250, and the text gets a
    // two-line reply, so the client has to accept both forms of success. A change in the order of
    // the client's commands has to be made here and in kDeliveryCommands.
    return {Peer::ReadLine(), Peer::Say("250 reset\r\n"),
            Peer::ReadLine(), Peer::Say("250 sender ok\r\n"),
            Peer::ReadLine(), Peer::Say("251 forwarded\r\n"),
            Peer::ReadLine(), Peer::Say("354 go ahead\r\n"),
            Peer::ReadData(), Peer::Say("250-queued\r\n250 as 12\r\n"),
            Peer::ReadLine(), Peer::Say("221 bye\r\n")};
}

// Takes the first list by value, so the table row it comes from stays unchanged while the copy
// grows.
std::vector<Peer::Step> Join(std::vector<Peer::Step> inFirst, const std::vector<Peer::Step>& inThen)
{
    inFirst.insert(inFirst.end(), inThen.begin(), inThen.end());
    return inFirst;
}

// What the peer reads for the steps of Delivery, up to DATA; the addresses are those that
// FillMessage puts in the message. The text and QUIT are checked apart from these.
const std::vector<std::string> kDeliveryCommands = {"RSET", "MAIL FROM:<alice@example.com>",
                                                    "RCPT TO:<bob@example.com>", "DATA"};
} // namespace

// Each row scripts the talk from the greeting to the end of the login, and Delivery supplies the
// rest. Every row must end in a sent message, even the one where both login mechanisms are
// refused: a 504 for the mechanism leads to the next one, then to sending without a login.
TEST(SMTPScriptedPeerTest, DialoguesGoAsTheServerAnswers)
{
    // The explicit length keeps the NULs, since a plain C string would end at the first one: 1 + 6
    // for the user name and 1 + 6 for the password make 14.
    const std::string plain = EncodeBase64(std::string("\0mailer\0s3cret", 14));
    const std::string user = EncodeBase64("mailer");
    const std::string password = EncodeBase64("s3cret");
    const struct
    {
        const char* mName;
        std::vector<Peer::Step> mOpening; // greeting to the end of the login
        // Empty for the rows without a login. The password is passed in all rows, so the user name
        // alone decides whether AUTH is sent.
        const char* mUser;
        std::vector<std::string> mCommands; // what the peer reads before RSET
    } kCases[] = {
        {"multi-line replies",
         {Peer::Say("220-mail.example.com\r\n220 ready\r\n"), Peer::ReadLine(),
          Peer::Say("250-mail.example.com\r\n250-SIZE 1000\r\n250 HELP\r\n")},
         "",
         {"EHLO [127.0.0.1]"}},
        {"EHLO refused: HELO",
         {Peer::Say("220 ready\r\n"), Peer::ReadLine(), Peer::Say("502 not implemented\r\n"),
          Peer::ReadLine(), Peer::Say("250 hello\r\n")},
         "",
         {"EHLO [127.0.0.1]", "HELO [127.0.0.1]"}},
        {"AUTH PLAIN",
         {Peer::Say("220 ready\r\n"), Peer::ReadLine(), Peer::Say("250-x\r\n250 AUTH PLAIN LOGIN\r\n"),
          Peer::ReadLine(), Peer::Say("334 \r\n"), Peer::ReadLine(), Peer::Say("235 welcome\r\n")},
         "mailer",
         {"EHLO [127.0.0.1]", "AUTH PLAIN", plain}},
        {"PLAIN refused: LOGIN",
         {Peer::Say("220 ready\r\n"), Peer::ReadLine(), Peer::Say("250-x\r\n250 AUTH LOGIN\r\n"),
          Peer::ReadLine(), Peer::Say("504 unknown mechanism\r\n"), Peer::ReadLine(),
          Peer::Say("334 VXNlcm5hbWU6\r\n"), Peer::ReadLine(), Peer::Say("334 UGFzc3dvcmQ6\r\n"),
          Peer::ReadLine(), Peer::Say("235 welcome\r\n")},
         "mailer",
         {"EHLO [127.0.0.1]", "AUTH PLAIN", "AUTH LOGIN", user, password}},
        {"both refused: no login",
         {Peer::Say("220 ready\r\n"), Peer::ReadLine(), Peer::Say("250 x\r\n"), Peer::ReadLine(),
          Peer::Say("504 no\r\n"), Peer::ReadLine(), Peer::Say("504 no\r\n")},
         "mailer",
         {"EHLO [127.0.0.1]", "AUTH PLAIN", "AUTH LOGIN"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        // A new peer for each row, made before the delivery because its port is needed, and so
        // that its record holds the lines of this row alone.
        Peer peer(Join(c.mOpening, Delivery()));
        LMailMessage message;
        mail_test::FillMessage(message);
        const Outcome outcome = Deliver(peer, message, c.mUser, "s3cret");
        EXPECT_EQ(outcome.mKind, Outcome::kSent) << outcome.mText;
        EXPECT_LT(outcome.mLongestMainThreadWait, kMaxMainThreadWait);

        std::vector<std::string> expected = c.mCommands;
        expected.insert(expected.end(), kDeliveryCommands.begin(), kDeliveryCommands.end());
        const auto received = peer.Received();
        // The two extra entries are the message text, recorded as one item, and QUIT. The first
        // row gives 1 + 4 + 2 = 7, the LOGIN row 5 + 4 + 2 = 11. The assertion also guards the
        // indexing below.
        ASSERT_EQ(received.size(), expected.size() + 2);
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(received[i], expected[i]) << "line " << i;
        EXPECT_EQ(received[expected.size()].substr(0, 13), "MIME-Version:");
        // The last 21 characters: the end of the headers with its empty line (4), the body text
        // (10), its line end and one empty line (4), and the closing dot with its line end (3).
        EXPECT_EQ(received[expected.size()].substr(received[expected.size()].size() - 21),
                  "\r\n\r\nHello Bob.\r\n\r\n.\r\n");
        EXPECT_EQ(received.back(), "QUIT");
    }
}

// Each script breaks off at another stage. A refusal by the server has to come back as kReply with
// the server's own number, a lost connection as kTransport with a TCP error code.
TEST(SMTPScriptedPeerTest, FailuresEndWithWhatHappenedAndNeverHoldTheRunToken)
{
    // Far more than the 1000 bytes after which the peer drops the connection, so most of the text
    // is still unread by the peer at that moment.
    const std::string bigBody(512 * 1024, 'b');
    const struct
    {
        const char* mName;
        std::vector<Peer::Step> mScript;
        // Empty stands for the short default body.
        std::string mBody;
        Outcome::Kind mKind;
        // An SMTP reply code for kReply, a transport error for kTransport.
        SInt32 mCode;
        std::vector<std::string> mReceived; // before the failure (DATA text left out)
    } kCases[] = {
        {"a refusing greeting",
         {Peer::Say("554 no service here\r\n"), Peer::Hang()},
         "",
         Outcome::kReply,
         554,
         {}},
        {"a refused sender",
         {Peer::Say("220 ready\r\n"), Peer::ReadLine(), Peer::Say("250 x\r\n"), Peer::ReadLine(),
          Peer::Say("250 reset\r\n"), Peer::ReadLine(), Peer::Say("550 not you\r\n"), Peer::ReadLine(),
          Peer::Say("221 bye\r\n")},
         "",
         Outcome::kReply,
         550,
         {"EHLO [127.0.0.1]", "RSET", "MAIL FROM:<alice@example.com>", "QUIT"}},
        {"a drop in the middle of DATA",
         {Peer::Say("220 ready\r\n"), Peer::ReadLine(), Peer::Say("250 x\r\n"), Peer::ReadLine(),
          Peer::Say("250 reset\r\n"), Peer::ReadLine(), Peer::Say("250 ok\r\n"), Peer::ReadLine(),
          Peer::Say("250 ok\r\n"), Peer::ReadLine(), Peer::Say("354 go ahead\r\n"),
          Peer::DropAfterBytes(1000)},
         bigBody,
         Outcome::kTransport,
         kTCPClosedErr,
         {"EHLO [127.0.0.1]", "RSET", "MAIL FROM:<alice@example.com>", "RCPT TO:<bob@example.com>", "DATA"}},
        {"a server that closes after the greeting",
         {Peer::Say("220 ready\r\n"), Peer::ReadLine(), Peer::Close()},
         "",
         Outcome::kTransport,
         kTCPClosedErr,
         {"EHLO [127.0.0.1]"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        Peer peer(c.mScript);
        LMailMessage message;
        mail_test::FillMessage(message, c.mBody.empty() ? std::string("Hello Bob.\r\n") : c.mBody);
        const Outcome outcome = Deliver(peer, message);
        EXPECT_EQ(outcome.mKind, c.mKind) << mail_test::KindName(outcome.mKind) << ": " << outcome.mText;
        EXPECT_EQ(outcome.mCode, c.mCode) << outcome.mText;
        EXPECT_LT(outcome.mLongestMainThreadWait, kMaxMainThreadWait);
        // The delivery can return before the peer has done its last step, so the record is read
        // after the script has finished.
        ASSERT_TRUE(testing_support::waitFor([&] { return peer.Finished(); }));
        auto received = peer.Received();
        // How much text arrived before the drop is not fixed, so that entry is removed. The test
        // on the body keeps the last row out: it is a transport failure too, but its last entry is
        // a whole command that must be compared.
        if (c.mKind == Outcome::kTransport && !received.empty() && c.mBody == bigBody)
            received.pop_back(); // the part of DATA that came before the drop
        // After a refused sender neither RCPT nor DATA may follow, but QUIT does; after a refusing
        // greeting nothing is sent at all.
        EXPECT_EQ(received, c.mReceived);
    }
}

TEST(SMTPScriptedPeerTest, ASilentServerTimesOutAfterTheNetworkTimeout)
{
    // The time-out comes from the settings object, as the sending thread's connection takes it.
    testing_support::ScopedAppGlobals globals;
    // In seconds, as the check of GetTimeout shows. It has to be set before the connection is
    // constructed, because the constructor without arguments picks it up.
    globals->mNetworkTimeout = 1;
    Peer peer({Peer::Hang()});
    LMailMessage message;
    mail_test::FillMessage(message);
    // Deliver is not used here, since it passes a time-out of its own and would bypass the
    // setting.
    const Outcome outcome = mail_test::RunCooperatively(
        [&]
        {
            CSMTPConnection connection;
            EXPECT_EQ(connection.GetTimeout(), std::chrono::seconds(1));
            connection.SendOneMessage("127.0.0.1", message, peer.Port());
        });
    globals.Withdraw();
    EXPECT_EQ(outcome.mKind, Outcome::kTransport);
    EXPECT_EQ(outcome.mCode, kTCPTimedOutErr) << outcome.mText;
    // The lower bound leaves 50 ms below the full second for timer differences; the upper one is
    // wide so that a busy machine does not fail the test.
    EXPECT_GE(outcome.mElapsed, std::chrono::milliseconds(950));
    EXPECT_LT(outcome.mElapsed, std::chrono::seconds(10));
    EXPECT_LT(outcome.mLongestMainThreadWait, kMaxMainThreadWait);
    // The client waits for the greeting before it speaks, so a silent server has read nothing.
    EXPECT_TRUE(peer.Received().empty());
}

TEST(SMTPScriptedPeerTest, ARefusedConnectionSaysSo)
{
    // A port nobody listens on: bound, then closed again.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and the system picks a free one at bind.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Writes the port that was picked into address. The length is read as well as written, so it
    // must hold the size of the structure beforehand.
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(s);

    LMailMessage message;
    mail_test::FillMessage(message);
    const Outcome outcome = mail_test::RunCooperatively(
        [&]
        {
            CSMTPConnection connection(std::chrono::seconds(5));
            // The port is kept in network byte order. Without ntohs, port 8080 (0x1F90) would be
            // read as 36895 (0x901F) on a little-endian machine.
            connection.SendOneMessage("127.0.0.1", message, ntohs(address.sin_port));
        });
    EXPECT_EQ(outcome.mKind, Outcome::kTransport);
    EXPECT_EQ(outcome.mCode, kTCPRefusedErr) << outcome.mText;
}

// Addresses with line breaks or a NUL must be turned down before a connection is made, because a
// line break inside MAIL or RCPT would start a new command.
TEST(SMTPScriptedPeerTest, AMessageThatCouldInjectLinesNeverReachesTheServer)
{
    const struct
    {
        const char* mName;
        // std::string and not a C string, so that a NUL inside an address survives: 5 + 1 + 12 =
        // 18 characters in the last row.
        std::string mTo;
        std::string mFrom;
    } kCases[] = {
        {"a recipient with a header", "bob@example.com\r\nBcc: eve@example.com", "alice@example.com"},
        {"a sender with a command", "bob@example.com", "alice@example.com>\r\nRCPT TO:<eve@example.com"},
        {"a NUL", "bob@example.com", std::string("alice\0@example.com", 18)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        // The peer would greet and then wait, so a client that did connect would find a working
        // server and show up in Accepted.
        Peer peer({Peer::Say("220 ready\r\n"), Peer::Hang()});
        LMailMessage message;
        message.AddTo(c.mTo);
        message.SetFrom(c.mFrom);
        message.SetMessageBody("Hello\r\n");
        const Outcome outcome = Deliver(peer, message);
        EXPECT_EQ(outcome.mKind, Outcome::kTransport);
        // The kind is kTransport though no network was involved: the error is a code of the client
        // and not a server's reply.
        EXPECT_EQ(outcome.mCode, paramErr);
        EXPECT_FALSE(peer.Accepted());
    }
}
