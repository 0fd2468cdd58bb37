// The one scan for the values of every delimiter pair against the plain rule it
// stands for: a compacting cut of one copy of the page for each pair in turn.
// Both must give the same values, in the same order, with the same following
// texts and anchor texts, however the pairs' spans overlap, nest or join.

#include "CDelimiterList.h"
#include "CTextBuffer.h"
#include "LinkScanning.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// One call of a scan's visitor, with all it was given copied into strings, so that the lists of
// both scans can be compared after their buffers are gone. The defaulted comparison covers every
// field, so a new field is compared without further work.
struct Visit
{
    int mPair;
    std::string mValue;
    std::string mFollowing; // whole, on small pages
    bool mAnchor;
    std::string mAnchorText;
    bool operator==(const Visit&) const = default;
};

// Lets a failed check print readable visits. The following text is left out, so two visits that
// differ in nothing else look alike in the message. It has to stay in Visit's own namespace for
// the test library to find it.
std::ostream& operator<<(std::ostream& ioStream, const Visit& inVisit)
{
    return ioStream << "{pair " << inVisit.mPair << ", value \"" << inVisit.mValue << "\", anchor "
                    << inVisit.mAnchor << " \"" << inVisit.mAnchorText << "\"}";
}

// Largest page, in bytes, whose following texts are recorded. On a long page each value would copy
// a large part of the text again, so there mFollowing stays empty in both scans and the anchor
// texts alone stand for it.
constexpr std::size_t kWholeFollowing = 4096;

// inStopAt > 0: each pair's visit number inStopAt answers false.
std::vector<Visit> PairByPair(const std::string& inPage, const CDelimiterList& inPairs, int inStopAt = 0)
{
    std::vector<Visit> visits;
    // The cutting scan changes its buffer, so it works on a copy and the page stays intact for the
    // other scan.
    CTextBuffer copy;
    copy.AssignBytes(inPage.data(), SInt64(inPage.size()));
    link_scan::CAnchorText anchors;
    int pair = -1, seen = 0;
    link_scan::CutDelimitedValuesPairByPair(
        copy, inPairs,
        [&](std::string_view inValue, std::string_view inFollowing, int inPair)
        {
            // Counts the visits within one pair and starts again at 1 when the pair number
            // changes, which works because a pair's visits come one after another. As the count
            // starts at 1, an inStopAt of 0 never matches and no visit answers false.
            seen = inPair == pair ? seen + 1 : 1;
            pair = inPair;
            // The value is copied at once: the view points into the buffer that later cuts
            // compact.
            Visit visit{inPair, std::string(inValue), "", false, ""};
            if (inPage.size() <= kWholeFollowing)
                visit.mFollowing = inFollowing;
            CFixedString256 name;
            // Both the answer and the text are kept, so an anchor that is found but empty differs
            // from none.
            visit.mAnchor = anchors.Find(inFollowing, name);
            visit.mAnchorText = name.c_str();
            visits.push_back(visit);
            return seen != inStopAt;
        });
    return visits;
}

// The visitor mirrors the one in PairByPair and has to stay in step with it, or the lists would
// differ for reasons that lie in the test. Here the page is read in place, and the following text
// comes as an object that is asked for its text or its anchor text when needed.
std::vector<Visit> OneScan(const std::string& inPage, const CDelimiterList& inPairs, int inStopAt = 0)
{
    std::vector<Visit> visits;
    int pair = -1, seen = 0;
    link_scan::CutDelimitedValues(
        inPage, inPairs,
        [&](std::string_view inValue, const link_scan::CFollowingText& inFollowing, int inPair)
        {
            seen = inPair == pair ? seen + 1 : 1;
            pair = inPair;
            Visit visit{inPair, std::string(inValue), "", false, ""};
            if (inPage.size() <= kWholeFollowing)
                visit.mFollowing = inFollowing.Text();
            CFixedString256 name;
            visit.mAnchor = inFollowing.AnchorText(name);
            visit.mAnchorText = name.c_str();
            visits.push_back(visit);
            return seen != inStopAt;
        });
    return visits;
}

CDelimiterList BuiltIn()
{
    CDelimiterList pairs;
    pairs.MakeDefault();
    return pairs;
}

// Pairs a configuration could hold: starts that hold one another, ends of
// several chars, an end that is a start, a pair switched off, empty texts.
CDelimiterList Awkward()
{
    // Order matters, since a pair takes its spans before the pairs after it see the page. "aba"
    // comes after "ab" and so finds just what the earlier cuts leave or join, and "=" comes last
    // although "href=" and "SRC=" contain it.
    CDelimiterList pairs;
    for (const CDelimiterPair& pair : {
             CDelimiterPair("<a", ">", true),
             CDelimiterPair("href=", "\"", true),
             CDelimiterPair("ab", "ba", true),
             CDelimiterPair("(", ")", true),
             CDelimiterPair("x", "xx", true),
             CDelimiterPair("SRC=", "</a>", true),
             CDelimiterPair("b", "a", false),
             CDelimiterPair("", "\"", true),
             CDelimiterPair("=\"", "", true),
             CDelimiterPair("aba", "b", true),
             CDelimiterPair("=", " ", true),
         })
        pairs.Append(pair);
    return pairs;
}

// Appends whole copies, so the result can run past inBytes by less than one copy. The part must
// not be empty, or the loop would not end.
std::string Repeated(const std::string& inPart, std::size_t inBytes)
{
    std::string text;
    while (text.size() < inBytes)
        text += inPart;
    return text;
}
} // namespace

TEST(DelimitedValuesTest, OneScanGivesWhatCuttingPairByPairGives)
{
    const std::string typical =
        "<html><head><title>T</title><link rel=\"stylesheet\" href=\"/css/site.css\">"
        "<script src=\"/js/a.js\"></script><script>var s = 'src=x'; if (a<b) document.write(\"<a "
        "href='w.html'>\");</script></head><body background=bg.gif>"
        "<!-- <a href=\"commented.html\"> --><a href=\"mailto:ann@example.com\">Ann</a> "
        "<a href=\"mailto:bob@example.com\">Bob <b>B</b></a><img src=i.png alt=x><IMG SRC=\"J.PNG\">"
        "<a HREF='q.html'>q</a><a href=r.html>r</a><td background='t.gif'><option value=\"o\">"
        "</body></html>";
    // Several pages split a marker around another pair's span. In s href="1" rc="2", written
    // without the spaces, cutting href="1" makes s and rc= meet as src=, a start the page never
    // held in one piece. A single scan over the uncut page has to find such joined starts too. The
    // literals are broken at those seams to make them visible.
    const struct
    {
        const char* name;
        std::string page;
    } pages[] = {
        {"a typical page", typical},
        {"a 2 MB page of typical ones", Repeated(typical, 2 * 1024 * 1024)},
        {"nested values", "<a href=\"x src=\"y\" z\"><img src='a href='b' c'>"},
        {"a value the first pair takes from the others", "<img src=\"1\"><a href=\"2\"><a href='3'> src=4 x"},
        {"overlapping pairs", "href=\"a' href='b\" src=c>d e> src=f g"},
        {"any case", "HrEf=\"A\" hReF='B' sRc=C> BACKGROUND=\"D\" Background=E F"},
        {"unterminated values", "<a href=\"never closed <img src='also open <td background=x"},
        {"a start joined by a cut", "SR<a href=\"x\">C=\"y\" hr"
                                    "src=\"z\"ef=\"w\""},
        {"starts joined across earlier pairs' cuts", "s"
                                                     "href=\"1\""
                                                     "rc=\"2\" b"
                                                     "src='3'"
                                                     "ackground=\"4\""},
        {"a start joined twice over", "HRE"
                                      "src=\"a\""
                                      "F"
                                      "src='b'"
                                      "=\"c\" HR"
                                      "href='d'"
                                      "EF=e>"},
        {"an end right after its start", "href=\"\" src='' src= x href=>"},
        {"one end closing two values", "href=\"href=\"a\""},
        {"addresses and anchor texts", "<a href=\"mailto:a@b\">A</a><a href=\"mailto:c@d\">C</"
                                       "src='x'"
                                       "a><a href=\"mailto:e@f\">no close"},
        {"an anchor text past 255 chars", "<a href=\"mailto:long@b\">" + std::string(400, 'n') + "</a>"},
        {"NUL bytes", std::string("<a href=\"a\0b\">\0<img src=\0c>", 26)},
        {"bytes above 127", "<a href=\"caf\xc3\xa9.html\">\xc3\xa9</a>"},
        {"nothing to find", Repeated("plain words, no markers at all. ", 100000)},
        {"an empty page", ""},
    };
    const struct
    {
        const char* name;
        CDelimiterList pairs;
    } lists[] = {{"built-in pairs", BuiltIn()}, {"awkward pairs", Awkward()}};
    // Each page runs with both lists, once to the end and once with the second visit of each pair
    // answering false, so early stops are compared as well.
    for (const auto& list : lists)
        for (const auto& page : pages)
            for (const int stopAt : {0, 2})
            {
                SCOPED_TRACE(std::string(list.name) + ", " + page.name + ", stop at " +
                             std::to_string(stopAt));
                // The pair-by-pair cut is the yardstick; a difference counts against the single
                // scan.
                const std::vector<Visit> expected = PairByPair(page.page, list.pairs, stopAt);
                EXPECT_EQ(OneScan(page.page, list.pairs, stopAt), expected);
            }
    // The typical page gives its values pair by pair, in page order within a pair.
    const std::vector<Visit> visits = OneScan(typical, BuiltIn());
    // Ends the test here when values are missing, before the lines below index into the list.
    ASSERT_GE(visits.size(), 6u);
    // Fixed values guard against both scans being wrong in the same way. /js/a.js stands before
    // commented.html in the page but is absent here, because it belongs to a later pair.
    // commented.html is found although it lies in an HTML comment: the scan looks for markers and
    // does not parse HTML.
    EXPECT_EQ(visits[0].mValue, "/css/site.css");
    EXPECT_EQ(visits[1].mValue, "commented.html");
    EXPECT_EQ(visits[2].mValue, "mailto:ann@example.com");
    EXPECT_EQ(visits[2].mAnchorText, "Ann");
    // The anchor text runs up to the closing </a> and keeps the tags inside it.
    EXPECT_EQ(visits[3].mAnchorText, "Bob <b>B</b>");
}

// Pages pieced together at random from the markers' own fragments, so that
// spans overlap, nest, and cuts join starts and ends together in every way.
TEST(DelimitedValuesTest, AgreesOnRandomPages)
{
    // Whole markers and halves of them, in both cases: "hr" and "ef=" form a start when they are
    // drawn in turn, or when a cut removes what stood between them.
    static const char* const kPieces[] = {
        "href=", "HREF=\"", "src=", "SRC='", "background=", "\"", "'",   ">",    " ",   "a",        "b",
        "=",     "s",       "rc=",  "hr",    "ef=",         "H",  "src", "</a>", "\">", "mailto:m", "(",
        ")",     "x",       "<a",   "ab",    "ba",          "</", "a>",  "SR",   "C=",  "backgr",   "ound="};
    // The fixed seed gives the same pages on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(20261217);
    // Both bounds are inclusive, hence the - 1 for the index. A length of at least 1 means that no
    // page is empty.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1), length(1, 60);
    const CDelimiterList lists[] = {BuiltIn(), Awkward()};
    for (int round = 0; round < 4000; ++round)
    {
        std::string page;
        // The length is drawn once, when the loop starts. At most 60 pieces of at most 11 chars
        // make 660, well below kWholeFollowing, so the following texts are compared on every page.
        for (std::size_t n = length(random); n > 0; --n)
            page += kPieces[piece(random)];
        for (const CDelimiterList& pairs : lists)
        {
            // Every third round stops early, at visit 1 to 4: round 0 gives 1, round 3 gives 4,
            // round 6 gives 3 and round 9 gives 2. The other rounds run to the end.
            const int stopAt = round % 3 == 0 ? 1 + round % 4 : 0;
            const std::vector<Visit> expected = PairByPair(page, pairs, stopAt);
            const std::vector<Visit> found = OneScan(page, pairs, stopAt);
            // Stops at the first difference and prints the page, which can then be added to the
            // fixed pages above.
            ASSERT_EQ(found, expected) << "page: " << page;
        }
    }
}
