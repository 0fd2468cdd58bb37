#include "CTextBuffer.h"

#include "CAppGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Bytes(const CTextBuffer& inText) { return std::string(inText.View()); }

// A settings object with a small character-code map, for the form encoder.
class CTextBufferFormEncoding : public testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = gAppGlobals;
        gAppGlobals = &mGlobals;
        mGlobals.mCharCodeMap.AddIfAbsent('\xE9', CFixedString32("%E9"));
        mGlobals.mCharCodeMap.AddIfAbsent('&', CFixedString32("%26"));
        mGlobals.mCharCodeMap.AddIfAbsent('a', CFixedString32(""));
    }
    void TearDown() override { gAppGlobals = mSaved; }

    CAppGlobals mGlobals;
    CAppGlobals* mSaved = nullptr;
};
} // namespace

TEST(CTextBufferEncoding, HTMLTextCleanUps)
{
    using Op = CTextBuffer& (CTextBuffer::*)();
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
        {"non alphanumeric", "a-b\xE9" "1", &CTextBuffer::ReplaceNonAlphanumeric, "a b 1"},
        {"non printable", "a\tb\xA5" "c\r~", &CTextBuffer::ReplaceNonPrintable, "a b c ~"},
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
        text.AppendBytes(c.text.data(), SInt64(c.text.size()));
        (text.*c.op)();
        EXPECT_EQ(Bytes(text), c.after);
    }

    // Page clean-ups run over NUL bytes too.
    CTextBuffer page;
    page.AppendBytes("a\0<b>c  d", 9);
    page.StripTags().CollapseSpaces();
    EXPECT_EQ(Bytes(page), std::string("a\0c d", 5));

    CTextBuffer strict("x");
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
    EXPECT_EQ(text.Capacity(), 32000);

    CTextBuffer none(static_cast<const char*>(nullptr));
    none.URLEscape().FormEncode().StripTags().CollapseSpaces().BlankTagsAndEntities();
    EXPECT_FALSE(none.HasStorage());
}

TEST_F(CTextBufferFormEncoding, FormEncodeUsesTheCharacterCodeMap)
{
    CTextBuffer text("a b&\xE9");
    text.FormEncode();
    EXPECT_EQ(Bytes(text), "a+b%26%E9");

    CTextBuffer appended("q=");
    appended.AppendFormEncoded("x y");
    EXPECT_EQ(Bytes(appended), "q=x+y");
}

TEST(CTextBufferEncoding, FormEncodeWithoutSettingsOnlyTurnsSpaces)
{
    CAppGlobals* saved = gAppGlobals;
    gAppGlobals = nullptr;
    CTextBuffer text("a b&");
    text.FormEncode();
    gAppGlobals = saved;
    EXPECT_EQ(Bytes(text), "a+b&");
}
