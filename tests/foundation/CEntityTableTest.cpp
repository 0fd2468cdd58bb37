/*
 * Checks the table that maps characters to HTML entities and back, first as shipped with the
 * application, then built from short texts. A row holds a character, its entity and a second
 * entity, separated by tabs. The later tests go through the fixed strings, whose entity operations
 * use the application's global table and so depend on the fixture, and also cover percent and form
 * decoding. Encoding must never leave half an entity when room runs out.
 */
#include "CEntityTable.h"
#include "AppGlobalsFixture.h"
#include "CFixedString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
std::string Decoded(const CEntityTable& inTable, const char* inText)
{
    std::string text(inText);
    inTable.Decode(text.data());
    // Decode works in place and the text can get shorter, while the std::string keeps its old
    // size. Returning c_str() copies only up to the new NUL: "a&amp;b" has size 7 but comes back
    // as the three characters "a&b".
    return text.c_str();
}

std::string Encoded(const CEntityTable& inTable, const char* inText)
{
    // The caller owns the array Encode returns; the smart pointer frees it after the result has
    // been copied.
    std::unique_ptr<char[]> text(inTable.Encode(inText));
    return text.get();
}
} // namespace

using ShippedEntityTable = AppGlobalsFixture;

TEST_F(ShippedEntityTable, HoldsTheHTMLEntitiesOfMacRomanCharacters)
{
    const CEntityTable& table = *mGlobals->mEntityTable;
    EXPECT_EQ(table.RowCount(), 122);
    EXPECT_STREQ(table.FindEntity('&'), "&amp;");
    EXPECT_STREQ(table.FindEntity('\x8E'), "&eacute;");
    EXPECT_STREQ(table.FindEntity('\xCA'), "&nbsp;");
    EXPECT_STREQ(table.FindEntity('\xDB'), "&curren;"); // the program's code table says so
    EXPECT_EQ(table.FindEntity('a'), nullptr);
    // The two directions do not mirror each other: 0xDB gives &curren; above, yet &euro; leads to
    // 0xDB as well.
    EXPECT_STREQ(table.FindCharacter("&euro;"), "\xDB");
    EXPECT_STREQ(table.FindCharacter("&#8482;"), "\xAA"); // trade mark, by its numeric form
    EXPECT_EQ(table.FindCharacter("&EACUTE;"), nullptr);  // case counts
}

TEST_F(ShippedEntityTable, DecodesNamedAndNumericEntitiesInOnePass)
{
    // Whatever is not found must come out byte for byte. In the numeric case &#233; is in a row
    // and becomes 0x8E, &#xE9; names the same character in a spelling no row has, and &#65; is a
    // plain letter without a row.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a&amp;b", "a&b"},
        {"&lt;p&gt; caf&eacute;", "<p> caf\x8E"},
        {"&amp;lt;", "&lt;"},               // a decoded '&' is not decoded again
        {"&foo; &eacute", "&foo; &eacute"}, // unknown, or no ';'
        {"AT&T", "AT&T"},
        {"&abcdefghijklmnopqrst;", "&abcdefghijklmnopqrst;"}, // longer than an entity can be
        {"a & b &amp; c", "a & b & c"},
        // Numeric forms decode only where a row holds them, as any entity.
        {"&#233;&#xE9;&#65;", "\x8E&#xE9;&#65;"},
        {"x&#38;y", "x&y"},
        {"a&#0;b", "a&#0;b"}, // never a NUL that cuts the text
        {"&#;&#x;&#12a;", "&#;&#x;&#12a;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Decoded(*mGlobals->mEntityTable, c.text), c.expected);
    }
}

TEST_F(ShippedEntityTable, EncodesEveryCharacterThatHasAnEntity)
{
    const CEntityTable& table = *mGlobals->mEntityTable;
    EXPECT_EQ(Encoded(table, "<a href=\"x\">"), "&lt;a href=&quot;x&quot;&gt;");
    EXPECT_EQ(Encoded(table, "plain text"), "plain text");
    EXPECT_EQ(Encoded(table, "caf\x8E & \xA9"), "caf&eacute; &amp; &copy;");
    // Even an empty text must yield an allocated empty string, as Encoded builds a std::string
    // from the result and cannot take null.
    EXPECT_EQ(Encoded(table, ""), "");
    // Encoding then decoding gives the text back.
    EXPECT_EQ(Decoded(table, Encoded(table, "a<b>&\x8E\xDB").c_str()), "a<b>&\x8E\xDB");

    char small[10];
    // The result counts characters without the NUL: 2 + 4 + 2 = 8, which with the NUL fits in 10.
    EXPECT_EQ(table.EncodeInto("ab<cd", small, sizeof small), 8u);
    EXPECT_STREQ(small, "ab&lt;cd");
    // Seven letters plus the four of &lt; make 11, more than the 9 that fit beside the NUL, so the
    // output ends before the entity.
    EXPECT_EQ(table.EncodeInto("abcdefg<", small, sizeof small), 7u); // no half entity
    EXPECT_STREQ(small, "abcdefg");
}

TEST(CEntityTable, SearchesEntitiesFromTheLastRowAndSecondEntitiesAfterThem)
{
    // &one; stands in two rows and &two; in both entity columns, so the lookups show which match
    // wins. The third row ends in CR instead of LF.
    const CEntityTable table("a\t&one;\t&#97;\n"
                             "b\t&one;\t&two;\n"
                             "c\t&two;\t&#99;\r"
                             "d\t&four;\t&#100;\n");
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_STREQ(table.FindCharacter("&one;"), "b");  // later row
    EXPECT_STREQ(table.FindCharacter("&two;"), "c");  // entity column before second entities
    EXPECT_STREQ(table.FindCharacter("&#97;"), "a");  // second column only
    EXPECT_STREQ(table.FindCharacter("&#100;"), "d"); // after a CR line end
    // &four; and &#100; have six characters each, with '&' and ';' counted.
    EXPECT_EQ(table.LongestEntityLength(), 6);
}

TEST(CEntityTable, KeepsAtMost256Rows)
{
    std::string text;
    // The rows share a character but have entities of their own, so a lookup by entity tells which
    // rows were kept: 0 to 255.
    for (int i = 0; i < 300; ++i)
        text += "x\t&e" + std::to_string(i) + ";\t&#120;\n";
    const CEntityTable table(text.c_str());
    EXPECT_EQ(table.RowCount(), 256);
    EXPECT_NE(table.FindCharacter("&e255;"), nullptr);
    EXPECT_EQ(table.FindCharacter("&e256;"), nullptr);
}

TEST(CEntityTable, ReplaceCharWithTextRefusesWhatDoesNotFit)
{
    char text[8] = "a<b";
    EXPECT_FALSE(ReplaceCharWithText(text, "&lt;", 1, 6)); // 3 + 4 > 6
    EXPECT_STREQ(text, "a<b");
    // The last argument is the room including the NUL: replacing one of 3 characters by 4 gives 6,
    // which needs 7 bytes.
    EXPECT_TRUE(ReplaceCharWithText(text, "&lt;", 1, 7));
    EXPECT_STREQ(text, "a&lt;b");
}

TEST(CEntityTable, MissingResourceGivesNoTable)
{
    EXPECT_EQ(LoadTextResource("NoSuchResource"), nullptr);
    EXPECT_EQ(LoadTextResource("../CMakeCache.txt"), nullptr);
}

using FixedStringConversions = AppGlobalsFixture;

TEST_F(FixedStringConversions, EntityOperationsUseTheApplicationsTable)
{
    CFixedString256 text("a<b & \x8E");
    EXPECT_STREQ(text.EncodeEntities(), "a&lt;b &amp; &eacute;");
    // Both calls change the string in place, so this one decodes what the line above encoded.
    EXPECT_STREQ(text.DecodeEntities(), "a<b & \x8E");
    // Only the appended part is encoded; the text already there stays as it is.
    EXPECT_STREQ(CFixedString256("x=").AppendEntityEncoded("\"q\""), "x=&quot;q&quot;");

    // An encoding that outgrows the capacity stops before an entity it cannot hold whole.
    CFixedString128 full(std::string(125, 'x').c_str());
    // Now 126 characters of at most 127. Encoding turns the '&' into five, 130 in all, so the
    // result ends at the 125 letters.
    full.Append("&");
    EXPECT_EQ(full.EncodeEntities().Length(), 125u);

    WithoutEntityTable(
        []
        {
            CFixedString256 plain("a<b");
            EXPECT_STREQ(plain.EncodeEntities(), "a<b");
            EXPECT_STREQ(plain.Assign("&lt;").DecodeEntities(), "&lt;");
            EXPECT_STREQ(CFixedString256("x").AppendEntityEncoded("<"), "x<");
            // Form decoding still turns '+' into a space without a table; only the entity step
            // falls away.
            EXPECT_STREQ(CFixedString256("a+&amp;").FormDecode(), "a &amp;");
        });
}

TEST_F(FixedStringConversions, CharCodesPercentAndFormDecoding)
{
    // 0x8E is e acute in Mac Roman and goes out as %E9, its Latin-1 code. The space and the '*'
    // are left as they are.
    EXPECT_STREQ(CFixedString256("a b/\x8E*").EncodeCharCodes(), "a b%2F%E9*");
    EXPECT_STREQ(CFixedString256("\x7F").EncodeCharCodes(), "\x7F"); // no entry for 127
    EXPECT_STREQ(CFixedString256("a%41b").PercentDecode(), "aAb");
    EXPECT_STREQ(CFixedString256("100%").PercentDecode(), "100%");
    EXPECT_STREQ(CFixedString256("x&amp;y+%2F%E9%41").FormDecode(), "x&y /\x8E ");
    // The number selects the decoding: 2 leaves the text alone, 0 decodes percent sequences and 1
    // also turns '+' into a space.
    EXPECT_STREQ(CFixedString256("a%41b").Decode(2), "a%41b");
    EXPECT_STREQ(CFixedString256("a%41b").Decode(0), "aAb");
    EXPECT_STREQ(CFixedString256("a+b").Decode(1), "a b");
}
