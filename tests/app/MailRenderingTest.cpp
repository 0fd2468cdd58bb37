// The exact text of notice mails: goldens of whole messages as they go on the
// wire, and the text forms they are made of (base64, header lines and their
// folding, encoded words, the Date header, charsets).

#include "CMailAttachment.h"
#include "CMailContent.h"
#include "CMailJob.h"
#include "CSMTPSendMsgThread.h"
#include "FileText.h"
#include "LException.h"
#include "LMailMessage.h"
#include "MIMEText.h"
#include "SMTPText.h"
#include "StandardRegex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// QUILLFIN_UPDATE_GOLDENS=1 in the environment writes the goldens anew (look at the diff);
// such a run fails, so it can never stand for a passing one.
std::filesystem::path FixturePath(const std::string& inName)
{
    // The folder is fixed when the test is built. Goldens are read from and written to this same
    // path.
    return std::filesystem::path(QUILLFIN_MAIL_FIXTURES) / inName;
}

// The message's DATA as the SMTP connection sends it, with the parts that change
// from run to run (the UUID of the Message-Id, the date) made fixed.
std::string WireText(const LMIMEMessage& inMessage)
{
    // The pieces of the message go through the SMTP line rules in order and into one text, which
    // ends with the lone dot that closes DATA. Only then are the changing values replaced, so the
    // comparison covers the line handling too.
    std::vector<std::string> pieces;
    inMessage.AppendPieces(pieces);
    std::string wire;
    for (const std::string& piece : pieces)
        AppendSMTPLines(piece, wire);
    wire += "\r\n.\r\n";
    // Only the 32 hex digits are replaced; the domain behind them is still compared. An id of
    // another form stays as it is and makes the golden differ.
    wire = std::regex_replace(wire, std::regex("Message-Id: <[0-9A-F]{32}"), "Message-Id: <UUID");
    // The pattern stops at the first CR, so it takes the one header line and leaves the next
    // untouched.
    return std::regex_replace(wire, std::regex("Date: [^\r]*\r\n"), "Date: DATE\r\n");
}

// Makes 100 fixed bytes, all different because 37 and 256 have no common factor. They encode to
// 136 characters, so the picture fills two lines of 64 and one of 8. The caller disposes of the
// handle.
Handle PictureHandle()
{
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes.push_back(char(i * 37 + 11));
    return NewHandleFromData(bytes.data(), SInt64(bytes.size()));
}

// The recipient has a display name and the sender is a bare address, so each golden shows both
// forms.
CMailContent Notice(const char* inSubject, const char* inBody)
{
    CMailContent content;
    content.mTo.Assign("Bob Ray <bob@example.com>");
    content.mFrom.Assign("alice@example.com");
    content.mSubject.Assign(inSubject);
    content.mBody.Assign(inBody);
    return content;
}

// The attachment encodes the picture when it is made, so the handle can be disposed of right
// after.
void AddPicture(CMailContent& ioContent)
{
    Handle picture = PictureHandle();
    ioContent.mAttachments.Append(CMailAttachment(picture));
    DisposeHandle(picture);
}

// Numbered words make a lost or repeated piece visible after folding. The text is cut to the exact
// length, in the middle of a word if need be: 300 characters hold word0 to word43 and then "wo".
std::string LongSubject(std::size_t inLength = 300)
{
    std::string subject;
    for (int i = 0; subject.size() < inLength; ++i)
        subject += "word" + std::to_string(i) + " ";
    return subject.substr(0, inLength);
}
} // namespace

TEST(MailRenderingTest, NoticesGoOutExactlyAsTheGoldensHoldThem)
{
    struct Case
    {
        const char* mFile;
        CMailContent mContent;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"completion-html.eml", Notice("Quillfin: download complete.",
                                       "Crawl of \"http://example.com/\" completed. Elapsed time: 5 mins")});
    {
        CMailContent content = Notice("Quillfin: Level 2, 50% complete",
                                      "Crawling \"http://example.com/\". Elapsed time: 20 mins");
        AddPicture(content);
        cases.push_back({"progress-html-picture.eml", content});
    }
    {
        // The literal is split because a hex escape takes in every hex digit that follows. Without
        // the break, the "e" after \x9F would become part of the escape.
        CMailContent content = Notice("Plain", "Gr\xC3\xBC\xC3\x9F"
                                               "e aus K\xC3\xB6ln\r\n");
        content.mContentType.Assign("text/plain; charset=utf-8");
        cases.push_back({"plain-utf8.eml", content});
    }
    {
        CMailContent content = Notice("Alternative", "<p>Hello</p>\r\n");
        // With both forms present the message becomes a multipart/alternative with the plain text
        // before the HTML.
        content.mPlainText.Assign("Hello\r\n");
        cases.push_back({"alternative.eml", content});
    }
    {
        CMailContent content = Notice("Alternative and picture", "<p>Hello</p>\r\n");
        content.mPlainText.Assign("Hello\r\n");
        AddPicture(content);
        cases.push_back({"alternative-picture.eml", content});
    }
    {
        // One body holds the awkward cases together: lines that are or begin with a dot, which
        // SMTP doubles, a lone LF and a lone CR, lines longer than SMTP allows, one of them
        // starting with a dot, and a last line without an end.
        std::string body = ".\r\n..\r\n.starts with a dot\nbare LF\rbare CR\r\n" + std::string(2000, 'x') +
                           "\r\n." + std::string(1000, 'y') + "\r\nno line end";
        CMailContent content = Notice("Long lines and dots", body.c_str());
        content.mContentType.Assign("text/plain; charset=us-ascii");
        cases.push_back({"long-lines-dots.eml", content});
    }
    {
        // The long subject has to fold, while the recipient's name has to be converted and
        // encoded.
        CMailContent content = Notice(LongSubject().c_str(), "<p>folded</p>");
        content.mTo.Assign("J\x8Ese Mart\x92n <jose@example.com>"); // MacRoman
        cases.push_back({"folded-encoded-headers.eml", content});
    }
    {
        // The type stays at the default text/html, which is sent as iso-8859-1. The arrow and the
        // euro sign do not exist there, so they have to go out as character references, the arrow
        // as &#8594;.
        CMailContent content = Notice("Gr\xC3\xBC\xC3\x9F"
                                      "e \xE2\x86\x92 K\xC3\xB6ln and more",
                                      "Caf\xC3\xA9 \xE2\x86\x92 <b>\xE2\x82\xAC</b>");
        cases.push_back({"latin1-html.eml", content});
    }

    // Only the presence of the variable counts, so "0" or an empty value turns writing on as well.
    const bool update = std::getenv("QUILLFIN_UPDATE_GOLDENS") != nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFile);
        auto thread = std::make_unique<CSMTPSendMsgThread>(CMailJob(c.mContent));
        const std::string wire = WireText(thread->GetMessage());
        if (update)
        {
            // Writing the goldens checks nothing: such a run never passes.
            std::ofstream(FixturePath(c.mFile), std::ios::binary) << wire;
            ADD_FAILURE()
                << "golden written anew: look at the diff, then run without QUILLFIN_UPDATE_GOLDENS";
            // The loop goes on, so a single run writes all the goldens.
            continue;
        }
        EXPECT_EQ(wire, testing_support::FileText(FixturePath(c.mFile)));
    }
}

TEST(MailRenderingTest, EveryWireLineFitsAndFoldedHeadersStayWithinTheirWidth)
{
    // The body has a line of 3000 characters, three times what fits on the wire, and a line that
    // is a lone dot.
    CMailContent content = Notice(LongSubject().c_str(), (std::string(3000, 'z') + "\r\n.\r\n").c_str());
    auto thread = std::make_unique<CSMTPSendMsgThread>(CMailJob(content));
    const std::string wire = WireText(thread->GetMessage());
    // The first empty line closes the header. A line that ends before this offset is a header line
    // and has to keep to the fold width too.
    const std::size_t headerEnd = wire.find("\r\n\r\n");
    std::size_t start = 0;
    while (start < wire.size())
    {
        const std::size_t end = wire.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        // The limit of 1000 counts the CRLF, so at most 998 characters of text may stand on a
        // line.
        EXPECT_LE(end - start + 2, 1000u);
        if (end < headerEnd)
        {
            EXPECT_LE(end - start, kFoldWidth);
        }
        start = end + 2;
    }
}

TEST(MailRenderingTest, HeaderLinesAreWrittenOnlyWithAValue)
{
    LMailMessage message;
    // An id given without angle brackets gets them when the header is written. No recipient or
    // subject has been set yet, so neither line appears, not even with an empty value.
    message.SetMessageId("abc");
    MailDate date;
    date.mYear = 2026;
    date.mMonth = 12;
    date.mDay = 7;
    date.mHour = 9;
    date.mMinute = 5;
    date.mSecond = 3;
    // Days count from 1 for Sunday, so 2 is the Monday in the expected text. The zone is in
    // minutes east of UTC, and 60 becomes +0100.
    date.mDayOfWeek = 2;
    date.mZoneMinutes = 60;
    message.SetDate(date);
    EXPECT_EQ(message.RenderHeaderBlock(), "Message-Id: <abc>\r\n"
                                           "Date: Mon, 7 Dec 2026 09:05:03 +0100\r\n"
                                           "\r\n");
    // An id that already has its brackets is kept as it is and replaces the first one. Recipients
    // add up instead, joined on one line by a comma and a space.
    message.SetMessageId("<kept@example.com>");
    message.AddTo("a@example.com");
    message.AddTo("b@example.com");
    message.SetSubject("Hi");
    EXPECT_EQ(message.RenderHeaderBlock(), "Message-Id: <kept@example.com>\r\n"
                                           "Date: Mon, 7 Dec 2026 09:05:03 +0100\r\n"
                                           "To: a@example.com, b@example.com\r\n"
                                           "Subject: Hi\r\n"
                                           "\r\n");
}

TEST(MailRenderingTest, ABoundaryParameterBecomesTheBoundary)
{
    LMIMEMessage part;
    // For a multipart type the boundary is taken out of the type and kept on its own without its
    // quotes. For any other type, as in the second half, the parameter means nothing special and
    // stays in the text.
    part.SetContentType("multipart/alternative; boundary=\"given-1\"");
    EXPECT_EQ(part.GetContentType(), "multipart/alternative");
    EXPECT_EQ(part.GetBoundary(), "given-1");
    EXPECT_EQ(part.GetMIMEVersion(), "1.0");

    LMIMEMessage plain;
    plain.SetContentType("text/plain; boundary=\"kept\"");
    EXPECT_EQ(plain.GetContentType(), "text/plain; boundary=\"kept\"");
}

TEST(MailRenderingTest, ANullPartIsRefusedAndChangesNothing)
{
    LMIMEMessage message;
    message.SetMessageBody("body");
    // The null has to be refused before the message is turned into a multipart; otherwise the body
    // could already have moved into a part when the exception comes.
    EXPECT_THROW(message.AddMessageBodySegment(nullptr), LException);
    EXPECT_FALSE(message.IsMultipart());
    EXPECT_TRUE(message.GetContentType().empty());
    EXPECT_EQ(message.GetBody(), "body");
}

TEST(MailRenderingTest, LineBreaksInHeaderValuesAreRefused)
{
    const struct
    {
        const char* mName;
        std::string mTo;
        // The subject is a std::string made with a length of 8, because the text contains a NUL: 2
        // characters, the NUL and 5 more. Made from a plain literal it would end at "Hi" and test
        // nothing.
        std::string mSubject;
    } kCases[] = {
        {"recipient", "bob@example.com\r\nBcc: eve@example.com", "Hi"},
        {"subject LF", "bob@example.com", "Hi\nBcc: eve@example.com"},
        {"subject NUL", "bob@example.com", std::string("Hi\0there", 8)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        LMailMessage message;
        message.AddTo(c.mTo);
        message.SetSubject(c.mSubject);
        // The setters above accept such values; the exception comes from the check, and Render
        // must not get past them either. A line break let through would start a header line of its
        // own, here a Bcc.
        EXPECT_THROW(message.CheckHeaderValues(), LException);
        EXPECT_THROW(message.Render(), LException);
    }
}

TEST(MailRenderingTest, Base64HasTheStandardAlphabetAndPadding)
{
    const struct
    {
        // The bytes may contain NULs, so that row gives its length, 12. The last row gives the
        // values 62, 63, 62, 63, the two places where the standard alphabet has + and / and the
        // URL form has other characters. The first rows show two, one and no padding characters.
        std::string mBytes;
        std::string mText;
    } kCases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string("\0user\0secret", 12), "AHMyIYPRs7KhncL7"},
        {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mText);
        EXPECT_EQ(EncodeBase64(c.mBytes), c.mText);
    }
}

TEST(MailRenderingTest, LongHeaderLinesFoldAtWhiteSpace)
{
    // White space at the end of a value is dropped and not carried to the wire.
    std::string folded;
    AppendHeaderLine(folded, "Subject", "short   ");
    EXPECT_EQ(folded, "Subject: short\r\n");

    // A run without white space cannot be folded inside, even though it is longer than the fold
    // width.
    const std::string unbreakable(300, 'u');
    folded.clear();
    AppendHeaderLine(folded, "Subject", unbreakable);
    // The only white space in reach is the one after the name: the value moves to
    // a line of its own and stays whole there.
    EXPECT_EQ(folded, "Subject:\r\n     " + unbreakable + "\r\n");

    // Two lines, and five (each continuation is folded from the one before).
    for (const auto& [length, lines] : {std::pair<std::size_t, int>{300, 2}, {820, 5}})
    {
        SCOPED_TRACE(length);
        const std::string subject = LongSubject(length);
        folded.clear();
        AppendHeaderLine(folded, "Subject", subject);
        // The folding is undone here: the indent of five spaces is taken off each further line and
        // one space put back, which must give the unfolded header again.
        std::string rejoined;
        std::size_t start = 0;
        int count = 0;
        while (start < folded.size())
        {
            const std::size_t end = folded.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            const std::string line = folded.substr(start, end - start);
            EXPECT_LE(line.size(), kFoldWidth);
            // The space at which a line is folded belongs to neither line; left at the end it
            // could get lost on the way and join two words.
            EXPECT_NE(line.back(), ' ');
            // The count is read before it goes up, so the first line, which has no indent, takes
            // the other branch.
            if (count++ > 0)
            {
                EXPECT_EQ(line.substr(0, 5), "     ");
                // The sixth character must be text, which makes the indent exactly five spaces.
                // One more would show as a doubled space after rejoining.
                EXPECT_NE(line[5], ' ');
                rejoined += " " + line.substr(5);
            }
            else
            {
                rejoined = line;
            }
            start = end + 2;
        }
        EXPECT_EQ(count, lines);
        std::string expected = "Subject: " + subject;
        // The cut subject may end with a space for some lengths, and the header writer drops that,
        // so the expected text must do the same.
        while (expected.back() == ' ')
            expected.pop_back();
        EXPECT_EQ(rejoined, expected);
    }
}

TEST(MailRenderingTest, HeaderTextOutsideASCIIBecomesEncodedWords)
{
    const struct
    {
        std::string mText;
        // Only words with characters outside ASCII are encoded, so "aus" stays readable. Two such
        // words in a row become one encoded word with the space inside, because readers drop the
        // space between encoded words. The address in brackets is left alone, and so is a bare
        // address even when it is not ASCII. MacRoman input gives the same result as UTF-8.
        std::string mValue;
    } kCases[] = {
        {"Quillfin: Level 2, 50% complete", "Quillfin: Level 2, 50% complete"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln",
         "=?UTF-8?B?R3LDvMOfZQ==?= aus =?UTF-8?B?S8O2bG4=?="},
        {"Gr\x9F\xA7"
         "e", // MacRoman
         "=?UTF-8?B?R3LDvMOfZQ==?="},
        {"Jos\xC3\xA9 Mart\xC3\xADn <jose@example.com>",
         "=?UTF-8?B?Sm9zw6kgTWFydMOtbg==?= <jose@example.com>"},
        {"\xC3\xA9t\xC3\xA9@example.com", "\xC3\xA9t\xC3\xA9@example.com"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mValue);
        EXPECT_EQ(EncodeHeaderValue(c.mText), c.mValue);
    }

    // A long run is cut into words of at most 75 characters, at character boundaries.
    std::string longText;
    // These are 80 bytes. The frame of an encoded word takes 12 of its 75 characters, which leaves
    // room for 60 characters of base64, or 45 bytes. Each letter has 2 bytes and must stay whole,
    // so a word holds at most 22 letters and two words are needed.
    for (int i = 0; i < 40; ++i)
        longText += "\xC3\xA9";
    const std::string value = EncodeHeaderValue(longText);
    std::size_t start = 0;
    int words = 0;
    while (start < value.size())
    {
        // Encoded words are separated by a single space; the last one has none after it and runs
        // to the end.
        const std::size_t end = value.find(' ', start);
        const std::string word =
            value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LE(word.size(), 75u);
        // Each word must carry the charset and encoding itself, as readers decode the words one by
        // one.
        EXPECT_EQ(word.substr(0, 10), "=?UTF-8?B?");
        ++words;
        start = end == std::string::npos ? value.size() : end + 1;
    }
    EXPECT_EQ(words, 2);
}

TEST(MailRenderingTest, TheDateKeepsTheZoneMinutes)
{
    const struct
    {
        // The sign applies to hours and minutes together: -210 is 3 hours 30 minutes west and
        // gives -0330, not -0430.
        int mZoneMinutes;
        const char* mText;
    } kCases[] = {
        {60, "Mon, 7 Dec 2026 09:05:03 +0100"},  {-300, "Mon, 7 Dec 2026 09:05:03 -0500"},
        {330, "Mon, 7 Dec 2026 09:05:03 +0530"}, {-210, "Mon, 7 Dec 2026 09:05:03 -0330"},
        {0, "Mon, 7 Dec 2026 09:05:03 +0000"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mText);
        MailDate date;
        date.mYear = 2026;
        date.mMonth = 12;
        date.mDay = 7;
        date.mHour = 9;
        date.mMinute = 5;
        date.mSecond = 3;
        date.mDayOfWeek = 2;
        // The other fields are already local time, so only the offset may differ from row to row;
        // the hour must not be shifted.
        date.mZoneMinutes = c.mZoneMinutes;
        EXPECT_EQ(FormatMailDate(date), c.mText);
    }
}

TEST(MailRenderingTest, TheDateComesFromTheMachinesZone)
{
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the text that getenv returned. After that,
    // the old pointer only tells whether the variable was set.
    const std::string saved = old ? old : "";
    const struct
    {
        // In this notation the sign is turned around: a minus means east of UTC, so XST-5:30 is
        // written as +0530. Such strings carry their own rule and need no zone files.
        const char* mZone;
        const char* mText;
    } kCases[] = {
        {"XST-5:30", "Mon, 7 Dec 2026 14:35:03 +0530"},
        {"YST3:30", "Mon, 7 Dec 2026 05:35:03 -0330"},
        {"UTC0", "Mon, 7 Dec 2026 09:05:03 +0000"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mZone);
        ::setenv("TZ", c.mZone, 1);
        ::tzset();
        // The same moment is used each time, so both the hour and the offset must follow the zone:
        // 09:05 plus 5:30 is 14:35, and minus 3:30 it is 05:35.
        EXPECT_EQ(FormatMailDate(MailDateFromTime(1796634303)), c.mText); // 2026-12-07 09:05:03 UTC
    }
    // An empty TZ is not the same as none, since it selects UTC, so a variable that was not set is
    // removed again. The tzset call at the end makes the C library take up the restored zone for
    // the tests that follow.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(MailRenderingTest, BodiesAreSentInTheCharsetTheyDeclare)
{
    const std::string text = "Caf\xC3\xA9 \xE2\x86\x92"; // UTF-8: e acute, then an arrow
    const std::string macRoman = "Caf\x8E";
    const struct
    {
        std::string mText;
        const char* mCharset;
        // This flag decides what becomes of a character the charset lacks: HTML gets a numeric
        // reference, plain text a question mark. For us-ascii even the e acute is lacking and
        // becomes &#233;. Text that is not valid UTF-8 is read as MacRoman, where 8E is e acute.
        // With koi8-r the text comes back unchanged.
        bool mHTML;
        std::string mBytes;
    } kCases[] = {
        {text, "iso-8859-1", true, "Caf\xE9 &#8594;"},
        {text, "iso-8859-1", false, "Caf\xE9 ?"},
        {text, "utf-8", false, text},
        {text, "us-ascii", true, "Caf&#233; &#8594;"},
        {macRoman, "iso-8859-1", false, "Caf\xE9"},
        {macRoman, "utf-8", false, "Caf\xC3\xA9"},
        {text, "koi8-r", false, text},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mCharset);
        EXPECT_EQ(ProgramTextInCharset(c.mText, c.mCharset, c.mHTML), c.mBytes);
    }
    // The charset comes back without quotes and in lower case, and later parameters are not part
    // of it. A type without one gives an empty text, not a default.
    EXPECT_EQ(ContentTypeCharset("text/html; charset=\"ISO-8859-1\"; format=flowed"), "iso-8859-1");
    EXPECT_EQ(ContentTypeCharset("text/html"), "");
}
