// What a search looks for: the query's terms, the three options, and whole words
// between the separators, in UTF-8 for any script.

#include "CSearchQuery.h"
#include "SearchTerms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Options = CSearchQuery::SOptions;
// The three flags stand for case counts, all terms are needed and whole words are needed, in that
// order.
constexpr Options kCaseAllWhole{true, true, true};
constexpr Options kNoCaseAllWhole{false, true, true};
constexpr Options kCaseAnyWhole{true, false, true};
constexpr Options kNoCaseAnySub{false, false, true};
constexpr Options kCaseAnySub{true, false, false};
constexpr Options kNoCaseAllSub{false, true, false};
} // namespace

TEST(SearchQuery, TermsAreTheQuerySplitAtRunsOfSpaces)
{
    // Two spaces between the words must not produce an empty term in the middle, and spaces at the
    // ends must not add one either.
    EXPECT_EQ(search_terms::SplitQuery("web  grab"), (std::vector<std::string>{"web", "grab"}));
    EXPECT_EQ(search_terms::SplitQuery("  web grab  "), (std::vector<std::string>{"web", "grab"}));
    // No term at all is the result that the matcher has to treat as a query that matches nothing,
    // as the first row of the table below expects.
    EXPECT_TRUE(search_terms::SplitQuery("   ").empty());
    EXPECT_TRUE(search_terms::SplitQuery("").empty());
    // Only the space separates terms: a tab stays inside one.
    EXPECT_EQ(search_terms::SplitQuery("a\tb c"), (std::vector<std::string>{"a\tb", "c"}));
}

TEST(SearchQuery, MatchesTermListsUnderEachOption)
{
    // A whole word needs a bound on both sides. In "grabber grab " the hit at offset 0 is followed
    // by b and is refused, so the search has to go on to offset 8. In the row with é before lan,
    // the byte before the hit is 0xA9, the second half of a letter and no separator, so no match
    // is expected.
    const struct
    {
        const char* name;
        const char* query;
        Options options;
        const char* termList;
        bool matches;
    } cases[] = {
        {"a query of only spaces matches nothing", "   ", kNoCaseAnySub, "web grab ", false},
        {"an empty term list matches nothing", "web", kNoCaseAnySub, "", false},
        {"all terms, both present", "web grab", kCaseAllWhole, "grab web site ", true},
        {"all terms, one missing", "web grab", kCaseAllWhole, "web site ", false},
        {"any term, one present", "web grab", kCaseAnyWhole, "site grab ", true},
        {"any term, none present", "web grab", kCaseAnyWhole, "site page ", false},
        {"whole words: grab is not grabber", "grab", kCaseAllWhole, "grabber web ", false},
        {"whole words: the last term of the list", "grabber", kCaseAllWhole, "web grabber ", true},
        {"whole words: the first term of the list", "web", kCaseAllWhole, "web grabber ", true},
        {"substrings: gra is part of grab", "gra", kCaseAnySub, "web grab ", true},
        {"substrings: rab is part of grab", "rab", kNoCaseAllSub, "web grab ", true},
        {"substrings: nothing spans two terms without a space in the query", "bgr", kCaseAnySub, "web grab ",
         false},
        {"case counts when asked", "web", kCaseAllWhole, "Web Grab ", false},
        {"ignoring case: Web and Grab match web grab", "web grab", kNoCaseAllWhole, "Web Grab ", true},
        {"ignoring case: the query's case is ignored too", "WEB", kNoCaseAllWhole, "web ", true},
        {"ignoring case beyond ASCII", "\xC3\x89LAN", kNoCaseAllWhole, "\xC3\xA9lan ", true},
        {"ignoring case in Cyrillic", "\xD0\x9C\xD0\x98\xD0\xA0", kNoCaseAllWhole,
         "\xD0\xBC\xD0\xB8\xD1\x80 ", true},
        {"case kept beyond ASCII when asked", "\xC3\x89lan", kCaseAllWhole, "\xC3\xA9lan ", false},
        {"a term of another script found whole", "\xE6\x97\xA5\xE6\x9C\xAC", kCaseAllWhole,
         "\xE6\x97\xA5\xE6\x9C\xAC \xE8\xAA\x9E ", true},
        {"whole words: a multi-byte neighbour is no separator", "lan", kCaseAllWhole, "\xC3\xA9lan ", false},
        {"whole words: the no-break space separates", "web", kCaseAllWhole, "web\xC2\xA0site", true},
        {"whole words: quotes and angle brackets separate", "web", kCaseAllWhole, "\"<web>\"", true},
        {"whole words: a later occurrence counts", "grab", kCaseAllWhole, "grabber grab ", true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The options are fixed when the query is built, so each row makes its own; the name in
        // the trace tells which row failed.
        const CSearchQuery query(test.query, test.options);
        EXPECT_EQ(query.Matches(test.termList), test.matches);
    }
}

TEST(SearchQuery, CaseFoldingLeavesBytesThatAreNotUTF8)
{
    // 0xFF cannot occur in UTF-8. It has to pass through unchanged without stopping the folding:
    // the É behind it, 0xC3 0x89, still becomes 0xC3 0xA9.
    EXPECT_EQ(search_terms::FoldCase("AbC\xFF\xC3\x89"), "abc\xFF\xC3\xA9");
}
