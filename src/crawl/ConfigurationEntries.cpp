/*
 * Turns typed configuration values into entry text and back. Writing passes through a sink's text
 * form. The readers go through ReadText, except ReadList, which asks the buffer for its entry
 * directly; both build the same key marker. Because a read takes its entry out of the text, the
 * order of calls decides which of several equal keys a caller gets.
 */
#include "ConfigurationEntries.h"

#include "AsciiText.h"

#include <charconv>
#include <cstring>
#include <limits>

void CEntrySink::Number(const char* inKey, SInt64 inValue)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and the terminator fits behind it.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits - 1, inValue);
    *result.ptr = '\0';
    Entry(inKey, digits);
}

namespace config_entries
{
namespace
{
// The key marker of an entry: the key and one blank.
CFixedString256 Marker(const char* inKey)
{
    CFixedString256 marker(inKey);
    // The blank keeps a key from matching a longer one that begins with it: "Max " does not match
    // "MaxDepth 3".
    marker.AppendChar(' ');
    return marker;
}

template <std::size_t N>
bool ReadInto(CTextBuffer& ioText, const char* inKey, CFixedString<N>& outValue, bool& outTooLong)
{
    CTextBuffer value;
    const bool found = ReadText(ioText, inKey, value);
    // One place is kept for the terminator: with N = 256, a value of 255 characters fits and one
    // of 256 is too long.
    outTooLong = value.Length() > SInt64(N - 1);
    outValue.AssignBytes(value.Text(), std::size_t(value.Length()));
    return found;
}
} // namespace

SInt64 ParseNumber(std::string_view inValue)
{
    std::size_t at = 0;
    while (at < inValue.size() && IsWhiteSpace(inValue[at]))
        ++at;
    bool negative = false;
    if (at < inValue.size() && (inValue[at] == '+' || inValue[at] == '-'))
        negative = inValue[at++] == '-';
    constexpr SInt64 kMax = std::numeric_limits<SInt64>::max();
    SInt64 magnitude = 0;
    for (; at < inValue.size() && inValue[at] >= '0' && inValue[at] <= '9'; ++at)
    {
        const int digit = inValue[at] - '0';
        // Tests before multiplying, so nothing overflows. From 922337203685477580 a digit 7 still
        // gives exactly the maximum, while an 8 saturates; further digits then stay there.
        magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
    }
    return negative ? -magnitude : magnitude;
}

SInt32 ClampToSInt32(SInt64 inValue)
{
    constexpr SInt64 kLow = std::numeric_limits<SInt32>::min(), kHigh = std::numeric_limits<SInt32>::max();
    return SInt32(inValue < kLow ? kLow : inValue > kHigh ? kHigh : inValue);
}

bool ReadText(CTextBuffer& ioText, const char* inKey, CTextBuffer& outValue)
{
    return ioText.ReadEntry(Marker(inKey).c_str(), CTextBuffer::kEntryTerminator, outValue);
}

bool ReadNumber(CTextBuffer& ioText, const char* inKey, SInt64& outValue)
{
    CTextBuffer value;
    const bool found = ReadText(ioText, inKey, value);
    outValue = found ? ParseNumber(value.View()) : 0;
    return found;
}

bool ReadSwitch(CTextBuffer& ioText, const char* inKey, bool& outValue)
{
    SInt64 number = 0;
    const bool found = ReadNumber(ioText, inKey, number);
    // So 256 reads as off and 257 as on.
    outValue = (number & 0xFF) != 0;
    return found;
}

bool ReadString(CTextBuffer& ioText, const char* inKey, CFixedString256& outValue)
{
    bool tooLong = false;
    return ReadInto(ioText, inKey, outValue, tooLong);
}

bool ReadLongString(CTextBuffer& ioText, const char* inKey, CURLString& outValue, bool& outTooLong)
{
    const bool found = ReadInto(ioText, inKey, outValue, outTooLong);
    // ReadInto has already stored the cut value. The result still says found, so callers must look
    // at outTooLong too.
    if (outTooLong)
        outValue.Assign("");
    return found;
}

bool ReadItems(CTextBuffer& ioText, const char* inKey, CTextBuffer& ioScratch, std::vector<Fields>& outItems)
{
    // The fields are views into ioScratch: it must stay alive and unchanged for as long as
    // outItems is used.
    if (!ReadText(ioText, inKey, ioScratch))
        return false;
    outItems.clear();
    const std::string_view value = ioScratch.View();
    std::size_t begin = 0;
    // An empty value makes one pass that adds nothing, so a key that is present without items
    // empties the list.
    while (begin <= value.size())
    {
        std::size_t end = value.find(',', begin);
        if (end == std::string_view::npos)
            end = value.size();
        if (end > begin)
        {
            Fields fields;
            const std::string_view item = value.substr(begin, end - begin);
            // "a", TAB, TAB, "b" gives three fields, the middle one empty.
            for (std::size_t from = 0;;)
            {
                const std::size_t tab = item.find('\t', from);
                fields.push_back(
                    item.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
                if (tab == std::string_view::npos)
                    break;
                from = tab + 1;
            }
            outItems.push_back(std::move(fields));
        }
        begin = end + 1;
    }
    return true;
}

bool ReadList(CTextBuffer& ioText, const char* inKey, CFixedStringList& ioList)
{
    return ioText.ReadListEntry(Marker(inKey).c_str(), CTextBuffer::kEntryTerminator, ioList);
}
} // namespace config_entries
