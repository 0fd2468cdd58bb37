#pragma once
// Text, code and path conversions shared by the whole program.

#include <cstddef> // size_t

// Case-insensitive search and compare. Only ASCII letters fold; every other byte
// (MacRoman letters above 127 included) compares as it is.

// The first occurrence of inPattern in inText, or null. An empty pattern is found.
const char* FindNoCase(const char* inText, const char* inPattern);
// The same over a text of known length (the text may hold NUL bytes).
const char* FindNoCase(const char* inText, std::size_t inTextLength, const char* inPattern,
                       std::size_t inPatternLength);

// Compares at most inCount bytes ignoring ASCII case. 0 when equal (or both texts end
// together); otherwise the difference of the unconverted bytes, taken unsigned, at the
// first position where the upper-cased bytes differ.
int CompareNoCase(const char* inA, const char* inB, std::size_t inCount);

inline char AsciiToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char AsciiToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
