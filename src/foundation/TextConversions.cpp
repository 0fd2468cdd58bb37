#include "TextConversions.h"

#include <cstring>

const char* FindNoCase(const char* inText, std::size_t inTextLength, const char* inPattern,
                       std::size_t inPatternLength)
{
    if (inPatternLength == 0)
        return inText;
    if (inPatternLength > inTextLength)
        return nullptr;
    const char upper = AsciiToUpper(inPattern[0]);
    const char lower = AsciiToLower(inPattern[0]);
    const char* end = inText + (inTextLength - inPatternLength) + 1;
    // memchr finds the candidates for each case of the first byte; each result is
    // kept until the scan passes it, so every byte is looked at a bounded number of times.
    auto advance = [end](const char* from, char c) {
        if (from >= end)
            return end;
        const void* hit = std::memchr(from, c, std::size_t(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* nextUpper = advance(inText, upper);
    const char* nextLower = upper == lower ? end : advance(inText, lower);
    for (;;)
    {
        const char* p = nextUpper < nextLower ? nextUpper : nextLower;
        if (p >= end)
            return nullptr;
        std::size_t i = 1;
        while (i < inPatternLength && AsciiToUpper(p[i]) == AsciiToUpper(inPattern[i]))
            ++i;
        if (i == inPatternLength)
            return p;
        if (nextUpper == p)
            nextUpper = advance(p + 1, upper);
        if (nextLower == p)
            nextLower = advance(p + 1, lower);
    }
}

const char* FindNoCase(const char* inText, const char* inPattern)
{
    if (!inText || !inPattern)
        return nullptr;
    return FindNoCase(inText, std::strlen(inText), inPattern, std::strlen(inPattern));
}

int CompareNoCase(const char* inA, const char* inB, std::size_t inCount)
{
    for (std::size_t i = 0; i < inCount; ++i)
    {
        const char a = inA[i], b = inB[i];
        if (AsciiToUpper(a) != AsciiToUpper(b))
            return int(static_cast<unsigned char>(a)) - int(static_cast<unsigned char>(b));
        if (a == '\0')
            return 0;
    }
    return 0;
}
