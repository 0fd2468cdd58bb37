// Deliveries to a real SMTP server on 127.0.0.1 (Debian's aiosmtpd, started by
// the test), parsed back with Python's email package: structure, headers, the
// picture's exact bytes; logins with PLAIN and with LOGIN alone; STARTTLS with a
// certificate made for the test and trusted through a CA file.

#include "CMailAttachment.h"
#include "CMailContent.h"
#include "CMailJob.h"
#include "CSMTPConnection.h"
#include "CSMTPSendMsgThread.h"
#include "CTCPConnection.h"
#include "MailTestSupport.h"
#include "ProgressPicture.h"
#include "SmtpTestServer.h"
#include "StandardRegex.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using mail_test::Outcome;
using testing_support::SmtpTestServer;

namespace
{
// Returns what follows the prefix on each line that starts with it, in the order of the text:
// "part 1 text/html" with the prefix "part " gives "1 text/html". Repeated lines are all kept, and
// no match gives an empty list. The tests read the server's summary through this and Line.
std::vector<std::string> Lines(const std::string& inText, const std::string& inPrefix)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line end at the very end of the text leaves start equal to the size, so no empty last line
    // is added.
    while (start < inText.size())
    {
        std::size_t end = inText.find('\n', start);
        // The last line may lack a line end; it then runs to the end of the text.
        if (end == std::string::npos)
            end = inText.size();
        const std::string line = inText.substr(start, end - start);
        if (line.compare(0, inPrefix.size(), inPrefix) == 0)
            lines.push_back(line.substr(inPrefix.size()));
        start = end + 1;
    }
    return lines;
}

// The first match, or "<missing>", which keeps an absent line apart from one with an empty value
// and shows up plainly in a failed comparison.
std::string Line(const std::string& inSummary, const std::string& inPrefix)
{
    const auto lines = Lines(inSummary, inPrefix);
    return lines.empty() ? "<missing>" : lines.front();
}

// Google Test makes a new fixture for each test, so each one has its own sandbox.
class SMTPServerTest : public ::testing::Test
{
protected:
    // Like the delivery to a scripted peer, but with a CA file for the server's certificate; when
    // it is empty, the system's own trust decides.
    Outcome Deliver(SmtpTestServer& ioServer, const LMailMessage& inMessage, const char* inUser = "",
                    const char* inPassword = "", const std::string& inCAFile = {})
    {
        return mail_test::RunCooperatively(
            [&]
            {
                CSMTPConnection connection(std::chrono::seconds(20));
                connection.SetUserName(inUser);
                connection.SetPassword(inPassword);
                connection.SetCAFile(inCAFile);
                connection.SendOneMessage("127.0.0.1", inMessage, ioServer.Port());
            });
    }

    // Holds the server's files. As a member it is destroyed after the test body, and so after the
    // server declared there.
    testing_support::Sandbox mSandbox;
};
} // namespace

TEST_F(SMTPServerTest, AProgressNoticeArrivesWholeWithItsPicture)
{
    SmtpTestServer server(mSandbox.Root(), {});
    Handle picture = RenderProgressJPEG(2, 1, 2);
    // Copied with its size, because JPEG data contains NULs, and before the handle is disposed of,
    // as the arrived picture is compared with it later.
    const std::string jpeg(*picture, std::size_t(GetHandleSize(picture)));
    // Two empty pictures would compare equal, so the comparison below means something only if
    // there is real data.
    ASSERT_GT(jpeg.size(), 100u);

    CMailContent content;
    content.mTo.Assign("Bob Ray <bob@example.com>");
    content.mFrom.Assign("alice@example.com");
    content.mSubject.Assign("Quillfin: Level 2, 50% complete");
    content.mBody.Assign("Crawling \"http://example.com/caf\xC3\xA9\". Elapsed time: 20 mins");
    content.mAttachments.Append(CMailAttachment(picture));
    // From here on the content has to stand without the caller's handle; the comparison of the
    // picture's bytes below would show if it did not.
    DisposeHandle(picture);
    // The thread object serves here for the message it builds from the job; Deliver does the
    // sending.
    auto thread = std::make_unique<CSMTPSendMsgThread>(CMailJob(content));

    const Outcome outcome = Deliver(server, thread->GetMessage());
    ASSERT_EQ(outcome.mKind, Outcome::kSent) << outcome.mText;
    const std::string summary = server.WaitForSummary(1);
    ASSERT_FALSE(summary.empty());

    // The envelope carries bare addresses, while the To header further down keeps the display
    // name.
    EXPECT_EQ(Line(summary, "mail_from "), "alice@example.com");
    EXPECT_EQ(Lines(summary, "rcpt_to "), std::vector<std::string>{"bob@example.com"});
    EXPECT_EQ(Line(summary, "greeting "), "EHLO [127.0.0.1]");
    EXPECT_EQ(Line(summary, "tls "), "no");
    EXPECT_EQ(Line(summary, "auth "), "none");
    EXPECT_EQ(Line(summary, "defects "), "0");

    std::vector<std::string> names;
    for (const std::string& header : Lines(summary, "header "))
        names.push_back(header.substr(0, header.find(':')));
    // Compares the whole list, so an extra, missing, repeated or reordered header fails.
    EXPECT_EQ(names, (std::vector<std::string>{"MIME-Version", "Content-Type", "Message-Id", "Date", "To",
                                               "From", "Subject"}));
    EXPECT_EQ(Line(summary, "header Content-Type: "), "multipart/mixed; boundary=\"==_Boundary-1_==\"");
    // regex_match has to cover the whole value, so "<missing>" or text around the ID fails as
    // well.
    EXPECT_TRUE(
        std::regex_match(Line(summary, "header Message-Id: "), std::regex("<[0-9A-F]{32}@example\\.com>")));
    EXPECT_TRUE(
        std::regex_match(Line(summary, "header Date: "),
                         std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} "
                                    "[0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}")));
    EXPECT_EQ(Line(summary, "header To: "), "Bob Ray <bob@example.com>");
    EXPECT_EQ(Line(summary, "header Subject: "), "Quillfin: Level 2, 50% complete");

    const auto parts = Lines(summary, "part ");
    ASSERT_EQ(parts.size(), 2u);
    // The first 12 characters are the part number and the type with the spaces after them; the
    // rest of this line is left open, while the picture's line is compared whole, with its size.
    EXPECT_EQ(parts[0].substr(0, 12), "1 text/html ");
    EXPECT_EQ(parts[1], "2 image/jpeg Progress.jpg " + std::to_string(jpeg.size()));
    EXPECT_EQ(server.PartBytes(1, 2), jpeg);
    // The body went out in ISO-8859-1, the charset its part declares.
    EXPECT_EQ(server.PartBytes(1, 1), "Crawling \"http://example.com/caf\xE9\". Elapsed time: 20 mins\r\n");
    // The part's own header lines are looked up in the raw message. The line end at the front of
    // the pattern makes sure that the match begins at the start of a line.
    const std::string raw = server.MessageBytes(1);
    EXPECT_NE(raw.find("\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=iso-8859-1\r\n"
                       "Content-Transfer-Encoding: 8bit\r\n\r\n"),
              std::string::npos);
}

TEST_F(SMTPServerTest, ALoginGoesOutWithPlainOrLogin)
{
    const struct
    {
        const char* mName;
        // Mechanisms the server does not offer; leaving out PLAIN forces the client to LOGIN.
        std::vector<std::string> mExcluded;
        // The right password contains a space, so one cut off at the space would be refused.
        const char* mPassword;
        Outcome::Kind mKind;
        SInt32 mCode;
    } kCases[] = {
        {"PLAIN", {}, "s3cret pass", Outcome::kSent, 0},
        {"LOGIN alone", {"PLAIN"}, "s3cret pass", Outcome::kSent, 0},
        {"a wrong password", {}, "wrong", Outcome::kReply, 535},
        {"a wrong password with LOGIN", {"PLAIN"}, "wrong", Outcome::kReply, 535},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        // A sandbox and a server for each row, so that the message number starts at 1 and a
        // refused login can be checked against a count of 0.
        testing_support::Sandbox sandbox;
        SmtpTestServer server(sandbox.Root(), {"mailer:s3cret pass", c.mExcluded, false});
        LMailMessage message;
        mail_test::FillMessage(message);
        const Outcome outcome = Deliver(server, message, "mailer", c.mPassword);
        EXPECT_EQ(outcome.mKind, c.mKind) << outcome.mText;
        EXPECT_EQ(outcome.mCode, c.mCode);
        if (c.mKind == Outcome::kSent)
        {
            const std::string summary = server.WaitForSummary(1);
            EXPECT_EQ(Line(summary, "auth "), "mailer");
        }
        else
        {
            // A wrong password ends the delivery. This differs from a server that knows neither
            // mechanism, where the message goes out without a login.
            EXPECT_EQ(server.MessageCount(), 0);
        }
    }
}

TEST_F(SMTPServerTest, STARTTLSIsTakenWhenOfferedAndTheCertificateIsChecked)
{
    SmtpTestServer server(mSandbox.Root(), {"mailer:s3cret", {}, true});
    LMailMessage message;
    mail_test::FillMessage(message);

    // Trusted through the CA file: the login and the message go over TLS.
    Outcome outcome = Deliver(server, message, "mailer", "s3cret", server.CertificateFile().string());
    ASSERT_EQ(outcome.mKind, Outcome::kSent) << outcome.mText;
    const std::string summary = server.WaitForSummary(1);
    EXPECT_EQ(Line(summary, "tls "), "yes");
    EXPECT_EQ(Line(summary, "auth "), "mailer");
    EXPECT_EQ(Line(summary, "greeting "), "EHLO [127.0.0.1]");

    // Not trusted by the system: the upgrade fails, and neither the login nor the
    // message goes anywhere (no falling back to clear text).
    outcome = Deliver(server, message, "mailer", "s3cret");
    EXPECT_EQ(outcome.mKind, Outcome::kTransport);
    EXPECT_EQ(outcome.mCode, kTCPTLSErr);
    EXPECT_NE(outcome.mText.find("not trusted"), std::string::npos) << outcome.mText;
    // Still the one message of the first delivery.
    EXPECT_EQ(server.MessageCount(), 1);
}

TEST_F(SMTPServerTest, DotsAndLongLinesArriveAsWritten)
{
    SmtpTestServer server(mSandbox.Root(), {});
    // 2000 characters are 998 + 998 + 4, which is why the expected text has two full lines and
    // then "xxxx".
    const std::string longLine(2000, 'x');
    LMailMessage message;
    // A line with a lone dot would end the message early if it went out as it is; it is sent with
    // a second dot, and "..two" as "...two", for the server to take off again. The last line has
    // no line end on purpose.
    mail_test::FillMessage(message, ".\r\n..two\r\n.one\r\n" + longLine + "\r\nlast line");
    const Outcome outcome = Deliver(server, message);
    ASSERT_EQ(outcome.mKind, Outcome::kSent) << outcome.mText;
    ASSERT_FALSE(server.WaitForSummary(1).empty());
    // Dots come back unstuffed; the long line in lines of 998; the last line gets
    // its line end, and the end of the message one empty line.
    EXPECT_EQ(server.PartBytes(1, 1), ".\r\n..two\r\n.one\r\n" + std::string(998, 'x') + "\r\n" +
                                          std::string(998, 'x') + "\r\nxxxx\r\nlast line\r\n\r\n");
}

TEST_F(SMTPServerTest, NonASCIIHeadersDecodeBack)
{
    SmtpTestServer server(mSandbox.Root(), {});
    LMailMessage message;
    mail_test::FillMessage(message);
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // break, the "e" would become part of \x9F.
    message.SetSubject("Gr\xC3\xBC\xC3\x9F"
                       "e aus K\xC3\xB6ln");
    // The byte 0x8E on its own is not valid UTF-8, unlike the subject's bytes, so this header
    // tests the other encoding; it has to come back as the two bytes C3 A9.
    message.SetFrom("J\x8Ese <jose@example.com>"); // MacRoman
    const Outcome outcome = Deliver(server, message);
    ASSERT_EQ(outcome.mKind, Outcome::kSent) << outcome.mText;
    const std::string summary = server.WaitForSummary(1);
    EXPECT_EQ(Line(summary, "header Subject: "), "Gr\xC3\xBC\xC3\x9F"
                                                 "e aus K\xC3\xB6ln");
    EXPECT_EQ(Line(summary, "header From: "), "J\xC3\xA9se <jose@example.com>");
    // The name with the accent stays in the header; the envelope gets the plain address.
    EXPECT_EQ(Line(summary, "mail_from "), "jose@example.com");
    EXPECT_EQ(Line(summary, "defects "), "0");
}
