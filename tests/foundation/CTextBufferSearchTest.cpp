/*
 * Checks searching and marker-based editing in CTextBuffer, and the reading and writing of
 * settings entries built on them. Most tests are tables of rows that load a buffer, run one
 * operation through a plain function pointer and compare the text left behind and what was
 * delivered. Offsets count from 0 and a failed search gives -1. Operations named Exact respect
 * case; their plain marker counterparts do not. Cutting all spans at once is compared with cutting
 * them one by one, then run over very long texts.
 */
#include "CTextBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Takes the whole view, so bytes behind a NUL count in a comparison.
std::string Bytes(const CTextBuffer& inText)
{
    return std::string(inText.View());
}

// An empty string gives an empty set, which the whole-word cases use, and a repeated char does no
// harm.
CCharSet Separators(const char* inChars)
{
    CCharSet set;
    for (const char* p = inChars; *p; ++p)
        set.AddIfAbsent(*p);
    return set;
}

// Ends a stored entry. Being two bytes, it lets a value contain a lone CR, as "a\rb" does below.
const std::string kTerminator("\xA5\x0D");
} // namespace

TEST(CTextBufferSearch, FindsAndTests)
{
    const CTextBuffer text("Hello <HTML> world, hello");
    // The capital "Hello" at 0 is passed over, because Find respects case.
    EXPECT_EQ(text.Find("hello"), 20);
    EXPECT_EQ(text.Find("Hello", 1), -1);
    EXPECT_EQ(text.Find(CFixedString256("world")), 13);
    // An empty or null pattern is found nowhere, not at 0.
    EXPECT_EQ(text.Find(""), -1);
    EXPECT_EQ(text.Find(nullptr), -1);
    // A start beyond the end finds nothing, while a negative start counts as 0.
    EXPECT_EQ(text.Find("o", 100), -1);
    EXPECT_EQ(text.Find("H", -4), 0);
    EXPECT_EQ(text.FindNoCase("HELLO"), 0);
    EXPECT_EQ(text.FindNoCase("HELLO", 1), 20);
    EXPECT_EQ(text.FindNoCase(""), -1);
    // The static form works on plain C strings and returns a pointer to the match, not an offset.
    EXPECT_STREQ(CTextBuffer::FindNoCase("abcDEF", "def"), "DEF");
    // The third argument limits the comparison to two chars, so the differing "c" and "D" are not
    // reached.
    EXPECT_EQ(CTextBuffer::CompareNoCase("abc", "ABD", 2), 0);

    EXPECT_TRUE(text.BeginsWithNoCase("hello <html"));
    EXPECT_FALSE(text.BeginsWith(CTextBuffer("hello")));
    EXPECT_TRUE(text.BeginsWith(CTextBuffer("Hello")));
    EXPECT_TRUE(text.EndsWithNoCase(CTextBuffer("HELLO")));
    EXPECT_FALSE(text.EndsWith(CTextBuffer("HELLO")));
    EXPECT_TRUE(text.EndsWith("hello"));
    // The ending is longer than the text, so the comparison must not begin before the first char.
    EXPECT_FALSE(CTextBuffer("lo").EndsWithNoCase("hello"));

    EXPECT_TRUE(text.IsHTML());
    EXPECT_TRUE(CTextBuffer("<!doctype html><p>").IsHTML());
    EXPECT_FALSE(CTextBuffer("<p>plain</p>").IsHTML());

    // IsInsideTag needs text that passes as HTML, hence the leading <html>; the bare link two
    // checks on answers false although the offset is in its tag.
    const CTextBuffer page("<html><a href=x>link</a>");
    EXPECT_TRUE(page.IsInsideTag(page.Find("href")));
    EXPECT_FALSE(page.IsInsideTag(page.Find("link")));
    // The cast is needed: there is also an overload taking a pointer, and a literal 0 would fit
    // both.
    EXPECT_FALSE(page.IsInsideTag(SInt64(0)));                      // the '<' itself
    EXPECT_FALSE(CTextBuffer("<a href=x>").IsInsideTag(SInt64(3))); // not HTML
    EXPECT_TRUE(page.IsInsideTag(page.PointerAt(page.Find("href"))));
}

TEST(CTextBufferSearch, WholeWords)
{
    const CCharSet space = Separators(" ");
    // A match counts as a word when separators from the row's own set surround it, or an end of
    // the text. In "concat cat" the match at 3 follows an "n" and is refused, so the answer is 7.
    // A pattern that itself contains a separator is never a whole word.
    struct Case
    {
        const char* text;
        const char* pattern;
        const char* separators;
        bool noCase;
        SInt64 from;
        SInt64 found;
    } cases[] = {
        {"concat cat", "cat", " ", false, 0, 7},
        {"cat's", "cat", " ", false, 0, 0}, // at 0 only the next char counts
        {"cats", "cat", " ", false, 0, -1},
        {"a cat.", "cat", " ", false, 0, -1}, // '.' is no separator here
        {"a cat.", "cat", " .", false, 0, 2},
        {"a cat b", "cat", " ", false, 0, 2},
        {"a CAT b", "cat", " ", true, 0, 2},
        {"a CAT b", "cat", " ", false, 0, -1},
        {"cat cat", "cat", " ", false, 1, 4},
        {"x cat", "cat", "", false, 0, -1}, // an empty set only matches at 0
        {"cat", "cat", "", false, 0, 0},
        {"a b", "a b", " ", false, 0, -1}, // a separator inside the word
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        const CTextBuffer text(c.text);
        const CCharSet set = Separators(c.separators);
        // The search starts at c.from, but the answer is an offset from the beginning of the text:
        // "cat cat" from 1 gives 4.
        const SInt64 found = c.noCase ? text.FindWholeWordNoCase(set, c.from, c.pattern)
                                      : text.FindWholeWord(set, c.from, c.pattern);
        EXPECT_EQ(found, c.found);
    }
    const CTextBuffer text("ab cd");
    EXPECT_FALSE(text.IsWholeWordAt(space, -1, 2));
    // Offset 3 plus three chars makes 6, past the five chars of the text. With two chars the word
    // ends exactly at the end, which is a valid boundary.
    EXPECT_FALSE(text.IsWholeWordAt(space, 3, 3)); // beyond the last char
    EXPECT_TRUE(text.IsWholeWordAt(space, text.PointerAt(3), 2));
}

TEST(CTextBufferSearch, MarkerOperations)
{
    using Op = bool (*)(CTextBuffer&, CTextBuffer&);
    // Between means the text inside the markers, Span includes them. Get leaves the source alone;
    // CutBetween takes the markers out along with the inner text, CutInside leaves them standing,
    // and CutAndReplaceExact puts a text in their place. An end marker ahead of the start does not
    // count. The lambdas capture nothing, so they convert to the function pointer in the row.
    struct Case
    {
        const char* name;
        const char* text;
        Op op;
        bool found;
        const char* delivered;
        const char* after;
    } cases[] = {
        {"get between", "x<B>bold</b>y",
         [](CTextBuffer& t, CTextBuffer& o) { return t.GetBetween("<b>", "</B>", o); }, true, "bold",
         "x<B>bold</b>y"},
        {"get between exact misses", "x<B>bold</b>y",
         [](CTextBuffer& t, CTextBuffer& o) { return t.GetBetweenExact("<b>", "</B>", o); }, false, "",
         "x<B>bold</b>y"},
        {"get between no end", "x<b>bold",
         [](CTextBuffer& t, CTextBuffer& o) { return t.GetBetween("<b>", "</b>", o); }, false, "",
         "x<b>bold"},
        {"get between no start", "bold</b>",
         [](CTextBuffer& t, CTextBuffer& o) { return t.GetBetween("<b>", "</b>", o); }, false, "",
         "bold</b>"},
        {"end before start", "</b>x<b>",
         [](CTextBuffer& t, CTextBuffer& o) { return t.GetBetween("<b>", "</b>", o); }, false, "",
         "</b>x<b>"},
        {"empty marker", "abc", [](CTextBuffer& t, CTextBuffer& o) { return t.GetBetween("", "c", o); },
         false, "", "abc"},
        {"get span", "x<a href=y>z", [](CTextBuffer& t, CTextBuffer& o) { return t.GetSpan("<a", ">", o); },
         true, "<a href=y>", "x<a href=y>z"},
        {"get span end inside start", "x<<y",
         [](CTextBuffer& t, CTextBuffer& o) { return t.GetSpan("<<", "<", o); }, true, "<<", "x<<y"},
        {"cut between", "xaby", [](CTextBuffer& t, CTextBuffer& o) { return t.CutBetween("a", "b", o); },
         true, "", "xy"},
        {"cut between case", "1<FORM a>f</form>2",
         [](CTextBuffer& t, CTextBuffer& o) { return t.CutBetween("<form", "</form>", o); }, true, " a>f",
         "12"},
        {"cut between exact", "1<FORM>f</form>2<form>g</form>",
         [](CTextBuffer& t, CTextBuffer& o) { return t.CutBetweenExact("<form>", "</form>", o); }, true, "g",
         "1<FORM>f</form>2"},
        {"cut inside", "p[q]r", [](CTextBuffer& t, CTextBuffer& o) { return t.CutInside("[", "]", o); }, true,
         "q", "p[]r"},
        {"cut and replace", "a{b}c",
         [](CTextBuffer& t, CTextBuffer& o) { return t.CutAndReplaceExact("{", "}", "X", o); }, true, "b",
         "aXc"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextBuffer text(c.text);
        // The old content shows whether a failed operation empties its output; the rows without a
        // match expect "".
        CTextBuffer out("stale");
        EXPECT_EQ(c.op(text, out), c.found);
        EXPECT_EQ(Bytes(out), c.delivered);
        EXPECT_EQ(Bytes(text), c.after);
    }
}

TEST(CTextBufferSearch, MarkerEditsWithoutDelivery)
{
    using Op = bool (*)(CTextBuffer&);
    // ReplaceBetween and DeleteInside keep the markers, ReplaceSpan and DeleteSpan take them too.
    // A null replacement deletes the inner text in ReplaceBetween but makes ReplaceBetweenExact do
    // nothing. Without an end marker the text stays whole.
    struct Case
    {
        const char* name;
        const char* text;
        Op op;
        const char* after;
    } cases[] = {
        {"replace between", "<body></body>",
         [](CTextBuffer& t) { return t.ReplaceBetween("<body", "</body>", "X"); }, "<bodyX</body>"},
        {"replace between case", "<BODY>text</body>",
         [](CTextBuffer& t) { return t.ReplaceBetween("<body", "</body>", "X"); }, "<BODYX</body>"},
        {"replace between null deletes", "[abc]",
         [](CTextBuffer& t) { return t.ReplaceBetween("[", "]", nullptr); }, "[]"},
        {"replace between exact null", "[abc]",
         [](CTextBuffer& t) { return t.ReplaceBetweenExact("[", "]", nullptr); }, "[abc]"},
        {"replace between exact", "[abc]",
         [](CTextBuffer& t) { return t.ReplaceBetweenExact("[", "]", "z"); }, "[z]"},
        {"replace span", "a<I>b</i>c", [](CTextBuffer& t) { return t.ReplaceSpan("<i>", "</i>", "-"); },
         "a-c"},
        {"replace span exact", "a<I>b</i>c",
         [](CTextBuffer& t) { return t.ReplaceSpanExact("<i>", "</i>", "-"); }, "a<I>b</i>c"},
        {"delete span", "a<!--x-->b", [](CTextBuffer& t) { return t.DeleteSpan("<!--", "-->"); }, "ab"},
        {"delete span exact", "a(x)b", [](CTextBuffer& t) { return t.DeleteSpanExact("(", ")"); }, "ab"},
        {"delete inside", "a(x)b", [](CTextBuffer& t) { return t.DeleteInside("(", ")"); }, "a()b"},
        {"delete between exact", "a(x)b", [](CTextBuffer& t) { return t.DeleteBetweenExact("(", ")"); },
         "a()b"},
        {"missing end", "a(x", [](CTextBuffer& t) { return t.DeleteSpan("(", ")"); }, "a(x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextBuffer text(c.text);
        // The answer is dropped here; these rows judge the operation by the text alone.
        c.op(text);
        EXPECT_EQ(Bytes(text), c.after);
    }

    CTextBuffer scripts("a<SCRIPT>1</script>b<script>2");
    scripts.DeleteAllSpans("<script", "</script>");
    EXPECT_EQ(Bytes(scripts), "ab<script>2"); // the last start marker has no end

    // A deletion that joins a new start marker together is found again.
    CTextBuffer joined("<scr<script>x</script>ipt>y</script>z");
    // The first deletion takes "<script>x</script>" from the middle and leaves
    // "<script>y</script>z". That has a complete span again, so a search resuming behind the cut
    // would miss it.
    joined.DeleteAllSpans("<script", "</script>");
    EXPECT_EQ(Bytes(joined), "z");

    CTextBuffer page("<head><script>h</script></head><body>a<script>1</script>b<SCRIPT>2</script></body>");
    // The last two markers bound the region to clean. The script in the head lies outside it and
    // survives, and both scripts in the body go whatever their case.
    page.DeleteSpansWithin("<script", "</script>", "<body", "</body>");
    EXPECT_EQ(Bytes(page), "<head><script>h</script></head><body>ab</body>");
    CTextBuffer noBody("<script>1</script>");
    // With no region to be found, nothing is deleted, not everything.
    noBody.DeleteSpansWithin("<script", "</script>", "<body", "</body>");
    EXPECT_EQ(Bytes(noBody), "<script>1</script>");

    // Scalar outs: cut to their capacity, emptied when nothing is found.
    CTextBuffer links(("<a href=\"" + std::string(300, 'u') + "\">").c_str());
    CFixedString256 shortOut("stale");
    // This one only reads, so the link is still whole for the cut below. The 300 chars are
    // shortened to the 255 the string can hold.
    EXPECT_TRUE(links.GetBetweenExact("href=\"", "\"", shortOut));
    EXPECT_EQ(shortOut.Length(), 255u);
    CURLString longOut;
    // The larger string takes all 300 chars, and the cut leaves "<a >".
    EXPECT_TRUE(links.CutBetween("HREF=\"", "\"", longOut));
    EXPECT_EQ(longOut.Length(), 300u);
    EXPECT_EQ(Bytes(links), "<a >");
    EXPECT_FALSE(links.CutBetween("href=\"", "\"", shortOut));
    // The failed cut clears the 255 chars left from the first read, so a caller cannot mistake an
    // old value for a new one.
    EXPECT_TRUE(shortOut.IsEmpty());
}

// Cutting every span in one pass gives what cutting them one by one from the
// beginning gives: the same inner texts in the same order and the same rest.
TEST(CTextBufferSearch, CutsAllSpansAsRepeatedCutsWould)
{
    // The rows where cutting joins the text around a span are the hard ones. In "joined twice",
    // cutting HREF="1" brings "HR" and EF="2" together into a new HREF="2", which must be cut next
    // and leaves "x".
    struct Case
    {
        const char* name;
        std::string text;
        const char* start;
        const char* end;
    } cases[] = {
        {"quoted values", "<a HREF=\"a.html\">x</a><img src=\"i.gif\"><A href=\"b.html\">", "href=\"", "\""},
        {"empty value", "href=\"\"x", "href=\"", "\""},
        {"start joined across a cut", "<scr<script>x</script>ipt>y</script>z", "<script", "</script>"},
        {"joined twice", "HRHREF=\"1\"EF=\"2\"x", "HREF=\"", "\""},
        {"joined with a start in the kept text", "aaaba", "ab", "b"},
        {"unterminated last", "(1)(2)(3", "(", ")"},
        {"end inside start", "<<<>>", "<<", "<"},
        {"no span", "nothing here", "(", ")"},
        {"bytes after a NUL", std::string("(a)\0(b)", 7), "(", ")"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextBuffer expected;
        expected.AssignBytes(c.text.data(), SInt64(c.text.size()));
        std::vector<std::string> expectedInner;
        CTextBuffer inner;
        // This loop defines the right answer: CutBetween starts from the beginning every time,
        // until it finds no span. The one-pass version below must match its texts, their order and
        // the rest.
        while (expected.CutBetween(c.start, c.end, inner))
            expectedInner.emplace_back(inner.View());

        CTextBuffer text;
        text.AssignBytes(c.text.data(), SInt64(c.text.size()));
        std::vector<std::string> cut;
        const SInt64 count =
            text.CutAllSpans(c.start, c.end,
                             [&](std::string_view inInner, std::string_view inFollowing)
                             {
                                 cut.emplace_back(inInner);
                                 // What follows begins with the end marker.
                                 const std::size_t n = std::strlen(c.end);
                                 // The size is tested first because a string_view carries no
                                 // terminator to stop the comparison at its end.
                                 EXPECT_TRUE(inFollowing.size() >= n &&
                                             CTextBuffer::CompareNoCase(inFollowing.data(), c.end, n) == 0);
                                 // True asks for the next span; false ends the cutting.
                                 return true;
                             });
        EXPECT_EQ(cut, expectedInner);
        EXPECT_EQ(count, SInt64(expectedInner.size()));
        EXPECT_EQ(Bytes(text), Bytes(expected));
    }

    // The visit sees what follows its value and may stop the cutting.
    CTextBuffer page("<a href=\"m.html\">Ann</a> <a href=\"n.html\">Bo</a>");
    std::vector<std::string> following;
    EXPECT_EQ(page.CutAllSpans("href=\"", "\"",
                               [&](std::string_view, std::string_view inFollowing)
                               {
                                   following.emplace_back(inFollowing);
                                   // The span being visited is still cut when the visit answers
                                   // false, so the count is 1 and the first href is gone while the
                                   // second stays.
                                   return false;
                               }),
              1);
    // The following text starts at the closing quote, before that quote is removed.
    EXPECT_EQ(following, std::vector<std::string>{"\">Ann</a> <a href=\"n.html\">Bo</a>"});
    EXPECT_EQ(Bytes(page), "<a >Ann</a> <a href=\"n.html\">Bo</a>");
}

// Many spans, or one start without an end, cost one pass over a long text.
TEST(CTextBufferSearch, CutsManySpansInOnePass)
{
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "<a href=\"p" + std::to_string(i) + ".html\">x</a>";
    CTextBuffer text(many.c_str());
    SInt64 visited = 0;
    // Nothing measures time here; a search that began again after every cut would show up as a
    // very slow run.
    EXPECT_EQ(text.CutAllSpans("<a href=\"", "\"",
                               [&](std::string_view, std::string_view)
                               {
                                   ++visited;
                                   return true;
                               }),
              200000);
    EXPECT_EQ(visited, 200000);
    // Of each link the six chars of ">x</a>" remain, 1200000 in all.
    EXPECT_EQ(text.Length(), SInt64(200000 * std::strlen(">x</a>")));

    // Ten megabytes follow a start marker with no closing quote. The search for the end fails
    // once, and the text must come back with its length unchanged.
    std::string open = "<a href=\"" + std::string(10 * 1024 * 1024, 'u');
    CTextBuffer unterminated(open.c_str());
    unterminated.DeleteAllSpans("<a href=\"", "\"");
    EXPECT_EQ(unterminated.Length(), SInt64(open.size()));
}

TEST(CTextBufferSearch, Replacing)
{
    using Op = void (*)(CTextBuffer&);
    // Replacement runs from left to right and does not look again at what it wrote: "aaa" with
    // "aa" to "b" gives "ba", and a word replaced by two copies of itself does not grow without
    // end. An empty replacement deletes, a null one changes nothing. A search without case still
    // writes the pattern's spelling, so emboldening "CAT" by "cat" gives "<B>cat</B>".
    struct Case
    {
        const char* name;
        const char* text;
        Op op;
        const char* after;
    } cases[] = {
        {"all growing", "aXa", [](CTextBuffer& t) { t.ReplaceAll("a", "aa"); }, "aaXaa"},
        {"all shrinking", "abcabcab", [](CTextBuffer& t) { t.ReplaceAll("abc", "x"); }, "xxab"},
        {"all same length", "abab", [](CTextBuffer& t) { t.ReplaceAll("b", "c"); }, "acac"},
        {"all to empty", "a-b-c", [](CTextBuffer& t) { t.ReplaceAll("-", ""); }, "abc"},
        {"all null text", "abc", [](CTextBuffer& t) { t.ReplaceAll("b", nullptr); }, "abc"},
        {"all empty pattern", "abc", [](CTextBuffer& t) { t.ReplaceAll("", "x"); }, "abc"},
        {"all no case", "Aa-aA", [](CTextBuffer& t) { t.ReplaceAllNoCase("AA", "b"); }, "b-b"},
        {"all overlapping", "aaa", [](CTextBuffer& t) { t.ReplaceAll("aa", "b"); }, "ba"},
        {"first", "say hello hello", [](CTextBuffer& t) { t.ReplaceFirst("hello", "bye"); }, "say bye hello"},
        {"first from", "ab ab", [](CTextBuffer& t) { t.ReplaceFirst(1, "ab", "X"); }, "ab X"},
        {"first no case", "say hello", [](CTextBuffer& t) { t.ReplaceFirstNoCase("HELLO", "bye"); },
         "say bye"},
        {"first buffers", "a.b", [](CTextBuffer& t) { t.ReplaceFirst(CTextBuffer("."), CTextBuffer("::")); },
         "a::b"},
        {"first buffers no case", "aBc",
         [](CTextBuffer& t) { t.ReplaceFirstNoCase(1, CTextBuffer("b"), CTextBuffer("")); }, "ac"},
        {"first missing", "abc", [](CTextBuffer& t) { t.ReplaceFirst("x", "y"); }, "abc"},
        {"char", "a-b-c", [](CTextBuffer& t) { t.ReplaceChar('-', '+'); }, "a+b+c"},
        {"chars", "a,b;c", [](CTextBuffer& t) { t.ReplaceChars(",;", ' '); }, "a b c"},
        {"chars set", "a,b;c", [](CTextBuffer& t) { t.ReplaceChars(Separators(";"), '_'); }, "a,b_c"},
        {"delete chars", "a\r\nb\r", [](CTextBuffer& t) { t.DeleteChars("\r\n"); }, "ab"},
        {"whole words", "cat concat cat",
         [](CTextBuffer& t) { t.ReplaceWholeWords(Separators(" "), "cat", "dog"); }, "dog concat dog"},
        {"whole words into itself", "cat cat",
         [](CTextBuffer& t) { t.ReplaceWholeWords(Separators(" "), "cat", "cat cat"); }, "cat cat cat cat"},
        {"whole words no case", "Cat CAT",
         [](CTextBuffer& t) { t.ReplaceWholeWordsNoCase(Separators(" "), "cat", "x"); }, "x x"},
        {"embolden", "a cat", [](CTextBuffer& t) { t.Embolden("cat"); }, "a <B>cat</B>"},
        {"embolden words", "cat cats cat",
         [](CTextBuffer& t) { t.EmboldenWholeWords(Separators(" "), "cat"); }, "<B>cat</B> cats <B>cat</B>"},
        {"embolden words no case", "Cat x CAT",
         [](CTextBuffer& t) { t.EmboldenWholeWordsNoCase(Separators(" "), "cat"); },
         "<B>cat</B> x <B>cat</B>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextBuffer text(c.text);
        c.op(text);
        EXPECT_EQ(Bytes(text), c.after);
    }

    // Replace-all keeps the name and grows by whole steps.
    CTextBuffer named(std::string(31990, 'a').c_str());
    named.Name() = "page";
    // The answer is the number of replacements. Doubling 31990 chars gives 63980, which no longer
    // fits in 32000, so the capacity goes to the next multiple, 64000.
    EXPECT_EQ(named.ReplaceAll("a", "bb"), 31990);
    EXPECT_EQ(named.Length(), 63980);
    EXPECT_EQ(named.Capacity(), 64000);
    EXPECT_STREQ(named.Name().c_str(), "page");
    // The replacement may be a part of the text itself.
    CTextBuffer self("ab");
    // The replacement points into the storage being rewritten. It has to be read as it was at the
    // call, "ab", even if the buffer moves or changes meanwhile, so "b" becomes "ab".
    self.ReplaceAll("b", self.Text());
    EXPECT_EQ(Bytes(self), "aab");
}

TEST(CTextBufferSearch, WritesEntries)
{
    CFixedStringList list;
    CTextBuffer text;
    text.WriteEntry("linkDepth", "99");
    // An entry is the key, one space, the value and the terminator.
    EXPECT_EQ(Bytes(text), "linkDepth 99" + kTerminator);

    text.Clear();
    // The cast chooses the C string overload. A null value still writes its key, with nothing
    // behind the space, and so does an empty list.
    text.WriteEntry("name", static_cast<const char*>(nullptr)).WriteNumberEntry("n", -3);
    text.WriteEntry("text", CTextBuffer("a\rb"));
    text.WriteListEntry("list", list);
    list.Append("a");
    list.Append("b");
    text.WriteListEntry("list", list);
    EXPECT_EQ(Bytes(text), "name " + kTerminator + "n -3" + kTerminator + "text a\rb" + kTerminator +
                               "list " + kTerminator + "list a,b" + kTerminator);

    text.Clear();
    // The printed form is for reading: two tabs before the key, a colon, and two CRs in place of
    // the terminator.
    text.PrintNumberEntry("linkDepth", 99).PrintEntry("t", CTextBuffer("v")).PrintListEntry("l", list);
    EXPECT_EQ(Bytes(text), "\t\tlinkDepth : 99\r\r\t\tt : v\r\r\t\tl : a,b\r\r");
}

TEST(CTextBufferSearch, ReadsEntriesOnlyAtTheirStart)
{
    // An entry starts at the beginning of the text or behind a terminator. The data holds keys
    // inside other keys and inside values, which must not be taken for entries. The keys passed to
    // ReadEntry end in a space, so the value starts right behind them.
    const std::string file = "alwaysUseExtension 1" + kTerminator + "extension html" + kTerminator +
                             "note has name inside" + kTerminator + "name first" + kTerminator +
                             "name second" + kTerminator + "list a,,b," + kTerminator + "empty " +
                             kTerminator;
    CTextBuffer text(file.c_str());
    CFixedString256 value("stale");

    EXPECT_TRUE(text.ReadEntry("extension ", kTerminator.c_str(), value));
    EXPECT_STREQ(value.c_str(), "html"); // not the "Extension 1" inside the first key
    EXPECT_TRUE(text.ReadEntry("name ", kTerminator.c_str(), value));
    EXPECT_STREQ(value.c_str(), "first"); // not the "name " inside a value
    // Reading takes the entry out of the text, so the same key now finds the second one, and a
    // third try fails and clears the value.
    EXPECT_TRUE(text.ReadEntry("name ", kTerminator.c_str(), value));
    EXPECT_STREQ(value.c_str(), "second");
    EXPECT_FALSE(text.ReadEntry("name ", kTerminator.c_str(), value));
    EXPECT_STREQ(value.c_str(), "");
    // The real extension entry is already gone, so the one place left that resembles this key is
    // inside alwaysUseExtension, which is not an entry's start.
    EXPECT_FALSE(text.ReadEntry("ExtensioN ", kTerminator.c_str(), value));
    EXPECT_TRUE(text.ReadEntry("alwaysUseExtension ", kTerminator.c_str(), value));
    EXPECT_STREQ(value.c_str(), "1");

    CFixedStringList list;
    list.Append("old");
    EXPECT_FALSE(text.ReadListEntry("missing ", kTerminator.c_str(), list));
    // A missing key leaves the list as it was, unlike the string outputs, which are emptied.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(text.ReadListEntry("list ", kTerminator.c_str(), list));
    // "a,,b," gives two items: the gap between the commas and the one behind the last are dropped,
    // and "old" has been replaced.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.Head()->mValue.c_str(), "a");
    EXPECT_STREQ(list.Tail()->mValue.c_str(), "b");
    EXPECT_TRUE(text.ReadListEntry("empty ", kTerminator.c_str(), list));
    // The key is there with no value, so the read succeeds and empties the list.
    EXPECT_EQ(list.Count(), 0);

    CTextBuffer note;
    EXPECT_TRUE(text.ReadEntry("note ", kTerminator.c_str(), note));
    EXPECT_STREQ(note.Text(), "has name inside");
    // This was the last entry. Nothing is left, so every read also took its terminator.
    EXPECT_EQ(text.Length(), 0);

    // A value longer than 255 chars is cut in a fixed string, whole in a buffer.
    const std::string longValue(300, 'v');
    CTextBuffer longText(("key " + longValue + kTerminator).c_str());
    CTextBuffer whole;
    // Made before the first read, since that read removes the entry from longText.
    CTextBuffer copy(longText);
    EXPECT_TRUE(longText.ReadEntry("key ", kTerminator.c_str(), value));
    EXPECT_EQ(value.Length(), 255u);
    EXPECT_TRUE(copy.ReadEntry("key ", kTerminator.c_str(), whole));
    EXPECT_EQ(whole.Length(), 300);

    // A long list item is cut at 255 chars.
    CTextBuffer longList(("l " + longValue + ",x" + kTerminator).c_str());
    EXPECT_TRUE(longList.ReadListEntry("l ", kTerminator.c_str(), list));
    // The limit applies to the single item; the value as a whole is longer and is still split at
    // its comma.
    EXPECT_EQ(list.Head()->mValue.Length(), 255u);
}
