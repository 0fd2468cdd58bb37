/*
 * Checks the operators that score how well a fixed string matches, each writing its score through
 * a float pointer. One table runs the operators that take a single pattern, picked by member
 * function pointer; a second runs those that look for a list of items one after another. A match
 * scores 1 and a miss 0, while the similarity and ratio operators can also give fractions.
 */
#include "CFixedString.h"
#include "CFixedStringList.h"

#include <gtest/gtest.h>

#include <functional>

TEST(CFixedStringMatch, ScoresOfTheSingleTextOperators)
{
    using Op = void (CFixedString256::*)(const char*, float*) const;
    // Empty texts are the trap: two empty ones score 0 for equality but 1 for similarity, and an
    // empty pattern is not contained in anything. MatchContainedIn swaps the roles and looks for
    // the subject in the pattern. The ratio of "bc" to "abcd" is 2 of 4 characters, 0.5.
    struct Case
    {
        const char* name;
        Op op;
        const char* subject;
        const char* pattern;
        float score;
    } cases[] = {
        {"equals empty pattern", &CFixedString256::MatchEquals, "", "", 0.0f},
        {"equals", &CFixedString256::MatchEquals, "abc", "abc", 1.0f},
        {"equals case", &CFixedString256::MatchEquals, "abc", "ABC", 0.0f},
        {"equals no case", &CFixedString256::MatchEqualsNoCase, "abc", "ABC", 1.0f},
        {"contains empty pattern", &CFixedString256::MatchContains, "abc", "", 0.0f},
        {"contains empty subject", &CFixedString256::MatchContains, "", "a", 0.0f},
        {"contains case", &CFixedString256::MatchContains, "JavaScript", "javascript", 0.0f},
        {"contains no case", &CFixedString256::MatchContainsNoCase, "JavaScript", "javascript", 1.0f},
        {"contained in", &CFixedString256::MatchContainedIn, "abc", "xabcx", 1.0f},
        {"contained in empty subject", &CFixedString256::MatchContainedIn, "", "xabcx", 0.0f},
        {"either contains", &CFixedString256::MatchEitherContains, "abc", "xabcx", 1.0f},
        {"either contains no case", &CFixedString256::MatchEitherContainsNoCase, "ABC", "xabcx", 1.0f},
        {"either contains neither", &CFixedString256::MatchEitherContains, "abc", "xyz", 0.0f},
        {"similarity partial", &CFixedString256::MatchSimilarity, "abcd", "ac", 2.0f / 3.0f},
        {"similarity equal", &CFixedString256::MatchSimilarity, "abc", "abc", 1.0f},
        {"similarity none", &CFixedString256::MatchSimilarity, "abc", "xyz", 0.0f},
        {"similarity no case", &CFixedString256::MatchSimilarityNoCase, "ABC", "abc", 1.0f},
        {"similarity both empty", &CFixedString256::MatchSimilarity, "", "", 1.0f},
        {"ratio", &CFixedString256::MatchContainsRatio, "abcd", "bc", 0.5f},
        {"ratio miss", &CFixedString256::MatchContainsRatio, "abcd", "x", 0.0f},
        {"ratio no case", &CFixedString256::MatchContainsRatioNoCase, "ABCD", "bc", 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No operator scores -1, so one that fails to write its result is caught.
        float score = -1.0f;
        (CFixedString256(c.subject).*c.op)(c.pattern, &score);
        EXPECT_FLOAT_EQ(score, c.score);
    }
}

TEST(CFixedStringMatch, AllInOrderFindsItemsWithoutOverlap)
{
    // The subject has only two letters o, in "one" and "two", so a third "o" finds nothing. An
    // empty item uses up no text, which leaves both letters e to be found around it. An empty list
    // counts as found.
    struct Case
    {
        std::vector<const char*> items;
        bool noCase;
        float score;
    } cases[] = {
        {{"two", "one"}, false, 0.0f},  {{"one", "three"}, false, 1.0f}, {{}, false, 1.0f},
        {{"ONE", "Three"}, true, 1.0f}, {{"ONE"}, false, 0.0f},          {{"o", "o", "o"}, false, 0.0f},
        {{"e", "", "e"}, false, 1.0f},
    };
    const CFixedString256 subject("one two three");
    for (const auto& c : cases)
    {
        // A fresh list for each case, so that items do not pile up from one to the next.
        CFixedStringList items;
        for (const char* item : c.items)
            items.Append(item);
        float score = -1.0f;
        if (c.noCase)
            subject.MatchAllInOrderNoCase(items, &score);
        else
            subject.MatchAllInOrder(items, &score);
        EXPECT_FLOAT_EQ(score, c.score) << c.items.size() << " items";
    }
}
