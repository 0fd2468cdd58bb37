/*
 * Checks the URL record without any network: how it splits a text into parts, joins them again,
 * refuses texts that are too long, and classifies, compares and copies records. Many tests walk a
 * table of cases and name the current case in a trace, so a failure shows which row broke. The
 * rule behind several of them is the order of the cuts: the fragment goes first, then the query,
 * then the path arguments after a '$'. The copy tests share one helper that fills a record with
 * response data, and the last test covers the derived record that also carries a configuration
 * name.
 */
#include "CURL.h"

#include "ConfiguredURL.h"
#include "LListener.h"
#include "ScopedAppGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Joins the folder names with '|', which lets one string comparison check their number, order and
// text. A record without folders gives "".
std::string Components(const CURL& inURL)
{
    std::string joined;
    inURL.mPathComponents.ForEach(
        [&](const CURLString& inPart)
        {
            if (!joined.empty())
                joined += "|";
            joined += inPart.c_str();
        });
    return joined;
}

// One row of the parse table: the text handed to the constructor, then the value expected in each
// part of the record.
struct ParseCase
{
    const char* text;
    const char* urlText; // what the record keeps
    // In these rows http is 1, ftp is 2 and https is 3. An unknown scheme such as gopher, or none
    // at all, also gives 1.
    SInt32 scheme;
    // Keeps the port but not the user name and password. It is empty when the text has no "://".
    const char* host;
    // Has no slash at either end, but a double slash inside stays: "a//b".
    const char* folder;
    // The folder path split at its slashes, with empty names dropped: "a//b" gives "a|b".
    const char* components;
    // Ends before the query and before the last '$' of the path, so an earlier '$' stays part of
    // the name, as in "f.cgi$s=1".
    const char* fileName;
    // The file name with its path arguments and query still attached, but never the fragment.
    const char* fileNameWithArgs;
    // Runs from the last dot of the file name and includes it: "archive.tar.gz" gives ".gz",
    // "name." gives "." and a name without a dot gives "".
    const char* suffix;
    // Everything after the first '?' up to the fragment. Later '?', '/' and '$' characters belong
    // to it.
    const char* query;
    // The text between the last '$' of the path and the query. It may hold a slash: "a$b/c.html"
    // gives "b/c.html", and the folder is then empty.
    const char* pathArgs;
};

// The first row traced: "#top" is cut, "id=3" goes to the query, and "dir/sub/page.php" splits at
// its last slash into folder and file name, whose last dot starts ".php". In the row without a
// scheme, the piece before the first slash stays in the kept text but lands in no part.
const ParseCase kParseCases[] = {
    {"http://w.site.com/dir/sub/page.php?id=3#top", "http://w.site.com/dir/sub/page.php?id=3", 1,
     "w.site.com", "dir/sub", "dir|sub", "page.php", "page.php?id=3", ".php", "id=3", ""},
    {"https://h:8443/a$x=1?y=2", "https://h:8443/a$x=1?y=2", 3, "h:8443", "", "", "a", "a$x=1?y=2", "", "y=2",
     "x=1"},
    // Scheme names are case-insensitive.
    {"HTTPS://h/", "HTTPS://h/", 3, "h", "", "", "", "", "", "", ""},
    {"ftp://files.example.org/pub/x.zip", "ftp://files.example.org/pub/x.zip", 2, "files.example.org", "pub",
     "pub", "x.zip", "x.zip", ".zip", "", ""},
    {"gopher://h/x", "gopher://h/x", 1, "h", "", "", "x", "x", "", "", ""},
    {"w.site.com/a/b.html", "w.site.com/a/b.html", 1, "", "a", "a", "b.html", "b.html", ".html", "", ""},
    {"http://h", "http://h", 1, "h", "", "", "", "", "", "", ""},
    {"http://h/a/", "http://h/a/", 1, "h", "a", "a", "", "", "", "", ""},
    {"http://h//x", "http://h//x", 1, "h", "", "", "x", "x", "", "", ""},
    {"http://h/a//b/c.txt", "http://h/a//b/c.txt", 1, "h", "a//b", "a|b", "c.txt", "c.txt", ".txt", "", ""},
    {"http://h/d/archive.tar.gz", "http://h/d/archive.tar.gz", 1, "h", "d", "d", "archive.tar.gz",
     "archive.tar.gz", ".gz", "", ""},
    {"http://h/name.", "http://h/name.", 1, "h", "", "", "name.", "name.", ".", "", ""},
    {"http://10.0.0.1:8080/p/q.gif", "http://10.0.0.1:8080/p/q.gif", 1, "10.0.0.1:8080", "p", "p", "q.gif",
     "q.gif", ".gif", "", ""},
    {"http://[::1]:8080/a/b", "http://[::1]:8080/a/b", 1, "[::1]:8080", "a", "a", "b", "b", "", "", ""},
    // The host ends at a query; it never holds one.
    {"http://h?x=1", "http://h?x=1", 1, "h", "", "", "", "", "", "x=1", ""},
    // A query runs to the fragment, '/' and '?' included.
    {"http://h/p?a=/x?b=1", "http://h/p?a=/x?b=1", 1, "h", "", "", "p", "p?a=/x?b=1", "", "a=/x?b=1", ""},
    {"http://h/p?u=http://o/x", "http://h/p?u=http://o/x", 1, "h", "", "", "p", "p?u=http://o/x", "",
     "u=http://o/x", ""},
    // A '$' inside the query is the query's.
    {"http://h/p?price=$5", "http://h/p?price=$5", 1, "h", "", "", "p", "p?price=$5", "", "price=$5", ""},
    // The last '$' of the path starts the arguments, even before a '/'.
    {"http://h/a$b/c.html", "http://h/a$b/c.html", 1, "h", "", "", "a", "a$b/c.html", "", "", "b/c.html"},
    {"http://h/d/f.cgi$s=1$t=2", "http://h/d/f.cgi$s=1$t=2", 1, "h", "d", "d", "f.cgi$s=1", "f.cgi$s=1$t=2",
     ".cgi$s=1", "", "t=2"},
    // User name and password are not part of the host.
    {"http://user:pw@h:81/p", "http://user:pw@h:81/p", 1, "h:81", "", "", "p", "p", "", "", ""},
    {"http://h/p#a#b", "http://h/p", 1, "h", "", "", "p", "p", "", "", ""},
};

TEST(CURLTest, ParsesTheTextIntoItsParts)
{
    for (const ParseCase& c : kParseCases)
    {
        SCOPED_TRACE(c.text);
        const CURL url(c.text);
        EXPECT_STREQ(url.mURLText, c.urlText);
        EXPECT_EQ(url.mScheme, c.scheme);
        EXPECT_STREQ(url.mHost, c.host);
        EXPECT_STREQ(url.mFolderPath, c.folder);
        EXPECT_EQ(Components(url), c.components);
        EXPECT_STREQ(url.mFileName, c.fileName);
        EXPECT_STREQ(url.mFileNameWithArgs, c.fileNameWithArgs);
        EXPECT_STREQ(url.mSuffix, c.suffix);
        EXPECT_STREQ(url.mQuery, c.query);
        EXPECT_STREQ(url.mPathArgs, c.pathArgs);
        // The constructor cuts the text at the first '#', so this part is empty in every row, even
        // for "p#a#b".
        EXPECT_STREQ(url.mFragment, "");
        EXPECT_FALSE(url.WasRefused());
    }
}

TEST(CURLTest, ParseKeepsAFragmentThatSetTextWouldCut)
{
    CURL url;
    // Parse leaves the fragment in its own part, and the file name with arguments still ends
    // before the '#'.
    ASSERT_TRUE(url.Parse("http://h/d/p.html?q=1#sec-2"));
    EXPECT_STREQ(url.mFragment, "sec-2");
    EXPECT_STREQ(url.mQuery, "q=1");
    EXPECT_STREQ(url.mFileNameWithArgs, "p.html?q=1");
    EXPECT_STREQ(url.mURLText, ""); // Parse fills the parts only
}

TEST(CURLTest, EmptyRecordAndEmptyText)
{
    CURL url;
    EXPECT_EQ(url.mScheme, 0);
    EXPECT_STREQ(url.mURLText, "");
    EXPECT_TRUE(url.mData.IsEmpty());
    EXPECT_EQ(url.mObserver, nullptr);

    // An empty text stores nothing: the record keeps its URL.
    url.SetText("http://h/a/b.html");
    EXPECT_TRUE(url.SetText(""));
    EXPECT_STREQ(url.mURLText, "http://h/a/b.html");
    EXPECT_STREQ(url.mFileName, "b.html");
}

TEST(CURLTest, ReparsingReplacesEveryPart)
{
    // This URL fills the folder, path arguments and query; the next one has none of them, so a
    // part left over from the first parse would show.
    CURL url("http://h/a/b/c/page.html$x?q=1");
    url.SetText("http://o/z.gif");
    EXPECT_EQ(Components(url), "");
    EXPECT_STREQ(url.mFolderPath, "");
    EXPECT_STREQ(url.mQuery, "");
    EXPECT_STREQ(url.mPathArgs, "");
    EXPECT_STREQ(url.mSuffix, ".gif");
}

TEST(CURLTest, HoldsLongURLsWholeAndRefusesLongerOnes)
{
    // A URL of exactly the limit is kept whole, query and all.
    std::string longest = "http://h/d/page.cgi?q=";
    // The prefix is 22 characters long, so the limit less 23 times 'a' and one 'Z' reach the limit
    // exactly. The 'Z' marks the last byte, so a text cut short by even one character is noticed.
    longest.append(kMaxURLLength - longest.size() - 1, 'a').append("Z");
    ASSERT_EQ(longest.size(), kMaxURLLength);
    CURL url(longest.c_str());
    EXPECT_FALSE(url.WasRefused());
    EXPECT_EQ(url.mURLText.View(), longest);
    // The query starts after the '?', the 20th character, so it holds everything but the first 20.
    EXPECT_EQ(url.mQuery.Length(), kMaxURLLength - std::strlen("http://h/d/page.cgi?"));
    EXPECT_EQ(url.mQuery.View().back(), 'Z');
    EXPECT_STREQ(url.mFileNameWithArgs.c_str() + url.mFileNameWithArgs.Length() - 1, "Z");

    // A fragment is never stored, so it does not count.
    const std::string withFragment = longest + "#" + std::string(500, 'f');
    // The full text is 501 characters over the limit, but the fragment is cut before the length is
    // checked.
    EXPECT_TRUE(url.SetText(withFragment.c_str()));
    EXPECT_EQ(url.mURLText.View(), longest);

    // 3,000 bytes: refused, and the record holds no URL at all rather than a cut one.
    std::string tooLong = "http://user:secret@h/d/page.cgi?q=";
    tooLong.append(3000 - tooLong.size(), 'b');
    EXPECT_FALSE(url.SetText(tooLong.c_str()));
    EXPECT_TRUE(url.WasRefused());
    // The length of the refused text is remembered even though the text itself is not stored.
    EXPECT_EQ(url.GetRefusedLength(), 3000);
    EXPECT_STREQ(url.mURLText, "");
    EXPECT_STREQ(url.mHost, "");
    EXPECT_STREQ(url.mQuery, "");
    EXPECT_STREQ(url.mFileName, "");

    // A constructor has no result to return, so WasRefused is the way to learn that the text was
    // turned down.
    const CURL built(tooLong.c_str());
    EXPECT_TRUE(built.WasRefused());
    EXPECT_STREQ(built.mURLText, "");
    CURL assigned("http://h/ok.html");
    assigned.Assign(tooLong.c_str());
    // The URL held before is gone too: a refused Assign leaves no URL, unlike an empty SetText,
    // which keeps the old one.
    EXPECT_TRUE(assigned.WasRefused());
    EXPECT_STREQ(assigned.mURLText, "");

    CFixedString256 line;
    // The line names the length found and the limit. It shows the start of the URL without its
    // user name and password, so "user:secret@" must not appear in it.
    CURL::DescribeTooLong(tooLong.c_str(), line);
    const std::string text = line.c_str();
    EXPECT_NE(text.find("3000"), std::string::npos) << text;
    EXPECT_NE(text.find("2048"), std::string::npos) << text;
    EXPECT_NE(text.find("http://h/d/page.cgi"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;

    // A good text clears the refusal.
    EXPECT_TRUE(url.SetText("http://h/"));
    EXPECT_FALSE(url.WasRefused());
}

TEST(CURLTest, ComposesTheTextFromItsParts)
{
    struct Case
    {
        const char* text;
        const char* composed;
        const char* path;
    };
    // Compose works from the parts, so its result can differ from the text given: the scheme comes
    // out in lower case, a bare host gains "/", and a user name and password are not restored
    // because no part holds them.
    const Case cases[] = {
        {"http://w.site.com/dir/sub/page.php?id=3", "http://w.site.com/dir/sub/page.php?id=3",
         "/dir/sub/page.php?id=3"},
        {"https://h:8443/a$x=1?y=2", "https://h:8443/a$x=1?y=2", "/a$x=1?y=2"},
        {"ftp://f/pub/x.zip", "ftp://f/pub/x.zip", "/pub/x.zip"},
        {"http://h", "http://h/", "/"},
        {"HTTPS://h/a/", "https://h/a/", "/a/"},
        {"http://10.0.0.1:8080/p/q.gif", "http://10.0.0.1:8080/p/q.gif", "/p/q.gif"},
        {"http://h/p?a=/x?b=1", "http://h/p?a=/x?b=1", "/p?a=/x?b=1"},
        {"http://u:pw@h/p", "http://h/p", "/p"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CURL url(c.text);
        CURLString composed, path;
        EXPECT_TRUE(url.Compose(composed));
        EXPECT_STREQ(composed, c.composed);
        EXPECT_TRUE(url.ComposePath(path));
        EXPECT_STREQ(path, c.path);
    }

    CURL withFragment;
    // Parse stores no URL text, so the result can come only from the parts, this time with a
    // fragment.
    withFragment.Parse("http://h/p.html#top");
    CURLString composed;
    EXPECT_TRUE(withFragment.Compose(composed));
    EXPECT_STREQ(composed, "http://h/p.html#top");

    // An empty record has no scheme: only the path.
    CURL empty;
    // The string still holds the URL from the check above; Compose replaces it and does not
    // append.
    EXPECT_TRUE(empty.Compose(composed));
    EXPECT_STREQ(composed, "/");

    // Parts that together pass the limit are refused, never cut.
    CURL big;
    big.mScheme = CURL::kSchemeHTTP;
    big.mHost = "h";
    big.mFileName.Assign(std::string(kMaxURLLength - 5, 'n').c_str());
    big.mQuery = "q=1";
    EXPECT_FALSE(big.Compose(composed));
    // A refusal also clears the output, which held "/" until this call.
    EXPECT_STREQ(composed, "");
}

TEST(CURLTest, EqualsIgnoringArguments)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // Both sides are compared without query and path arguments, while host, port and path must
    // match exactly, case included. In the last row the '$' comes before a slash, so "/p" belongs
    // to the arguments and "a" equals "a".
    const Case cases[] = {
        {"http://h/p?a=1", "http://h/p?b=2", true}, {"http://h/p$s", "http://h/p", true},
        {"http://h/p$s?x=1", "http://h/p", true},   {"http://h/p?next=/a?b", "http://h/p", true},
        {"http://h/p?a=$1", "http://h/p$z", true},  {"http://H/p", "http://h/p", false},
        {"http://h/p", "http://h/q", false},        {"http://h:81/p", "http://h/p", false},
        {"http://h/a$x/p", "http://h/a", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const CURL a(c.a), b(c.b);
        EXPECT_EQ(a.EqualsIgnoringArguments(b), c.equal);
        // The comparison must give the same answer with the two records swapped.
        EXPECT_EQ(b.EqualsIgnoringArguments(a), c.equal);
    }
}

TEST(CURLTest, StripsArgumentsAndReadsThem)
{
    struct Case
    {
        const char* text;
        const char* stripped;
        const char* args;  // null: none
        const char* query; // null: none
    };
    // Null means that the marker is absent, "" that it is there with nothing behind it: "p?" has
    // an empty query, "p" has none. A '?' after the '#' belongs to the fragment, and a '$' after
    // the '?' to the query.
    const Case cases[] = {
        {"http://h/p", "http://h/p", nullptr, nullptr},
        {"http://h/p?a=1#f", "http://h/p", nullptr, "a=1"},
        {"http://h/p$x=1?y=2", "http://h/p", "x=1", "y=2"},
        {"http://h/p#f?x", "http://h/p", nullptr, nullptr},
        {"http://h/p?a=/b?c=$d", "http://h/p", nullptr, "a=/b?c=$d"},
        {"http://h/p?", "http://h/p", nullptr, ""},
        {"http://h/p$", "http://h/p", "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CURLString text(c.text);
        StripURLArguments(text);
        EXPECT_STREQ(text, c.stripped);

        // Marker texts: when there is nothing to read, the functions return false and must not
        // touch their output.
        CURLString args("unchanged"), query("unchanged");
        EXPECT_EQ(CURL::GetPathArguments(c.text, args), c.args != nullptr);
        EXPECT_STREQ(args, c.args ? c.args : "unchanged");
        EXPECT_EQ(CURL::GetQuery(c.text, query), c.query != nullptr);
        EXPECT_STREQ(query, c.query ? c.query : "unchanged");
    }
}

TEST(CURLTest, Domain)
{
    struct Case
    {
        const char* url;
        const char* domain; // "(unchanged)" when nothing is written
    };
    // The domain is the last two names of the host plus its port, so "a.b.co.uk" gives "co.uk". An
    // IPv4 address stays whole, while "1.2.3" has only three numbers and is treated as a name. A
    // host with a single name writes nothing, and a dot at the end is dropped.
    const Case cases[] = {
        {"http://w.site.com/", "site.com"},
        {"http://site.com/", "site.com"},
        {"http://w.site.com:8080/", "site.com:8080"},
        {"http://a.b.co.uk/", "co.uk"},
        {"http://10.0.0.1:8080/", "10.0.0.1:8080"},
        {"http://192.168.1.20/x", "192.168.1.20"},
        {"http://localhost/", "(unchanged)"},
        {"http://localhost:8080/", "(unchanged)"},
        {"http://site.com./", "site.com"},
        {"http://1.2.3/", "2.3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const CURL url(c.url);
        CURLString domain("(unchanged)");
        url.GetDomain(domain);
        EXPECT_STREQ(domain, c.domain);
    }
}

TEST(CURLTest, DottedIPv4AndDigits)
{
    struct Case
    {
        const char* host;
        bool ipv4;
    };
    // Four groups of digits are needed, with a port allowed behind them. Their range is not
    // checked, so 999 passes. Empty groups do not count, which is why "1..2.3.4" still has four.
    const Case cases[] = {
        {"1.2.3.4", true},    {"1.2.3.4:80", true}, {"999.1.1.1", true}, {"1.2.3", false},
        {"1.2.3.4.5", false}, {"1.2.3.x", false},   {"a.b.c.d", false},  {"", false},
        {"1..2.3.4", true},   {"[::1]:80", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(IsDottedIPv4(c.host), c.ipv4);
    }
    // An empty text has no character that is not a digit, so a caller that needs at least one
    // digit must check the length itself.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));
}

TEST(CURLTest, KindTests)
{
    struct Case
    {
        const char* url;
        const char* contentType;
        bool image, video, pdf, dynamic;
    };
    // With an empty content type the suffix decides. A content type is compared without regard to
    // case, and parameters may follow it, as in "Application/PDF; q=1". A query or a '$' makes a
    // URL dynamic.
    const Case cases[] = {
        {"http://h/a.jpg", "", true, false, false, false},
        {"http://h/a.JPG", "text/html", false, false, false, false},
        {"http://h/a", "IMAGE/PNG", true, false, false, false},
        {"http://h/a.mp4", "", false, true, false, false},
        {"http://h/a", "video/webm", false, true, false, false},
        {"http://h/a.pdf", "", false, false, true, false},
        {"http://h/a", "Application/PDF; q=1", false, false, true, false},
        {"http://h/a.php?id=1", "", false, false, false, true},
        {"http://h/a$x", "", false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        CURL url(c.url);
        // The type is set after construction, so the tests below must read it when called and
        // cannot rely on an answer worked out while parsing.
        url.mContentType = c.contentType;
        EXPECT_EQ(url.IsImage(), c.image);
        EXPECT_EQ(url.IsVideo(), c.video);
        EXPECT_EQ(url.IsPDF(), c.pdf);
        EXPECT_EQ(url.IsDynamic(), c.dynamic);
    }
}

TEST(CURLTest, LocalRelativePath)
{
    CTextBuffer path;
    // Folders are joined with ':' instead of '/', the query is dropped and escapes are decoded:
    // "%20" becomes a space and "%41" an 'A'. A '%' without two hex digits, as in "100%", stays as
    // it is. The same buffer serves all three calls, so each one must replace what it held.
    CURL("http://h/a%20b/c/d%41.html?q=1").GetLocalRelativePath(path);
    EXPECT_STREQ(path.Text(), "a b:c:dA.html");
    CURL("http://h/index.html").GetLocalRelativePath(path);
    EXPECT_STREQ(path.Text(), "index.html");
    CURL("http://h/100%").GetLocalRelativePath(path);
    EXPECT_STREQ(path.Text(), "100%");
}

TEST(CURLTest, FileTypeAndCreatorFromTheExtensionMap)
{
    // Held in an optional so that the settings can be taken away halfway through the test.
    std::optional<testing_support::ScopedAppGlobals> settings(std::in_place);
    ICMapEntry gif;
    gif.fileType = FOUR_CHAR_CODE("GIFf");
    gif.fileCreator = FOUR_CHAR_CODE("prvw");
    (*settings)->mExtensionMap.AddIfAbsent(CFixedString256(".gif"), gif);
    // The map is consulted while a record is built, so these three must exist before the reset;
    // their codes are then checked without any settings. The lookup respects case, so ".GIF" does
    // not find ".gif".
    const CURL found("http://h/i/a.gif"), otherCase("http://h/i/a.GIF"), none("http://h/i/a");
    settings.reset();

    EXPECT_EQ(found.mFileType, FOUR_CHAR_CODE("GIFf"));
    EXPECT_EQ(found.mCreator, FOUR_CHAR_CODE("prvw"));
    EXPECT_EQ(otherCase.mFileType, 0u);
    EXPECT_EQ(none.mCreator, 0u);
    EXPECT_EQ(CURL("http://h/a.gif").mFileType, 0u); // no settings object
}

void FillResponse(CURL& url)
{
    // This must come first: Assign resets most response fields, so values set before it would be
    // lost.
    url.Assign("http://h/d/page.html");
    url.mSucceeded = true;
    url.mStatusCode = 200;
    url.mStatusLine = "HTTP/1.1 200 OK";
    url.mContentType = "text/html";
    url.mLocation = "http://h/elsewhere";
    url.mRealm = "Members";
    url.mLastModified = 3'900'000'000LL;
    url.mPageTitle = "Title";
    url.mParentURL = "http://h/";
    url.mPostBody = "a=1";
    // The length is passed because the body holds a NUL: 4 bytes, the NUL and 5 more make 10.
    EXPECT_EQ(url.mData.ConcatenateBuffer("body\0bytes", 10), noErr);
}

TEST(CURLTest, CopyLeavesLocationRealmAndLastModifiedBehind)
{
    CURL original;
    FillResponse(original);
    const CURL copy(original);
    EXPECT_STREQ(copy.mURLText, "http://h/d/page.html");
    EXPECT_STREQ(copy.mFolderPath, "d");
    EXPECT_EQ(Components(copy), "d");
    EXPECT_TRUE(copy.mSucceeded);
    EXPECT_EQ(copy.mStatusCode, 200);
    EXPECT_STREQ(copy.mStatusLine.Text(), "HTTP/1.1 200 OK");
    EXPECT_STREQ(copy.mPageTitle, "Title");
    EXPECT_STREQ(copy.mParentURL, "http://h/");
    EXPECT_STREQ(copy.mPostBody.Text(), "a=1");
    EXPECT_EQ(copy.mData.GetMemoryBytes(), std::string_view("body\0bytes", 10));
    // The source has values in these three fields, so the empty ones show that the copy
    // constructor leaves them out.
    EXPECT_STREQ(copy.mLocation, "");
    EXPECT_STREQ(copy.mRealm, "");
    EXPECT_EQ(copy.mLastModified, 0);
}

TEST(CURLTest, AssignKeepsLocationRealmAndLastModified)
{
    CURL url;
    FillResponse(url);
    url.Assign("http://o/x/other.gif");
    EXPECT_STREQ(url.mURLText, "http://o/x/other.gif");
    EXPECT_STREQ(url.mHost, "o");
    EXPECT_STREQ(url.mSuffix, ".gif");
    // The response fields that a copy carries are replaced by the empty record's...
    EXPECT_FALSE(url.mSucceeded);
    EXPECT_EQ(url.mStatusCode, 0);
    EXPECT_TRUE(url.mData.IsEmpty());
    EXPECT_STREQ(url.mContentType, "");
    // ...but these three stay.
    EXPECT_STREQ(url.mLocation, "http://h/elsewhere");
    EXPECT_STREQ(url.mRealm, "Members");
    EXPECT_EQ(url.mLastModified, 3'900'000'000LL);

    CURL other;
    FillResponse(other);
    CURL target("http://t/");
    target.mLocation = "http://t/loc";
    // Plain assignment follows the same rule as Assign: the target takes over URL and body but
    // keeps its own location.
    target = other;
    EXPECT_STREQ(target.mURLText, "http://h/d/page.html");
    EXPECT_EQ(target.mData.GetBufferLength(), 10);
    EXPECT_STREQ(target.mLocation, "http://t/loc");

    const CURL& itself = target; // through a reference, so the compiler lets it be
    target = itself;             // self-assignment changes nothing
    EXPECT_EQ(target.mData.GetBufferLength(), 10);
}

TEST(CURLTest, DataContainsIgnoresCaseAndSeesPastNULs)
{
    CURL url("http://h/");
    // 27 bytes with the NUL in the middle; a search that stopped there would never reach the
    // title.
    ASSERT_EQ(url.mData.ConcatenateBuffer("<html>\0<TITLE>Hello</TITLE>", 27), noErr);
    EXPECT_TRUE(url.DataContains("<title>hello"));
    EXPECT_FALSE(url.DataContains("goodbye"));
    EXPECT_FALSE(url.DataContains(""));
}

// Keeps the messages in the order they arrive, so a test can check both their number and their
// sequence.
class Recorder : public LListener
{
public:
    void ListenToMessage(MessageT inMessage, void*) override { mMessages.push_back(inMessage); }
    std::vector<MessageT> mMessages;
};

TEST(CURLTest, BroadcastsToItsListenersButCopiesDoNot)
{
    // Declared before the URL and therefore destroyed after it, so the listener outlives the
    // record that points to it.
    Recorder recorder;
    CURL url("http://h/");
    url.AddListener(&recorder);
    url.BroadcastMessage(FOUR_CHAR_CODE("SKIP"));
    CURL copy(url);
    copy.BroadcastMessage(FOUR_CHAR_CODE("SKIP"));
    url.Assign("http://o/");
    url.BroadcastMessage(FOUR_CHAR_CODE("SKIP"));
    // Three broadcasts give two messages: the copy's reaches nobody because a copy starts without
    // listeners, while the one after Assign arrives because Assign keeps them.
    EXPECT_EQ(recorder.mMessages, (std::vector<MessageT>{FOUR_CHAR_CODE("SKIP"), FOUR_CHAR_CODE("SKIP")}));
    EXPECT_TRUE(url.HasListener(&recorder));
    EXPECT_FALSE(copy.HasListener(&recorder));
}

TEST(CURLTest, PathComponentsAppendToAnotherList)
{
    const CURL url("http://h/a/b/c/file.html");
    CFixedStringList list;
    list.Append("root");
    url.AppendPathComponentsTo(list);
    std::string joined;
    list.ForEach([&](const CFixedString256& inItem) { joined += std::string(inItem.c_str()) + "/"; });
    // The names go behind the entry already in the list, and the file name is not among them.
    EXPECT_EQ(joined, "root/a/b/c/");
}

TEST(ConfiguredURLTest, CarriesItsConfigurationNameThroughCopies)
{
    ConfiguredURL bookmark("http://h/a/page.html", "Default");
    bookmark.mLocation = "http://h/moved";
    EXPECT_STREQ(bookmark.mFileName, "page.html");
    EXPECT_STREQ(bookmark.mConfigurationName, "Default");

    const ConfiguredURL copy(bookmark);
    EXPECT_STREQ(copy.mURLText, "http://h/a/page.html");
    EXPECT_STREQ(copy.mConfigurationName, "Default");
    EXPECT_STREQ(copy.mLocation, ""); // as for any URL record

    ConfiguredURL other("http://o/", "Images");
    other.mLocation = "http://o/kept";
    // Assignment takes the configuration name along with the URL, but the location stays the
    // target's own, as with the base record.
    other = bookmark;
    EXPECT_STREQ(other.mURLText, "http://h/a/page.html");
    EXPECT_STREQ(other.mConfigurationName, "Default");
    EXPECT_STREQ(other.mLocation, "http://o/kept");

    // Names keep at most 255 characters.
    const std::string longName(300, 'n');
    const ConfiguredURL named("http://h/", longName.c_str());
    // An overlong name is cut to fit, unlike an overlong URL, which is refused whole: 300
    // characters become 255.
    EXPECT_EQ(named.mConfigurationName.Length(), 255u);
}
} // namespace
