/*
 * Checks the byte-level text helpers: searching and comparing without regard to ASCII case,
 * length-prefixed strings, four-character codes, MacRoman and Unicode conversion, percent and form
 * decoding, and HFS paths. Tables of inputs and expected results cover most rules, and single
 * checks cover buffer limits and failures. Text here is often MacRoman, so a byte such as 8E
 * stands for an accented letter and has to survive or be converted on purpose. The last test takes
 * a path through several of these conversions to a real file.
 */
#include "TextConversions.h"

#include "CFixedString.h"
#include "CoreFoundation.h"
#include "MacMemory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// Only ASCII letters are folded: C4 and E4 stay different. In "aaaab" the match for "AAB" starts
// at 2, so a failed partial match must resume one byte on and not skip past the overlap. An empty
// pattern is found at the start.
TEST(FindNoCase, FindsFirstOccurrenceIgnoringAsciiCase)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        int at; // -1: not found
    } cases[] = {
        {"<BODY>", "Body", 1}, {"abc", "abcd", -1},    {"abc", "", 0},    {"xxaXAb", "xab", 3},
        {"aaaab", "AAB", 2},   {"\xC4x", "\xE4x", -1}, {"end", "END", 0}, {"AAAAAAAAAA", "aab", -1},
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
    // The zero byte is at 2, so "EF" starts at 5. The next call has no length and stops at that
    // zero.
    EXPECT_EQ(FindNoCase(text, sizeof text - 1, "ef", 2), text + 5);
    EXPECT_EQ(FindNoCase(text, "ef"), nullptr);
}

// A walk of finds from front to back gives what FindNoCase gives at each offset,
// also when the offsets go back or a case of the first byte never occurs.
TEST(FindNoCase, FinderKeepsItsPlaceFromSearchToSearch)
{
    // The zero byte is added as a character, since a literal would end there. Matches start at 0,
    // 7, 16 and 24, the last one behind the zero.
    const std::string text = std::string("href=1 HREF=2 x hReF=3 ") + '\0' + "href=4";
    CNoCaseFinder finder(text.data(), text.size(), "href=", 5);
    // The same offset twice, a step back from 15 to 3, and offsets at and past the end are the
    // cases where a remembered match could be stale. From 15 the answer is 16, but from 3 it must
    // be 7 again.
    for (std::size_t from :
         {std::size_t(0), std::size_t(0), std::size_t(1), std::size_t(8), std::size_t(15), std::size_t(3),
          std::size_t(22), std::size_t(25), std::size_t(text.size()), std::size_t(text.size() + 3)})
    {
        SCOPED_TRACE(from);
        const char* expected =
            from <= text.size() ? FindNoCase(text.data() + from, text.size() - from, "href=", 5) : nullptr;
        EXPECT_EQ(finder.Find(from), expected);
    }
    // Only the first 6 bytes, "href=1", are searched, so the x further on must not be found.
    CNoCaseFinder lowerOnly(text.data(), 6, "x", 1);
    EXPECT_EQ(lowerOnly.Find(0), nullptr);
    CNoCaseFinder empty(text.data(), text.size(), "", 0);
    EXPECT_EQ(empty.Find(4), text.data() + 4);
}

TEST(CompareNoCase, ReturnsDifferenceOfUnconvertedBytes)
{
    // Case is ignored to decide equality, but the result is the difference of the bytes as given:
    // 99 - 68 = 31, not the 'c' - 'd' of folded letters.
    EXPECT_EQ(CompareNoCase("abc", "ABD", 3), 'c' - 'D');
    EXPECT_EQ(CompareNoCase("abc", "ABD", 2), 0);
    EXPECT_EQ(CompareNoCase("ab", "AB", 10), 0);
    EXPECT_EQ(CompareNoCase("x", "y", 0), 0);
    // Bytes compare as unsigned, so E4 (228) is above 'a' (97); as signed characters it would be
    // negative.
    EXPECT_GT(CompareNoCase("\xE4", "a", 1), 0);
}

TEST(TextConversions, LengthPrefixedStringsKeepTheirBytes)
{
    Str255 pascal;
    CStringToPString("caf\x8E", pascal);
    EXPECT_EQ(pascal[0], 4);
    char text[256];
    PStringToCString(pascal, text);
    EXPECT_STREQ(text, "caf\x8E");

    const std::string long300(300, 'y');
    CStringToPString(long300.c_str(), pascal);
    // The length lives in one byte, so a text of 300 is cut to 255 instead of wrapping to 44.
    EXPECT_EQ(pascal[0], 255);
    EXPECT_EQ(CFixedString256(pascal).Length(), 255u);
    // The literal is split because a to f are hex digits and would be taken into the \x escape.
    // The length byte 3 then limits the result to "abc".
    EXPECT_STREQ(CFixedString256().AssignPString(reinterpret_cast<ConstStringPtr>("\x03"
                                                                                  "abcdef")),
                 "abc");
}

TEST(TextConversions, FourCharacterCodes)
{
    char text[5];
    OSTypeToText(FOUR_CHAR_CODE("TEXT"), text);
    EXPECT_STREQ(text, "TEXT");
    OSType code = 0;
    TextToOSType("TEXT", code);
    // The first letter goes into the highest byte: T is 54, E is 45, X is 58, whatever the
    // machine's byte order.
    EXPECT_EQ(code, 0x54455854u);
    TextToOSType("ab", code); // a short text counts as padded with zeros
    EXPECT_EQ(code, 0x61620000u);
}

TEST(TextConversions, UniCharsAndCoreFoundationStrings)
{
    UniChar* chars = nullptr;
    SInt64 count = 0;
    ASSERT_EQ(MacRomanToUniChars("a\x8E\xDB", &chars, &count), noErr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(chars[1], 0x00E9);
    EXPECT_EQ(chars[2], 0x00A4);
    char* macRoman = nullptr;
    ASSERT_EQ(UniCharsToMacRoman(&macRoman, chars, count), noErr);
    EXPECT_STREQ(macRoman, "a\x8E\xDB");
    // Both conversions hand over memory that the caller must release with DisposePtr, before the
    // pointers are reused below.
    DisposePtr(macRoman);
    DisposePtr(reinterpret_cast<Ptr>(chars));

    CFRef<CFStringRef> text(
        CFStringCreateWithCString(kCFAllocatorDefault, "\xE4\xB8\xAD\xC3\xA9", kCFStringEncodingUTF8));
    chars = CopyUniChars(text, &count);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(UniCharsToMacRoman(&macRoman, chars, count), noErr);
    EXPECT_STREQ(macRoman, "?\x8E"); // MacRoman has no such character
    DisposePtr(macRoman);
    DisposePtr(reinterpret_cast<Ptr>(chars));

    // A fixed string takes MacRoman where it can, else the UTF-8 bytes, never half a character.
    CFRef<CFStringRef> latin(
        CFStringCreateWithCString(kCFAllocatorDefault, "caf\xC3\xA9", kCFStringEncodingUTF8));
    EXPECT_STREQ(CFixedString256().AssignCFString(latin), "caf\x8E");
    EXPECT_STREQ(CFixedString256().AssignCFString(text), "\xE4\xB8\xAD\xC3\xA9");
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "\xE4\xB8\xAD";
    CFRef<CFStringRef> longText(
        CFStringCreateWithCString(kCFAllocatorDefault, many.c_str(), kCFStringEncodingUTF8));
    // Each character takes 3 bytes, so 85 of them fill 255 exactly. In the string of 32 only 10
    // fit, since an eleventh would need 33 bytes.
    EXPECT_EQ(CFixedString256().AssignCFString(longText).Length(), 255u);
    EXPECT_EQ(CFixedString<32>().AssignCFString(longText).Length(), 30u);
    EXPECT_STREQ(CFixedString256("x").AssignCFString(nullptr), "");
}

// Hex digits work in either case, and a percent sign without two of them is copied as it is: "%4g"
// stays while "%41" after it becomes "A". A plus sign is left alone, unlike in form decoding.
TEST(TextConversions, PercentDecodingLeavesAStrayPercentSign)
{
    struct Case
    {
        const char* text;
        std::string expected;
    } cases[] = {
        {"a%20b+c", "a b+c"}, {"100%", "100%"},       {"%zz%4", "%zz%4"},
        {"%4g%41", "%4gA"},   {"%e9%E9", "\xE9\xE9"}, {"%00x", std::string("\0x", 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        char out[32];
        const std::size_t length = DecodePercentText(out, c.text, std::strlen(c.text));
        // Compared by length, because "%00" decodes to a zero byte in the middle of the text.
        EXPECT_EQ(std::string(out, length), c.expected);
    }
}

// A plus becomes a space, and escapes go through a table to MacRoman: E9 gives 8E, and B7 gives
// E1. Codes such as 41 and 7F come out as a space, so this is not plain percent decoding.
TEST(TextConversions, FormDecodingWithoutASettingsObjectUsesTheCodeTable)
{
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a+b%2Fc", "a b/c"}, {"%41", " "},        {"%E9", "\x8E"},
        {"%7F", " "},         {"%3d%B7", "=\xE1"}, {"50%", "50%"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        char in[32], out[32];
        std::snprintf(in, sizeof in, "%s", c.text);
        DecodeFormText(out, in, std::strlen(in));
        EXPECT_STREQ(out, c.expected);
    }
}

// The volume name is dropped on the way to POSIX, and the way back always writes "Root", so the
// trip does not restore it. Colons and slashes swap, which keeps a slash inside an HFS name from
// becoming a separator. A leading colon marks a relative path, and a second one goes up a folder.
TEST(TextConversions, HFSAndPOSIXPaths)
{
    struct Case
    {
        const char* hfs;
        const char* posix;
        const char* hfsAgain; // POSIX back to HFS
    } cases[] = {
        {"Macintosh HD:Users:me:notes", "/Users/me/notes", "Root:Users:me:notes"},
        {"Root:a/b:c", "/a:b/c", "Root:a/b:c"},
        {"Disk:folder:", "/folder", "Root:folder"},
        {"Disk", "/", "Root:"},
        {"Disk:", "/", "Root:"},
        {":a:b", "a/b", ":a:b"},
        {"::a", "../a", "::a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hfs);
        char buffer[64];
        ASSERT_TRUE(HFSPathToPOSIXPath(c.hfs, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, c.posix);
        CFixedString256 path(c.posix);
        ASSERT_TRUE(ConvertPOSIXPathToHFS(path));
        EXPECT_STREQ(path, c.hfsAgain);
    }

    char inPlace[32] = "Disk:a:b";
    // Source and destination may be the same buffer.
    ASSERT_TRUE(HFSPathToPOSIXPath(inPlace, inPlace, sizeof inPlace));
    EXPECT_STREQ(inPlace, "/a/b");
    char small[5] = "keep";
    // "/abc/def" needs 9 bytes with its end, and a path that does not fit leaves the buffer
    // untouched instead of cut.
    EXPECT_FALSE(HFSPathToPOSIXPath("Disk:abc:def", small, sizeof small));
    EXPECT_STREQ(small, "keep");
    char empty[8] = "keep";
    EXPECT_FALSE(HFSPathToPOSIXPath("", empty, sizeof empty));

    CFixedString256 longPath(("/" + std::string(252, 'x')).c_str());
    EXPECT_FALSE(ConvertPOSIXPathToHFS(longPath)); // "Root:" + 252 does not fit: unchanged
    EXPECT_EQ(longPath.Length(), 253u);
}

TEST(TextConversions, MakeFSSpecFromHFSPathCreatesAMissingFile)
{
    testing_support::Sandbox sandbox;
    const std::string folder = (sandbox.Root() / "docs").string();
    // Only the file itself is created by the call under test, so its folder has to exist first.
    std::filesystem::create_directories(folder);
    CFixedString256 hfs((folder + "/caf\x8E").c_str());
    ASSERT_TRUE(ConvertPOSIXPathToHFS(hfs));
    Str255 pascal;
    CStringToPString(hfs, pascal);

    FSSpec fileSpec;
    ASSERT_EQ(MakeFSSpecFromHFSPath(pascal, fileSpec), noErr);
    EXPECT_EQ(fileSpec.mParent, folder);
    EXPECT_EQ(fileSpec.mName, "caf\xC3\xA9"); // the MacRoman name, as Linux names it
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/caf\xC3\xA9"));
    EXPECT_EQ(std::filesystem::file_size(folder + "/caf\xC3\xA9"), 0u);

    char path[256];
    ASSERT_EQ(GetFSSpecPath(fileSpec, path, sizeof path), noErr);
    EXPECT_EQ(std::string(path), folder + "/caf\xC3\xA9");
    // Unlike the path conversion above, a buffer that is too small is emptied here, so no part of
    // a path can be mistaken for the whole.
    EXPECT_EQ(GetFSSpecPath(fileSpec, path, 10), errFSNameTooLong);
    EXPECT_EQ(path[0], '\0');

    CFixedString256 missing((folder + "/none/file").c_str());
    ConvertPOSIXPathToHFS(missing);
    CStringToPString(missing, pascal);
    // With the parent folder missing the call fails, and it must not create that folder on the
    // way.
    EXPECT_EQ(MakeFSSpecFromHFSPath(pascal, fileSpec), fnfErr);
    EXPECT_FALSE(std::filesystem::exists(folder + "/none"));
}
