// CTextBuffer: finds, whole words, marker spans, replacing and configuration entries.
// Every search runs over the text's length (NUL bytes inside it are ordinary bytes).

#include "CTextBuffer.h"

#include "AsciiText.h"
#include "TextConversions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A set of chars as a table, so each test is one load.
struct ByteSet
{
    bool mHas[256] = {};
    bool mEmpty = true;

    explicit ByteSet(const CCharSet& inSet)
    {
        inSet.ForEach([this](auto* node) { Add(node->mKey); });
    }
    explicit ByteSet(const char* inChars)
    {
        // A null list gives the empty set. The NUL ends the list, so it cannot be a member by this
        // route.
        for (const char* p = inChars ? inChars : ""; *p; ++p)
            Add(*p);
    }
    void Add(char c)
    {
        // The cast keeps bytes from 0x80 up inside the table: as a signed char, 0xE9 would index
        // at -23.
        mHas[static_cast<unsigned char>(c)] = true;
        mEmpty = false;
    }
    bool operator()(char c) const { return mHas[static_cast<unsigned char>(c)]; }
};

std::size_t SafeLength(const char* inText)
{
    return inText ? std::strlen(inText) : 0;
}

// Finds of one pattern from offsets that never go back, over a text whose part
// from the last offset on stays as it is: a walk over the text reads it once.
class ForwardFind
{
public:
    // Holds the pointers it is given, so the text must not move while a finder is in use; it may
    // change only below the next offset asked for. The no-case finder is set up once and shared by
    // all calls.
    ForwardFind(const char* inText, SInt64 inLength, const char* inPattern, SInt64 inPatternLength,
                bool inIgnoreCase)
        : mText(inText), mLength(inLength), mPattern(inPattern), mPatternLength(inPatternLength),
          mIgnoreCase(inIgnoreCase),
          mNoCase(inText, std::size_t(inLength), inPattern, std::size_t(inPatternLength))
    {
    }
    // The offset of the first occurrence at or after inFrom, or -1.
    SInt64 From(SInt64 inFrom)
    {
        if (!mText || !mPattern || mPatternLength <= 0 || inFrom > mLength)
            return -1;
        const void* hit = mIgnoreCase ? mNoCase.Find(std::size_t(inFrom))
                                      : memmem(mText + inFrom, std::size_t(mLength - inFrom), mPattern,
                                               std::size_t(mPatternLength));
        return hit ? static_cast<const char*>(hit) - mText : -1;
    }

private:
    const char* mText;
    SInt64 mLength;
    const char* mPattern;
    SInt64 mPatternLength;
    bool mIgnoreCase;
    CNoCaseFinder mNoCase;
};
} // namespace

// ---------------------------------------------------------------- finds

SInt64 CTextBuffer::FindBytes(const char* inPattern, SInt64 inLength, SInt64 inFrom, bool inIgnoreCase) const
{
    if (!mText || !inPattern || inLength <= 0)
        return -1;
    if (inFrom < 0)
        inFrom = 0;
    // The room left is found by subtraction once inFrom is known to be within the text, so a huge
    // offset or length cannot overflow a sum.
    if (inFrom > mLength || inLength > mLength - inFrom)
        return -1;
    const char* start = mText + inFrom;
    const std::size_t size = std::size_t(mLength - inFrom);
    // Needs the leading ::, as the plain name would mean this class's own FindNoCase.
    const void* hit = inIgnoreCase ? ::FindNoCase(start, size, inPattern, std::size_t(inLength))
                                   : memmem(start, size, inPattern, std::size_t(inLength));
    // Offsets count from the start of the text, not from inFrom: "bc" in "abcabc" from 2 gives 4.
    return hit ? static_cast<const char*>(hit) - mText : -1;
}

SInt64 CTextBuffer::Find(const char* inPattern, SInt64 inFrom) const
{
    // A null or empty pattern has length 0, which FindBytes answers with -1, so it is not found
    // anywhere.
    return FindBytes(inPattern, SInt64(SafeLength(inPattern)), inFrom, false);
}

SInt64 CTextBuffer::FindNoCase(const char* inPattern, SInt64 inFrom) const
{
    return FindBytes(inPattern, SInt64(SafeLength(inPattern)), inFrom, true);
}

const char* CTextBuffer::FindNoCase(const char* inText, const char* inPattern)
{
    return ::FindNoCase(inText, inPattern);
}

int CTextBuffer::CompareNoCase(const char* inA, const char* inB, std::size_t inCount)
{
    return ::CompareNoCase(inA, inB, inCount);
}

namespace
{
bool SameBytes(const char* inA, const char* inB, SInt64 inCount, bool inIgnoreCase)
{
    // Folds ASCII letters only; other bytes must be equal. The caller makes sure both sides hold
    // inCount bytes.
    if (inIgnoreCase)
    {
        for (SInt64 i = 0; i < inCount; ++i)
            if (AsciiToUpper(inA[i]) != AsciiToUpper(inB[i]))
                return false;
        return true;
    }
    return std::memcmp(inA, inB, std::size_t(inCount)) == 0;
}
} // namespace

bool CTextBuffer::BeginsWith(const char* inText) const
{
    // The length test comes before the compare, which would otherwise read past a shorter text. An
    // empty prefix matches any text that is not null; a null prefix matches none.
    const SInt64 n = SInt64(SafeLength(inText));
    return mText && inText && n <= mLength && SameBytes(mText, inText, n, false);
}

bool CTextBuffer::BeginsWith(const CTextBuffer& other) const
{
    return mText && other.mLength <= mLength && SameBytes(mText, other.Text(), other.mLength, false);
}

bool CTextBuffer::BeginsWithNoCase(const char* inText) const
{
    const SInt64 n = SInt64(SafeLength(inText));
    return mText && inText && n <= mLength && SameBytes(mText, inText, n, true);
}

bool CTextBuffer::BeginsWithNoCase(const CTextBuffer& other) const
{
    return mText && other.mLength <= mLength && SameBytes(mText, other.Text(), other.mLength, true);
}

bool CTextBuffer::EndsWith(const char* inText) const
{
    const SInt64 n = SInt64(SafeLength(inText));
    // The compare starts n bytes before the end: ".html" in "index.html" starts at 10 - 5 = 5.
    return mText && inText && n <= mLength && SameBytes(mText + mLength - n, inText, n, false);
}

bool CTextBuffer::EndsWith(const CTextBuffer& other) const
{
    return mText && other.mLength <= mLength &&
           SameBytes(mText + mLength - other.mLength, other.Text(), other.mLength, false);
}

bool CTextBuffer::EndsWithNoCase(const char* inText) const
{
    const SInt64 n = SInt64(SafeLength(inText));
    return mText && inText && n <= mLength && SameBytes(mText + mLength - n, inText, n, true);
}

bool CTextBuffer::EndsWithNoCase(const CTextBuffer& other) const
{
    return mText && other.mLength <= mLength &&
           SameBytes(mText + mLength - other.mLength, other.Text(), other.mLength, true);
}

bool CTextBuffer::IsHTML() const
{
    return FindNoCase("<HTML") >= 0 || FindNoCase("<!DOCTYPE HTML") >= 0;
}

bool CTextBuffer::IsInsideTag(SInt64 inIndex) const
{
    if (!mText || inIndex < 0 || inIndex >= mLength)
        return false;
    const char here = mText[inIndex];
    // A bracket itself is not inside a tag. IsHTML comes last because it can scan the whole text.
    if (here == '<' || here == '>' || !IsHTML())
        return false;
    // Inside means that the nearest bracket on the left is '<' and the nearest on the right is
    // '>'. In "<HTML><b>x" index 7 ('b') has '<' at 6 and '>' at 8; index 9 ('x') meets '>' on its
    // left.
    SInt64 left = inIndex - 1;
    while (left >= 0 && mText[left] != '<' && mText[left] != '>')
        --left;
    if (left < 0 || mText[left] != '<')
        return false;
    SInt64 right = inIndex + 1;
    while (right < mLength && mText[right] != '<' && mText[right] != '>')
        ++right;
    return right < mLength && mText[right] == '>';
}

// ---------------------------------------------------------------- whole words

namespace
{
// The whole-word rules on a text of known length; the char at inLength is the NUL.
bool WholeWordAt(const char* inText, SInt64 inTextLength, const ByteSet& inSeparators, SInt64 inIndex,
                 SInt64 inLength)
{
    const SInt64 end = inIndex + inLength;
    if (inIndex < 0 || inLength < 0 || end > inTextLength)
        return false;
    // A word may not contain a separator, so a pattern with a space in it fails when the space is
    // in the set.
    if (!inSeparators.mEmpty)
        for (SInt64 i = inIndex; i < end; ++i)
            if (inSeparators(inText[i]))
                return false;
    // At the start of the text only the next char counts, and it must not be an ASCII letter or
    // digit; the separators are not asked. A word that is the whole text passes, as inText[end] is
    // then the NUL.
    if (inIndex == 0)
        return !IsAsciiAlnum(inText[end]);
    // Later words need a separator in front, and one behind unless they end the text. With " ," as
    // the set, "dog" in "cat, dog" has ' ' at 4 and ends at 8, the length. With an empty set no
    // word after index 0 can pass.
    if (end == inTextLength)
        return inSeparators(inText[inIndex - 1]);
    return inSeparators(inText[inIndex - 1]) && inSeparators(inText[end]);
}
} // namespace

bool CTextBuffer::IsWholeWordAt(const CCharSet& inSeparators, SInt64 inIndex, SInt64 inLength) const
{
    return mText && WholeWordAt(mText, mLength, ByteSet(inSeparators), inIndex, inLength);
}

SInt64 CTextBuffer::FindWholeWordFrom(const CCharSet& inSeparators, SInt64 inFrom, const char* inPattern,
                                      bool inIgnoreCase) const
{
    const SInt64 n = SInt64(SafeLength(inPattern));
    if (!mText || n == 0)
        return -1;
    const ByteSet separators(inSeparators);
    // A rejected occurrence is stepped over as a whole, so the candidates do not overlap.
    for (SInt64 at = FindBytes(inPattern, n, inFrom, inIgnoreCase); at >= 0;
         at = FindBytes(inPattern, n, at + n, inIgnoreCase))
        if (WholeWordAt(mText, mLength, separators, at, n))
            return at;
    return -1;
}

SInt64 CTextBuffer::FindWholeWord(const CCharSet& inSeparators, SInt64 inFrom, const char* inPattern) const
{
    return FindWholeWordFrom(inSeparators, inFrom, inPattern, false);
}

SInt64 CTextBuffer::FindWholeWordNoCase(const CCharSet& inSeparators, SInt64 inFrom,
                                        const char* inPattern) const
{
    return FindWholeWordFrom(inSeparators, inFrom, inPattern, true);
}

// ---------------------------------------------------------------- marker spans

bool CTextBuffer::Locate(const char* inStart, const char* inEnd, bool inIgnoreCase, Span& outSpan) const
{
    const SInt64 startLength = SInt64(SafeLength(inStart)), endLength = SInt64(SafeLength(inEnd));
    const SInt64 begin = FindBytes(inStart, startLength, 0, inIgnoreCase);
    if (begin < 0 || endLength == 0)
        return false;
    // The end is looked for behind the start marker, so both markers may be the same text. For
    // "<b>" and "</b>" in "x<b>hi</b>" the span is {1, 4, 6, 10}: outer begin, inner begin, inner
    // end, outer end.
    const SInt64 end = FindBytes(inEnd, endLength, begin + startLength, inIgnoreCase);
    if (end < 0)
        return false;
    outSpan = {begin, begin + startLength, end, end + endLength};
    return true;
}

bool CTextBuffer::DeliverRange(bool inFound, SInt64 inBegin, SInt64 inEnd, CTextBuffer& outText) const
{
    // This function is const, yet outText may be the same buffer. The temporary string lives until
    // AssignBytes has returned, so its data outlasts the overwriting.
    if (&outText == this)
    {
        // Delivering into itself: the range is taken before the text is replaced.
        if (inFound)
            outText.AssignBytes(std::string(mText + inBegin, std::size_t(inEnd - inBegin)).data(),
                                inEnd - inBegin);
        else
            outText.Clear();
        return inFound;
    }
    outText.Clear();
    if (inFound)
        outText.AssignBytes(mText + inBegin, inEnd - inBegin);
    return inFound;
}

bool CTextBuffer::GetBetween(const char* inStart, const char* inEnd, CTextBuffer& outText) const
{
    Span span;
    // When nothing is found, DeliverRange ignores the offsets and empties outText. Case is ignored
    // here; GetBetweenExact differs only in that.
    const bool found = Locate(inStart, inEnd, true, span);
    return DeliverRange(found, span.mInnerBegin, span.mInnerEnd, outText);
}

bool CTextBuffer::GetBetweenExact(const char* inStart, const char* inEnd, CTextBuffer& outText) const
{
    Span span;
    const bool found = Locate(inStart, inEnd, false, span);
    return DeliverRange(found, span.mInnerBegin, span.mInnerEnd, outText);
}

bool CTextBuffer::GetSpan(const char* inStart, const char* inEnd, CTextBuffer& outText) const
{
    const SInt64 startLength = SInt64(SafeLength(inStart)), endLength = SInt64(SafeLength(inEnd));
    const SInt64 begin = FindBytes(inStart, startLength, 0, true);
    // The end is searched from the start marker's first char, not from behind it as in Locate.
    // With "<td>" and "d" in "<td>", begin is 0 and end is 2; the end marker stops at 3 and the
    // start marker at 4, so the span ends at 4.
    const SInt64 end = begin < 0 ? -1 : FindBytes(inEnd, endLength, begin, true);
    const bool found = end >= 0;
    // The end marker may begin inside the start marker; the span still covers both.
    return DeliverRange(found, begin, found ? std::max(end + endLength, begin + startLength) : begin,
                        outText);
}

// The shared step of the marker edits: locate the span, deliver its inner text when
// asked, then replace the whole span or only its inner text (null: nothing to insert).
bool CTextBuffer::EditSpan(const char* inStart, const char* inEnd, bool inIgnoreCase, bool inInnerOnly,
                           const char* inText, CTextBuffer* outText)
{
    Span span;
    const bool found = Locate(inStart, inEnd, inIgnoreCase, span);
    if (outText)
    {
        // Delivered before the edit, while the offsets still fit the text. outText is emptied when
        // nothing was found, and inText must lie outside it, since inText is read afterwards.
        DeliverRange(found, span.mInnerBegin, span.mInnerEnd, *outText);
        // The buffer now holds the inner text alone, so the span's offsets no longer apply and no
        // edit follows.
        if (outText == this)
            return found;
    }
    if (!found)
        return false;
    // With "[" and "]" in "a[b]c", removing the whole span leaves "ac" and removing the inner text
    // leaves "a[]c".
    const SInt64 begin = inInnerOnly ? span.mInnerBegin : span.mBegin;
    const SInt64 end = inInnerOnly ? span.mInnerEnd : span.mEnd;
    ReplaceBytes(begin, end - begin, inText, SInt64(SafeLength(inText)));
    return true;
}

bool CTextBuffer::CutBetween(const char* inStart, const char* inEnd, CTextBuffer& outText)
{
    // The two flags are ignore case, then inner text only; the functions below differ in these and
    // in what they insert or deliver.
    return EditSpan(inStart, inEnd, true, false, nullptr, &outText);
}

bool CTextBuffer::CutBetweenExact(const char* inStart, const char* inEnd, CTextBuffer& outText)
{
    return EditSpan(inStart, inEnd, false, false, nullptr, &outText);
}

bool CTextBuffer::CutInside(const char* inStart, const char* inEnd, CTextBuffer& outText)
{
    return EditSpan(inStart, inEnd, true, true, nullptr, &outText);
}

bool CTextBuffer::CutAndReplaceExact(const char* inStart, const char* inEnd, const char* inText,
                                     CTextBuffer& outText)
{
    return EditSpan(inStart, inEnd, false, false, inText, &outText);
}

bool CTextBuffer::DeleteSpan(const char* inStart, const char* inEnd)
{
    return EditSpan(inStart, inEnd, true, false, nullptr, nullptr);
}

bool CTextBuffer::DeleteSpanExact(const char* inStart, const char* inEnd)
{
    return EditSpan(inStart, inEnd, false, false, nullptr, nullptr);
}

bool CTextBuffer::DeleteInside(const char* inStart, const char* inEnd)
{
    return EditSpan(inStart, inEnd, true, true, nullptr, nullptr);
}

bool CTextBuffer::DeleteBetweenExact(const char* inStart, const char* inEnd)
{
    return EditSpan(inStart, inEnd, false, true, nullptr, nullptr);
}

bool CTextBuffer::ReplaceSpan(const char* inStart, const char* inEnd, const char* inText)
{
    return EditSpan(inStart, inEnd, true, false, inText, nullptr);
}

bool CTextBuffer::ReplaceSpanExact(const char* inStart, const char* inEnd, const char* inText)
{
    return EditSpan(inStart, inEnd, false, false, inText, nullptr);
}

bool CTextBuffer::ReplaceBetween(const char* inStart, const char* inEnd, const char* inText)
{
    return EditSpan(inStart, inEnd, true, true, inText, nullptr);
}

bool CTextBuffer::ReplaceBetweenExact(const char* inStart, const char* inEnd, const char* inText)
{
    // A null text is refused here; in ReplaceBetween it removes the inner text.
    return inText && EditSpan(inStart, inEnd, false, true, inText, nullptr);
}

void CTextBuffer::DeleteAllSpans(const char* inStart, const char* inEnd)
{
    CutAllSpansWith(inStart, inEnd, nullptr, nullptr);
}

// The text is compacted in place: what is kept so far lies in [0, write), what is
// still to be read in [read, length), and write never passes read, since every
// span cut is longer than nothing. Cutting "from the beginning" each time only
// ever meets the kept text where a start marker is joined together across the
// place of the span just cut: its first chars end the kept text and the rest
// begins the unread text, so only the last startLength - 1 kept chars are probed.
SInt64 CTextBuffer::CutAllSpansWith(const char* inStart, const char* inEnd, SpanVisit inVisit,
                                    void* inContext)
{
    const SInt64 startLength = SInt64(SafeLength(inStart)), endLength = SInt64(SafeLength(inEnd));
    if (!mText || startLength == 0 || endLength == 0)
        return 0;
    SInt64 write = 0, read = 0, count = 0;
    std::string probe;
    // Both finders ignore case and live through the loop. That works because only bytes below read
    // are rewritten, so what they have yet to search stays in place.
    ForwardFind starts(mText, mLength, inStart, startLength, true);
    ForwardFind ends(mText, mLength, inEnd, endLength, true);
    for (;;)
    {
        SInt64 keep = write; // the kept length once this span is cut
        SInt64 innerBegin = -1;
        // A one-char start marker gives a tail of 0, since it cannot be split across a cut.
        const SInt64 tail = std::min(write, startLength - 1);
        if (tail > 0)
        {
            probe.assign(mText + write - tail, std::size_t(tail));
            // Each side gives fewer chars than the marker has, so a hit must take some from both.
            probe.append(mText + read, std::size_t(std::min(startLength - 1, mLength - read)));
            const char* hit = ::FindNoCase(probe.data(), probe.size(), inStart, std::size_t(startLength));
            if (hit && hit - probe.data() < tail)
            {
                const SInt64 at = hit - probe.data();
                // Trace "<<b>x</b>b>y</b>z" with "<b>" and "</b>". The first cut keeps "<" (write
                // 1) and leaves read at 9. The probe is "<" and "b>", a hit at 0, so keep is 1 - 1
                // + 0 = 0 and innerBegin is 9 + 3 - 1 = 11, the 'y'. The second cut leaves "z".
                keep = write - tail + at;
                innerBegin = read + startLength - (tail - at);
            }
        }
        if (innerBegin < 0)
        {
            // No joined marker, so the next one lies wholly in the unread part and all before it
            // is kept.
            const SInt64 begin = starts.From(read);
            if (begin < 0)
                break;
            innerBegin = begin + startLength;
            keep = write + (begin - read);
        }
        const SInt64 innerEnd = ends.From(innerBegin);
        // A start with no end is not cut: write and read are unchanged, so it stays with the
        // unread rest.
        if (innerEnd < 0)
            break;
        // The kept chars before the span move down; they lie below the span, so
        // the views handed to the visit stay intact.
        if (keep > write)
            std::memmove(mText + write, mText + read, std::size_t(keep - write));
        write = keep;
        read = innerEnd + endLength;
        ++count;
        // The visit gets the inner text and all from the end marker on, as views that later moves
        // may overwrite, so it must not hold on to them. False stops after this cut, which is
        // counted.
        if (inVisit &&
            !inVisit(inContext, std::string_view(mText + innerBegin, std::size_t(innerEnd - innerBegin)),
                     std::string_view(mText + innerEnd, std::size_t(mLength - innerEnd))))
            break;
    }
    if (count > 0)
    {
        // The unread rest and the NUL follow the kept text.
        std::memmove(mText + write, mText + read, std::size_t(mLength - read) + 1);
        mLength = write + (mLength - read);
    }
    return count;
}

void CTextBuffer::DeleteSpansWithin(const char* inInnerStart, const char* inInnerEnd,
                                    const char* inOuterStart, const char* inOuterEnd)
{
    // The cleaned text goes back between the same outer markers it was taken from.
    Span outer;
    if (!Locate(inOuterStart, inOuterEnd, false, outer))
        return;
    // Working on a copy keeps the inner search from running past the outer end marker. The outer
    // markers are matched exactly, the inner ones without regard to case.
    CTextBuffer inner;
    inner.AssignBytes(mText + outer.mInnerBegin, outer.mInnerEnd - outer.mInnerBegin);
    inner.DeleteAllSpans(inInnerStart, inInnerEnd);
    ReplaceBytes(outer.mInnerBegin, outer.mInnerEnd - outer.mInnerBegin, inner.mText, inner.mLength);
}

// ---------------------------------------------------------------- replacing

// Replaces every occurrence in one pass over the text. A replacement no longer than
// the pattern is written in place, front to back. A longer one first notes where the
// occurrences are, grows the storage once (by whole steps) and then moves the text
// back to front, so no byte is copied twice and no second buffer is touched.
SInt64 CTextBuffer::ReplaceEvery(const char* inPattern, std::size_t inPatternLength, const char* inText,
                                 std::size_t inTextLength, bool inIgnoreCase)
{
    // A null replacement does nothing, while an empty one deletes each occurrence.
    if (!mText || !inText || !inPattern || inPatternLength == 0)
        return 0;
    ForwardFind finds(mText, mLength, inPattern, SInt64(inPatternLength), inIgnoreCase);
    SInt64 at = finds.From(0);
    if (at < 0)
        return 0;
    std::string own;
    // A replacement taken from this buffer's own storage would be overwritten or moved while in
    // use, so it is copied first.
    if (inText >= mText && inText <= mText + mCapacity)
        inText = own.assign(inText, inTextLength).data();
    const SInt64 patternLength = SInt64(inPatternLength), textLength = SInt64(inTextLength);
    if (textLength <= patternLength)
    {
        SInt64 count = 0;
        // Trace "aXXbXXc" with "XX" to "-": '-' goes to 1, 'b' from 3 to 2, '-' to 3, and the tail
        // 'c' with its NUL from 6 to 4, giving "a-b-c", length 5. out stays at or below read, so
        // the text still to be searched is intact.
        char* out = mText + at;
        SInt64 read = at;
        while (at >= 0)
        {
            if (at > read)
            {
                std::memmove(out, mText + read, std::size_t(at - read));
                out += at - read;
            }
            std::memcpy(out, inText, std::size_t(textLength));
            out += textLength;
            read = at + patternLength;
            ++count;
            at = finds.From(read);
        }
        std::memmove(out, mText + read, std::size_t(mLength - read) + 1);
        mLength = (out - mText) + (mLength - read);
        return count;
    }
    std::vector<SInt64> found;
    // All offsets are collected before MakeRoom, which may move the storage the finder points to.
    // Occurrences do not overlap: "aa" is found once in "aaa".
    for (; at >= 0; at = finds.From(at + patternLength))
        found.push_back(at);
    const SInt64 count = SInt64(found.size());
    const SInt64 length = mLength + count * (textLength - patternLength);
    // If there is no room the text is left as it was and the count is 0.
    if (!MakeRoom(length - mLength))
        return 0;
    // Back to front: each tail moves once to its final place.
    SInt64 readEnd = mLength + 1, writeEnd = length + 1; // the NUL moves with the last tail
    // Trace "a-b" with "-" to "XYZ": the length goes from 3 to 5. The tail, 'b' and the NUL, moves
    // from 2 to 4, writeEnd drops from 6 to 1, and "XYZ" fills 1 to 3. The text before the first
    // occurrence does not move.
    for (SInt64 i = count - 1; i >= 0; --i)
    {
        const SInt64 tail = found[std::size_t(i)] + patternLength;
        const SInt64 tailLength = readEnd - tail;
        std::memmove(mText + writeEnd - tailLength, mText + tail, std::size_t(tailLength));
        writeEnd -= tailLength + textLength;
        std::memcpy(mText + writeEnd, inText, std::size_t(textLength));
        readEnd = found[std::size_t(i)];
    }
    mLength = length;
    return count;
}

SInt64 CTextBuffer::ReplaceAll(const char* inPattern, const char* inText)
{
    return ReplaceEvery(inPattern, SafeLength(inPattern), inText, SafeLength(inText), false);
}

SInt64 CTextBuffer::ReplaceAllNoCase(const char* inPattern, const char* inText)
{
    return ReplaceEvery(inPattern, SafeLength(inPattern), inText, SafeLength(inText), true);
}

bool CTextBuffer::ReplaceFirstBytes(SInt64 inFrom, const char* inPattern, SInt64 inPatternLength,
                                    const char* inText, SInt64 inTextLength, bool inIgnoreCase)
{
    if (!inText)
        return false;
    const SInt64 at = FindBytes(inPattern, inPatternLength, inFrom, inIgnoreCase);
    if (at < 0)
        return false;
    ReplaceBytes(at, inPatternLength, inText, inTextLength);
    return true;
}

bool CTextBuffer::ReplaceFirst(SInt64 inFrom, const char* inPattern, const char* inText)
{
    return ReplaceFirstBytes(inFrom, inPattern, SInt64(SafeLength(inPattern)), inText,
                             SInt64(SafeLength(inText)), false);
}

bool CTextBuffer::ReplaceFirst(SInt64 inFrom, const CTextBuffer& inPattern, const CTextBuffer& inText)
{
    // Lengths come from the buffers, so NUL bytes in the pattern or the text take part.
    return ReplaceFirstBytes(inFrom, inPattern.mText, inPattern.mLength, inText.mText, inText.mLength, false);
}

bool CTextBuffer::ReplaceFirstNoCase(SInt64 inFrom, const char* inPattern, const char* inText)
{
    return ReplaceFirstBytes(inFrom, inPattern, SInt64(SafeLength(inPattern)), inText,
                             SInt64(SafeLength(inText)), true);
}

bool CTextBuffer::ReplaceFirstNoCase(SInt64 inFrom, const CTextBuffer& inPattern, const CTextBuffer& inText)
{
    return ReplaceFirstBytes(inFrom, inPattern.mText, inPattern.mLength, inText.mText, inText.mLength, true);
}

CTextBuffer& CTextBuffer::ReplaceChar(char inFrom, char inTo)
{
    if (!mText || inFrom == inTo)
        return *this;
    for (char* p = mText; (p = static_cast<char*>(std::memchr(p, inFrom, std::size_t(mText + mLength - p))));)
        *p++ = inTo;
    return *this;
}

void CTextBuffer::ReplaceCharsIn(const bool (&inSet)[256], char inTo)
{
    if (!mText)
        return;
    // Rebuilt and reassigned, like every whole-text rewrite.
    std::string text(mText, std::size_t(mLength));
    for (char& c : text)
        if (inSet[static_cast<unsigned char>(c)])
            c = inTo;
    ReplaceStorageWith(text.data(), SInt64(text.size()));
    mName.Assign("");
}

CTextBuffer& CTextBuffer::ReplaceChars(const char* inSet, char inTo)
{
    ReplaceCharsIn(ByteSet(inSet).mHas, inTo);
    return *this;
}

CTextBuffer& CTextBuffer::ReplaceChars(const CCharSet& inSet, char inTo)
{
    ReplaceCharsIn(ByteSet(inSet).mHas, inTo);
    return *this;
}

CTextBuffer& CTextBuffer::DeleteChars(const char* inSet)
{
    if (!mText)
        return *this;
    const ByteSet set(inSet);
    std::string text;
    text.reserve(std::size_t(mLength));
    for (SInt64 i = 0; i < mLength; ++i)
        if (!set(mText[i]))
            text.push_back(mText[i]);
    ReplaceStorageWith(text.data(), SInt64(text.size()));
    mName.Assign("");
    return *this;
}

SInt64 CTextBuffer::ReplaceWholeWordsWith(const CCharSet& inSeparators, const char* inPattern,
                                          const char* inText, bool inIgnoreCase)
{
    const SInt64 n = SInt64(SafeLength(inPattern));
    if (!mText || !inText || n == 0)
        return 0;
    const std::string text(inText); // may be a part of this text
    const SInt64 textLength = SInt64(text.size());
    SInt64 count = 0;
    // The search goes on behind the inserted text, so a replacement that holds the pattern is not
    // found again: "cat" to "<B>cat</B>" at 0 resumes at 10. inPattern is read anew on each
    // search, so it has to lie outside this text.
    for (SInt64 at = FindWholeWordFrom(inSeparators, 0, inPattern, inIgnoreCase); at >= 0;
         at = FindWholeWordFrom(inSeparators, at + textLength, inPattern, inIgnoreCase))
    {
        ReplaceBytes(at, n, text.data(), textLength);
        ++count;
    }
    return count;
}

SInt64 CTextBuffer::ReplaceWholeWords(const CCharSet& inSeparators, const char* inPattern, const char* inText)
{
    return ReplaceWholeWordsWith(inSeparators, inPattern, inText, false);
}

SInt64 CTextBuffer::ReplaceWholeWordsNoCase(const CCharSet& inSeparators, const char* inPattern,
                                            const char* inText)
{
    return ReplaceWholeWordsWith(inSeparators, inPattern, inText, true);
}

namespace
{
std::string Bold(const char* inPattern)
{
    return std::string("<B>") + (inPattern ? inPattern : "") + "</B>";
}
} // namespace

bool CTextBuffer::Embolden(const char* inPattern)
{
    return ReplaceFirst(inPattern, Bold(inPattern).c_str());
}

SInt64 CTextBuffer::EmboldenWholeWords(const CCharSet& inSeparators, const char* inPattern)
{
    return ReplaceWholeWords(inSeparators, inPattern, Bold(inPattern).c_str());
}

SInt64 CTextBuffer::EmboldenWholeWordsNoCase(const CCharSet& inSeparators, const char* inPattern)
{
    // The inserted word is spelt as in inPattern: with "cat", a "Cat" in the text becomes
    // "<B>cat</B>".
    return ReplaceWholeWordsNoCase(inSeparators, inPattern, Bold(inPattern).c_str());
}

// ---------------------------------------------------------------- configuration entries

CTextBuffer& CTextBuffer::WriteEntry(const char* inName, const char* inValue)
{
    // LocateEntry finds this form when its key marker is the name with the space. Reading stops at
    // the first terminator, so a value must not contain one.
    Append(inName);
    AppendChar(' ');
    Append(inValue);
    return Append(kEntryTerminator);
}

CTextBuffer& CTextBuffer::WriteEntry(const char* inName, const CTextBuffer& inValue)
{
    Append(inName);
    AppendChar(' ');
    Append(inValue);
    return Append(kEntryTerminator);
}

CTextBuffer& CTextBuffer::WriteNumberEntry(const char* inName, SInt32 inValue)
{
    char digits[32];
    FormatInteger(digits, sizeof digits, inValue);
    return WriteEntry(inName, digits);
}

namespace
{
void AppendJoined(CTextBuffer& ioText, CFixedStringList& inList)
{
    // Commas go between items only and an empty list adds nothing. ReadListEntry splits at each
    // comma, so an item holding one would come back as two.
    bool first = true;
    inList.Walk(
        [&](CFixedString256& item)
        {
            if (!first)
                ioText.AppendChar(',');
            first = false;
            ioText.Append(item.c_str());
        });
}
} // namespace

CTextBuffer& CTextBuffer::WriteListEntry(const char* inName, CFixedStringList& inList)
{
    Append(inName);
    AppendChar(' ');
    AppendJoined(*this, inList);
    return Append(kEntryTerminator);
}

CTextBuffer& CTextBuffer::PrintEntry(const char* inName, const char* inValue)
{
    Append("\t\t");
    Append(inName);
    Append(" : ");
    Append(inValue);
    return Append("\r\r");
}

CTextBuffer& CTextBuffer::PrintEntry(const char* inName, const CTextBuffer& inValue)
{
    Append("\t\t");
    Append(inName);
    Append(" : ");
    Append(inValue);
    return Append("\r\r");
}

CTextBuffer& CTextBuffer::PrintNumberEntry(const char* inName, SInt32 inValue)
{
    char digits[32];
    FormatInteger(digits, sizeof digits, inValue);
    return PrintEntry(inName, digits);
}

CTextBuffer& CTextBuffer::PrintListEntry(const char* inName, CFixedStringList& inList)
{
    Append("\t\t");
    Append(inName);
    Append(" : ");
    AppendJoined(*this, inList);
    return Append("\r\r");
}

// An entry starts the text or follows a terminator; the key marker is compared
// exactly there, so "extension " never matches inside "alwaysUseExtension ".
bool CTextBuffer::LocateEntry(const char* inKeyMarker, const char* inTerminator, Span& outSpan) const
{
    const SInt64 keyLength = SInt64(SafeLength(inKeyMarker)), endLength = SInt64(SafeLength(inTerminator));
    if (!mText || keyLength == 0 || endLength == 0)
        return false;
    // Steps by one char, as a rejected match may overlap the real entry.
    for (SInt64 at = FindBytes(inKeyMarker, keyLength, 0, false); at >= 0;
         at = FindBytes(inKeyMarker, keyLength, at + 1, false))
    {
        // The test at < endLength keeps the compare from reading before the text. With "b " and
        // "|" in "a 1|b 2|", the match at 4 has '|' at 3, and the span is {4, 6, 7, 8}.
        if (at != 0 &&
            (at < endLength || std::memcmp(mText + at - endLength, inTerminator, std::size_t(endLength))))
            continue;
        const SInt64 end = FindBytes(inTerminator, endLength, at + keyLength, false);
        // No later entry can help: its terminator would have been found by this search too.
        if (end < 0)
            return false;
        outSpan = {at, at + keyLength, end, end + endLength};
        return true;
    }
    return false;
}

bool CTextBuffer::ReadEntry(const char* inKeyMarker, const char* inTerminator, CTextBuffer& outValue)
{
    Span span;
    const bool found = LocateEntry(inKeyMarker, inTerminator, span);
    DeliverRange(found, span.mInnerBegin, span.mInnerEnd, outValue);
    // Reading uses the entry up: it is removed with its terminator, so a second read finds the
    // next one of the same name. When outValue is this buffer, the text is already just the value
    // and the offsets are void.
    if (found && &outValue != this)
        RemoveBytes(span.mBegin, span.mEnd - span.mBegin);
    return found;
}

bool CTextBuffer::ReadListEntry(const char* inKeyMarker, const char* inTerminator, CFixedStringList& ioList)
{
    Span span;
    // With no entry the list stays as it was; with one, its old items are dropped, even when the
    // value is empty.
    if (!LocateEntry(inKeyMarker, inTerminator, span))
        return false;
    // Copied out first, because RemoveBytes overwrites that part of the text.
    const std::string value(mText + span.mInnerBegin, std::size_t(span.mInnerEnd - span.mInnerBegin));
    RemoveBytes(span.mBegin, span.mEnd - span.mBegin);
    ioList.Clear();
    // Runs of commas count as one; empty items are skipped.
    std::size_t begin = 0;
    // For "a,,b" the items are [0, 1) and [3, 4); the empty one at 2 is passed over, and begin
    // ends at 5, past the size.
    while (begin < value.size())
    {
        std::size_t end = value.find(',', begin);
        if (end == std::string::npos)
            end = value.size();
        if (end > begin)
            ioList.Append(CFixedString256(std::string_view(value).substr(begin, end - begin)));
        begin = end + 1;
    }
    return true;
}
