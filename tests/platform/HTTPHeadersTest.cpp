/*
 * Feeds header lines one at a time, line ends included, to the response head parser and checks
 * what it keeps: the status, the header list and the raw text. Inputs go through Parse, and their
 * order matters, since a new status line discards what was gathered before it and a line that
 * starts with white space extends the header above it.
 */
#include "HTTPHeaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
HTTPResponseHead Parse(const std::vector<std::string>& inLines)
{
    HTTPResponseHead head;
    for (const std::string& line : inLines)
        head.AddLine(line);
    return head;
}
} // namespace

TEST(HTTPResponseHead, NamesAreLowerCaseAndValuesTrimmedInOrder)
{
    const HTTPResponseHead head =
        Parse({"HTTP/1.1 200 OK\r\n", "Content-Type:  text/html \r\n", "SET-COOKIE: a=1\r\n",
               "Set-Cookie: b=2\r\n", "X-Empty:\r\n", "\r\n"});
    EXPECT_EQ(head.mStatusCode, 200);
    EXPECT_EQ(head.mStatusLine, "HTTP/1.1 200 OK");
    // Two Set-Cookie lines stay two entries and X-Empty counts with an empty value, while the
    // blank end line adds none, so five lines after the status give 4.
    ASSERT_EQ(head.mHeaders.size(), 4u);
    EXPECT_EQ(head.mHeaders[0].mName, "content-type");
    EXPECT_EQ(head.mHeaders[0].mValue, "text/html");
    EXPECT_EQ(head.mHeaders[1].mName, "set-cookie");
    EXPECT_EQ(head.mHeaders[2].mValue, "b=2");
    EXPECT_EQ(head.mHeaders[3].mValue, "");
    ASSERT_NE(FindHTTPHeader(head.mHeaders, "set-cookie"), nullptr);
    EXPECT_EQ(*FindHTTPHeader(head.mHeaders, "set-cookie"), "a=1");    // the first of repeated fields
    EXPECT_EQ(FindHTTPHeader(head.mHeaders, "Content-Type"), nullptr); // names are looked up in lower case
    // The raw text keeps the case, spacing and line ends that the parsed fields lose, down to the
    // closing blank line.
    EXPECT_EQ(head.mRawText, "HTTP/1.1 200 OK\r\nContent-Type:  text/html \r\nSET-COOKIE: a=1\r\n"
                             "Set-Cookie: b=2\r\nX-Empty:\r\n\r\n");
}

TEST(HTTPResponseHead, OnlyTheLastResponseOfARedirectOrInterimAnswerRemains)
{
    const HTTPResponseHead head =
        Parse({"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "\r\n",
               "HTTP/2 404\r\n", "content-length: 0\r\n", "\r\n"});
    EXPECT_EQ(head.mStatusCode, 404);
    EXPECT_EQ(head.mStatusLine, "HTTP/2 404");
    ASSERT_EQ(head.mHeaders.size(), 1u);
    EXPECT_EQ(head.mHeaders[0].mName, "content-length");
    // Stored names are in lower case, so null here means the 302's Location was dropped, not
    // missed for its spelling.
    EXPECT_EQ(FindHTTPHeader(head.mHeaders, "location"), nullptr);
    EXPECT_EQ(head.mRawText, "HTTP/2 404\r\ncontent-length: 0\r\n\r\n");
}

TEST(HTTPResponseHead, ContinuationLinesJoinAndBrokenLinesAreSkipped)
{
    const HTTPResponseHead head = Parse({"HTTP/1.0 200 OK\r\n", "X-Long: one\r\n", "\t two\r\n",
                                         "no colon here\r\n", ": no name\r\n", "X-Note: a: b\r\n", "\r\n"});
    ASSERT_EQ(head.mHeaders.size(), 2u);
    // The line that starts with a tab is trimmed and joined with one space: "one" and "\t two"
    // give "one two".
    EXPECT_EQ(head.mHeaders[0].mValue, "one two");
    EXPECT_EQ(head.mHeaders[1].mName, "x-note");
    // Only the first colon splits name from value.
    EXPECT_EQ(head.mHeaders[1].mValue, "a: b");
}
