// The text forms of the SMTP dialogue: envelope addresses, the wire form of
// message text, the end of a reply, and when a password may go out.

#include "SMTPText.h"
#include "LSMTPResponse.h"

#include <gtest/gtest.h>

#include <string>

TEST(SMTPTextTest, EnvelopeAddressesAreTheBareAddress)
{
    const struct
    {
        std::string mText;
        std::string mAddress;
    } kCases[] = {
        {"bob@example.com", "bob@example.com"},           {"Bob Ray <bob@example.com>", "bob@example.com"},
        {"bob@example.com (Bob Ray)", "bob@example.com"}, {"Bob <bob@example.com> (work)", "bob@example.com"},
        {"Bob <bob@example.com", "Bob<bob@example.com"}, // no ">": nothing is cut
        {" bob @ example.com ", "bob@example.com"},       {"", ""},
        {std::string(300, 'a'), std::string(255, 'a')},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mText);
        EXPECT_EQ(CleanAddress(c.mText), c.mAddress);
    }
}

// AppendSMTPLines doubles a dot that starts a line and counts the added dot towards the 998
// characters a line may hold. A dot and 998 x make 1000 with the added dot, so the first line is
// ".." plus 996 x, and "xx" goes on the next. The rest of a split line is a line of its own on the
// wire, so its leading dot is doubled too.
TEST(SMTPTextTest, MessageTextIsStuffedSplitAndEndedWithCRLF)
{
    const std::string x998(998, 'x');
    const struct
    {
        const char* mName;
        std::string mPiece;
        std::string mWire;
    } kCases[] = {
        {"a dot line", ".\r\n", "..\r\n"},
        {"a dot-started line", ".x\r\n..y\r\n", "..x\r\n...y\r\n"},
        {"no final line end", "last", "last\r\n"},
        {"bare LF and CR", "a\nb\rc\r\n", "a\r\nb\r\nc\r\n"},
        {"empty lines kept", "a\r\n\r\n\r\nb\r\n", "a\r\n\r\n\r\nb\r\n"},
        {"an empty piece", "", "\r\n"},
        {"a separator piece", "\r\n--B\r\n", "\r\n--B\r\n"},
        {"998 fit", x998 + "\r\n", x998 + "\r\n"},
        {"2000 split", std::string(2000, 'x'), x998 + "\r\n" + x998 + "\r\n" + "xxxx\r\n"},
        {"a dot counts", "." + std::string(998, 'x'), ".." + std::string(996, 'x') + "\r\nxx\r\n"},
        {"a split rest that starts with a dot", std::string(998, 'x') + ".y", x998 + "\r\n" + "..y\r\n"},
        {"8-bit bytes unchanged", "\xE9\xFF\x80\r\n", "\xE9\xFF\x80\r\n"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        std::string wire;
        AppendSMTPLines(c.mPiece, wire);
        EXPECT_EQ(wire, c.mWire);
        for (std::size_t start = 0; start < wire.size();)
        {
            const std::size_t end = wire.find("\r\n", start);
            // This has to end the test: npos + 2 wraps round to 1, and the loop would start over
            // near the front of the text.
            ASSERT_NE(end, std::string::npos);
            EXPECT_LE(end - start, kMaxSMTPLineLength);
            start = end + 2;
        }
    }
}

// A reply is complete at the first ended line that has no hyphen after its code. The length
// includes the line end and leaves out what follows: 11 + 12 + 10 = 33, without "extra". The code
// is readable before the reply is complete, and is 0 for text without one.
TEST(SMTPTextTest, AReplyEndsAtItsLastLine)
{
    const struct
    {
        std::string mText;
        bool mComplete;
        std::size_t mLength;
        SInt32 mCode;
    } kCases[] = {
        {"220 ready\r\n", true, 11, 220},
        {"220 ready", false, 0, 220},
        {"250-first\r\n250-second\r\n", false, 0, 250},
        {"250-first\r\n250-second\r\n250 last\r\nextra", true, 33, 250},
        {"250\r\n", true, 5, 250},
        {"354 go ahead\n", true, 13, 354},
        {"hello\r\n", true, 7, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mText);
        std::size_t length = 0;
        EXPECT_EQ(FindReplyEnd(c.mText, length), c.mComplete);
        // For an incomplete reply the table's 0 is a filler, so the length is not compared.
        if (c.mComplete)
        {
            EXPECT_EQ(length, c.mLength);
        }
        EXPECT_EQ(ReplyCode(c.mText), c.mCode);
    }
}

// Extension names match in either case, as "starttls" shows. PLAIN is a parameter on the AUTH
// line, so it does not count as an extension.
TEST(SMTPTextTest, ExtensionsAreReadFromTheEHLOReply)
{
    const LSMTPResponse reply("250-mail.example.com greets you\r\n250-SIZE 1000\r\n250-starttls\r\n"
                              "250 AUTH PLAIN LOGIN\r\n");
    EXPECT_EQ(reply.GetCode(), 250);
    EXPECT_TRUE(reply.HasExtension("STARTTLS"));
    EXPECT_TRUE(reply.HasExtension("AUTH"));
    EXPECT_TRUE(reply.HasExtension("SIZE"));
    EXPECT_FALSE(reply.HasExtension("PLAIN"));
    EXPECT_FALSE(reply.HasExtension("8BITMIME"));
    EXPECT_FALSE(LSMTPResponse().HasExtension("STARTTLS"));
}

TEST(SMTPTextTest, APasswordGoesOnlyOverTLSOrToThisMachine)
{
    const struct
    {
        bool mSecure;
        bool mLoopback;
        bool mAllowed;
    } kCases[] = {
        {false, false, false},
        {true, false, true},
        {false, true, true},
        {true, true, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.mSecure) + std::to_string(c.mLoopback));
        EXPECT_EQ(MayAuthenticate(c.mSecure, c.mLoopback), c.mAllowed);
    }
}
