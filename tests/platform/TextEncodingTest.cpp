/*
 * Checks the conversions between MacRoman, UTF-8 and UTF-16, and the CoreFoundation string calls
 * that do the same work. The round trips start from AllBytes, which holds every byte value once,
 * so a gap or a double entry in the code table shows as a changed byte. Hand-picked characters,
 * damaged UTF-8 and surrogate pairs cover the edges. The last test is about program texts, whose
 * bytes may be MacRoman or UTF-8, and which must come back unchanged from either side.
 */
#include "TextEncoding.h"
#include "CoreFoundation.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string AllBytes()
{
    std::string bytes;
    // The counter is an int because a byte would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}
} // namespace

TEST(TextEncoding, EveryMacRomanByteSurvivesUTF8AndUTF16)
{
    const std::string bytes = AllBytes();
    const std::string utf8 = MacRomanToUTF8(bytes);
    ASSERT_TRUE(IsValidUTF8(utf8));
    std::u16string utf16;
    ASSERT_TRUE(UTF8ToUTF16(utf8, utf16));
    // Each MacRoman character takes a single UTF-16 unit, so 256 bytes give 256 units with no
    // surrogate pairs.
    ASSERT_EQ(utf16.size(), 256u);
    EXPECT_EQ(utf16, MacRomanToUTF16(bytes));
    std::string back;
    ASSERT_TRUE(UTF16ToMacRoman(utf16, back));
    EXPECT_EQ(back, bytes);
    // back still holds the first result, so the comparison below also fails if the converter
    // appends instead of replacing.
    ASSERT_TRUE(UTF8ToMacRoman(utf8, back));
    EXPECT_EQ(back, bytes);
}

TEST(TextEncoding, EveryMacRomanByteSurvivesCoreFoundationStrings)
{
    const std::string bytes = AllBytes();
    CFRef<CFStringRef> text(CFStringCreateWithBytes(kCFAllocatorDefault,
                                                    reinterpret_cast<const UInt8*>(bytes.data()),
                                                    CFIndex(bytes.size()), kCFStringEncodingMacRoman, false));
    ASSERT_TRUE(text);
    EXPECT_EQ(CFStringGetLength(text), 256);

    // Byte 0 would end a C string, so the bytes go through CFStringGetBytes.
    CFIndex used = 0;
    // A character of one UTF-16 unit takes at most 3 bytes in UTF-8, so 256 of them need no more
    // than 768.
    UInt8 buffer[1024];
    // The result counts characters converted, while used receives the number of bytes written.
    // With a loss byte of 0 the conversion stops at a character it cannot express, and the count
    // would fall short of 256.
    ASSERT_EQ(CFStringGetBytes(text, CFRangeMake(0, 256), kCFStringEncodingUTF8, 0, false, buffer,
                               sizeof buffer, &used),
              256);
    CFRef<CFStringRef> again(
        CFStringCreateWithBytes(kCFAllocatorDefault, buffer, used, kCFStringEncodingUTF8, false));
    ASSERT_TRUE(again);
    EXPECT_TRUE(CFEqual(text, again));

    UInt8 macRoman[256];
    ASSERT_EQ(CFStringGetBytes(again, CFRangeMake(0, 256), kCFStringEncodingMacRoman, 0, false, macRoman,
                               sizeof macRoman, &used),
              256);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(macRoman), std::size_t(used)), bytes);
}

TEST(TextEncoding, TableFollowsTheProgramsCodeTable)
{
    struct Case
    {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x41, u'A'},   {0x8E, 0x00E9}, {0xA5, 0x2022}, {0xCA, 0x00A0},
        {0xDB, 0x00A4}, {0xF0, 0xF8FF}, {0xFF, 0x02C7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(MacRomanToUnicode(c.byte), c.unicode);
        EXPECT_EQ(UnicodeToMacRoman(c.unicode), c.byte);
    }
    EXPECT_EQ(UnicodeToMacRoman(0x20AC), 0xDB); // the euro sign is taken in one way
    // The answer for a character outside the table is -1, which cannot be mistaken for a byte from
    // 0 to 255.
    EXPECT_EQ(UnicodeToMacRoman(0x4E2D), -1);
    EXPECT_EQ(UnicodeToMacRoman(0x1F600), -1);
}

TEST(TextEncoding, RejectsInvalidUTF8)
{
    // In the last text the bad byte follows good ones, so checking only the start of a string
    // would miss it.
    const char* invalid[] = {
        "\x80",             // a lone continuation byte
        "\xC0\x80",         // an overlong NUL
        "\xE0\x80\xAF",     // an overlong '/'
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xE2\x82",         // cut short
        "ok\xFF",
    };
    for (const char* text : invalid)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(IsValidUTF8(text));
        EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8), nullptr);
    }
    // The counterpart: well-formed sequences of four and two bytes among ASCII must pass, so
    // refusing everything above 0x7F is no way out.
    EXPECT_TRUE(IsValidUTF8("\xF0\x9F\x98\x80 caf\xC3\xA9"));
}

TEST(TextEncoding, UTF16KeepsCharactersBeyondTheBasicPlane)
{
    std::u16string units;
    ASSERT_TRUE(UTF8ToUTF16("a\xF0\x9F\x98\x80", units));
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, are added to 0xD800 and its lower
    // ten, 0x200, to 0xDC00.
    EXPECT_EQ(units, (std::u16string{u'a', 0xD83D, 0xDE00}));
    std::string utf8;
    ASSERT_TRUE(UTF16ToUTF8(units, utf8));
    EXPECT_EQ(utf8, "a\xF0\x9F\x98\x80");
    EXPECT_FALSE(UTF16ToUTF8(std::u16string{0xD83D}, utf8)); // a lone surrogate
}

TEST(TextEncoding, ProgramTextsCrossTheEdgeBothWays)
{
    struct Case
    {
        const char* program; // as the program holds it
        const char* utf8;    // as Linux sees it
    } cases[] = {
        {"plain.html", "plain.html"},
        {"caf\x8E.html", "caf\xC3\xA9.html"},             // MacRoman
        {"\xE4\xB8\xAD.html", "\xE4\xB8\xAD.html"},       // not in MacRoman: UTF-8 kept
        {"\xE2\x88\x9A\xC2\xA9", "\xE2\x88\x9A\xC2\xA9"}, // its MacRoman form would read as UTF-8
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(UTF8ToProgramText(c.utf8), c.program);
        EXPECT_EQ(ProgramTextToUTF8(c.program), c.utf8);
    }
    // A valid UTF-8 name decoded from a URL stays as it is.
    EXPECT_EQ(ProgramTextToUTF8("caf\xC3\xA9"), "caf\xC3\xA9");
}
