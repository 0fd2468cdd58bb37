#pragma once
// Small text helpers over ASCII, written once for every library: only the ASCII
// letters fold, and every other byte (UTF-8 and MacRoman bytes above 127
// included) compares as it is.

#include <cstddef> // size_t
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits> // is_constant_evaluated

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr char AsciiToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
constexpr char AsciiToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
// The first position at or after inFrom that holds one of the few bytes of inSet,
// or npos. For the short sets of URL syntax: std::string_view::find_first_of
// asks memchr once for every byte of the text. Sets of up to four bytes are
// looked for sixteen bytes of text at a time: every link is split with them.
constexpr std::size_t FindAnyOf(std::string_view inText, std::string_view inSet, std::size_t inFrom = 0)
{
    std::size_t at = inFrom;
#if defined(__SSE2__)
    if (!std::is_constant_evaluated() && !inSet.empty() && inSet.size() <= 4)
    {
        const auto wanted = [&](std::size_t inIndex)
        { return _mm_set1_epi8(inSet[inIndex < inSet.size() ? inIndex : 0]); };
        const __m128i first = wanted(0), second = wanted(1), third = wanted(2), fourth = wanted(3);
        for (; at + 16 <= inText.size(); at += 16)
        {
            __m128i bytes;
            std::memcpy(&bytes, inText.data() + at, sizeof bytes);
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, third), _mm_cmpeq_epi8(bytes, fourth)));
            if (const int mask = _mm_movemask_epi8(hits); mask != 0)
                return at + std::size_t(__builtin_ctz(unsigned(mask)));
        }
    }
#endif
    for (; at < inText.size(); ++at)
        for (const char c : inSet)
            if (inText[at] == c)
                return at;
    return std::string_view::npos;
}
// A copy of the text with its ASCII letters in lower case.
inline std::string AsciiLowered(std::string_view inText)
{
    std::string lowered(inText);
    for (char& c : lowered)
        c = AsciiToLower(c);
    return lowered;
}
constexpr bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
constexpr bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// 0 to 15 for a hexadecimal digit in either case; 0 for any other character.
constexpr int HexDigitValue(char c)
{
    return (c >= '0' && c <= '9')   ? c - '0'
           : (c >= 'a' && c <= 'f') ? c - 'a' + 10
           : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                    : 0;
}
// Space, tab, line feed, carriage return, form feed and vertical tab.
constexpr bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without the white space at its two ends.
constexpr std::string_view Trim(std::string_view inText)
{
    while (!inText.empty() && IsWhiteSpace(inText.front()))
        inText.remove_prefix(1);
    while (!inText.empty() && IsWhiteSpace(inText.back()))
        inText.remove_suffix(1);
    return inText;
}

// Equal apart from the case of ASCII letters.
constexpr bool EqualsNoCase(std::string_view inA, std::string_view inB)
{
    if (inA.size() != inB.size())
        return false;
    for (std::size_t i = 0; i < inA.size(); ++i)
        if (AsciiToLower(inA[i]) != AsciiToLower(inB[i]))
            return false;
    return true;
}

constexpr bool EndsWithNoCase(std::string_view inText, std::string_view inSuffix)
{
    return inSuffix.size() <= inText.size() &&
           EqualsNoCase(inText.substr(inText.size() - inSuffix.size()), inSuffix);
}
constexpr bool BeginsWithNoCase(std::string_view inText, std::string_view inPrefix)
{
    return inPrefix.size() <= inText.size() && EqualsNoCase(inText.substr(0, inPrefix.size()), inPrefix);
}

// Where inPattern first stands in inText at or after inFrom, apart from the case
// of ASCII letters; npos when it does not.
constexpr std::size_t FindNoCaseIn(std::string_view inText, std::string_view inPattern,
                                   std::size_t inFrom = 0)
{
    if (inPattern.size() > inText.size())
        return std::string_view::npos;
    for (std::size_t i = inFrom; i + inPattern.size() <= inText.size(); ++i)
        if (EqualsNoCase(inText.substr(i, inPattern.size()), inPattern))
            return i;
    return std::string_view::npos;
}
constexpr bool ContainsNoCase(std::string_view inText, std::string_view inPattern)
{
    return FindNoCaseIn(inText, inPattern) != std::string_view::npos;
}
