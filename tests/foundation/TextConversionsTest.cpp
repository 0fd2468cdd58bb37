#include "TextConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(FindNoCase, FindsFirstOccurrenceIgnoringAsciiCase)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        int at; // -1: not found
    } cases[] = {
        {"<BODY>", "Body", 1},  {"abc", "abcd", -1}, {"abc", "", 0},     {"xxaXAb", "xab", 3},
        {"aaaab", "AAB", 2},    {"\xC4x", "\xE4x", -1}, {"end", "END", 0}, {"AAAAAAAAAA", "aab", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        const char* found = FindNoCase(c.text, c.pattern);
        if (c.at < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, c.text + c.at);
    }
}

TEST(FindNoCase, SearchesPastNulBytesWhenGivenALength)
{
    const char text[] = "ab\0cdEF";
    EXPECT_EQ(FindNoCase(text, sizeof text - 1, "ef", 2), text + 5);
    EXPECT_EQ(FindNoCase(text, "ef"), nullptr);
}

TEST(CompareNoCase, ReturnsDifferenceOfUnconvertedBytes)
{
    EXPECT_EQ(CompareNoCase("abc", "ABD", 3), 'c' - 'D');
    EXPECT_EQ(CompareNoCase("abc", "ABD", 2), 0);
    EXPECT_EQ(CompareNoCase("ab", "AB", 10), 0);
    EXPECT_EQ(CompareNoCase("x", "y", 0), 0);
    EXPECT_GT(CompareNoCase("\xE4", "a", 1), 0);
}
