// The notice records: the mail content, its attachment list and the progress
// picture attachment, and the message the sending thread builds from them.

#include "CMailAttachment.h"
#include "CMailContent.h"
#include "CMailJob.h"
#include "CSMTPSendMsgThread.h"
#include "MacMemory.h"
#include "StandardRegex.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// The bytes are copied into a new handle, which the caller must dispose of.
Handle HandleOf(const std::string& inBytes)
{
    return NewHandleFromData(inBytes.data(), SInt64(inBytes.size()));
}

// Gives the same bytes on every run: 3, 10, 17 and so on, cut to eight bits. Index 37 gives 262,
// which is stored as 6. Zero and high bytes can occur, so the data must be handled by length and
// not as text.
std::string PatternBytes(std::size_t inCount)
{
    std::string bytes;
    for (std::size_t i = 0; i < inCount; ++i)
        bytes.push_back(char(i * 7 + 3));
    return bytes;
}

// The message a sending thread builds from the content; the thread is never started.
std::unique_ptr<CSMTPSendMsgThread> BuildThread(const CMailContent& inContent)
{
    // The job is a temporary that is destroyed when this statement ends, so the thread returned
    // here can rely only on what it copied from it.
    return std::make_unique<CSMTPSendMsgThread>(CMailJob(inContent));
}
} // namespace

TEST(MailContentTest, AFreshRecordIsAnEmptyHTMLNotice)
{
    CMailContent content;
    EXPECT_STREQ(content.mContentType.c_str(), "text/html");
    EXPECT_TRUE(content.mAttachments.IsEmpty());
    EXPECT_TRUE(content.mBody.IsEmpty());
    EXPECT_TRUE(content.mPlainText.IsEmpty());
    EXPECT_STREQ(content.mTo.c_str(), "");

    // A job starts out as succeeded with code 0 and no text; a failure has to be recorded
    // explicitly.
    CMailJob job(content);
    EXPECT_TRUE(job.mSucceeded);
    EXPECT_EQ(job.mResultCode, 0);
    EXPECT_STREQ(job.mResultText.c_str(), "");
}

TEST(MailContentTest, ThePictureIsBase64InLinesOf64CharactersEachEndedByCRLF)
{
    const struct
    {
        // Base64 turns each started group of 3 bytes into 4 characters. 48 bytes give 64
        // characters, one full line with no empty line after it; 49 give 68, so a second line of
        // 4; a single byte is padded to 4.
        std::size_t mBytes;
        std::string mExpectedShape; // the lengths of the lines
    } kCases[] = {
        {48, "64"},
        {49, "64,4"},
        {96, "64,64"},
        {1, "4"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mBytes);
        Handle jpeg = HandleOf(PatternBytes(c.mBytes));
        CMailAttachment attachment(jpeg);
        // The handle goes before the data is looked at, so the attachment must hold its own
        // encoded text.
        DisposeHandle(jpeg);
        const std::string data(attachment.mData.View());
        // The size is asserted first because the subtraction in the next check would wrap around
        // on shorter data.
        ASSERT_GE(data.size(), 2u);
        EXPECT_EQ(data.substr(data.size() - 2), "\r\n");
        std::string shape;
        // Collects the line lengths, and fails if the last line lacks its CRLF. For 49 bytes the
        // data is 72 long: the first end is at 64, the next line starts at 66 and ends at 70, and
        // the loop stops at 72 with "64,4".
        for (std::size_t start = 0; start < data.size();)
        {
            const std::size_t end = data.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            shape += (shape.empty() ? "" : ",") + std::to_string(end - start);
            start = end + 2;
        }
        EXPECT_EQ(shape, c.mExpectedShape);
    }
    // 49 is 16 groups of 3 and one byte over, and a single leftover byte is padded with two equals
    // signs. The padding must come before the closing CRLF.
    Handle jpeg = HandleOf(PatternBytes(49));
    CMailAttachment attachment(jpeg);
    DisposeHandle(jpeg);
    EXPECT_NE(std::string(attachment.mData.View()).find("==\r\n"), std::string::npos);
}

TEST(MailContentTest, ThePictureAttachmentHasItsFiveHeaderLines)
{
    Handle jpeg = HandleOf(PatternBytes(10));
    CMailAttachment attachment(jpeg);
    DisposeHandle(jpeg);
    EXPECT_EQ(attachment.mBinary, 1);
    EXPECT_STREQ(attachment.mName.Text(), "Progress.jpg");
    EXPECT_STREQ(attachment.mMIMEType.Text(), "image/jpeg");
    // Continuation lines begin with a tab, which makes them part of the header above. The block
    // ends after its last line, without the empty line that would close a header.
    EXPECT_EQ(std::string(attachment.mHeader.View()), "Content-Transfer-Encoding: base64\r\n"
                                                      "Content-Type: image/jpeg;\r\n"
                                                      "\tname=\"Progress.jpg\"\r\n"
                                                      "Content-Disposition: inline;\r\n"
                                                      "\tfilename=Progress.jpg\r\n");
}

TEST(MailContentTest, CopiesOwnTheirAttachments)
{
    // Both records live on the heap so that the copy can be destroyed while the original is still
    // in use.
    auto original = std::make_unique<CMailContent>();
    original->mTo.Assign("bob@example.com");
    original->mBody.Assign("body");
    // Two different sizes give two different encoded texts, so a copy that swapped or repeated the
    // attachments would show.
    for (std::size_t size : {10, 20})
    {
        Handle jpeg = HandleOf(PatternBytes(size));
        original->mAttachments.Append(CMailAttachment(jpeg));
        DisposeHandle(jpeg);
    }
    const std::string first(original->mAttachments.Head()->mValue.mData.View());
    const std::string second(original->mAttachments.Tail()->mValue.mData.View());

    auto copy = std::make_unique<CMailContent>(*original);
    ASSERT_EQ(copy->mAttachments.Count(), 2);
    EXPECT_EQ(std::string(copy->mAttachments.Head()->mValue.mData.View()), first);
    EXPECT_EQ(std::string(copy->mAttachments.Tail()->mValue.mData.View()), second);
    // The copy is first changed and then destroyed. If the two records shared list nodes or text,
    // the original's first attachment would now be changed or gone.
    copy->mAttachments.Head()->mValue.mData.Assign("changed");
    copy.reset();
    EXPECT_EQ(std::string(original->mAttachments.Head()->mValue.mData.View()), first);

    CMailContent assigned;
    assigned = *original;
    // The assignment goes through a second name because compilers may warn about a variable
    // assigned to itself. An operator that cleared its list before copying would lose both
    // attachments here.
    const CMailContent& same = assigned;
    assigned = same; // onto itself: nothing changes
    EXPECT_EQ(assigned.mAttachments.Count(), 2);
    EXPECT_STREQ(assigned.mTo.c_str(), "bob@example.com");
}

TEST(MailContentTest, TheMessageIdTakesTheDomainOfTheSender)
{
    const struct
    {
        const char* mFrom;
        // With an @ in the sender the id ends in that address's domain, without a closing angle
        // bracket from the sender. Without an @ a dot and the whole sender follow the 32 hex
        // digits, so "localuser" gives ".localuser" and an empty sender leaves just the dot.
        const char* mPattern;
    } kCases[] = {
        {"alice@example.com", "^<[0-9A-F]{32}@example\\.com>$"},
        {"", "^<[0-9A-F]{32}\\.>$"},
        {"Ann Lee <ann@example.org>", "^<[0-9A-F]{32}@example\\.org>$"},
        {"localuser", "^<[0-9A-F]{32}\\.localuser>$"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mFrom);
        CMailContent content;
        content.mFrom.Assign(c.mFrom);
        auto thread = BuildThread(content);
        EXPECT_TRUE(std::regex_match(thread->GetMessage().GetMessageId(), std::regex(c.mPattern)))
            << thread->GetMessage().GetMessageId();
    }
}

TEST(MailContentTest, TheBodyTypeAndEncodingFollowTheContentType)
{
    const struct
    {
        const char* mContentType;
        // A type without a charset gets iso-8859-1 added, and one that names its charset keeps its
        // own spelling. The 8bit encoding goes with text types in iso-8859-1, compared without
        // regard to case; the utf-8 and the application rows get no encoding header value.
        const char* mType;
        const char* mEncoding;
    } kCases[] = {
        {"text/html", "text/html; charset=iso-8859-1", "8bit"},
        {"text/plain; charset=utf-8", "text/plain; charset=utf-8", ""},
        {"text/plain; charset=ISO-8859-1", "text/plain; charset=ISO-8859-1", "8bit"},
        {"application/octet-stream", "application/octet-stream; charset=iso-8859-1", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mContentType);
        CMailContent content;
        content.mContentType.Assign(c.mContentType);
        content.mBody.Assign("body");
        auto thread = BuildThread(content);
        EXPECT_EQ(thread->GetMessage().GetContentType(), c.mType);
        EXPECT_EQ(thread->GetMessage().GetContentTransferEncoding(), c.mEncoding);
        EXPECT_FALSE(thread->GetMessage().IsMultipart());
    }
}

TEST(MailContentTest, TheMessageTakesTheShapeOfTheContent)
{
    Handle jpeg = HandleOf(PatternBytes(30));
    // One picture serves all the rows, since Append leaves it unchanged and each record gets an
    // attachment of its own.
    const CMailAttachment picture(jpeg);
    DisposeHandle(jpeg);
    const CMailAttachment empty; // no data: never sent

    const struct
    {
        const char* mName;
        bool mPlainText;
        bool mBody;
        int mPictures;
        bool mEmptyAttachment;
        // The expected shape names the type of a part, with its parts in brackets if it is a
        // multipart. Plain text gives a multipart/alternative even when no body follows it, with
        // the plain part first; pictures wrap whatever there is in a multipart/mixed.
        const char* mShape;
    } kCases[] = {
        {"body only", false, true, 0, false, "text/html"},
        {"nothing", false, false, 0, false, ""},
        {"plain and body", true, true, 0, false, "multipart/alternative[text/plain,text/html]"},
        {"plain only", true, false, 0, false, "multipart/alternative[text/plain]"},
        {"body and picture", false, true, 1, false, "multipart/mixed[text/html,raw]"},
        {"all", true, true, 2, false, "multipart/mixed[multipart/alternative[text/plain,text/html],raw,raw]"},
        {"empty attachment skipped", false, true, 1, true, "multipart/mixed[text/html,raw]"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        CMailContent content;
        if (c.mPlainText)
            content.mPlainText.Assign("plain");
        if (c.mBody)
            content.mBody.Assign("<p>body</p>");
        // The empty attachment goes in ahead of the picture, so skipping it must not end the walk
        // over the list.
        if (c.mEmptyAttachment)
            content.mAttachments.Append(empty);
        for (int i = 0; i < c.mPictures; ++i)
            content.mAttachments.Append(picture);
        auto thread = BuildThread(content);

        // The function calls itself for nested parts, so it needs a declared type and captures its
        // own name by reference.
        std::function<std::string(const LMIMEMessage&)> shape = [&](const LMIMEMessage& inPart)
        {
            if (!inPart.IsMultipart())
            {
                const std::string& type = inPart.GetContentType();
                // A part with a body but no content type is written as "raw", which is how the
                // attachments appear in the message. With neither it gives an empty text, as in
                // the "nothing" row. Otherwise the parameters after the semicolon are dropped, so
                // the charset does not matter here.
                return type.empty() && !inPart.GetBody().empty() ? std::string("raw")
                                                                 : type.substr(0, type.find(';'));
            }
            std::string text = inPart.GetContentType() + "[";
            for (std::size_t i = 0; i < inPart.GetParts().size(); ++i)
                text += (i ? "," : "") + shape(*inPart.GetParts()[i]);
            return text + "]";
        };
        EXPECT_EQ(shape(thread->GetMessage()), c.mShape);
    }
}

TEST(MailContentTest, TheJobCanGoAsSoonAsTheThreadHasItsCopy)
{
    auto job = std::make_unique<CMailJob>(CMailContent());
    job->mContent.mTo.Assign("bob@example.com");
    job->mContent.mBody.Assign("body");
    auto thread = std::make_unique<CSMTPSendMsgThread>(*job);
    // The job is destroyed before the reads below, so both the thread's record and the message
    // built from it must be independent of the job.
    job.reset();
    EXPECT_STREQ(thread->GetJob().mContent.mTo.c_str(), "bob@example.com");
    EXPECT_EQ(thread->GetMessage().GetBody(), "body");
}
