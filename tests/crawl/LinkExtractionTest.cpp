/*
 * Runs the link scanners over short hand-written pages and compares what they find or rewrite with
 * tables of expected values. The plain-text pass looks at dots, the delimited pass at attribute
 * values; both put links into a CLinkDictionary, with the text as written as key and the resolved
 * URL as value, and relinking then replaces those keys in a page. Because the dictionary keeps
 * insertion order, the expected lists also fix the order in which the passes run. The last tests
 * check cost on huge pages, yielding to other threads, and the scans that read sixteen bytes at a
 * time.
 */
#include "LinkExtraction.h"

#include "CLinkDictionary.h"
#include "CTextBuffer.h"
#include "LinkFixture.h"
#include "LinkScanning.h"
#include "ThreadManager.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// The length goes along with the pointer, so a NUL byte in a test page is stored like the others
// and does not end the text.
CTextBuffer Text(const std::string& inBytes)
{
    CTextBuffer text;
    text.AssignBytes(inBytes.data(), SInt64(inBytes.size()));
    return text;
}

std::string Bytes(const CTextBuffer& inText)
{
    return std::string(inText.View());
}

// The base class loads the extension map, so these tests know just .html, .gif, .jpeg, .php,
// .phtml and .x. Results such as "a.x" being a link and "a.q" being none depend on that set.
class LinkExtractionTest : public LinkFixture
{
};
} // namespace

// A token is the text around a dot, between stop chars such as quotes, parentheses and line ends;
// without a closing stop char it is dropped. The first char of the whole text is never part of a
// token: `ab.cd"` gives `b.cd`, while `a.bc"` has nothing left before its dot and gives none.
TEST_F(LinkExtractionTest, FindsPlainTextURLsAroundDots)
{
    const std::string longBefore(kMaxURLLength - 5, 'a'); // with ".html", exactly as long as a URL may be
    struct Case
    {
        const char* name;
        // A std::string, because two rows hold NUL bytes and give their length by hand: 8 + 1 + 7
        // = 16 bytes for the two quoted names, 9 for the other. A plain literal would be cut at
        // the NUL.
        std::string text;
        CLinkList tokens;
    } cases[] = {
        {"spaces are no stop chars", "see w.site.com today", {}},
        {"quoted host, at its second dot", "say \"w.site.com\" now", {"w.site.com"}},
        {"whole URL at the dot of its suffix",
         "<a href=\"http://w.site.com/a.html\">",
         {"http://w.site.com/a.html"}},
        {"runs to the end of the text", "go to http://h/a.html", {}},
        {"dot first", ".ab\"", {}},
        {"dot second", "a.bc\"", {}},
        {"dot third; the first char is never taken", "ab.cd\"", {"b.cd"}},
        {"a first char that is no URL text", " x.html\"", {"x.html"}},
        {"dots in a row", "\"a.b.c.html\" (x.y.z.gif) w x.gif)", {"a.b.c.html", "x.y.z.gif"}},
        {"digits only", "\"a.123\"", {}},
        {"one char that is no extension", "\"a.q\"", {}},
        {"one char that is an extension", "\"a.x\"", {"a.x"}},
        {"long known extension, any case", "\"pic.JPEG\"", {"pic.JPEG"}},
        {"long unknown suffix", "\"pic.jpeg5\"", {}},
        {"tilde", "\"~ann/a.html\"", {}},
        {"space", "(\"a b.html\")", {}},
        {"tab", "\"a\tb.html\"", {}},
        {"byte above 127", "\"caf\xE9.html\"", {}},
        {"parentheses", "url(img.gif)", {"img.gif"}},
        {"line ends", "a\nx.html\rb", {"x.html"}},
        {"anchors and addresses are not listed", "\"#top.html\" \"mailto:ann.lee\" \"MAILTO:bo.lee\"", {}},
        {"repeats, in text order",
         "<img src='a.gif'><a href=\"b/c.html\">\"a.gif\"",
         {"a.gif", "b/c.html", "a.gif"}},
        {"NUL bytes are ordinary bytes", std::string("\"a.html\"\0\"b.gif\"", 16), {"a.html", "b.gif"}},
        {"a NUL inside a token", std::string("\"a\0b.gif\"", 9), {}},
        {"as long as a URL may be", "\"" + longBefore + ".html\"", {longBefore + ".html"}},
        {"longer than a URL may be", "\"a" + longBefore + ".html\"", {}},
        {"after-part of 5000 chars", "\"x." + std::string(5000, 'a') + "\"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The entry put in beforehand shows that the scan appends to the caller's list and does
        // not clear it.
        CLinkList tokens{"kept"};
        const CTextBuffer text = Text(c.text);
        FindPlainTextURLs(text, tokens, nullptr);
        CLinkList expected{"kept"};
        expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(tokens, expected);
        EXPECT_EQ(Bytes(text), c.text); // the text is left as it was
    }
}

// With a dictionary passed in, mailto addresses go there, each with a name taken from the text
// between its anchor's tags. A later anchor replaces the name, so "Ann" becomes "Ann Lee", but a
// bare mention in parentheses only makes sure that the address is listed. An anchor that is never
// closed gives an empty name.
TEST_F(LinkExtractionTest, CollectsAddressesWithTheTextOfTheirLastAnchor)
{
    struct Case
    {
        const char* name;
        const char* text;
        Pairs addresses;
    } cases[] = {
        {"an anchor", "<a href=\"mailto:ann.lee\">Ann</a>", {{"ann.lee", "Ann"}}},
        {"upper case", "<A HREF=\"MAILTO:ann@x.com\">Ann</A>", {{"ann@x.com", "Ann"}}},
        {"the last anchor's text",
         "<a href=\"mailto:ann@x.com\">Ann</a> <a href=\"mailto:ann@x.com\">Ann Lee</a>",
         {{"ann@x.com", "Ann Lee"}}},
        {"a mention keeps the anchor's name",
         "<a href=\"mailto:ann@x.com\">Ann</a> (mailto:ann@x.com)",
         {{"ann@x.com", "Ann"}}},
        {"a mention first", "(mailto:bo@x.com) <a href=\"mailto:bo@x.com\">Bo</a>", {{"bo@x.com", "Bo"}}},
        {"no closing tag", "<a href=\"mailto:cy@x.com\">Cy", {{"cy@x.com", ""}}},
        {"two addresses in order",
         "<a href=\"mailto:b@x.com\">B</a><a href=\"mailto:a@x.com\">A</a>",
         {{"b@x.com", "B"}, {"a@x.com", "A"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLinkList tokens;
        CLinkDictionary addresses;
        FindPlainTextURLs(Text(c.text), tokens, &addresses);
        // "x.com" has a dot and a plausible suffix, yet an address must not turn up among the page
        // links as well.
        EXPECT_TRUE(tokens.empty());
        EXPECT_EQ(Entries(addresses), c.addresses);
    }
}

TEST_F(LinkExtractionTest, TestsCharsAndSuffixes)
{
    EXPECT_TRUE(IsURLText(""));
    EXPECT_TRUE(IsURLText("aZ09$+-._!'()*,&/:;=?@\"#%<>"));
    for (const char* text : {"a b", "a\tb", "~a", "a[1]", "a^b", "a{b}", "a|b", "a`b", "a\\b", "\xE9"})
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(IsURLText(text));
    }
    // The length is explicit because a string_view made from the bare literal would end at the NUL
    // and test just "a".
    EXPECT_FALSE(IsURLText(std::string_view("a\0b", 3)));
    EXPECT_TRUE(IsEscapeFreeText("a/b?c=%20#x"));
    EXPECT_FALSE(IsEscapeFreeText("a b"));

    // Two to four letters pass without being known, as "com" and "uk" do, and so do letters mixed
    // with digits. A single char or a five-letter suffix passes here when the map has it: "x" and
    // "phtml" do, "q" and "jpeg5" do not.
    struct Case
    {
        const char* text;
        bool plausible;
    } suffixes[] = {
        {"", true},     {"com", true},   {"uk", true},    {"html", true},   {"jpeg", true},
        {"JPEG", true}, {"c0m", true},   {"1ab", true},   {"x", true},      {"123", false},
        {"q", false},   {"com/", false}, {"phtml", true}, {"jpeg5", false}, {"a-b", false},
    };
    for (const Case& c : suffixes)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsPlausibleSuffix(c.text), c.plausible);
    }

    CTextBuffer extension("PHP");
    // The lookup lowers the caller's buffer in place, which the next line relies on: "PHP" goes in
    // and "php" is left.
    EXPECT_TRUE(IsKnownExtension(extension));
    EXPECT_EQ(Bytes(extension), "php");
    // Comes after the other suffix checks, since from here on no extension is known. "x" was
    // plausible only through the map, so it fails now too.
    mSettings.Withdraw();
    EXPECT_FALSE(IsKnownExtension(std::string_view("html")));
    EXPECT_FALSE(IsPlausibleSuffix("x"));

    char bytes[] = "abc";
    ReverseBytes(bytes, 3);
    EXPECT_STREQ(bytes, "cba");
    ReverseBytes(bytes, 1);
    EXPECT_STREQ(bytes, "cba");
}

TEST_F(LinkExtractionTest, ExtractsTheValuesOfEveryBuiltInPair)
{
    const char* const kPage = "http://h/d/p.html";
    struct Case
    {
        const char* name;
        const char* text;
        Pairs links;
    } cases[] = {
        {"HREF quoted", "<a href=\"a\">", {{"a", "http://h/d/a"}}},
        {"SRC quoted", "<img SRC=\"i\">", {{"i", "http://h/d/i"}}},
        {"HREF apostrophes", "<a href='b'>", {{"b", "http://h/d/b"}}},
        {"SRC apostrophes", "<img src='j'>", {{"j", "http://h/d/j"}}},
        {"SRC unquoted before a blank", "<img src=k width=1>", {{"k", "http://h/d/k"}}},
        {"background quoted", "<td background=\"bg\">", {{"bg", "http://h/d/bg"}}},
        {"background apostrophes", "<td background='bg2'>", {{"bg2", "http://h/d/bg2"}}},
        {"option values are off", "<option value=\"o\"><option value='p'>", {}},
        {"HREF unquoted before '>'", "<a href=c>", {{"c", "http://h/d/c"}}},
        {"SRC unquoted before '>'", "<img src=l>", {{"l", "http://h/d/l"}}},
        {"background unquoted before '>'", "<body background=bg3>", {{"bg3", "http://h/d/bg3"}}},
        {"HREF unquoted before a blank", "<a href=m title=t", {{"m", "http://h/d/m"}}},
        {"background unquoted before a blank", "<td background=bg4 x", {{"bg4", "http://h/d/bg4"}}},
        {"an unquoted value ends at its tag's end", "<img src=/n> <b>", {{"/n", "http://h/n"}}},
        {"anchors, addresses and empty values are skipped",
         "<a href=\"#x\"><a href=\"mailto:a@b\"><img src=\"\"><a href='#'>",
         {}},
        {"the first pair takes a value",
         "<img src=\"1\"><a href=\"2\"><a href='3'>",
         {{"2", "http://h/d/2"}, {"1", "http://h/d/1"}, {"3", "http://h/d/3"}}},
        {"one entry per link", "<a href=\"up/\"><img src=\"up/\">", {{"up/", "http://h/d/up/"}}},
        {"markers in any case", "<A HrEf=\"../UP\">", {{"../UP", "http://h/UP"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLinkDictionary links;
        ExtractDelimitedLinks(Text(c.text), kPage, links);
        EXPECT_EQ(Entries(links), c.links);
    }

    // The simple resolver's scheme is always http.
    CLinkDictionary links;
    ExtractDelimitedLinks(Text("<img src='img/a.gif'>"), "https://h/d/p.html", links);
    EXPECT_EQ(Entries(links), (Pairs{{"img/a.gif", "http://h/d/img/a.gif"}}));

    // The raw collector keeps what ExtractDelimitedLinks skips: fragments, addresses and empty
    // values. The order is again that of the pairs, so both quoted HREF values precede the empty
    // SRC, and the unquoted "z" comes last.
    CLinkList values;
    CollectDelimitedStrings(Text("<a href=\"#x\"><img src=\"\"><a href=\"mailto:a@b\"><a href=z>"), values);
    EXPECT_EQ(values, (CLinkList{"#x", "mailto:a@b", "", "z"}));
}

// Both passes fill one dictionary. "i.gif" is found by each of them but has one entry, at the
// place the plain-text pass gave it.
TEST_F(LinkExtractionTest, FindsPlainTextLinksBeforeDelimitedOnes)
{
    CLinkDictionary links;
    ExtractAllLinks(Text("<a href=\"about\">About</a> <img src=\"i.gif\"> see \"x.html\""), "http://h/p.html",
                    links);
    // "about" has no dot: only the delimited pass finds it, after every plain-text token.
    EXPECT_EQ(
        Entries(links),
        (Pairs{{"i.gif", "http://h/i.gif"}, {"x.html", "http://h/x.html"}, {"about", "http://h/about"}}));
}

TEST_F(LinkExtractionTest, ResolvesWithHttp)
{
    struct Case
    {
        const char* page;
        const char* link;
        const char* resolved;
    } cases[] = {
        {"https://h/d/p.html", "img/a.gif", "http://h/d/img/a.gif"},
        {"https://h/p.html", "//cdn/x.js", "http://cdn/x.js"},
        {"https://h/p.html", "https://o/x", "https://o/x"},
        {"ftp://f/pub/", "x.zip", "http://f/pub/x.zip"},
        {"gopher://h/a/p", "x", "http://h/a/x"},
        {"http://h/a/b/p.html", "../z.html", "http://h/a/z.html"},
        {"w.site.com/a/p.html", "x.html", "http://w.site.com/a/x.html"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.page) + " + " + c.link);
        CURLString out("stale");
        EXPECT_TRUE(ResolveSimpleURL(c.page, c.link, out));
        EXPECT_STREQ(out, c.resolved);
    }
    CURLString out("stale");
    EXPECT_FALSE(ResolveSimpleURL("http://h/", std::string(kMaxURLLength, 'a').c_str(), out));
    EXPECT_STREQ(out, "");
}

// An occurrence is replaced when it fills the space between two delimiters, apart from blanks, or
// is one URL of a srcset list. Letter case is ignored here, although the dictionary's own lookup
// respects it. One quote may close a value and open the next, as the side-by-side row shows.
TEST_F(LinkExtractionTest, RelinksDelimitedOccurrences)
{
    CLinkDictionary links;
    links.Set("a.html", "http://h/a.html");
    // "b" leads to "c" and "c" to "d", so a second pass over replaced text would turn "b" into
    // "d".
    links.Set("b", "c");
    links.Set("c", "d");
    links.Set("", "http://h/");
    struct Case
    {
        const char* name;
        const char* text;
        const char* relinked;
    } cases[] = {
        {"quotes", "<a href=\"a.html\">", "<a href=\"http://h/a.html\">"},
        {"apostrophes, any case", "<a href='A.HTML'>", "<a href='http://h/a.html'>"},
        {"parentheses", "url(a.html)", "url(http://h/a.html)"},
        {"blanks around the key stay", "url( a.html\n) \" b \"", "url( http://h/a.html\n) \" c \""},
        {"unquoted", "href=a.html>", "href=a.html>"},
        {"inside a longer value", "\"xa.html\" \"a.htmlx\"", "\"xa.html\" \"a.htmlx\""},
        {"unterminated", "\"a.html", "\"a.html"},
        {"side by side", "\"a.html\"a.html\"", "\"http://h/a.html\"http://h/a.html\""},
        {"a replaced value is not replaced again", "\"b\" \"c\"", "\"c\" \"d\""},
        {"empty keys are never looked for", "alt=\"\"", "alt=\"\""},
        {"each URL of a srcset list", "srcset=\"a.html 1x, b 2x,q.png 3x\"",
         "srcset=\"http://h/a.html 1x, c 2x,q.png 3x\""},
        {"a comma ending a list's URL", "srcset=\"b, a.html\"", "srcset=\"c, http://h/a.html\""},
        {"a comma without blanks is part of the URL", "\"a.html,b\"", "\"a.html,b\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextBuffer text(c.text);
        RelinkText(text, links);
        EXPECT_EQ(Bytes(text), c.relinked);
    }

    // RelinkAllLinks collects the page's links and then replaces them in the same buffer. The
    // quoted name in plain text is rewritten like the attributes, while the anchor's visible
    // "up.html" stays.
    CTextBuffer page("<img src=\"i.gif\"><a href=\"../up.html\">up.html</a> (see 'x.html')");
    RelinkAllLinks(page, "http://h/d/p.html");
    EXPECT_EQ(Bytes(page), "<img src=\"http://h/d/i.gif\"><a href=\"http://h/up.html\">up.html</a> (see "
                           "'http://h/d/x.html')");
}

// The cut runs from "<a href=" through the closing quote and leaves the tag's ">" behind. An
// opener whose quote never closes, or one with another attribute before href, is left alone.
TEST_F(LinkExtractionTest, RemovesAnchorOpeners)
{
    struct Case
    {
        const char* text;
        const char* after;
    } cases[] = {
        {"x<A HREF=\"p.html\">t</a>", "x>t</a>"},
        {"<a href='q.html'>u</a><img src=\"i.gif\">", ">u</a><img src=\"i.gif\">"},
        {"<a href=\"open", "<a href=\"open"},
        {"<a name=\"n\" href=\"r.html\">", "<a name=\"n\" href=\"r.html\">"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CTextBuffer text(c.text);
        RemoveAnchorHrefs(text);
        EXPECT_EQ(Bytes(text), c.after);
    }
}

TEST(CLinkDictionaryTest, KeepsOneEntryPerKeyInInsertionOrder)
{
    CLinkDictionary links;
    CLinkDictionary::Entry* first = links.AddIfAbsent("z", "1");
    // Adding a key that is there already returns the existing entry and keeps its value "1"; Set,
    // used below, replaces the value but not the entry's place.
    EXPECT_EQ(links.AddIfAbsent("z", "2"), first);
    EXPECT_EQ(first->mValue, "1");
    links.Set("a", "x");
    links.Set("Z", "3"); // keys are case-sensitive
    links.Set("a", "y");
    EXPECT_EQ(links.Count(), 3);
    EXPECT_EQ(Entries(links), (Pairs{{"z", "1"}, {"a", "y"}, {"Z", "3"}}));
    EXPECT_EQ(links.Find("a"), links.Find(std::string("a")));
    EXPECT_EQ(links.Find("A"), nullptr);

    const CLinkDictionary copy(links);
    links.Clear();
    EXPECT_TRUE(links.IsEmpty());
    EXPECT_EQ(links.Find("z"), nullptr);
    EXPECT_EQ(Entries(copy), (Pairs{{"z", "1"}, {"a", "y"}, {"Z", "3"}}));

    // Entries keep their place while the dictionary grows.
    for (int i = 0; i < 10000; ++i)
        links.Set(std::to_string(i), "v");
    // Callers may hold an Entry pointer while they add links, so another 10,000 entries must not
    // move this one.
    CLinkDictionary::Entry* early = links.Find("17");
    for (int i = 10000; i < 20000; ++i)
        links.Set(std::to_string(i), "v");
    EXPECT_EQ(links.Find("17"), early);
    EXPECT_EQ(early->mKey, "17");
}

// Pages built to hurt: each is read in one pass and gives a sensible result.
// The bound is generous; a scan that restarts from the beginning for every link
// takes minutes on these pages.
TEST_F(LinkExtractionTest, HostilePagesCostOnePass)
{
    // Each name stands in the page twice, as href value and as anchor text, but is the same key,
    // so 100,000 entries are expected and not 200,000.
    std::string manyLinks;
    for (int i = 0; i < 100000; ++i)
        manyLinks += "<a href=\"p" + std::to_string(i) + ".html\">p" + std::to_string(i) + ".html</a>\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t links;
    } cases[] = {
        {"100,000 links", manyLinks, 100000},
        {"an unterminated 10 MB attribute", "<img src=\"" + std::string(10 * 1024 * 1024, 'u') + "a.gif", 0},
        {"an unterminated comment", "<!-- " + std::string(10 * 1024 * 1024, 'c') + " <a href=\"x.html\">", 1},
        {"stacked openers",
         []
         {
             // With the closing one there are 100,002 quotes, an even number, so quotes taken two
             // by two leave "x.html" enclosed by the last pair.
             std::string s;
             for (int i = 0; i < 100001; ++i)
                 s += "<a href=\"";
             return s + "x.html\">";
         }(),
         2}, // "x.html" and the opener "<a href=" that the first quotes enclose
        {"HREF= over and over",
         []
         {
             std::string s;
             for (int i = 0; i < 200000; ++i)
                 s += "HREF=";
             return s;
         }(),
         0},
        {"opening parentheses", std::string(2 * 1024 * 1024, '(') + "a.html)", 1},
        {"quotes", std::string(2 * 1024 * 1024, '"'), 0},
        {"dots without stops",
         []
         {
             std::string s;
             for (int i = 0; i < 1000000; ++i)
                 s += "a.";
             return s + "\"";
         }(),
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto began = std::chrono::steady_clock::now();
        CTextBuffer text = Text(c.text);
        CLinkDictionary links;
        ExtractAllLinks(text, "http://h/", links);
        RelinkText(text, links);
        EXPECT_LT(std::chrono::steady_clock::now() - began, 60s);
        EXPECT_EQ(std::size_t(links.Count()), c.links);
    }
}

// Long scans let other threads run every 50 dots or links.
TEST_F(LinkExtractionTest, YieldsToReadyThreads)
{
    // The thread's function refers to these locals, so the test may not return before the thread
    // is gone; the wait for `deleted` at the end sees to that.
    std::atomic<bool> done = false;
    std::atomic<int> turns = 0, deleted = 0;
    auto* other = new testing_support::FunctionThread(
        [&]
        {
            while (!done)
            {
                ++turns;
                YieldToAnyThread();
            }
        },
        &deleted);
    other->Resume();
    ASSERT_TRUE(YieldUntil([&] { return turns > 0; }, 5s));

    std::string page;
    for (int i = 0; i < 1000; ++i)
        page += "<a href=\"p" + std::to_string(i) + ".html\">\n";
    // Counted from here, so that turns taken while the thread started do not help. 3,000 finds at
    // one turn per 50 make 60 turns, and the check asks for 50.
    const int before = turns;
    CLinkDictionary links;
    ExtractAllLinks(Text(page), "http://h/", links);
    // 1,000 dots and 2,000 links found: at least one turn per 50.
    EXPECT_GE(turns - before, 50);
    EXPECT_EQ(links.Count(), 1000);

    // Must precede the wait: the thread's loop ends only when it sees this flag.
    done = true;
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, 5s));
}

// Control bytes become blanks and runs of blanks one blank, sixteen bytes at a
// time where nothing changes: the same text as a byte at a time, for runs that
// cross the blocks' edges, blocks that end in a blank, and every byte class.
TEST(LinkScanTest, CollapsingBlanksGivesTheTextOneByteAtATimeGives)
{
    const auto byteAtATime = [](const std::string& inText)
    {
        std::string out;
        for (const char byte : inText)
        {
            // The cast matters where char is signed: a byte such as 0x80 would be negative, count
            // as below 0x20 and become a blank.
            const char c = static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F ? ' ' : byte;
            // A blank is dropped only after another blank, so a run at the very start still leaves
            // one: "\r\n\t<p>" becomes " <p>".
            if (c != ' ' || out.empty() || out.back() != ' ')
                out += c;
        }
        return out;
    };
    const auto collapsed = [](std::string inText)
    {
        // The work is done in place and the new length returned; the resize drops the old bytes
        // left behind the collapsed text.
        inText.resize(link_scan::CollapseBlanks(inText.data(), inText.size()));
        return inText;
    };
    // The third text has blanks at offsets 15 and 16, on both sides of the first block's edge. In
    // the fourth, a run of 17 blanks starts at offset 32, exactly where a block begins, and fills
    // that block.
    const std::string kTable[] = {
        "",
        "<a href=\"x.html\">plain text with single blanks</a> and more of it",
        std::string(15, 'x') + "  " + std::string(31, 'y') + " ",
        std::string(16, 'x') + " " + std::string(15, 'y') + " " + std::string(16, ' ') + "z",
        "\r\n\t<p>\n    indented\n\n    lines\x7f\x1f\x01end\t",
        "caf\xc3\xa9 \x80\xff\xa0 keeps bytes from 0x80 \x20\x7f\x7e!",
    };
    for (const std::string& text : kTable)
        EXPECT_EQ(collapsed(text), byteAtATime(text)) << text;
    // Every short mix of the classes that matter, at every length around the blocks.
    const char kBytes[] = {' ', '\n', '\t', '\x7f', '\x1f', 'a', '\x80', '\xc3', '~'};
    // A fixed seed makes the same texts in each run, so a failure can be repeated.
    std::uint32_t seed = 1;
    for (int round = 0; round < 4000; ++round)
    {
        // Lengths run from 0 to 69, that is from no block at all to four blocks of 16 and a rest
        // of 5.
        std::string text(std::size_t(round % 70), 'a');
        for (char& c : text)
        {
            seed = seed * 1103515245u + 12345u;
            c = kBytes[(seed >> 16) % sizeof kBytes];
        }
        ASSERT_EQ(collapsed(text), byteAtATime(text)) << testing::PrintToString(text);
    }
}

// The attribute scans find their word at every place of a long text and in
// either case, past near misses ("S", "u", "<" alone): the first letter is
// looked for sixteen bytes at a time, the last few bytes one by one.
TEST(LinkScanTest, TheAttributeScansFindTheirWordsAtEveryPlaceInEitherCase)
{
    const std::string nearMisses = "sSuU<x-(";
    // Forty paddings move each word through all 16 offsets within a block at least twice. The same
    // filler follows the tags, so the scans also end among near misses.
    for (std::size_t pad = 0; pad < 40; ++pad)
        for (const bool capitals : {false, true})
        {
            std::string filler;
            for (std::size_t i = 0; i < pad; ++i)
                filler += nearMisses[i % nearMisses.size()];
            const std::string text = filler +
                                     (capitals ? "<IMG SRCSET=\"a.png 1x\" STYLE=\"b: URL(b.png)\">"
                                                 "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=c.html\">"
                                               : "<img srcset=\"a.png 1x\" style=\"b: url(b.png)\">"
                                                 "<meta http-equiv=\"refresh\" content=\"0; url=c.html\">") +
                                     filler;
            std::vector<std::string> sets, styles, refreshes;
            link_scan::ForEachSourceSet(text, [&](std::string_view inValue) { sets.emplace_back(inValue); });
            link_scan::ForEachStyleURL(text, [&](std::string_view inValue) { styles.emplace_back(inValue); });
            link_scan::ForEachRefreshURL(text,
                                         [&](std::string_view inValue) { refreshes.emplace_back(inValue); });
            // Exactly one value each: "url(" must not count as a refresh target, nor "url=" as a
            // style's URL.
            EXPECT_EQ(sets, std::vector<std::string>{"a.png 1x"}) << text;
            EXPECT_EQ(styles, std::vector<std::string>{"b.png"}) << text;
            EXPECT_EQ(refreshes, std::vector<std::string>{"c.html"}) << text;
        }
    // A word cut by the end of the text is none.
    std::vector<std::string> none;
    // 37 + 4 = 41 bytes put the word behind the last full block, where bytes are checked singly,
    // with no value after it.
    link_scan::ForEachStyleURL(std::string(37, 'x') + "url(",
                               [&](std::string_view inValue) { none.emplace_back(inValue); });
    link_scan::ForEachSourceSet(std::string(37, 'x') + "srcset",
                                [&](std::string_view inValue) { none.emplace_back(inValue); });
    EXPECT_TRUE(none.empty());
}
