/*
 * Checks the CTextBuffer operations that rewrite text: tag stripping, URL, form and entity
 * encoding and their decoders. Most cases are table rows that load a buffer, call one operation
 * through a member pointer and compare bytes. Form coding and entities take their tables from the
 * application globals, so the tests run them without settings, with small tables lent by a
 * fixture, and with no entity table. An edit in place keeps the buffer's name, while an operation
 * that rewrites the whole text empties it.
 */
#include "CTextBuffer.h"

#include "CEntityTable.h"
#include "ScopedAppGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Built from the view with its length, so NUL bytes inside the text are compared too.
std::string Bytes(const CTextBuffer& inText)
{
    return std::string(inText.View());
}
} // namespace

TEST(CTextBufferEncoding, HTMLTextCleanUps)
{
    using Op = CTextBuffer& (CTextBuffer::*)();
    // An unclosed "<" is kept by StripTags, while BlankTagsAndEntities blanks to the end of the
    // text. Blanking keeps the length: "&amp;" becomes five spaces. URLEscape leaves "/", "%" and
    // "~" alone and the strict form escapes "/"; both write lower-case hex.
    struct Case
    {
        const char* name;
        std::string text;
        Op op;
        std::string after;
    } cases[] = {
        {"strip", "a<b>c</b>d", &CTextBuffer::StripTags, "acd"},
        {"strip unclosed", "x<y", &CTextBuffer::StripTags, "x<y"},
        {"strip nested", "<a<b>>", &CTextBuffer::StripTags, ">"},
        {"strip lone close", "a>b<i>c", &CTextBuffer::StripTags, "a>bc"},
        {"strip unclosed after tag", "<b>x<y", &CTextBuffer::StripTags, "x<y"},
        {"blank", "a&amp;b<i>c", &CTextBuffer::BlankTagsAndEntities, "a     b   c"},
        {"blank unfinished", "a<b c", &CTextBuffer::BlankTagsAndEntities, "a    "},
        {"blank stray close", "a>b;c", &CTextBuffer::BlankTagsAndEntities, "a>b;c"},
        {"non alphanumeric",
         "a-b\xE9"
         "1",
         &CTextBuffer::ReplaceNonAlphanumeric, "a b 1"},
        {"non printable",
         "a\tb\xA5"
         "c\r~",
         &CTextBuffer::ReplaceNonPrintable, "a b c ~"},
        {"collapse", "a   b c  ", &CTextBuffer::CollapseSpaces, "a b c "},
        {"collapse none", "a b", &CTextBuffer::CollapseSpaces, "a b"},
        {"collapse all", "    ", &CTextBuffer::CollapseSpaces, " "},
        {"url escape", "a b/%~\n\xE9", &CTextBuffer::URLEscape, "a%20b/%~%0a%e9"},
        {"url escape strict", "a b/c$&+-._", &CTextBuffer::URLEscapeStrict, "a%20b%2fc$&+-._"},
        {"quoted escape", "a b\xE9", &CTextBuffer::QuotedEscape, "a=20b=e9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextBuffer text;
        // The length is passed on its own, so the text need not end at its first NUL.
        text.AppendBytes(c.text.data(), SInt64(c.text.size()));
        (text.*c.op)();
        EXPECT_EQ(Bytes(text), c.after);
    }

    // Page clean-ups run over NUL bytes too.
    CTextBuffer page;
    // Nine bytes go in. The tag takes three and the doubled space one, which leaves the five bytes
    // expected.
    page.AppendBytes("a\0<b>c  d", 9);
    page.StripTags().CollapseSpaces();
    EXPECT_EQ(Bytes(page), std::string("a\0c d", 5));

    CTextBuffer strict("x");
    // Only the added text is escaped; what the buffer held stays as it is.
    strict.AppendURLEscapedStrict("a b/");
    EXPECT_EQ(Bytes(strict), "xa%20b%2f");
}

TEST(CTextBufferEncoding, WholeTextRewritesEmptyTheName)
{
    CTextBuffer text("a b");
    text.Name() = "n";
    text.StripTags();
    EXPECT_STREQ(text.Name().c_str(), "n"); // an edit in place
    text.URLEscape();
    EXPECT_STREQ(text.Name().c_str(), "");
    // The escaped text needs five chars, yet the new storage has the full first step of 32000.
    EXPECT_EQ(text.Capacity(), 32000);

    // The cast picks the constructor for C strings. None of the chained calls may allocate for a
    // buffer that has no storage.
    CTextBuffer none(static_cast<const char*>(nullptr));
    none.URLEscape().FormEncode().StripTags().CollapseSpaces().BlankTagsAndEntities();
    EXPECT_FALSE(none.HasStorage());
}

TEST(CTextBufferEncoding, FormEncodeWithoutSettingsUsesTheBuiltInTable)
{
    CTextBuffer text("caf\x8E & b/c");
    testing_support::ScopedAppGlobals::WithoutSettings([&] { text.FormEncode(); });
    // The byte 8E is translated before it is escaped, giving %E9, where URLEscape writes a byte's
    // own value. Here the hex is upper-case, a space becomes "+" and "/" is escaped.
    EXPECT_EQ(Bytes(text), "caf%E9+%26+b%2Fc");
}

namespace
{
// A settings object with a small entity table and character-code maps.
class CTextBufferTables : public testing::Test
{
protected:
    void SetUp() override
    {
        // The globals only borrow the table, so it is declared above them and destroyed after
        // them.
        mGlobals->mEntityTable = &mEntities;
        // The settings object comes with the real tables: these cases use small ones.
        mGlobals->mCodeCharMap.Clear();
        mGlobals->mCharCodeMap.Clear();
        mGlobals->mCodeCharMap.AddIfAbsent(SInt32(0x20), ' ');
        mGlobals->mCodeCharMap.AddIfAbsent(SInt32(0x26), '&');
        mGlobals->mCodeCharMap.AddIfAbsent(SInt32(0x2B), '+');
        mGlobals->mCodeCharMap.AddIfAbsent(SInt32(0xE9), '\x8E');
        mGlobals->mCharCodeMap.AddIfAbsent('\xE9', CFixedString32("%E9"));
        mGlobals->mCharCodeMap.AddIfAbsent('&', CFixedString32("%26"));
        mGlobals->mCharCodeMap.AddIfAbsent('a', CFixedString32(""));
    }

    // Each row holds a character, its named entity and its numeric one, parted by tabs. Decoding
    // accepts both forms; encoding writes the named one.
    CEntityTable mEntities{"&\t&amp;\t&#38;\n<\t&lt;\t&#60;\n\x8E\t&eacute;\t&#233;\n"};
    testing_support::ScopedAppGlobals mGlobals; // lends mEntities, which outlives it
};
} // namespace

TEST_F(CTextBufferTables, FormEncodeUsesTheCharacterCodeMap)
{
    CTextBuffer text("a b&\xE9");
    text.FormEncode();
    // The "&" and the byte E9 come from the map; the space turns into "+" without an entry there.
    EXPECT_EQ(Bytes(text), "a+b%26%E9");

    CTextBuffer appended("q=");
    appended.AppendFormEncoded("x y");
    EXPECT_EQ(Bytes(appended), "q=x+y");
}

TEST_F(CTextBufferTables, DecodersTable)
{
    using Op = CTextBuffer& (CTextBuffer::*)();
    // Percent decoding keeps "+" and leaves broken escapes such as "%zz" or "%4" as text. Form
    // decoding goes through the code map, so a code it lacks, such as 7E, becomes a space. The
    // variants that treat line breaks specially recognize "%0D%0A" in upper case; "%0d%0a" ends as
    // two spaces. Entities are decoded once, so "&amp;amp;" gives "&amp;". In the rows with a NUL,
    // the text after it is converted as well.
    struct Case
    {
        const char* name;
        std::string text;
        Op op;
        std::string after;
    } cases[] = {
        {"percent", "100%25+1", &CTextBuffer::PercentDecode, "100%+1"},
        {"percent stray", "a%zzb%4", &CTextBuffer::PercentDecode, "a%zzb%4"},
        {"percent NUL", "a%00b", &CTextBuffer::PercentDecode, std::string("a\0b", 3)},
        {"form", "a+b%26c%E9%7E", &CTextBuffer::FormDecode, "a b&c\x8E "},
        {"form entities first", "x&amp;y=1&lt;2", &CTextBuffer::FormDecode, "x&y=1<2"},
        {"form keep breaks", "a%0D%0Ab", &CTextBuffer::FormDecodeKeepLineBreaks, "a\r\nb"},
        {"form keep breaks lower", "a%0d%0ab", &CTextBuffer::FormDecodeKeepLineBreaks, "a  b"},
        {"form lines to commas", "a%0D%0Ab", &CTextBuffer::FormDecodeLinesToCommas, "a,b"},
        {"entity decode", "caf&eacute; &amp;amp; &#233;", &CTextBuffer::EntityDecode, "caf\x8E &amp; \x8E"},
        {"entity encode", "a&b<c\x8E", &CTextBuffer::EntityEncode, "a&amp;b&lt;c&eacute;"},
        {"entity pieces", std::string("&amp;\0&lt;", 10), &CTextBuffer::EntityDecode, std::string("&\0<", 3)},
        {"entity encode pieces", std::string("&\0<", 3), &CTextBuffer::EntityEncode,
         std::string("&amp;\0&lt;", 10)},
        {"form pieces", std::string("a+b\0c%26", 8), &CTextBuffer::FormDecode, std::string("a b\0c&", 6)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextBuffer text;
        text.AppendBytes(c.text.data(), SInt64(c.text.size()));
        // A name is set so that the check below can see the operation clear it.
        text.Name() = "n";
        (text.*c.op)();
        EXPECT_EQ(Bytes(text), c.after);
        EXPECT_STREQ(text.Name().c_str(), "");
    }

    CTextBuffer unchanged("a+b%20");
    // The argument picks the decoding: 2 changes nothing, 0 decodes percent escapes and keeps "+",
    // and 1 decodes as a form, turning the "+" into a space. Each call works on what the last one
    // left.
    unchanged.Decode(2);
    EXPECT_EQ(Bytes(unchanged), "a+b%20");
    unchanged.Decode(0);
    EXPECT_EQ(Bytes(unchanged), "a+b ");
    unchanged.Decode(1);
    EXPECT_EQ(Bytes(unchanged), "a b ");

    CTextBuffer appended("x=");
    appended.AppendEntityEncoded("<&>");
    // The small table has no row for ">", so it passes unchanged.
    EXPECT_EQ(Bytes(appended), "x=&lt;&amp;>");
}

TEST(CTextBufferEncoding, EntityOperationsWithoutATableChangeNothing)
{
    testing_support::ScopedAppGlobals globals;
    globals->mEntityTable = nullptr; // as when the resource is missing
    CTextBuffer text("a&amp;b<");
    text.EntityDecode();
    EXPECT_EQ(Bytes(text), "a&amp;b<");
    text.EntityEncode();
    EXPECT_EQ(Bytes(text), "a&amp;b<");
    // With no table even the text to be appended is dropped, not added unencoded.
    text.AppendEntityEncoded("<");
    EXPECT_EQ(Bytes(text), "a&amp;b<");
}
