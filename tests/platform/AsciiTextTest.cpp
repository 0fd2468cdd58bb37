#include "AsciiText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{
std::size_t OneByteAtATime(std::string_view inText, std::string_view inSet, std::size_t inFrom)
{
    for (std::size_t at = inFrom; at < inText.size(); ++at)
        if (inSet.find(inText[at]) != std::string_view::npos)
            return at;
    return std::string_view::npos;
}
} // namespace

// A set of up to four bytes is looked for sixteen bytes at a time: every place
// of the text, from every start, in a text around the blocks' lengths, with the
// bytes of the set alone and together, a NUL among them, and bytes above 127.
TEST(AsciiText, FindAnyOfFindsTheFirstByteOfItsSetFromAnyStart)
{
    static_assert(FindAnyOf("http://h/p?q#f", "?#") == 10);
    static_assert(FindAnyOf("abc", "xyz") == std::string_view::npos);
    const std::string_view kSets[] = {"?", "?#", "/?#", ":/?#", std::string_view("/\0", 2), "\xe9", "%/\0a"};
    for (const std::string_view set : kSets)
        for (std::size_t length = 0; length <= 50; ++length)
            for (std::size_t place = 0; place <= length; ++place)
            {
                // A text of "x" and 0xc3 bytes with one byte of the set at place (none at length).
                std::string text(length, 'x');
                for (std::size_t i = 0; i < length; i += 7)
                    text[i] = '\xc3';
                if (place < length)
                    text[place] = set[place % set.size()];
                for (const std::size_t from : {std::size_t(0), place / 2, place, place + 1, length + 3})
                    ASSERT_EQ(FindAnyOf(text, set, from), OneByteAtATime(text, set, from))
                        << "set " << testing::PrintToString(std::string(set)) << ", length " << length
                        << ", place " << place << ", from " << from;
            }
    // A longer set is looked for a byte at a time.
    EXPECT_EQ(FindAnyOf(std::string(40, 'x') + "e", "abcde"), 40u);
    EXPECT_EQ(FindAnyOf("", "?#"), std::string_view::npos);
}
