/*
 * Checks which bytes of a URL are escaped and how the escapes are written, from single characters
 * up to whole fixed strings and Core Foundation strings. The plain rule keeps the characters that
 * structure a URL, while the component rule also escapes separators such as the slash. Number
 * formatting and small C string helpers are tested in between. The one-byte and fixed-string
 * encoders write lowercase hex, whereas NormalizePercentEscapes writes uppercase.
 */
#include "URLCharacters.h"

#include "CFixedString.h"
#include "CoreFoundation.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

// The component rule escapes everything the plain rule does and more, for example '/', '%' and
// '~', yet '&' and '$' pass both.
TEST(URLCharacters, EscapeRuleAndClasses)
{
    struct Case
    {
        unsigned char c;
        bool mustEscape;
        bool componentEscape;
    } cases[] = {
        {'/', false, true},  {'%', false, true},  {' ', true, true},   {0x7F, true, true},
        {0xE9, true, true},  {'~', false, true},  {'_', false, false}, {'a', false, false},
        {'Z', false, false}, {'7', false, false}, {'&', false, false}, {'#', false, true},
        {'?', false, true},  {0x00, true, true},  {0x1F, true, true},  {'|', false, true},
        {'`', false, true},  {'$', false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(MustEscapeURLChar(char(c.c)), c.mustEscape);
        EXPECT_EQ(MustEscapeURLComponentChar(char(c.c)), c.componentEscape);
    }
    // Exactly the control bytes, the space, 0x7F and the bytes from 0x80 are escaped.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(MustEscapeURLChar(char(b)), b <= 0x20 || b >= 0x7F) << b;

    EXPECT_TRUE(IsUnsafeURLChar('"'));
    EXPECT_FALSE(IsUnsafeURLChar('|'));
    EXPECT_TRUE(IsUnwiseURLChar('|'));
    EXPECT_TRUE(IsReservedURLChar('@'));
    EXPECT_TRUE(IsExtraURLChar(','));
    EXPECT_TRUE(IsSafeURLChar('$'));
    EXPECT_TRUE(IsUpperChar('Q') && !IsUpperChar('q') && IsLowerChar('q') && IsAlphaChar('q'));
    EXPECT_TRUE(IsDigitChar('0') && !IsDigitChar('a'));
}

TEST(URLCharacters, OneByteEncoders)
{
    struct Case
    {
        char c;
        const char* escaped;
        const char* component;
    } cases[] = {
        {'\x0A', "%0a", "%0a"}, {'\xE9', "%e9", "%e9"}, {'a', "a", "a"},   {'/', "/", "%2f"},
        {'&', "&", "&"},        {' ', "%20", "%20"},    {'~', "~", "%7e"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.escaped);
        // Room for the longest result: a percent sign, two hex digits and the ending zero.
        char buffer[4];
        EscapeURLChar(buffer, c.c);
        EXPECT_STREQ(buffer, c.escaped);
        EscapeURLComponentChar(buffer, c.c);
        EXPECT_STREQ(buffer, c.component);
    }
}

TEST(URLCharacters, NumberTextsAndHelpers)
{
    EXPECT_STREQ(IntegerToText(0).get(), "0");
    EXPECT_STREQ(IntegerToText(-42).get(), "-42");
    // The smallest value has no positive counterpart in 32 bits, so a formatter that simply
    // negates it would overflow.
    EXPECT_STREQ(IntegerToText(INT32_MIN).get(), "-2147483648");
    EXPECT_STREQ(UnsignedToText(4294967295u).get(), "4294967295");
    EXPECT_STREQ(ShortToText(-300).get(), "-300");
    char buffer[31];
    FormatInt32(buffer, sizeof buffer, INT32_MIN);
    EXPECT_STREQ(buffer, "-2147483648");
    // A size of 3 leaves room for two digits and the ending zero, so the number is cut and the
    // buffer is not overrun.
    FormatInt32(buffer, 3, 12345);
    EXPECT_STREQ(buffer, "12");

    char text[] = "abc";
    ReverseCString(text);
    EXPECT_STREQ(text, "cba");
    ReverseCString(nullptr);

    EXPECT_TRUE(EqualsNoCase("Abc", "aBC"));
    EXPECT_FALSE(EqualsNoCase("abc", "ab"));
    EXPECT_FALSE(EqualsNoCase("ab", "abc"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    // Null is not equal to the empty text, though two empty texts are equal.
    EXPECT_FALSE(EqualsNoCase(nullptr, ""));
}

TEST(URLCharacters, FixedStringEscapes)
{
    CFixedString128 component("a b/c&d\n");
    EXPECT_STREQ(component.EscapeURL().c_str(), "a%20b%2fc&d%0a");
    CFixedString128 unsafe("a b/c%\xE9");
    // The percent sign is kept as it is, so the escape for E9 follows it directly and gives
    // "%%e9".
    EXPECT_STREQ(unsafe.EscapeUnsafeURLChars().c_str(), "a%20b/c%%e9");

    // A text that no longer fits is cut before an escape, never inside one.
    CFixedString128 full(std::string(125, 'x').append("  ").c_str());
    // After 125 bytes the first "%20" would need 128, one more than fits, so both spaces are
    // dropped.
    full.EscapeURL();
    EXPECT_EQ(std::string(full.c_str()), std::string(125, 'x'));
    CURLString url(std::string(1000, ' ').c_str());
    // 2046 is 682 whole escapes of 3 bytes; one more would need 2049.
    EXPECT_EQ(url.EscapeURL().Length(), 2046u);
}

// Escapes are decoded and the text is encoded again, so "%20" does not turn into "%2520" and a raw
// space still becomes "%20". Escapes that are not needed vanish: "%2f" becomes a slash and "%7e" a
// tilde, while "%25" stays.
TEST(URLCharacters, NormalizesPercentEscapes)
{
    struct Case
    {
        const char* url;
        const char* normalized; // null: refused
    } cases[] = {
        {"http://h/a%20b c", "http://h/a%20b%20c"},
        {"http://h/a%2fb?q=1&r=%7e#top", "http://h/a/b?q=1&r=~#top"},
        {"http://h/100%25", "http://h/100%25"},
        {"http://h/caf\xC3\xA9", "http://h/caf%C3%A9"},
        {"http://h/caf%C3%A9", "http://h/caf%C3%A9"},
        {"http://h/a<b>{c}", "http://h/a%3Cb%3E%7Bc%7D"},
        {"http://[::1]/x", "http://[::1]/x"},
        {"http://h/%E9", nullptr}, // not UTF-8 once decoded
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        CFStringRef url = CFStringCreateWithCString(kCFAllocatorDefault, c.url, kCFStringEncodingUTF8);
        ASSERT_NE(url, nullptr);
        CFStringRef normalized = NormalizePercentEscapes(url);
        if (!c.normalized)
            EXPECT_EQ(normalized, nullptr);
        else
        {
            ASSERT_NE(normalized, nullptr);
            EXPECT_EQ(normalized->UTF8(), c.normalized);
            // The normalized string is a reference of its own, so it is released apart from the
            // input.
            CFRelease(normalized);
        }
        CFRelease(url);
    }
    EXPECT_EQ(NormalizePercentEscapes(nullptr), nullptr);
}
