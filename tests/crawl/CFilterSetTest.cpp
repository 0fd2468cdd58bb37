/*
 * Checks how a filter set decides whether a crawled URL passes. Most tests fill condition lists,
 * bounds or dates, call BuildPredicates to turn them into the positive, negative and other
 * predicate lists, and ask Accepts for the verdict. A changed condition needs another
 * BuildPredicates before the next verdict, since the predicate lists are built from the conditions
 * as they stand at that call. The script tests work differently: a script leaves files in a
 * sandbox and the test reads them back, because its outcome does not show in the verdict.
 */
#include "CFilterSet.h"

#include "CTextBuffer.h"
#include "CURL.h"
#include "ConfigurationEntries.h"
#include "DateTime.h"
#include "FilterScript.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace
{
using List = CFixedStringList CFilterSet::*;

// The parts of a response that the conditions read as text. The empty defaults let a table row
// give only a URL, and the length stays text so that an empty one can be tested too.
struct Response
{
    const char* url;
    const char* contentType = "";
    const char* contentLength = "";
};

CURL MakeURL(const Response& inResponse)
{
    CURL url(inResponse.url);
    url.mContentType = inResponse.contentType;
    url.mContentLength = inResponse.contentLength;
    return url;
}

// Takes the list as a pointer to member, so a table can name any condition list as plain data. The
// predicates are built after the last append; with one list filled, the set ends up with a single
// predicate.
CFilterSet SetWith(List inList, std::initializer_list<const char*> inEntries)
{
    CFilterSet set;
    for (const char* entry : inEntries)
        (set.*inList).Append(entry);
    set.BuildPredicates();
    return set;
}

// Binary mode keeps line ends and NUL bytes as the script wrote them. A file that does not exist
// reads as an empty string, so a script that never ran shows up as a text mismatch in the caller.
std::string ReadFile(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// Each condition on its own, through the single test and through Accepts.
TEST(CFilterSetTest, EachConditionOnATableOfURLs)
{
    // The rows pin differences that are easy to lose. Suffixes compare whole and with case, so
    // html refuses both page.HTML and page.htm, while MIME types, names and paths ignore case. An
    // empty entry matches in a contains list but not in a begins list. The entry .pdf is one
    // character longer than the name pdf, so an end comparison must check lengths before it steps
    // back from the end.
    struct Case
    {
        const char* name;
        List list;
        std::initializer_list<const char*> entries;
        Response response;
        bool holds;
    } cases[] = {
        {"suffix without dot", &CFilterSet::suffixIs, {"html"}, {"http://h/a/page.html"}, true},
        {"suffix case counts", &CFilterSet::suffixIs, {"html"}, {"http://h/a/page.HTML"}, false},
        {"suffix is whole", &CFilterSet::suffixIs, {"html"}, {"http://h/a/page.htm"}, false},
        {"suffix with dot", &CFilterSet::suffixIs, {".gif", ".css"}, {"http://h/s.css?v=2"}, true},
        {"no suffix", &CFilterSet::suffixIs, {"html"}, {"http://h/a/README"}, false},
        {"mime ignores case",
         &CFilterSet::mimeContains,
         {"TEXT"},
         {"http://h/", "text/html; charset=utf-8"},
         true},
        {"mime other", &CFilterSet::mimeContains, {"text"}, {"http://h/p.png", "image/png"}, false},
        {"empty contains entry", &CFilterSet::filenameContains, {""}, {"http://h/x.bin"}, true},
        {"name contains", &CFilterSet::filenameContains, {"DEX"}, {"http://h/index.html"}, true},
        {"name contains not the path",
         &CFilterSet::filenameContains,
         {"docs"},
         {"http://h/docs/a.html"},
         false},
        {"name begins", &CFilterSet::filenameBeginsWith, {"IMG_"}, {"http://h/img_001.jpg"}, true},
        {"empty begins entry", &CFilterSet::filenameBeginsWith, {""}, {"http://h/img_001.jpg"}, false},
        {"name ends ignoring case", &CFilterSet::filenameEndsWith, {".pdf"}, {"http://h/paper.PDF"}, true},
        {"entry longer than name", &CFilterSet::filenameEndsWith, {".pdf"}, {"http://h/d/pdf"}, false},
        {"path contains", &CFilterSet::pathContains, {"b/C"}, {"http://h/a/b/c/d/x.html"}, true},
        {"path begins", &CFilterSet::pathBeginsWith, {"A/B"}, {"http://h/a/b/c/x.html"}, true},
        {"path begins only at start", &CFilterSet::pathBeginsWith, {"b"}, {"http://h/a/b/x.html"}, false},
        {"path ends", &CFilterSet::pathEndsWith, {"c"}, {"http://h/a/b/c/x.html"}, true},
        {"root has no path", &CFilterSet::pathEndsWith, {"c"}, {"http://h/x.html"}, false},
        {"second entry matches",
         &CFilterSet::pathContains,
         {"zzz", "gallery"},
         {"http://h/gallery/x.jpg"},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilterSet set = SetWith(c.list, c.entries);
        const CURL url = MakeURL(c.response);
        // Stops the test here if the list gave no predicate, because the next line dereferences
        // begin().
        ASSERT_EQ(set.positivePredicates.Count(), 1);
        // The predicate is handed the set as an argument and reads its entries from there. Testing
        // it apart from Accepts tells a wrong condition from a wrong combination of conditions.
        EXPECT_EQ((*set.positivePredicates.begin())(set, url), c.holds);
        EXPECT_EQ(set.Accepts(url), c.holds);
    }
}

TEST(CFilterSetTest, NegativeTwinsRejectWhatTheirPositiveTwinsMatch)
{
    // Runs in step with the entries array below: the entry at an index must suit the pair at the
    // same index, so a new pair needs its entry at the same place.
    const std::pair<List, List> twins[] = {
        {&CFilterSet::suffixIs, &CFilterSet::suffixIsNot},
        {&CFilterSet::mimeContains, &CFilterSet::mimeDoesNotContain},
        {&CFilterSet::filenameContains, &CFilterSet::filenameDoesNotContain},
        {&CFilterSet::filenameBeginsWith, &CFilterSet::filenameDoesNotBeginWith},
        {&CFilterSet::filenameEndsWith, &CFilterSet::filenameDoesNotEndWith},
        {&CFilterSet::pathContains, &CFilterSet::pathDoesNotContain},
        {&CFilterSet::pathBeginsWith, &CFilterSet::pathDoesNotBeginWith},
        {&CFilterSet::pathEndsWith, &CFilterSet::pathDoesNotEndWith},
    };
    // This response satisfies all the entries and the other one none. For example, .mov is its
    // suffix, video is in its MIME type, and raw ends its path media/raw.
    const Response matching{"http://h/media/raw/Movie.mov", "video/quicktime"};
    const Response other{"http://h/docs/index.html", "text/html"};
    const char* entries[] = {".mov", "video", "movie", "mov", "MOVIE.MOV", "raw", "media", "raw"};
    int i = 0;
    for (const auto& [positive, negative] : twins)
    {
        SCOPED_TRACE(entries[i]);
        // The index moves on here, which is why the positive twin below reads i - 1. In the first
        // round both use entry 0, .mov, and i is already 1.
        CFilterSet set = SetWith(negative, {entries[i++]});
        // Without a positive predicate no positive match is demanded, so the unrelated response
        // can pass on the negative list alone.
        EXPECT_TRUE(set.positivePredicates.IsEmpty());
        ASSERT_EQ(set.negativePredicates.Count(), 1);
        EXPECT_FALSE(set.Accepts(MakeURL(matching)));
        EXPECT_TRUE(set.Accepts(MakeURL(other)));
        CFilterSet positiveSet = SetWith(positive, {entries[i - 1]});
        EXPECT_TRUE(positiveSet.Accepts(MakeURL(matching)));
        EXPECT_FALSE(positiveSet.Accepts(MakeURL(other)));
    }
}

TEST(CFilterSetTest, PredicatesFollowTheNonEmptyListsInEvaluationOrder)
{
    CFilterSet set;
    EXPECT_TRUE(set.positivePredicates.IsEmpty());
    // The lists are filled in another order than the one expected below, path before name before
    // suffix, so the check cannot pass by following the order of the appends.
    set.pathEndsWith.Append("x");
    set.filenameContains.Append("a");
    set.suffixIs.Append("html");
    set.pathDoesNotContain.Append("private");
    set.suffixIsNot.Append("exe");
    set.contentQuery.Append("word");
    set.sizeLessThan = 10;
    set.beforeDate = "2020-01-01";
    set.BuildPredicates();
    // Copies the predicates into a vector, so that one comparison covers their number, their
    // identity and their order.
    auto order = [](const CFilterPredicateList& inList)
    {
        std::vector<CFilterPredicate> tests;
        for (const CFilterPredicate test : inList)
            tests.push_back(test);
        return tests;
    };
    EXPECT_EQ(order(set.positivePredicates),
              (std::vector<CFilterPredicate>{&CFilterSet::SuffixIs, &CFilterSet::FilenameContains,
                                             &CFilterSet::PathEndsWith}));
    EXPECT_EQ(order(set.negativePredicates),
              (std::vector<CFilterPredicate>{&CFilterSet::SuffixIsNot, &CFilterSet::PathDoesNotContain}));
    EXPECT_EQ(order(set.otherPredicates),
              (std::vector<CFilterPredicate>{&CFilterSet::ContentMatches, &CFilterSet::SizeWithinBounds,
                                             &CFilterSet::DateWithinBounds}));
    // Rebuilding never doubles a test; emptied lists drop theirs.
    set.pathEndsWith.Clear();
    // Emptying pathEndsWith takes the three positive predicates down to two. Building twice in a
    // row would give four if a build added to the old list instead of replacing it.
    set.BuildPredicates();
    set.BuildPredicates();
    EXPECT_EQ(set.positivePredicates.Count(), 2);
}

// The list rules: any negative match rejects, one positive match is needed, and
// the other conditions are alternatives of which one must hold.
TEST(CFilterSetTest, ListRulesOnTheirCombinations)
{
    // A URL must be html or pdf, must not have a name beginning with private, and must either be
    // 1000 to 5000 bytes long or have the file type TEXT.
    CFilterSet set;
    set.suffixIs.Append("html");
    set.suffixIs.Append("pdf");
    set.filenameDoesNotBeginWith.Append("private");
    set.sizeGreaterThan = 1000;
    set.sizeLessThan = 5000;
    set.fileTypes.Append(FOUR_CHAR_CODE("TEXT"));
    set.BuildPredicates();
    struct Case
    {
        Response response;
        // Kept beside the response because MakeURL fills in only text fields; the loop sets the
        // type on the URL afterwards. In the last row the type is not listed, but the length 1000
        // meets the lower bound exactly, so the URL passes.
        OSType fileType;
        bool accepted;
    } cases[] = {
        {{"http://h/a.html", "text/html", "2000"}, FOUR_CHAR_CODE("GIFf"), true},  // size holds
        {{"http://h/a.html", "text/html", "9000"}, FOUR_CHAR_CODE("TEXT"), true},  // file type holds
        {{"http://h/a.html", "text/html", "9000"}, FOUR_CHAR_CODE("GIFf"), false}, // neither other holds
        {{"http://h/private.html", "text/html", "2000"}, FOUR_CHAR_CODE("TEXT"), false}, // negative wins
        {{"http://h/a.gif", "image/gif", "2000"}, FOUR_CHAR_CODE("TEXT"), false},        // no positive match
        {{"http://h/b.pdf", "application/pdf", "1000"}, FOUR_CHAR_CODE("PDF "), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.response.url) + " " + c.response.contentLength);
        CURL url = MakeURL(c.response);
        url.mFileType = c.fileType;
        EXPECT_EQ(set.Accepts(url), c.accepted);
    }

    // Without lists every URL passes; with only other conditions one must hold.
    CFilterSet empty;
    EXPECT_TRUE(empty.Accepts(MakeURL({"http://h/anything.exe"})));
    CFilterSet others;
    others.sizeLessThan = 10;
    others.BuildPredicates();
    // The bound includes its own value despite the name sizeLessThan: 10 passes and 11 does not.
    // With no positive list filled, this one condition decides.
    EXPECT_TRUE(others.Accepts(MakeURL({"http://h/a", "", "10"})));
    EXPECT_FALSE(others.Accepts(MakeURL({"http://h/a", "", "11"})));
}

TEST(CFilterSetTest, SizeBoundsAreInclusiveAndAnEmptyLengthIsZero)
{
    CFilterSet set;
    set.sizeGreaterThan = 1000;
    set.sizeLessThan = 5000;
    set.BuildPredicates();
    // Both ends belong to the range, so 1000 and 5000 pass while 999 and 5001 fail. The empty
    // length counts as 0 and falls below the lower bound.
    const std::pair<const char*, bool> cases[] = {{"999", false},  {"1000", true}, {"5000", true},
                                                  {"5001", false}, {"", false},    {"4294967296", false}};
    for (const auto& [length, holds] : cases)
    {
        SCOPED_TRACE(length);
        EXPECT_EQ(set.Accepts(MakeURL({"http://h/f", "", length})), holds);
    }
    // Sizes past 32 bits compare as they are.
    set.sizeGreaterThan = 3'000'000'000;
    // Minus one takes the upper bound away, leaving only the lower one to decide.
    set.sizeLessThan = -1;
    set.BuildPredicates();
    // 4294967296 is 2 to the power of 32; cut to 32 bits it would become 0 and fail the bound. The
    // next length is one byte short of the bound.
    EXPECT_TRUE(set.Accepts(MakeURL({"http://h/f", "", "4294967296"})));
    EXPECT_FALSE(set.Accepts(MakeURL({"http://h/f", "", "2999999999"})));

    // Each bound alone.
    CFilterSet lower;
    // The two halves of the size check are called directly, so no predicates have to be built.
    // With no upper bound set, 99 is not too large; 9 is under the lower bound of 10.
    lower.sizeGreaterThan = 10;
    EXPECT_TRUE(CFilterSet::SizeAtMost(lower, MakeURL({"http://h/f", "", "99"})));
    EXPECT_FALSE(CFilterSet::SizeAtLeast(lower, MakeURL({"http://h/f", "", "9"})));
}

TEST(CFilterSetTest, DatesBoundTheLastModifiedTimeAndEitherOtherConditionPasses)
{
    // The table below is written as offsets from this parsed time, so it does not depend on which
    // second count the text stands for.
    MacTime day = 0;
    ASSERT_TRUE(DateTextToSeconds("2020-06-15 12:00:00", day));
    CFilterSet set;
    set.afterDate = "2020-06-15 12:00:00";
    set.beforeDate = "2020-06-16 12:00:00";
    set.BuildPredicates();
    CURL url("http://h/a.html");
    // The two dates lie 86400 seconds apart, which is one day. Both ends are inside, and one
    // second beyond either end is outside.
    const std::pair<SInt64, bool> cases[] = {
        {day - 1, false}, {day, true}, {day + 86400, true}, {day + 86401, false}};
    for (const auto& [modified, holds] : cases)
    {
        SCOPED_TRACE(modified - day);
        url.mLastModified = modified;
        EXPECT_EQ(set.Accepts(url), holds);
    }
    // A size bound and a date bound are alternatives.
    set.sizeLessThan = 100;
    set.BuildPredicates();
    // One second too early, so the date condition fails and only the size can let the URL pass: 50
    // is within the bound of 100, 500 is not.
    url.mLastModified = day - 1;
    url.mContentLength = "50";
    EXPECT_TRUE(set.Accepts(url));
    url.mContentLength = "500";
    EXPECT_FALSE(set.Accepts(url));
}

TEST(CFilterSetTest, FileTypesLetUnknownTypesPass)
{
    CFilterSet set;
    set.fileTypes.Append(FOUR_CHAR_CODE("TEXT"));
    set.BuildPredicates();
    CURL url("http://h/file.unknown");
    const std::pair<OSType, bool> cases[] = {{0, true},
                                             {FOUR_CHAR_CODE("????"), true},
                                             {FOUR_CHAR_CODE("TEXT"), true},
                                             {FOUR_CHAR_CODE("text"), false},
                                             {FOUR_CHAR_CODE("JPEG"), false}};
    for (const auto& [type, holds] : cases)
    {
        url.mFileType = type;
        EXPECT_EQ(set.Accepts(url), holds) << std::hex << type;
    }
}

TEST(CFilterSetTest, ContentQuerySearchesOnlyTextData)
{
    CFilterSet set;
    // This word is in none of the pages, so an accepted page proves that the search goes on to the
    // second entry.
    set.contentQuery.Append("nothing");
    set.contentQuery.Append("invoice");
    set.BuildPredicates();
    // Takes the data as a view, so its length travels with it and a NUL can be part of it. The
    // check inside is an EXPECT because a fatal ASSERT returns without a value, which a lambda
    // that returns a URL cannot do.
    auto page = [](const char* inContentType, std::string_view inData)
    {
        CURL url("http://h/p");
        url.mContentType = inContentType;
        EXPECT_EQ(url.mData.ConcatenateBuffer(inData.data(), SInt64(inData.size())), noErr);
        return url;
    };
    EXPECT_TRUE(set.Accepts(page("text/html", "<p>Your Invoice is due</p>")));
    // The count of 10 covers a, the NUL, the space and the seven letters. Built without a count,
    // the view would end after the a and the word would never reach the filter.
    EXPECT_TRUE(set.Accepts(page("TEXT/plain", std::string_view("a\0 INVOICE", 10)))); // a NUL cuts nothing
    EXPECT_FALSE(set.Accepts(page("text/html", "<p>receipt</p>")));
    EXPECT_FALSE(set.Accepts(page("image/png", "invoice")));
    EXPECT_FALSE(set.Accepts(page("", "invoice")));
}

TEST(CFilterSetTest, CopiesAssignAndCompareConditionsAndRebuildPredicates)
{
    CFilterSet source;
    source.suffixIs.Append("html");
    source.mimeDoesNotContain.Append("image");
    source.contentQuery.Append("word");
    source.fileTypes.Append(FOUR_CHAR_CODE("TEXT"));
    source.sizeLessThan = 7;
    source.afterDate = "2001-01-01";
    source.pathToScript = "/tmp/s.sh";
    // The source fills lists of every predicate kind, so the copy can be checked for one positive,
    // one negative and four other predicates. The script path adds to none of these counts.
    source.BuildPredicates();

    CFilterSet copy(source);
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_EQ(copy.positivePredicates.Count(), 1);
    EXPECT_EQ(copy.negativePredicates.Count(), 1);
    EXPECT_EQ(copy.otherPredicates.Count(), 4); // content, file type, size, date

    CFilterSet assigned;
    // Gives the target a condition and a predicate of its own. Assign must drop both, or the
    // positive count below would be 2.
    assigned.pathContains.Append("old");
    assigned.BuildPredicates();
    assigned.Assign(source);
    EXPECT_TRUE(assigned.Equals(source));
    EXPECT_EQ(assigned.positivePredicates.Count(), 1);
    // Assigning a set to itself must not clear the lists before reading them.
    assigned.Assign(assigned);
    EXPECT_TRUE(assigned.Equals(source));

    // Every condition counts; the order of list entries too.
    const std::function<void(CFilterSet&)> changes[] = {
        [](CFilterSet& s) { s.pathEndsWith.Append("x"); },
        [](CFilterSet& s) { s.suffixIs.Append("htm"); },
        [](CFilterSet& s) { s.sizeLessThan = 8; },
        [](CFilterSet& s) { s.sizeGreaterThan = 0; },
        [](CFilterSet& s) { s.afterDate = "2001-01-02"; },
        [](CFilterSet& s) { s.beforeDate = "x"; },
        [](CFilterSet& s) { s.pathToScript = "/tmp/S.sh"; },
        [](CFilterSet& s) { s.contentQuery.Append("more"); },
        [](CFilterSet& s) { s.fileTypes.Clear(); },
    };
    for (const auto& change : changes)
    {
        // Each change starts from a fresh copy, so one difference at a time has to break equality.
        // A lower size bound of 0 counts as a difference too: it is not the same as having no
        // bound.
        CFilterSet changed(source);
        change(changed);
        EXPECT_FALSE(changed.Equals(source));
    }
    CFilterSet a, b;
    a.suffixIs.Append("x");
    a.suffixIs.Append("y");
    b.suffixIs.Append("y");
    b.suffixIs.Append("x");
    EXPECT_FALSE(a.Equals(b));
}

// ---------------------------------------------------------------- scripts

class FilterScriptTest : public ::testing::Test
{
protected:
    // A script that records its variables and input beside itself.
    std::filesystem::path WriteScript(const std::string& inBody)
    {
        // The name is fixed, so a later call replaces the script that a filter already points to.
        // One test below relies on this to change the body without touching pathToScript.
        const std::filesystem::path path = mSandbox.Root() / "filter.sh";
        // The temporary stream closes at the end of this statement, so the whole body is in the
        // file before anything runs it.
        std::ofstream(path) << inBody;
        return path;
    }
    std::filesystem::path Out(const char* inName) const { return mSandbox.Root() / inName; }

    testing_support::Sandbox mSandbox;
};

TEST_F(FilterScriptTest, ScriptGetsTheValuesAsVariablesAndTheDataOnItsInput)
{
    const std::string out = Out("vars").string(), data = Out("data").string();
    // Prints one variable per line in a fixed order, then copies its standard input to a second
    // file. The output paths stand in single quotes, so the shell takes them literally.
    const auto script =
        WriteScript("printf '%s\\n' \"$__theURL\" \"$__host\" \"$__path\" \"$__pathArgs\" "
                    "\"$__searchArgs\" \"$__name\" \"$__suffix\" \"$__header\" \"$__Content_Type\" > '" +
                    out + "'\ncat > '" + data + "'\n");
    CFilterSet set;
    set.pathToScript = script.c_str();
    set.BuildPredicates();
    // A value shaped like shell code stays a value.
    const std::string marker = Out("ran").string();
    // If a shell evaluated the value, touch would create the marker file; ${IFS} would expand to
    // the gap between command and argument. The part between $ and ? is what the script should see
    // as __pathArgs.
    CURL url(("http://h:8080/a/b/page.html$args?q=$(touch${IFS}" + marker + ")").c_str());
    url.mContentType = "text/html";
    url.mHeaderText = "X-Quote: say \"hi\" \\ `id`";
    // The text has 21 characters, its inner NUL included, and the count of 22 takes in the
    // literal's closing NUL as well. The script's input must therefore keep a NUL both in the
    // middle and at the end.
    const std::string body("line one\nline two\0end", 22);
    ASSERT_EQ(url.mData.ConcatenateBuffer(body.data(), SInt64(body.size())), noErr);

    EXPECT_TRUE(set.Accepts(url)); // the script's outcome never changes the verdict
    // The lines follow the order of the printf arguments. The host keeps its port, the path has no
    // slash at either end, and the suffix keeps its dot.
    EXPECT_EQ(ReadFile(out), std::string(url.mURLText.c_str()) + "\nh:8080\na/b\nargs\nq=$(touch${IFS}" +
                                 marker + ")\npage.html\n.html\nX-Quote: say \"hi\" \\ `id`\ntext/html\n");
    EXPECT_EQ(ReadFile(data), body);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(FilterScriptTest, NonTextContentRunsTheScriptWithoutValues)
{
    const std::string out = Out("vars").string();
    // The form with a minus sign gives unset only when the variable does not exist, so an empty
    // value would print differently. The cat shows that the three bytes of data do not reach the
    // script either.
    const auto script = WriteScript("printf '[%s][%s]' \"${__theURL-unset}\" \"$(cat)\" > '" + out + "'\n");
    CFilterSet set;
    set.pathToScript = script.c_str();
    CURL url("http://h/");
    url.mContentType = "image/png";
    ASSERT_EQ(url.mData.ConcatenateBuffer("PNG", 3), noErr);
    set.RunScript(url);
    EXPECT_EQ(ReadFile(out), "[unset][]");

    // An empty file name reads as the index file.
    url.mContentType = "text/plain";
    WriteScript("printf '%s' \"$__name\" > '" + out + "'\n");
    set.RunScript(url);
    EXPECT_EQ(ReadFile(out), "Index.html");
}

TEST_F(FilterScriptTest, MissingScriptDoesNothingAndLargeUnreadInputNeverBlocks)
{
    CFilterSet set;
    set.pathToScript = (mSandbox.Root() / "missing.sh").c_str();
    CURL url("http://h/");
    url.mContentType = "text/html";
    // There is nothing to compare here: the test passes this point if the call returns although
    // the file does not exist.
    set.RunScript(url);

    // A script that never reads 4 MB of input ends at once, without SIGPIPE.
    const std::string out = Out("done").string();
    set.pathToScript = WriteScript("echo done > '" + out + "'\nexit 3\n").c_str();
    // 4 << 20 is 4,194,304 bytes, far more than a pipe usually buffers, so the script exits while
    // most of its input is still unwritten and the writer has to cope with the closed pipe.
    const std::string big(4 << 20, 'x');
    ASSERT_EQ(url.mData.ConcatenateBuffer(big.data(), SInt64(big.size())), noErr);
    const auto start = std::chrono::steady_clock::now();
    set.RunScript(url);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(ReadFile(out), "done\n");
}

TEST_F(FilterScriptTest, ScriptsPastTheirLimitAreKilledAndWhatTheyWriteIsDropped)
{
    CURL url("http://h/");
    url.mContentType = "text/html";
    const auto start = std::chrono::steady_clock::now();
    // The ceiling of five seconds lies between the limit of 300 milliseconds and the sleep of 30
    // seconds, so it tells a killed script from one that was waited for, with room for a slow
    // machine.
    const ShellScriptResult late = RunFilterScript("sleep 30", url, std::chrono::milliseconds(300));
    EXPECT_TRUE(late.mTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // More output than a kept run may hold is thrown away, not a failure.
    const ShellScriptResult loud = RunFilterScript("head -c 20000000 /dev/zero; exit 7", url);
    EXPECT_TRUE(loud.mExited);
    EXPECT_EQ(loud.mExitStatus, 7);
    EXPECT_FALSE(loud.mOutputTooLarge);
    EXPECT_TRUE(loud.mOutput.empty());
}
