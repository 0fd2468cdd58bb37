#include "LinkScanning.h"

#include "AsciiText.h"
#include "CDelimiterList.h"
#include "CLinkDictionary.h"
#include "CTextBuffer.h"
#include "LinkExtraction.h"
#include "TextConversions.h"
#include "ThreadManager.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace link_scan
{
namespace
{
constexpr SInt64 kYieldEvery = 50;
// Delimiter texts are used up to this many chars.
constexpr std::size_t kMaxDelimiterLength = 31;

constexpr bool IsStopChar(char c)
{
    return c == '\r' || c == '\n' || c == '"' || c == '\'' || c == '(' || c == ')' || c == '<' || c == '>';
}

// One table lookup per byte: 1 for a stop char, 2 for any other byte that cannot
// stand in URL text, 0 for the rest.
struct ByteClasses
{
    std::array<unsigned char, 256> mClass{};
    constexpr ByteClasses()
    {
        for (int b = 0; b < 256; ++b)
        {
            const char c = char(b);
            mClass[std::size_t(b)] = IsStopChar(c) ? 1 : (IsURLChar(c) ? 0 : 2);
        }
    }
    unsigned char operator()(char c) const { return mClass[static_cast<unsigned char>(c)]; }
};
constexpr ByteClasses kClasses;

std::string_view Prefix(const CFixedString256& inText)
{
    return std::string_view(inText.c_str(), std::min(inText.Length(), kMaxDelimiterLength));
}
} // namespace

void ScanPlainText(std::string_view inText, FunctionRef<void(std::string_view, std::string_view)> inVisit)
{
    const char* const text = inText.data();
    const SInt64 length = SInt64(inText.size());
    // Only the URL text around each dot is read. The nearest byte before a dot
    // that is not URL text is found by reading backwards, but never past the
    // previous dot, whose answer holds for this one when only URL text lies
    // between; the nearest one after a dot is kept until the dots pass it. So no
    // byte is read twice, and in prose only the words that hold a dot are read.
    SInt64 previousDot = -1, previousStart = -1; // the previous dot and its nearest non-URL byte before
    SInt64 nextEnd = -1;                         // the nearest non-URL byte after the last dot, or length
    SInt64 dots = 0;
    for (const void* hit = std::memchr(text, '.', std::size_t(length)); hit;)
    {
        const SInt64 dot = static_cast<const char*>(hit) - text;
        SInt64 start = dot - 1;
        while (start > previousDot && kClasses(text[start]) == 0)
            --start;
        if (start == previousDot && previousDot >= 0)
            start = previousStart;
        previousDot = dot;
        previousStart = start;
        if (nextEnd <= dot)
        {
            nextEnd = dot + 1;
            while (nextEnd < length && kClasses(text[nextEnd]) == 0)
                ++nextEnd;
        }
        if (++dots % kYieldEvery == 0)
            YieldToAnyThread();
        // Only URL text follows this dot: no stop char ends its part after, nor any later dot's.
        if (nextEnd >= length)
            break;
        // The parts run from a stop char to a stop char; the text's first char never belongs.
        const SInt64 before = std::max<SInt64>(start + 1, 1);
        const bool stopBefore = start <= 0 || kClasses(text[start]) == 1;
        const SInt64 afterLength = nextEnd - (dot + 1);
        const SInt64 tokenLength = nextEnd - before;
        if (dot >= 2 && before < dot && afterLength > 0 && stopBefore && kClasses(text[nextEnd]) == 1 &&
            tokenLength <= SInt64(kMaxURLLength) &&
            IsPlausibleSuffix(inText.substr(std::size_t(dot + 1), std::size_t(afterLength))))
            inVisit(inText.substr(std::size_t(before), std::size_t(tokenLength)),
                    inText.substr(std::size_t(nextEnd)));
        hit = std::memchr(text + dot + 1, '.', std::size_t(length - dot - 1));
    }
}

bool CAnchorText::Find(std::string_view inFollowing, CFixedString256& outName)
{
    outName.Assign("");
    if (inFollowing.size() < 2 || inFollowing[0] != '"' || inFollowing[1] != '>')
        return false;
    const char* from = inFollowing.data() + 2;
    const char* end = inFollowing.data() + inFollowing.size();
    if (end != mTextEnd || from < mSearchedFrom || (mClose && from > mClose))
    {
        mTextEnd = end;
        mSearchedFrom = from;
        mClose = ::FindNoCase(from, std::size_t(end - from), "</a>", 4);
    }
    if (mClose)
        outName.AssignBytes(from, std::size_t(mClose - from));
    return true;
}

bool IsMailto(std::string_view inLink)
{
    return inLink.size() >= 7 && CompareNoCase(inLink.data(), "mailto:", 7) == 0;
}

bool IsAnchorOrMailto(std::string_view inLink)
{
    return (!inLink.empty() && inLink[0] == '#') || IsMailto(inLink);
}

namespace
{
// A delimiter text as a pair uses it: up to 31 chars, and never past a NUL.
std::string_view PairText(const CFixedString256& inText)
{
    const std::string_view text = Prefix(inText);
    return text.substr(0, text.find('\0'));
}
} // namespace

// The text as the cutting so far left it: the whole text read in place, less
// the spans cut, which are kept in order, apart and never touching (so a byte
// right after a cut is always left). A place is a byte of the whole text; the
// bytes left are "live". Nothing is copied unless a value or following text
// runs across a cut.
class CLiveText
{
public:
    struct CutSpan
    {
        SInt64 mBegin, mEnd; // [mBegin, mEnd) of the whole text
        // The bytes right before and after it (when there are), kept so that a
        // look at every cut never reads the page.
        unsigned char mByteBefore = 0, mByteAfter = 0;
    };

    explicit CLiveText(std::string_view inText) : mText(inText), mLength(SInt64(inText.size())) {}

    std::string_view mText;
    SInt64 mLength;
    std::vector<CutSpan> mCuts;

    // The first cut that ends after inAt (the one holding it, or the next). The
    // places asked about mostly move forward: the answer before is the first guess.
    std::size_t CutAfter(SInt64 inAt) const
    {
        std::size_t cut = mHint;
        if (cut > mCuts.size() || (cut > 0 && mCuts[cut - 1].mEnd > inAt))
            cut = Search(inAt);
        else
            for (int steps = 0; cut < mCuts.size() && mCuts[cut].mEnd <= inAt; ++cut)
                if (++steps > 8)
                {
                    cut = Search(inAt);
                    break;
                }
        mHint = cut;
        return cut;
    }
    std::size_t Search(SInt64 inAt) const
    {
        return std::size_t(std::upper_bound(mCuts.begin(), mCuts.end(), inAt,
                                            [](SInt64 inValue, const CutSpan& inCut)
                                            { return inValue < inCut.mEnd; }) -
                           mCuts.begin());
    }
    // The first live place at or after inAt (mLength past the last).
    SInt64 Live(SInt64 inAt) const
    {
        const std::size_t cut = CutAfter(inAt);
        return cut < mCuts.size() && mCuts[cut].mBegin <= inAt ? mCuts[cut].mEnd : inAt;
    }
    // No cut meets [inBegin, inEnd).
    bool Whole(SInt64 inBegin, SInt64 inEnd) const
    {
        const std::size_t cut = CutAfter(inBegin);
        return cut == mCuts.size() || mCuts[cut].mBegin >= inEnd;
    }
    // The place after inCount live bytes from inAt (at most to mLength); with
    // ioBytes and ioPlaces, the bytes passed and their places are appended.
    SInt64 Advance(SInt64 inAt, SInt64 inCount, std::string* ioBytes = nullptr,
                   std::vector<SInt64>* ioPlaces = nullptr, SInt64 inStop = -1) const
    {
        SInt64 at = Live(inAt);
        const SInt64 stop = inStop < 0 ? mLength : inStop;
        std::size_t cut = CutAfter(at);
        while (inCount > 0 && at < stop)
        {
            const SInt64 segmentEnd = std::min(cut < mCuts.size() ? mCuts[cut].mBegin : mLength, stop);
            const SInt64 step = std::min(inCount, segmentEnd - at);
            if (ioBytes)
                ioBytes->append(mText.substr(std::size_t(at), std::size_t(step)));
            if (ioPlaces)
                for (SInt64 i = 0; i < step; ++i)
                    ioPlaces->push_back(at + i);
            at += step;
            inCount -= step;
            if (cut < mCuts.size() && at == mCuts[cut].mBegin)
                at = mCuts[cut++].mEnd;
        }
        return at;
    }
    // The live bytes between two places (inEnd live or mLength), copied only when
    // a cut lies between them.
    std::string_view Between(SInt64 inBegin, SInt64 inEnd, std::string& ioScratch) const
    {
        if (Whole(inBegin, inEnd))
            return mText.substr(std::size_t(inBegin), std::size_t(inEnd - inBegin));
        ioScratch.clear();
        Advance(inBegin, inEnd - inBegin, &ioScratch, nullptr, inEnd);
        return ioScratch;
    }

    // Up to inCount bytes that are left before inAt, in text order, with their
    // places: bytes of the cuts and of inMore (in order, apart) are passed over.
    void Before(SInt64 inAt, std::size_t inCount, const std::vector<CutSpan>* inMore, std::string& outBytes,
                std::vector<SInt64>& outPlaces) const
    {
        outBytes.clear();
        outPlaces.clear();
        const std::vector<CutSpan>* lists[2] = {&mCuts, inMore};
        // For each list, the last cut that begins before the place looked at.
        std::ptrdiff_t last[2] = {-1, -1};
        for (int l = 0; l < 2; ++l)
            if (lists[l])
                last[l] = std::lower_bound(lists[l]->begin(), lists[l]->end(), inAt,
                                           [](const CutSpan& inCut, SInt64 inValue)
                                           { return inCut.mBegin < inValue; }) -
                          lists[l]->begin() - 1;
        SInt64 at = inAt;
        while (outBytes.size() < inCount && at > 0)
        {
            --at;
            bool inCut = false;
            for (int l = 0; l < 2 && !inCut; ++l)
            {
                if (!lists[l])
                    continue;
                while (last[l] >= 0 && (*lists[l])[std::size_t(last[l])].mBegin > at)
                    --last[l];
                if (last[l] >= 0 && at < (*lists[l])[std::size_t(last[l])].mEnd)
                {
                    at = (*lists[l])[std::size_t(last[l])].mBegin; // the loop steps before it
                    inCut = true;
                }
            }
            if (!inCut)
            {
                outBytes.push_back(mText[std::size_t(at)]);
                outPlaces.push_back(at);
            }
        }
        std::reverse(outBytes.begin(), outBytes.end());
        std::reverse(outPlaces.begin(), outPlaces.end());
    }

    // The bytes of a marker but its last, which may stand before a junction it
    // runs across, and those but its first, which may stand after it.
    struct JoinBytes
    {
        explicit JoinBytes(std::string_view inMarker)
        {
            for (std::size_t i = 0; i < inMarker.size(); ++i)
                for (const char c : {AsciiToLower(inMarker[i]), AsciiToUpper(inMarker[i])})
                {
                    if (i + 1 < inMarker.size())
                        mBefore[static_cast<unsigned char>(c)] = true;
                    if (i > 0)
                    {
                        mAfter[static_cast<unsigned char>(c)] = true;
                        mAfterSet.set(static_cast<unsigned char>(c));
                    }
                }
        }
        std::array<bool, 256> mBefore{}, mAfter{};
        std::bitset<256> mAfterSet;
    };
    // Whether the marker could run across a junction whose last byte before is at
    // inBefore (-1: not asked) and whose first byte after is at inAfter. Most
    // junctions fail this at once.
    bool MayJoin(const JoinBytes& inBytes, SInt64 inBefore, SInt64 inAfter) const
    {
        return inAfter < mLength && inBefore < mLength &&
               inBytes.mAfter[static_cast<unsigned char>(mText[std::size_t(inAfter)])] &&
               (inBefore < 0 || inBytes.mBefore[static_cast<unsigned char>(mText[std::size_t(inBefore)])]);
    }

    // The first occurrence of inMarker (ignoring case) in the live text that
    // begins at or after the live place inFrom, or -1.
    SInt64 Find(std::string_view inMarker, const JoinBytes& inJoins, SInt64 inFrom) const
    {
        SInt64 at = Live(inFrom);
        std::size_t cut = CutAfter(at);
        std::string probe;
        std::vector<SInt64> places;
        for (;;)
        {
            const SInt64 segmentEnd = cut < mCuts.size() ? mCuts[cut].mBegin : mLength;
            if (const char* hit = ::FindNoCase(mText.data() + at, std::size_t(segmentEnd - at),
                                               inMarker.data(), inMarker.size()))
                return hit - mText.data();
            if (cut == mCuts.size())
                return -1;
            if (segmentEnd - 1 >= inFrom && MayJoin(inJoins, segmentEnd - 1, mCuts[cut].mEnd))
            {
                // One that runs across this cut begins in the bytes left before it.
                Before(segmentEnd, inMarker.size() - 1, nullptr, probe, places);
                const std::size_t tail = probe.size();
                Advance(mCuts[cut].mEnd, SInt64(inMarker.size() - 1), &probe);
                for (std::size_t i = 0; i < tail; ++i)
                    if (places[i] >= inFrom && i + inMarker.size() <= probe.size() &&
                        CompareNoCase(probe.data() + i, inMarker.data(), inMarker.size()) == 0)
                        return places[i];
            }
            at = mCuts[cut].mEnd;
            ++cut;
        }
    }

    // Every place where inMarker begins across a cut (it begins before the cut and
    // ends after it), in order.
    void FindAcrossCuts(std::string_view inMarker, const JoinBytes& inJoins,
                        std::vector<SInt64>& ioPlaces) const
    {
        if (inMarker.size() < 2)
            return;
        if ((mBytesAfter & inJoins.mAfterSet).none())
            return;
        std::string probe;
        std::vector<SInt64> places;
        const std::size_t before = ioPlaces.size();
        for (const CutSpan& cut : mCuts)
        {
            // A byte right before or after a cut is live: cuts never touch.
            if (cut.mBegin == 0 || cut.mEnd >= mLength || !inJoins.mAfter[cut.mByteAfter] ||
                !inJoins.mBefore[cut.mByteBefore])
                continue;
            Before(cut.mBegin, inMarker.size() - 1, nullptr, probe, places);
            const std::size_t tail = probe.size();
            Advance(cut.mEnd, SInt64(inMarker.size() - 1), &probe);
            for (std::size_t i = 0; i < tail; ++i)
                if (i + inMarker.size() <= probe.size() &&
                    CompareNoCase(probe.data() + i, inMarker.data(), inMarker.size()) == 0)
                    ioPlaces.push_back(places[i]);
        }
        if (ioPlaces.size() == before)
            return;
        std::sort(ioPlaces.begin() + std::ptrdiff_t(before), ioPlaces.end());
        ioPlaces.erase(std::unique(ioPlaces.begin() + std::ptrdiff_t(before), ioPlaces.end()),
                       ioPlaces.end());
    }

    // Takes in the cuts of a pass (in order, apart), which may hold earlier cuts.
    void AddCuts(const std::vector<CutSpan>& inCuts)
    {
        if (inCuts.empty())
            return;
        std::vector<CutSpan> merged;
        merged.reserve(mCuts.size() + inCuts.size());
        std::size_t a = 0, b = 0;
        while (a < mCuts.size() || b < inCuts.size())
        {
            CutSpan next;
            if (b == inCuts.size() || (a < mCuts.size() && mCuts[a].mBegin < inCuts[b].mBegin))
                next = mCuts[a++];
            else
            {
                next = inCuts[b++];
                next.mByteBefore =
                    next.mBegin > 0 ? static_cast<unsigned char>(mText[std::size_t(next.mBegin - 1)]) : 0;
                next.mByteAfter =
                    next.mEnd < mLength ? static_cast<unsigned char>(mText[std::size_t(next.mEnd)]) : 0;
            }
            if (!merged.empty() && next.mBegin <= merged.back().mEnd)
            {
                if (next.mEnd > merged.back().mEnd)
                {
                    merged.back().mEnd = next.mEnd;
                    merged.back().mByteAfter = next.mByteAfter;
                }
            }
            else
                merged.push_back(next);
        }
        mCuts = std::move(merged);
        mHint = 0;
        mBytesAfter.reset();
        for (const CutSpan& cut : mCuts)
            mBytesAfter.set(cut.mByteAfter);
    }

    mutable std::size_t mHint = 0; // the last answer of CutAfter
    std::bitset<256> mBytesAfter;  // the bytes that follow cuts

    // The search for "</a>" of the pass under way, resumed from one value to the next.
    mutable SInt64 mCloseFrom = -1; // where it last began; -1 before the first
    mutable SInt64 mClose = -1;     // what it found there, or -1
};

std::string CFollowingText::Text() const
{
    std::string text;
    mText->Advance(mAt, mText->mLength, &text);
    return text;
}

bool CFollowingText::AnchorText(CFixedString256& outName) const
{
    outName.Assign("");
    std::string opener;
    const SInt64 from = mText->Advance(mAt, 2, &opener);
    if (opener != "\">")
        return false;
    if (mText->mCloseFrom < 0 || from < mText->mCloseFrom || (mText->mClose >= 0 && from > mText->mClose))
    {
        mText->mCloseFrom = from;
        static const CLiveText::JoinBytes kJoins("</a>");
        mText->mClose = mText->Find("</a>", kJoins, from);
    }
    if (mText->mClose >= 0)
    {
        std::string name;
        mText->Advance(from, SInt64(CFixedString256::kCapacity - 1), &name, nullptr, mText->mClose);
        outName.AssignBytes(name.data(), name.size());
    }
    return true;
}

namespace
{
// The places of every start text of the used pairs, found in one read of the
// text. Each start is looked for at the places of one of its bytes (a rare
// one: '=' in "HREF=\""); when all starts share that byte it is found with memchr.
class CStartPlaces
{
public:
    CStartPlaces(std::string_view inText, const CDelimiterList& inPairs)
    {
        for (const CDelimiterPair& pair : inPairs)
        {
            const std::string_view start = PairText(pair.start);
            if (!pair.use || start.empty() || PairText(pair.end).empty() || Index(start) >= 0)
                continue;
            Marker marker;
            marker.mText = AsciiLowered(start);
            marker.mAnchor = AnchorOf(marker.mText);
            mMarkers.push_back(std::move(marker));
        }
        if (mMarkers.empty())
            return;
        std::array<bool, 256> anchors{};
        for (const Marker& marker : mMarkers)
        {
            const char c = marker.mText[marker.mAnchor];
            anchors[static_cast<unsigned char>(AsciiToLower(c))] = true;
            anchors[static_cast<unsigned char>(AsciiToUpper(c))] = true;
        }
        const char first = mMarkers.front().mText[mMarkers.front().mAnchor];
        const bool oneByte =
            AsciiToUpper(first) == AsciiToLower(first) &&
            std::all_of(mMarkers.begin(), mMarkers.end(),
                        [&](const Marker& inMarker) { return inMarker.mText[inMarker.mAnchor] == first; });
        const char* const text = inText.data();
        const std::size_t length = inText.size();
        const auto test = [&](std::size_t inAt)
        {
            const char c = AsciiToLower(text[inAt]);
            const char before = inAt > 0 ? AsciiToLower(text[inAt - 1]) : '\0';
            for (Marker& marker : mMarkers)
            {
                if (marker.mText[marker.mAnchor] != c || inAt < marker.mAnchor ||
                    (marker.mAnchor > 0 && marker.mText[marker.mAnchor - 1] != before))
                    continue;
                const std::size_t begin = inAt - marker.mAnchor, size = marker.mText.size();
                if (begin + size > length)
                    continue;
                std::size_t i = 0;
                while (i < size && AsciiToLower(text[begin + i]) == marker.mText[i])
                    ++i;
                if (i == size)
                    marker.mPlaces.push_back(SInt64(begin));
            }
        };
        if (oneByte)
        {
            for (const void* hit = std::memchr(text, first, length); hit;)
            {
                const std::size_t at = std::size_t(static_cast<const char*>(hit) - text);
                test(at);
                hit = at + 1 < length ? std::memchr(text + at + 1, first, length - at - 1) : nullptr;
            }
        }
        else
        {
            for (std::size_t at = 0; at < length; ++at)
                if (anchors[static_cast<unsigned char>(text[at])])
                    test(at);
        }
    }

    // The places of a start text (found ignoring case), in order.
    const std::vector<SInt64>& Places(std::string_view inStart) const
    {
        return mMarkers[std::size_t(Index(inStart))].mPlaces;
    }

private:
    struct Marker
    {
        std::string mText; // lower case
        std::size_t mAnchor = 0;
        std::vector<SInt64> mPlaces;
    };
    std::vector<Marker> mMarkers;

    std::ptrdiff_t Index(std::string_view inStart) const
    {
        for (std::size_t i = 0; i < mMarkers.size(); ++i)
            if (EqualsNoCase(mMarkers[i].mText, inStart))
                return std::ptrdiff_t(i);
        return -1;
    }
    // Punctuation is rarer in a page than digits, and digits than letters or blanks.
    static std::size_t AnchorOf(std::string_view inText)
    {
        const auto rank = [](char c) {
            return IsAsciiLetter(c) || c == ' ' ? 2 : (c >= '0' && c <= '9') ? 1 : 0;
        };
        std::size_t best = 0;
        for (std::size_t i = 1; i < inText.size(); ++i)
            if (rank(inText[i]) < rank(inText[best]))
                best = i;
        return best;
    }
};
} // namespace

void CutDelimitedValues(std::string_view inText, const CDelimiterList& inPairs,
                        FunctionRef<bool(std::string_view, const CFollowingText&, int)> inVisit)
{
    const CStartPlaces starts(inText, inPairs);
    CLiveText live(inText);
    std::vector<SInt64> candidates;
    std::vector<CLiveText::CutSpan> cuts; // this pair's, in order and apart
    std::string tail, value;
    std::vector<SInt64> tailPlaces;
    int index = -1;
    for (const CDelimiterPair& pair : inPairs)
    {
        ++index;
        const std::string_view start = PairText(pair.start), end = PairText(pair.end);
        if (!pair.use || start.empty() || end.empty())
            continue;
        const SInt64 startLength = SInt64(start.size()), endLength = SInt64(end.size());
        // An unquoted value ends at the tag's end too: "<img src=/x> text" read
        // up to the next blank would give the link "/x>".
        const bool endsAtBlank = end == " ";
        const CLiveText::JoinBytes startJoins(start), endJoins(end);
        // The starts of the text left: those of the whole text that no cut
        // touches, and those that a cut joined together.
        candidates.clear();
        const std::vector<SInt64>& places = starts.Places(start);
        if (live.mCuts.empty())
            candidates = places;
        else
        {
            std::size_t cut = 0;
            for (const SInt64 place : places)
            {
                while (cut < live.mCuts.size() && live.mCuts[cut].mEnd <= place)
                    ++cut;
                if (cut == live.mCuts.size() || live.mCuts[cut].mBegin >= place + startLength)
                    candidates.push_back(place);
            }
            const std::size_t whole = candidates.size();
            live.FindAcrossCuts(start, startJoins, candidates);
            std::inplace_merge(candidates.begin(), candidates.begin() + std::ptrdiff_t(whole),
                               candidates.end());
        }
        if (candidates.empty())
            continue;
        live.mCloseFrom = live.mClose = -1;
        cuts.clear();
        std::size_t next = 0;
        SInt64 read = 0; // what lies before is kept or cut
        for (;;)
        {
            SInt64 spanBegin = -1, innerBegin = -1;
            // A start joined together by the last cut: its first chars end the
            // text kept and the rest begins the text still to read.
            if (!cuts.empty() && live.MayJoin(startJoins, -1, live.Live(read)))
            {
                live.Before(read, std::size_t(startLength - 1), &cuts, tail, tailPlaces);
                const std::size_t tailLength = tail.size();
                if (tailLength > 0)
                {
                    live.Advance(read, startLength - 1, &tail);
                    const char* hit = ::FindNoCase(tail.data(), tail.size(), start.data(), start.size());
                    if (hit && std::size_t(hit - tail.data()) < tailLength)
                    {
                        const std::size_t at = std::size_t(hit - tail.data());
                        spanBegin = tailPlaces[at];
                        innerBegin = live.Advance(read, startLength - SInt64(tailLength - at));
                    }
                }
            }
            if (spanBegin < 0)
            {
                while (next < candidates.size() && candidates[next] < read)
                    ++next;
                if (next == candidates.size())
                    break;
                spanBegin = candidates[next];
                innerBegin = live.Advance(spanBegin, startLength);
            }
            const SInt64 endBegin = live.Find(end, endJoins, innerBegin);
            if (endBegin < 0)
                break;
            read = live.Advance(endBegin, endLength);
            // The span, with whatever this pair cut before it that it reaches back over.
            CLiveText::CutSpan span{spanBegin, read};
            while (!cuts.empty() && cuts.back().mBegin >= span.mBegin)
                cuts.pop_back();
            if (!cuts.empty() && cuts.back().mEnd >= span.mBegin)
            {
                span.mBegin = cuts.back().mBegin;
                cuts.pop_back();
            }
            cuts.push_back(span);
            std::string_view inner = live.Between(live.Live(innerBegin), endBegin, value);
            if (endsAtBlank)
                inner = inner.substr(0, inner.find('>'));
            if (!inVisit(inner, CFollowingText(live, endBegin), index))
                break;
        }
        live.AddCuts(cuts);
    }
}

void CutDelimitedValuesPairByPair(CTextBuffer& ioText, const CDelimiterList& inPairs,
                                  FunctionRef<bool(std::string_view, std::string_view, int)> inVisit)
{
    int index = 0;
    for (const CDelimiterPair& pair : inPairs)
    {
        if (pair.use)
        {
            const std::string start(Prefix(pair.start)), end(Prefix(pair.end));
            const bool endsAtBlank = end == " ";
            ioText.CutAllSpans(start.c_str(), end.c_str(),
                               [&](std::string_view inValue, std::string_view inFollowing)
                               {
                                   if (endsAtBlank)
                                       inValue = inValue.substr(0, inValue.find('>'));
                                   return inVisit(inValue, inFollowing, index);
                               });
        }
        ++index;
    }
}

namespace
{
// The keys looked for, by their text in lower case, each with its value and its
// place among the keys.
struct KeyIndex
{
    struct Key
    {
        const std::string* mValue;
        std::size_t mOrdinal;
    };
    std::unordered_map<std::string, Key> mKeys;
    std::vector<bool> mLengths; // a key of this length exists
    std::array<bool, 256> mFirst{};

    // A key that holds its pair's end text never matches: what stands between the
    // pair ends at the first end text.
    KeyIndex(const CLinkDictionary& inLinks, bool inSkipUnchanged)
    {
        for (const CLinkDictionary::Entry& entry : inLinks)
        {
            const std::string& key = entry.mKey;
            if (key.empty() || (inSkipUnchanged && entry.mValue == key))
                continue;
            if (!mKeys.emplace(AsciiLowered(key), Key{&entry.mValue, mKeys.size()}).second)
                continue;
            if (mLengths.size() <= key.size())
                mLengths.resize(key.size() + 1);
            mLengths[key.size()] = true;
            mFirst[static_cast<unsigned char>(AsciiToLower(key[0]))] = true;
        }
    }

    const Key* Find(std::string_view inCandidate, std::string& ioScratch) const
    {
        if (inCandidate.empty() || inCandidate.size() >= mLengths.size() || !mLengths[inCandidate.size()] ||
            !mFirst[static_cast<unsigned char>(AsciiToLower(inCandidate[0]))])
            return nullptr;
        ioScratch.assign(inCandidate);
        for (char& c : ioScratch)
            c = AsciiToLower(c);
        const auto found = mKeys.find(ioScratch);
        return found == mKeys.end() ? nullptr : &found->second;
    }
};

// Finds of one marker in a text, front to back: the text is read once whatever
// the number of questions.
class CForwardFinder
{
public:
    CForwardFinder(std::string_view inText, std::string_view inMarker)
        : mText(inText), mFinder(inText.data(), inText.size(), inMarker.data(), inMarker.size())
    {
    }
    // The first occurrence at or after inFrom (inFrom never decreases), or -1.
    SInt64 From(SInt64 inFrom)
    {
        const char* hit = inFrom <= SInt64(mText.size()) ? mFinder.Find(std::size_t(inFrom)) : nullptr;
        return hit ? hit - mText.data() : -1;
    }

private:
    std::string_view mText;
    CNoCaseFinder mFinder;
};

constexpr bool IsListBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A value that lists URLs, each before its descriptor and a comma (a srcset:
// "a.png 1x, /b.png 2x"), has each URL replaced on its own; outOrdinals gets the
// keys replaced. False when the value is no such list or nothing in it changes.
bool ReplaceListedKeys(std::string_view inValue, const KeyIndex& inKeys, std::string& ioScratch,
                       std::string& outValue, std::vector<std::size_t>& outOrdinals)
{
    outOrdinals.clear();
    if (inValue.find(',') == std::string_view::npos ||
        std::find_if(inValue.begin(), inValue.end(), IsListBlank) == inValue.end())
        return false;
    outValue.clear();
    std::size_t copied = 0;
    ForEachListedURL(inValue,
                     [&](std::size_t inBegin, std::size_t inEnd)
                     {
                         const std::string_view url = inValue.substr(inBegin, inEnd - inBegin);
                         const KeyIndex::Key* key = inKeys.Find(url, ioScratch);
                         if (!key || url == *key->mValue)
                             return;
                         outValue.append(inValue.substr(copied, inBegin - copied));
                         outValue.append(*key->mValue);
                         copied = inEnd;
                         outOrdinals.push_back(key->mOrdinal);
                     });
    outValue.append(inValue.substr(copied));
    return !outOrdinals.empty();
}
} // namespace

void ForEachListedURL(std::string_view inValue, FunctionRef<void(std::size_t, std::size_t)> inVisit)
{
    std::size_t at = 0;
    while (at < inValue.size())
    {
        while (at < inValue.size() && (IsListBlank(inValue[at]) || inValue[at] == ','))
            ++at;
        std::size_t end = at;
        while (end < inValue.size() && !IsListBlank(inValue[end]))
            ++end;
        std::size_t urlEnd = end;
        while (urlEnd > at && inValue[urlEnd - 1] == ',')
            --urlEnd;
        if (urlEnd > at)
            inVisit(at, urlEnd);
        if (urlEnd < end)
            at = end; // the comma that ended the URL ended its candidate
        else
        {
            // The descriptor, up to the comma that ends the candidate.
            const std::size_t comma = inValue.find(',', end);
            at = comma == std::string_view::npos ? inValue.size() : comma + 1;
        }
    }
}

std::size_t CollapseBlanks(char* ioBytes, std::size_t inLength)
{
    std::size_t kept = 0;
    std::size_t at = 0;
    bool afterBlank = false;
    while (at < inLength)
    {
#if defined(__SSE2__)
        // Sixteen bytes with no control byte and no blank after a blank (the
        // last byte before them counts) stay as they are: most of a page's text.
        if (at + 16 <= inLength)
        {
            __m128i bytes;
            std::memcpy(&bytes, ioBytes + at, sizeof bytes);
            // Below 0x20 unsigned is below 0xA0 once the top bit is flipped, signed.
            const __m128i flipped = _mm_xor_si128(bytes, _mm_set1_epi8(char(0x80)));
            const __m128i control = _mm_or_si128(_mm_cmplt_epi8(flipped, _mm_set1_epi8(char(0xA0))),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)));
            const auto blanks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
            const unsigned doubled = blanks & ((blanks << 1) | unsigned(afterBlank));
            if (_mm_movemask_epi8(control) == 0 && doubled == 0)
            {
                if (kept != at)
                    std::memcpy(ioBytes + kept, &bytes, sizeof bytes);
                kept += 16;
                at += 16;
                afterBlank = (blanks & 0x8000u) != 0;
                continue;
            }
        }
#endif
        // One block (or the tail) a byte at a time.
        const std::size_t end = std::min(at + 16, inLength);
        for (; at < end; ++at)
        {
            const auto byte = static_cast<unsigned char>(ioBytes[at]);
            const char c = byte < 0x20 || byte == 0x7F ? ' ' : char(byte);
            if (c == ' ' && afterBlank)
                continue;
            afterBlank = c == ' ';
            ioBytes[kept++] = c;
        }
    }
    return kept;
}

namespace
{
// The first place at or after inFrom of a lower-case letter or its capital
// (npos for none), sixteen bytes at a time: a byte with its 0x20 bit set is
// inLower only for the letter's two cases.
std::size_t FindLetterNoCase(std::string_view inText, std::size_t inFrom, char inLower)
{
    const char* const data = inText.data();
    const std::size_t size = inText.size();
    const auto wanted = static_cast<unsigned char>(inLower);
    std::size_t at = inFrom;
#if defined(__SSE2__)
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i letter = _mm_set1_epi8(inLower);
    for (; at + 16 <= size; at += 16)
    {
        __m128i bytes;
        std::memcpy(&bytes, data + at, sizeof bytes);
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, caseBit), letter));
        if (hits != 0)
            return at + std::size_t(__builtin_ctz(unsigned(hits)));
    }
#endif
    for (; at < size; ++at)
        if ((static_cast<unsigned char>(data[at]) | 0x20u) == wanted)
            return at;
    return std::string_view::npos;
}
} // namespace

void ForEachSourceSet(std::string_view inText, FunctionRef<void(std::string_view)> inVisit)
{
    constexpr std::string_view kName = "srcset";
    for (std::size_t at = 0; at + kName.size() < inText.size(); ++at)
    {
        at = FindLetterNoCase(inText, at, 's');
        if (at == std::string_view::npos || at + kName.size() >= inText.size())
            break;
        if (!EqualsNoCase(inText.substr(at, kName.size()), kName))
            continue;
        // An attribute name: not the end of a longer one.
        if (at > 0 && (IsAsciiAlnum(inText[at - 1]) || inText[at - 1] == '-' || inText[at - 1] == '_'))
            continue;
        std::size_t value = at + kName.size();
        while (value < inText.size() && IsListBlank(inText[value]))
            ++value;
        if (value >= inText.size() || inText[value] != '=')
            continue;
        ++value;
        while (value < inText.size() && IsListBlank(inText[value]))
            ++value;
        if (value >= inText.size())
            break;
        std::size_t end;
        if (inText[value] == '"' || inText[value] == '\'')
        {
            end = inText.find(inText[value], value + 1);
            if (end == std::string_view::npos)
                break;
            ++value;
        }
        else
        {
            end = value;
            while (end < inText.size() && !IsListBlank(inText[end]) && inText[end] != '>')
                ++end;
        }
        inVisit(inText.substr(value, end - value));
        at = end;
    }
}

void ForEachStyleURL(std::string_view inText, FunctionRef<void(std::string_view)> inVisit)
{
    constexpr std::string_view kOpener = "url(";
    for (std::size_t at = 0; at + kOpener.size() < inText.size(); ++at)
    {
        at = FindLetterNoCase(inText, at, 'u');
        if (at == std::string_view::npos || at + kOpener.size() >= inText.size())
            break;
        if (!EqualsNoCase(inText.substr(at, kOpener.size()), kOpener))
            continue;
        std::size_t value = at + kOpener.size();
        while (value < inText.size() && IsListBlank(inText[value]))
            ++value;
        if (value >= inText.size())
            break;
        std::size_t end;
        if (inText[value] == '"' || inText[value] == '\'')
        {
            end = inText.find(inText[value], value + 1);
            if (end == std::string_view::npos)
                break;
            ++value;
            at = end;
        }
        else
        {
            end = inText.find(')', value);
            if (end == std::string_view::npos)
                break;
            at = end;
            while (end > value && IsListBlank(inText[end - 1]))
                --end;
        }
        if (end > value)
            inVisit(inText.substr(value, end - value));
    }
}

void ForEachRefreshURL(std::string_view inText, FunctionRef<void(std::string_view)> inVisit)
{
    constexpr std::string_view kMeta = "<meta", kRefresh = "refresh", kURL = "url=";
    for (std::size_t at = 0; at + kMeta.size() < inText.size(); ++at)
    {
        at = inText.find('<', at);
        if (at == std::string_view::npos || at + kMeta.size() >= inText.size())
            break;
        if (!EqualsNoCase(inText.substr(at, kMeta.size()), kMeta))
            continue;
        const std::size_t end = inText.find('>', at);
        if (end == std::string_view::npos)
            break;
        const std::string_view tag = inText.substr(at, end - at);
        at = end;
        if (FindNoCaseIn(tag, kRefresh) == std::string_view::npos)
            continue;
        const std::size_t url = FindNoCaseIn(tag, kURL);
        if (url == std::string_view::npos)
            continue;
        std::size_t value = url + kURL.size();
        while (value < tag.size() && IsListBlank(tag[value]))
            ++value;
        if (value < tag.size() && tag[value] == '\'')
            ++value;
        std::size_t stop = value;
        while (stop < tag.size() && tag[stop] != '"' && tag[stop] != '\'')
            ++stop;
        while (stop > value && IsListBlank(tag[stop - 1]))
            --stop;
        if (stop > value)
            inVisit(tag.substr(value, stop - value));
    }
}

const CDelimiterList& RefreshDelimiters()
{
    static const CDelimiterList pairs = []
    {
        CDelimiterList list;
        list.Append(CDelimiterPair("url=", "\"", true));
        list.Append(CDelimiterPair("url=", "'", true));
        return list;
    }();
    return pairs;
}

SInt64 ReplaceDelimitedKeys(CTextBuffer& ioText, const CLinkDictionary& inLinks,
                            const CDelimiterList& inPairs, bool inSkipUnchanged,
                            FunctionRef<bool(SInt64, SInt64)> inReplaced)
{
    SInt64 count = 0, distinct = 0;
    const KeyIndex keys(inLinks, inSkipUnchanged);
    if (keys.mKeys.empty())
        return 0;
    std::vector<bool> replaced(keys.mKeys.size());
    // Each pair reads what the one before wrote: the passes go back and forth
    // between two strings, and the text takes the last one once.
    std::string scratch, listed, passes[2];
    std::vector<std::size_t> ordinals;
    int current = -1; // the string holding the text so far; -1: still the buffer
    bool stop = false;
    for (const CDelimiterPair& pair : inPairs)
    {
        const std::string_view start(pair.start.c_str()), end(pair.end.c_str());
        if (start.empty() || end.empty())
            continue;
        // Lists (a srcset's "a.png 1x, b.png 2x") are looked into between quotes
        // only: there the values never overlap, so each byte is read once, where a
        // pair such as "(" and ")" gives a value for every "(" before one ")".
        const bool listable = start == end;
        const std::string_view text = current < 0 ? ioText.View() : std::string_view(passes[current]);
        std::string& result = passes[current == 0 ? 1 : 0];
        CForwardFinder starts(text, start), ends(text, end);
        result.clear();
        std::size_t copied = 0;
        for (SInt64 at = starts.From(0); at >= 0 && !stop;)
        {
            const SInt64 keyBegin = at + SInt64(start.size());
            const SInt64 keyEnd = ends.From(keyBegin);
            if (keyEnd < 0)
                break;
            std::string_view candidate = text.substr(std::size_t(keyBegin), std::size_t(keyEnd - keyBegin));
            const KeyIndex::Key* key = keys.Find(candidate, scratch);
            SInt64 valueBegin = keyBegin, valueEnd = keyEnd;
            if (!key && !candidate.empty() &&
                (IsListBlank(candidate.front()) || IsListBlank(candidate.back())))
            {
                // "url( a.png )": the key between blanks, which stay.
                while (!candidate.empty() && IsListBlank(candidate.front()))
                    candidate.remove_prefix(1), ++valueBegin;
                while (!candidate.empty() && IsListBlank(candidate.back()))
                    candidate.remove_suffix(1), --valueEnd;
                key = candidate.empty() ? nullptr : keys.Find(candidate, scratch);
                if (!key)
                {
                    candidate = text.substr(std::size_t(keyBegin), std::size_t(keyEnd - keyBegin));
                    valueBegin = keyBegin, valueEnd = keyEnd;
                }
            }
            const bool whole = key && candidate != *key->mValue;
            if (whole || (!key && listable && ReplaceListedKeys(candidate, keys, scratch, listed, ordinals)))
            {
                if (whole)
                    ordinals.assign(1, key->mOrdinal);
                for (const std::size_t ordinal : ordinals)
                    if (!replaced[ordinal])
                    {
                        replaced[ordinal] = true;
                        ++distinct;
                    }
                if (result.empty())
                    result.reserve(text.size() + text.size() / 4);
                result.append(text.substr(copied, std::size_t(valueBegin) - copied));
                result.append(whole ? std::string_view(*key->mValue) : std::string_view(listed));
                copied = std::size_t(valueEnd);
                count += SInt64(ordinals.size());
                stop = !inReplaced(count, distinct);
                // The end may open the next value (two values side by side share a quote).
                at = starts.From(keyEnd);
            }
            else
            {
                at = starts.From(at + 1);
            }
        }
        if (copied > 0)
        {
            result.append(text.substr(copied));
            current = current == 0 ? 1 : 0;
        }
        if (stop)
            break;
    }
    if (current >= 0)
        ioText.AssignBytes(passes[current].data(), SInt64(passes[current].size()));
    return count;
}
} // namespace link_scan
