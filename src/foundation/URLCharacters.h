#pragma once
// The character classes of URLs, the program's rule for which bytes a URL
// escapes, the two one-byte percent encoders, decimal number texts and two small
// C-string helpers. Plain functions without state.

#include "CFBase.h"
#include "MacTypes.h"

#include <cstddef> // size_t
#include <memory>

// ---- classes (single bytes; every other byte is in none of them)
constexpr bool IsUpperChar(char c)
{
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsLowerChar(char c)
{
    return c >= 'a' && c <= 'z';
}
constexpr bool IsAlphaChar(char c)
{
    return IsUpperChar(c) || IsLowerChar(c);
}
constexpr bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool IsUnsafeURLChar(char c)
{
    return c == '"' || c == '#' || c == '%' || c == '<' || c == '>';
}
constexpr bool IsReservedURLChar(char c)
{
    return c == '&' || c == '/' || c == ':' || c == ';' || c == '=' || c == '?' || c == '@';
}
constexpr bool IsUnwiseURLChar(char c)
{
    return c == '[' || c == '\\' || c == ']' || c == '^' || c == '{' || c == '|' || c == '}' || c == '~' ||
           c == '`';
}
constexpr bool IsExtraURLChar(char c)
{
    return c == '!' || c == '\'' || c == '(' || c == ')' || c == '*' || c == ',';
}
constexpr bool IsSafeURLChar(char c)
{
    return c == '$' || c == '+' || c == '-' || c == '.' || c == '_';
}

// True for the bytes a URL escapes: the control bytes, the space, 0x7F and every
// byte from 0x80. "%", "/", "#", "?" and "&" stay as they are. Those are the
// bytes in none of the classes above (checked below for all 256), tested as the
// two ranges they are: every link of every page passes here.
constexpr bool MustEscapeURLChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte >= 0x7F;
}
namespace url_characters_detail
{
constexpr bool InNoClass(char c)
{
    return !(IsAlphaChar(c) || IsDigitChar(c) || IsSafeURLChar(c) || IsExtraURLChar(c) ||
             IsUnsafeURLChar(c) || IsReservedURLChar(c) || IsUnwiseURLChar(c));
}
constexpr bool EscapesAreTheBytesInNoClass()
{
    for (int byte = 0; byte < 256; ++byte)
        if (MustEscapeURLChar(static_cast<char>(byte)) != InNoClass(static_cast<char>(byte)))
            return false;
    return true;
}
static_assert(EscapesAreTheBytesInNoClass());
} // namespace url_characters_detail
// The stricter rule of URL components: all but ASCII letters, digits and "$&+-._".
constexpr bool MustEscapeURLComponentChar(char c)
{
    return !(IsAlphaChar(c) || IsDigitChar(c) || c == '$' || c == '&' || c == '+' || c == '-' || c == '.' ||
             c == '_');
}

// ---- one-byte encoders into a buffer of at least 4 bytes: the byte itself, or
// "%" and its two lower-case hex digits ("%0a", "%e9"), then a NUL.
void EscapeURLChar(char* outBuffer, char inChar);
void EscapeURLComponentChar(char* outBuffer, char inChar);
// Writes "%" and the two lower-case hex digits of the byte (no NUL).
inline void WritePercentEscape(char* outBuffer, char inChar)
{
    constexpr char kHex[] = "0123456789abcdef";
    const auto c = static_cast<unsigned char>(inChar);
    outBuffer[0] = '%';
    outBuffer[1] = kHex[c >> 4];
    outBuffer[2] = kHex[c & 0x0F];
}

// ---- number texts (new NUL-terminated arrays, owned by the caller)
std::unique_ptr<char[]> UnsignedToText(UInt32 inValue);
std::unique_ptr<char[]> IntegerToText(SInt32 inValue);
std::unique_ptr<char[]> ShortToText(SInt16 inValue);
// The decimal text of the value in a caller's buffer of inSize bytes (31 hold any
// value), cut to inSize - 1 chars when smaller.
void FormatInt32(char* outBuffer, std::size_t inSize, SInt32 inValue);

// Reverses a C string in place; nothing for null.
void ReverseCString(char* ioText);
// Equal apart from the case of ASCII letters (both must be non-null to be equal).
bool EqualsNoCase(const char* inA, const char* inB);

// ---- URL utilities
// A new string (the caller releases it) in which every percent escape of the URL
// is first replaced by its byte, and the bytes that are not legal in a URL are
// then escaped again ("%" and two upper-case hex digits of each UTF-8 byte). A
// decoded "%" is escaped again, so the result means what the URL meant. Null for
// a null URL or when the decoded bytes are not UTF-8 text.
CFStringRef NormalizePercentEscapes(CFStringRef inURL);
