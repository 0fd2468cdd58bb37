#include "StringExtensions.h"

#include "AppleScriptRunner.h"
#include "AsciiText.h"
#include "CTextBuffer.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <cstdio>
#include <limits>

std::size_t FindNoCaseFrom(std::string_view inText, std::string_view inPattern, std::size_t inFrom)
{
    if (inFrom > inText.size() || inPattern.size() > inText.size() - inFrom)
        return std::string_view::npos;
    const char* found =
        FindNoCase(inText.data() + inFrom, inText.size() - inFrom, inPattern.data(), inPattern.size());
    return found ? std::size_t(found - inText.data()) : std::string_view::npos;
}

namespace
{
// The offset of the last inPattern that ends at or before inEnd; npos when none.
std::size_t FindLastNoCaseBefore(std::string_view inText, std::string_view inPattern, std::size_t inEnd)
{
    if (inPattern.size() > inEnd)
        return std::string_view::npos;
    for (std::size_t at = inEnd - inPattern.size() + 1; at-- > 0;)
        if (CompareNoCase(inText.data() + at, inPattern.data(), inPattern.size()) == 0)
            return at;
    return std::string_view::npos;
}

bool StartsWithNoCase(std::string_view inText, std::size_t inAt, std::string_view inPattern)
{
    return BeginsWithNoCase(inText.substr(inAt), inPattern);
}

// Non-overlapping occurrences, left to right, ignoring case.
std::size_t CountNoCase(std::string_view inText, std::string_view inPattern)
{
    std::size_t count = 0;
    for (std::size_t at = FindNoCaseFrom(inText, inPattern); at != std::string_view::npos;
         at = FindNoCaseFrom(inText, inPattern, at + inPattern.size()))
        ++count;
    return count;
}

bool IsDecimalDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits of the base at ioAt into a value that stops growing past the
// largest code point; false when there is no digit.
bool ScanNumber(std::string_view inText, std::size_t& ioAt, bool inHex, std::int64_t& outValue)
{
    std::size_t at = ioAt;
    bool negative = false;
    if (!inHex && at < inText.size() && (inText[at] == '-' || inText[at] == '+'))
        negative = inText[at++] == '-';
    if (inHex && inText.size() - at >= 3 && inText[at] == '0' &&
        (inText[at + 1] == 'x' || inText[at + 1] == 'X') && IsHexDigit(inText[at + 2]))
        at += 2;
    const std::size_t first = at;
    std::int64_t value = 0;
    while (at < inText.size() && (inHex ? IsHexDigit(inText[at]) : IsDecimalDigitChar(inText[at])))
    {
        if (value <= 0x10FFFF)
            value = value * (inHex ? 16 : 10) + HexDigitValue(inText[at]);
        ++at;
    }
    if (at == first)
        return false;
    outValue = negative ? -value : value;
    ioAt = at;
    return true;
}

void AppendCodePoint(std::string& ioText, std::int64_t inValue)
{
    const bool valid = inValue > 0 && inValue <= 0x10FFFF && !(inValue >= 0xD800 && inValue <= 0xDFFF);
    AppendUTF8(ioText, valid ? char32_t(inValue) : kReplacementCharacter);
}

struct NamedEntity
{
    std::string_view mName;
    char mCharacter;
};
constexpr NamedEntity kNamedEntities[] = {
    {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'},
};

// NSString's intValue: white space, a sign and digits; 0 when there are none;
// held inside 32 bits.
SInt32 IntegerValue(std::string_view inText)
{
    std::size_t at = 0;
    while (at < inText.size() &&
           (inText[at] == ' ' || inText[at] == '\t' || inText[at] == '\n' || inText[at] == '\r'))
        ++at;
    bool negative = false;
    if (at < inText.size() && (inText[at] == '-' || inText[at] == '+'))
        negative = inText[at++] == '-';
    std::int64_t value = 0;
    for (; at < inText.size() && IsDecimalDigitChar(inText[at]); ++at)
        if (value <= std::numeric_limits<SInt32>::max())
            value = value * 10 + (inText[at] - '0');
    if (negative)
        value = -value;
    if (value > std::numeric_limits<SInt32>::max())
        return std::numeric_limits<SInt32>::max();
    if (value < std::numeric_limits<SInt32>::min())
        return std::numeric_limits<SInt32>::min();
    return SInt32(value);
}

std::string ReplaceOnce(std::string_view inText, std::size_t inAt, std::size_t inLength,
                        std::string_view inBy)
{
    std::string result;
    result.reserve(inText.size() - inLength + inBy.size());
    result.append(inText.substr(0, inAt));
    result.append(inBy);
    result.append(inText.substr(inAt + inLength));
    return result;
}

std::string CappedNotice(std::uint64_t inCount)
{
    return "The pattern gives " + std::to_string(inCount) + " URLs; only the first " +
           std::to_string(kMaxExpandedStrings) + " are listed.";
}

// Takes the strings of one expansion until its count or byte cap is reached, then
// refuses every further one, so the work stops there, and says so in the notice.
class ExpansionSink
{
public:
    explicit ExpansionSink(StringExpansion& outExpansion) : mOut(outExpansion) {}

    // False (and the string not taken) once a cap is reached.
    bool Add(std::string inText)
    {
        if (!Room(inText.size()))
            return false;
        mBytes += inText.size();
        mOut.mStrings.push_back(std::move(inText));
        return true;
    }
    // The text with inLength bytes at inAt replaced by inBy, checked against the
    // caps before it is made.
    bool Add(std::string_view inText, std::size_t inAt, std::size_t inLength, std::string_view inBy)
    {
        return Room(inText.size() - inLength + inBy.size()) && Add(ReplaceOnce(inText, inAt, inLength, inBy));
    }
    // Counts inBytes of intermediate texts against the same byte cap; false past it.
    bool Spend(std::size_t inBytes)
    {
        if (mWorkBytes + inBytes > kMaxExpandedBytes)
            return Capped("The pattern's URLs take more than " + std::to_string(kMaxExpandedBytes >> 20) +
                          " MB; only the first " + std::to_string(mOut.mStrings.size()) + " are listed.");
        mWorkBytes += inBytes;
        return true;
    }
    // Stops for a range known to give inCount strings, more than may be kept.
    void CapAtCount(std::uint64_t inCount) { mCountNotice = CappedNotice(inCount); }
    void Refuse(std::string inNotice)
    {
        mOut.mStrings.clear();
        mOut.mStatus = StringExpansion::Status::kRefused;
        mOut.mNotice = std::move(inNotice);
    }
    bool IsFull() const { return mOut.mStatus != StringExpansion::Status::kComplete; }

private:
    bool Room(std::size_t inBytes)
    {
        if (IsFull())
            return false;
        if (mOut.mStrings.size() == kMaxExpandedStrings)
            return Capped(!mCountNotice.empty()
                              ? mCountNotice
                              : "The pattern gives more than " + std::to_string(kMaxExpandedStrings) +
                                    " URLs; only the first " + std::to_string(kMaxExpandedStrings) +
                                    " are listed.");
        if (mBytes + inBytes > kMaxExpandedBytes)
            return Capped("The pattern's URLs take more than " + std::to_string(kMaxExpandedBytes >> 20) +
                          " MB; only the first " + std::to_string(mOut.mStrings.size()) + " are listed.");
        return true;
    }
    bool Capped(std::string inNotice)
    {
        mOut.mStatus = StringExpansion::Status::kCapped;
        mOut.mNotice = std::move(inNotice);
        return false;
    }

    StringExpansion& mOut;
    std::size_t mBytes = 0;     // of the strings kept
    std::size_t mWorkBytes = 0; // of the texts made on the way
    std::string mCountNotice;
};

// The first "{...}" list of a text: where its group stands and its items (views
// into the text). None when the text has no list; no items when the group is
// written more than once (ignoring case), since each copy would replace them all.
struct ListPattern
{
    std::size_t mAt = 0;
    std::size_t mGroupLength = 0;
    std::vector<std::string_view> mItems;
};

std::optional<ListPattern> FindList(std::string_view inText)
{
    const std::optional<std::string> inner = ExtractBetweenPattern(inText, "{", "}");
    if (!inner)
        return std::nullopt;
    ListPattern list;
    const std::string group = "{" + *inner + "}";
    if (CountNoCase(inText, group) != 1)
        return list;
    list.mAt = FindNoCaseFrom(inText, group);
    list.mGroupLength = group.size();
    const std::string_view items = inText.substr(list.mAt + 1, inner->size());
    for (std::size_t from = 0;;)
    {
        const std::size_t comma = items.find(',', from);
        list.mItems.push_back(
            items.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    return list;
}

// The strings of the text's first "[first-last:step]" range into the sink (the
// text alone when it has none). False when the sink takes no more: a cap was
// reached or the step was refused.
bool ExpandRangeInto(std::string_view inText, ExpansionSink& ioSink)
{
    const std::optional<std::string> inner = ExtractBetweenPattern(inText, "[", "]");
    if (!inner)
        return ioSink.Add(std::string(inText));
    const std::string group = "[" + *inner + "]";
    const std::optional<std::string> stepText = ExtractBetweenPattern(group, ":", "]");
    const std::int64_t step = stepText ? IntegerValue(*stepText) : 1;
    const std::optional<std::string> firstText = ExtractBetweenPattern(group, "[", "-");
    const std::optional<std::string> lastText = ExtractBetweenPattern(group, "-", stepText ? ":" : "]");
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (firstText && lastText)
    {
        first = IntegerValue(*firstText);
        last = IntegerValue(*lastText);
    }
    if (step < 1)
    {
        ioSink.Refuse("The step of the range " + group + " must be 1 or more.");
        return false;
    }
    if (first > last || CountNoCase(inText, group) != 1)
        return true;
    const std::uint64_t count = std::uint64_t((last - first) / step) + 1;
    if (count > kMaxExpandedStrings)
        ioSink.CapAtCount(count);
    const std::size_t at = FindNoCaseFrom(inText, group);
    for (std::uint64_t i = 0; i < count; ++i)
        if (!ioSink.Add(inText, at, group.size(), std::to_string(first + std::int64_t(i) * step)))
            return false;
    return true;
}
} // namespace

std::optional<std::string> StringWithFSRef(const FSRef* inRef)
{
    if (!inRef || !inRef->IsValid())
        return std::nullopt;
    return inRef->mPath;
}

bool GetFSRef(std::string_view inPath, FSRef& outRef)
{
    if (inPath.empty() || inPath.find('\0') != std::string_view::npos)
        return false;
    return FSPathMakeRef(inPath, outRef) == noErr;
}

std::string StringByDecodingHTMLEntities(std::string_view inText)
{
    if (inText.find('&') == std::string_view::npos)
        return std::string(inText);
    std::string result;
    result.reserve(inText.size() + inText.size() / 4);
    std::size_t at = 0;
    while (at < inText.size())
    {
        const std::size_t amp = inText.find('&', at);
        result.append(inText.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at));
        if (amp == std::string_view::npos)
            break;
        at = amp;
        bool named = false;
        for (const NamedEntity& entity : kNamedEntities)
            if (StartsWithNoCase(inText, at, entity.mName))
            {
                result.push_back(entity.mCharacter);
                at += entity.mName.size();
                named = true;
                break;
            }
        if (named)
            continue;
        if (StartsWithNoCase(inText, at, "&#"))
        {
            at += 2;
            const bool hex = at < inText.size() && (inText[at] == 'x' || inText[at] == 'X');
            if (hex)
                ++at;
            std::int64_t value = 0;
            if (ScanNumber(inText, at, hex, value))
            {
                AppendCodePoint(result, value);
                if (at < inText.size() && inText[at] == ';')
                    ++at;
                continue;
            }
            // Not a number: the text stays as written, up to the next blank, line end or ";".
            const std::size_t end = inText.find_first_of(" \t\n\r;", at);
            const std::string_view rest =
                inText.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
            result.append(hex ? std::string_view(inText.data() + at - 3, 3) : std::string_view("&#"));
            result.append(rest);
            std::fprintf(stderr, "Expected numeric character entity but got &#%s%.*s;\n", hex ? "x" : "",
                         int(rest.size()), rest.data());
            at += rest.size();
            continue;
        }
        result.push_back('&');
        ++at;
    }
    return result;
}

std::optional<std::string> ExtractBetweenPattern(std::string_view inText, std::string_view inStart,
                                                 std::string_view inEnd)
{
    const std::size_t start = FindNoCaseFrom(inText, inStart);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t inner = start + inStart.size();
    const std::size_t end = FindNoCaseFrom(inText, inEnd, inner);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(inText.substr(inner, end - inner));
}

std::optional<std::string> ReverseExtractBetweenPattern(std::string_view inText, std::string_view inStart,
                                                        std::string_view inEnd)
{
    const std::size_t end = FindNoCaseFrom(inText, inEnd);
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = FindLastNoCaseBefore(inText, inStart, end);
    if (start == std::string_view::npos)
        return std::nullopt;
    return std::string(inText.substr(start + inStart.size(), end - start - inStart.size()));
}

std::optional<std::string> RunScript(std::string_view inSource)
{
    CTextBuffer source;
    source.AssignBytes(inSource.data(), SInt64(inSource.size()));
    CTextBuffer result;
    if (RunAppleScript(source, result) != noErr)
        return std::nullopt;
    return ProgramTextToUTF8(result.View());
}

std::string CleanForFilename(std::string_view inText)
{
    std::string name(inText);
    for (char& c : name)
        if (c == '/' || c == ':' || c == '\0')
            c = '-';
    if (name == "." || name == "..")
        name.assign(name.size(), '-');
    return name;
}

std::optional<MacTime> DateFromInternetDateTimeString(std::string_view inText)
{
    const std::string text(inText.substr(0, inText.find('\0')));
    MacTime seconds = 0;
    if (!DateTextToSeconds(text.c_str(), seconds))
        return std::nullopt;
    return seconds;
}

StringExpansion ExpandStringList(std::string_view inText)
{
    StringExpansion expansion;
    ExpansionSink sink(expansion);
    const std::optional<ListPattern> list = FindList(inText);
    if (!list)
    {
        sink.Add(std::string(inText));
        return expansion;
    }
    // Last item first; a cap keeps the first strings of that order.
    for (auto it = list->mItems.rbegin(); it != list->mItems.rend(); ++it)
        if (!sink.Add(inText, list->mAt, list->mGroupLength, *it))
            break;
    return expansion;
}

StringExpansion ExpandNumericalRange(std::string_view inText)
{
    StringExpansion expansion;
    ExpansionSink sink(expansion);
    ExpandRangeInto(inText, sink);
    return expansion;
}

StringExpansion ExpandAll(std::string_view inText)
{
    StringExpansion all;
    ExpansionSink sink(all);
    const std::optional<ListPattern> list = FindList(inText);
    if (!list)
    {
        ExpandRangeInto(inText, sink);
        return all;
    }
    // Each item's text is made only when its turn comes, and counts against the
    // byte cap as well, so a huge list stops early instead of being built whole.
    for (const std::string_view item : list->mItems)
    {
        const std::string text = ReplaceOnce(inText, list->mAt, list->mGroupLength, item);
        if (!sink.Spend(text.size()) || !ExpandRangeInto(text, sink))
            break;
    }
    return all;
}
