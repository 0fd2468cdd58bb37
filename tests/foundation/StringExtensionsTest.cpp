/*
 * Checks the string helpers: expansion of lists and ranges in patterns, HTML entities, text
 * between markers, file names, file references, dates and shell scripts. Most tests feed small
 * inputs and compare whole results, while the test of the caps uses patterns that would otherwise
 * grow to gigabytes. Expansion results carry strings, a status and a notice, and the tests hold
 * the three together. Where a function returns an optional, the tests keep an empty text apart
 * from no result.
 */
#include "StringExtensions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using Strings = std::vector<std::string>;
using Status = StringExpansion::Status;

// A list alone expands from its last item to its first, but ExpandAll gives the items in written
// order and runs the range inside each. A step counts from the lower bound, so [1-9:4] gives 1, 5,
// 9. An empty result is still complete when a range runs backwards or a list is written twice;
// only a bad step is refused.
TEST(StringExtensions, PatternExpansion)
{
    struct Case
    {
        const char* mName;
        StringExpansion (*mExpand)(std::string_view);
        const char* mPattern;
        Strings mExpected;
        // Rows that leave the status out expect a complete expansion, so only refusals name one.
        Status mStatus = Status::kComplete;
    };
    const Case cases[] = {
        {"no pattern", ExpandAll, "http://h/a.html", {"http://h/a.html"}},
        {"list, reversed", ExpandStringList, "x{a,,b}y", {"xby", "xy", "xay"}},
        {"list written twice", ExpandStringList, "{a,b}/{a,b}", {}},
        {"list twice in other case", ExpandStringList, "{a,b}/{A,B}", {}},
        {"list without its end", ExpandStringList, "x{a,b", {"x{a,b"}},
        {"range", ExpandNumericalRange, "p[1-3]", {"p1", "p2", "p3"}},
        {"zero-padded range loses its zeros", ExpandNumericalRange, "p[08-10]", {"p8", "p9", "p10"}},
        {"range with a step", ExpandNumericalRange, "p[1-10:3]", {"p1", "p4", "p7", "p10"}},
        {"step past the end", ExpandNumericalRange, "p[1-9:4].jpg", {"p1.jpg", "p5.jpg", "p9.jpg"}},
        {"reversed range", ExpandNumericalRange, "p[5-1]", {}},
        {"unreadable range", ExpandNumericalRange, "p[abc]", {"p0"}},
        {"no dash", ExpandNumericalRange, "p[7]", {"p0"}},
        {"range written twice", ExpandNumericalRange, "p[1-2]/[1-2]", {}},
        {"step 0 refused", ExpandNumericalRange, "p[1-5:0]", {}, Status::kRefused},
        {"negative step refused", ExpandNumericalRange, "p[1-5:-1]", {}, Status::kRefused},
        {"empty step refused", ExpandNumericalRange, "p[1-5:]", {}, Status::kRefused},
        {"list and range", ExpandAll, "h/{a,b}[1-2]", {"h/a1", "h/a2", "h/b1", "h/b2"}},
        {"only the first list and range",
         ExpandAll,
         "{a,b}[1-2]{c,d}[3-4]",
         {"a1{c,d}[3-4]", "a2{c,d}[3-4]", "b1{c,d}[3-4]", "b2{c,d}[3-4]"}},
        {"a refused step refuses the whole pattern", ExpandAll, "{a,b}[1-2:0]", {}, Status::kRefused},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const StringExpansion expansion = c.mExpand(c.mPattern);
        EXPECT_EQ(expansion.mStrings, c.mExpected);
        EXPECT_EQ(expansion.mStatus, c.mStatus);
        // A notice is present exactly when the status is not complete, so a caller can show it
        // without looking at the status.
        EXPECT_EQ(expansion.mNotice.empty(), c.mStatus == Status::kComplete) << expansion.mNotice;
    }
}

TEST(StringExtensions, ExpansionsAreCappedAndSaySo)
{
    const StringExpansion range = ExpandNumericalRange("u[1-2000000000]");
    EXPECT_EQ(range.mStatus, Status::kCapped);
    ASSERT_EQ(range.mStrings.size(), kMaxExpandedStrings);
    EXPECT_EQ(range.mStrings.front(), "u1");
    EXPECT_EQ(range.mStrings.back(), "u10000");
    EXPECT_NE(range.mNotice.find("10000"), std::string::npos) << range.mNotice;

    // Two list items of 6,000 each: 12,000 in all, the first 10,000 kept in order.
    const StringExpansion all = ExpandAll("{a,b}[1-6000]");
    EXPECT_EQ(all.mStatus, Status::kCapped);
    ASSERT_EQ(all.mStrings.size(), kMaxExpandedStrings);
    // Indexes count from 0, so 5999 is the last string of the first item and 6000 starts the
    // second. A cap applied to each item separately would put the boundary elsewhere or keep too
    // many.
    EXPECT_EQ(all.mStrings[5999], "a6000");
    EXPECT_EQ(all.mStrings[6000], "b1");
    EXPECT_FALSE(all.mNotice.empty());

    // Long patterns stop at the byte cap, and a list's items are made one by one
    // and counted too, so no pattern builds gigabytes before it is cut.
    const std::string padding(40'000, 'p');
    // 39,999 commas separate 40,000 empty items. With 40,000 bytes of padding before each, the
    // full result would be 1.6 billion bytes.
    const std::string emptyItems = "{" + std::string(39'999, ',') + "}";
    const struct
    {
        const char* mName;
        StringExpansion (*mExpand)(std::string_view);
        std::string mPattern;
    } large[] = {
        {"40,000 list items of 40 KB each", ExpandStringList, padding + emptyItems},
        {"list items of 40 KB, each a range", ExpandAll, padding + "{a,b}[1-10000]"},
        {"40,000 items whose ranges give nothing", ExpandAll, padding + emptyItems + "[5-1]"},
    };
    for (const auto& c : large)
    {
        SCOPED_TRACE(c.mName);
        const StringExpansion expansion = c.mExpand(c.mPattern);
        // The third pattern yields no strings at all, because [5-1] is reversed, yet it must end
        // as capped: the work spent on items counts, not just the output.
        EXPECT_EQ(expansion.mStatus, Status::kCapped);
        EXPECT_FALSE(expansion.mNotice.empty());
        std::size_t bytes = 0;
        for (const std::string& text : expansion.mStrings)
            bytes += text.size();
        EXPECT_LE(bytes, kMaxExpandedBytes);
    }

    // Bounds past 32 bits are held there, never wrapped.
    const StringExpansion huge = ExpandNumericalRange("n[2147483646-99999999999]");
    EXPECT_EQ(huge.mStrings, (Strings{"n2147483646", "n2147483647"}));
}

TEST(StringExtensions, DecodingHTMLEntities)
{
    // Names match in either letter case, and text that is no known entity stays as written.
    // Numbers that are no valid character, such as 0, a surrogate or anything past 0x10FFFF,
    // become U+FFFD, the bytes EF BF BD. A number without its semicolon still decodes, and the
    // byte that ended it is kept.
    const struct
    {
        const char* mText;
        const char* mDecoded;
    } cases[] = {
        {"a &amp; b &#65;&#x42; &foo;", "a & b AB &foo;"},
        {"&AMP;&Lt;&gT;&quot;&apos;", "&<>\"'"},
        {"&#233;t&#xE9;", "\xC3\xA9t\xC3\xA9"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"}, // past 16 bits
        {"&#0;&#xD800;&#x110000;&#-5;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#99999999999999999999;", "\xEF\xBF\xBD"}, // never wraps into a valid character
        {"&#zz;", "&#zz;"},
        {"&#x;q", "&#x;q"},
        {"&# 1", "&# 1"},
        {"&#65 and", "A and"},
        {"no entities", "no entities"},
        {"trailing &", "trailing &"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mText);
        EXPECT_EQ(StringByDecodingHTMLEntities(c.mText), c.mDecoded);
    }
}

// Markers match in either letter case. Two markers side by side give an empty text, while a
// missing marker gives nullopt.
TEST(StringExtensions, TextBetweenPatterns)
{
    EXPECT_EQ(ExtractBetweenPattern("<TITLE>t</title>", "<title>", "</title>"), "t");
    EXPECT_EQ(ExtractBetweenPattern("a</b>x<b>y</B>", "<b>", "</b>"), "y"); // the end after the start
    EXPECT_EQ(ExtractBetweenPattern("<b></b>", "<b>", "</b>"), "");
    EXPECT_EQ(ExtractBetweenPattern("<b>y", "<b>", "</b>"), std::nullopt);
    EXPECT_EQ(ExtractBetweenPattern("y</b>", "<b>", "</b>"), std::nullopt);

    // The end marker is found first and the nearest start before it wins, so the text is "b" and
    // not "a[b".
    EXPECT_EQ(ReverseExtractBetweenPattern("[a[b]", "[", "]"), "b");
    // The search takes the first end marker, not the last, so the result is "y" and not "z".
    EXPECT_EQ(ReverseExtractBetweenPattern("<A>x<a>y</a><a>z</a>", "<a>", "</a>"), "y");
    EXPECT_EQ(ReverseExtractBetweenPattern("b]", "[", "]"), std::nullopt);
    EXPECT_EQ(ReverseExtractBetweenPattern("]", "]", "]"), std::nullopt); // a start must end before the end
}

TEST(StringExtensions, FileNamesNeverClimbOrCut)
{
    EXPECT_EQ(CleanForFilename("a/b:c"), "a-b-c");
    // The length is given because a plain literal would end at the zero byte and never test it.
    EXPECT_EQ(CleanForFilename(std::string_view("a\0b", 3)), "a-b");
    EXPECT_EQ(CleanForFilename("."), "-");
    EXPECT_EQ(CleanForFilename(".."), "--");
    // Only "." and ".." have a special meaning as path parts; three dots are an ordinary name and
    // stay.
    EXPECT_EQ(CleanForFilename("..."), "...");
    EXPECT_EQ(CleanForFilename(""), "");
    EXPECT_EQ(CleanForFilename("Caf\xC3\xA9 \"x\""), "Caf\xC3\xA9 \"x\"");
}

TEST(StringExtensions, PathsAndFileReferences)
{
    testing_support::Sandbox sandbox;
    const std::string path = (sandbox.Root() / "a file").string();
    // The file must exist before the reference is made, since a missing path is refused below.
    std::ofstream(path) << "x";
    FSRef ref;
    ASSERT_TRUE(GetFSRef(path, ref));
    EXPECT_EQ(StringWithFSRef(&ref), path);
    EXPECT_FALSE(GetFSRef((sandbox.Root() / "missing").string(), ref));
    EXPECT_EQ(StringWithFSRef(nullptr), std::nullopt);
    const FSRef empty;
    EXPECT_EQ(StringWithFSRef(&empty), std::nullopt);
}

TEST(StringExtensions, InternetDates)
{
    // The same moment in three date forms. The second has a two-digit year, where 94 means 1994,
    // and the third names no zone and is read as GMT.
    const std::optional<MacTime> rfc1123 = DateFromInternetDateTimeString("Sun, 06 Nov 1994 08:49:37 GMT");
    ASSERT_TRUE(rfc1123);
    EXPECT_EQ(UnixTimeFromMacTime(*rfc1123), 784111777);
    EXPECT_EQ(DateFromInternetDateTimeString("Sunday, 06-Nov-94 08:49:37 GMT"), rfc1123);
    EXPECT_EQ(DateFromInternetDateTimeString("Sun Nov  6 08:49:37 1994"), rfc1123);
    EXPECT_EQ(DateFromInternetDateTimeString("not a date"), std::nullopt);
}

TEST(StringExtensions, RunScriptGivesTheOutputOrNothing)
{
    // The line end that echo adds is not part of the result.
    EXPECT_EQ(RunScript("echo hello"), "hello");
    // A nonzero exit discards the output, and the next line shows the same for a script the shell
    // cannot parse.
    EXPECT_EQ(RunScript("echo oops >&2; exit 1"), std::nullopt);
    EXPECT_EQ(RunScript("if then"), std::nullopt);
}
