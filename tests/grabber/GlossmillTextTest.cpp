/*
 * Checks the steps that turn a document's bytes into counted terms: telling its kind from path and
 * content, decoding it to UTF-8, taking the readable text out of HTML, and splitting text into
 * terms. Each step is called directly with literal input and compared exactly, so spaces and
 * single bytes matter.
 */
#include "CTermCounter.h"
#include "DocumentText.h"
#include "HTMLText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(GlossmillText, HTMLGivesItsReadableTextWithReferencesDecoded)
{
    const struct
    {
        const char* name;
        const char* html;
        // A removed piece of markup leaves one space, so words on either side never join:
        // "<p>one</p><p>two</p>" has two tags in the middle and therefore two spaces there. A
        // script or style element goes with its content and leaves one space in all, as does an
        // unclosed tag, after which nothing more is read.
        const char* text;
    } cases[] = {
        {"tags part words", "<p>one</p><p>two</p>", " one  two "},
        {"attributes are not text", "<img alt=\"hidden\" title='x > y'>shown", " shown"},
        {"script and style content is left out",
         "a<script type=\"x\">var b = \"</p>\";</script>c<STYLE>p{}</Style>d", "a c d"},
        {"a self-closed script hides nothing", "<script src=\"x.js\"/>shown", " shown"},
        {"comments are left out", "a<!-- b <p> c -->d", "a d"},
        {"declarations are left out", "<!DOCTYPE html><?xml x?>a", "  a"},
        {"a '<' that opens no markup is text", "5 < 6 <3", "5 < 6 <3"},
        {"named and numeric references", "&amp;&lt;&eacute;&#233;&#xE9;&#Xe9;&apos;",
         "&<\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9'"},
        {"unknown or unfinished references stay as they are", "&unknown; &amp R&D &#; &#x;",
         "&unknown; &amp R&D &#; &#x;"},
        {"impossible numbers become U+FFFD", "&#0;&#xD800;&#x110000;&#99999999999;",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an unclosed tag ends the text", "a<p class=\"b", "a "},
        {"an unclosed script ends the text", "a<script>b", "a "},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(HTMLToText(test.html), test.text);
    }
}

TEST(GlossmillText, TermsAreRunsOfLettersAndDigitsWithTheirCase)
{
    // One byte over the limit. Such a run is dropped whole, not cut to fit, so only "short"
    // remains in its case.
    const std::string longRun(CTermCounter::kMaxTermBytes + 1, 'x');
    const struct
    {
        const char* name;
        std::string text;
        // Apostrophes count only between term characters, so 'quoted' loses both. The two
        // spellings of "café", with one code point or with a combining accent, stay separate
        // terms. In the invalid-byte case the literal is split because "cd" would otherwise be
        // read as part of the \xFF escape.
        std::map<std::string, SInt64> terms;
    } cases[] = {
        {"case is kept", "Web web WEB web", {{"WEB", 1}, {"Web", 1}, {"web", 2}}},
        {"punctuation and spaces part terms",
         "grab,web;grab\tweb-site",
         {{"grab", 2}, {"site", 1}, {"web", 2}}},
        {"digits are term characters", "page2 2024 v1.5", {{"2024", 1}, {"5", 1}, {"page2", 1}, {"v1", 1}}},
        {"an apostrophe inside a term stays",
         "don't it\xE2\x80\x99s 'quoted' end'",
         {{"don't", 1}, {"end", 1}, {"it\xE2\x80\x99s", 1}, {"quoted", 1}}},
        {"letters beyond ASCII and combining marks",
         "caf\xC3\xA9 cafe\xCC\x81 \xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7 \xE6\x97\xA5\xE6\x9C\xAC",
         {{"caf\xC3\xA9", 1},
          {"cafe\xCC\x81", 1},
          {"\xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7", 1},
          {"\xE6\x97\xA5\xE6\x9C\xAC", 1}}},
        {"bytes that are not UTF-8 part terms",
         "ab\xFF"
         "cd",
         {{"ab", 1}, {"cd", 1}}},
        {"over-long runs are not terms", longRun + " short", {{"short", 1}}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new counter for each case keeps earlier counts out of the result.
        CTermCounter counter;
        counter.AddText(test.text);
        EXPECT_EQ(counter.Terms(), test.terms);
    }
}

TEST(GlossmillText, KindsAreSniffedAndLegacyTextDecoded)
{
    const struct
    {
        const char* path;
        std::string bytes;
        // A PDF signature wins even after leading junk and with a NUL in the data, which would
        // otherwise suggest binary. HTML is known by its extension in either case or by its
        // opening markup after spaces. Only the last path component's extension counts, so
        // "/x.html/notes" is plain text.
        EDocumentKind kind;
    } cases[] = {
        {"/x/a.pdf", "%PDF-1.4\n...", EDocumentKind::kPDF},
        {"/x/a.bin", std::string("junk\n%PDF-1.7") + std::string(1, '\0'), EDocumentKind::kPDF},
        {"/x/a.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), EDocumentKind::kBinary},
        {"/x/page.HTM", "plain words", EDocumentKind::kHTML},
        {"/x/index", "  <!DOCTYPE html><p>x", EDocumentKind::kHTML},
        {"/x/page.php", "<HTML><body>x", EDocumentKind::kHTML},
        {"/x/notes.txt", "just words < and > signs", EDocumentKind::kPlainText},
        {"/x.html/notes", "words", EDocumentKind::kPlainText},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.path);
        EXPECT_EQ(DocumentKindOf(test.path, test.bytes), test.kind);
    }

    // The UTF-8 byte order mark is dropped. The literal is split because c, a and f are hex digits
    // and would extend the \xBF escape.
    EXPECT_EQ(DecodeDocumentBytes("\xEF\xBB\xBF"
                                  "caf\xC3\xA9"),
              "caf\xC3\xA9");
    // Bytes that are not valid UTF-8 are read as Windows-1252: 0x93 and 0x94 become curly quotes
    // and 0x80 the euro sign. 0x81 has no character there and becomes U+FFFD.
    EXPECT_EQ(DecodeDocumentBytes("caf\xE9 \x93q\x94 \x80\x81"),
              "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC\xEF\xBF\xBD");
}
