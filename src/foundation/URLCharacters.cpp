/*
 * Percent-escapes single bytes, fixed strings and Core Foundation URLs, and writes integers as
 * decimal text. The escaping rule is a template argument, so the byte encoders and the
 * CFixedString methods apply the same two predicates. NormalizePercentEscapes has a legal-byte
 * test of its own, because it decodes existing escapes before it writes new ones. No call leaves
 * state behind for the next.
 */
#include "URLCharacters.h"

#include "AsciiText.h"
#include "CFixedString.h"
#include "CoreFoundation.h"
#include "TextConversions.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
template <bool (*MustEscape)(char)> void EscapeWith(char* outBuffer, char inChar)
{
    // Both rules escape a NUL byte, so it comes out as "%00" and not as an empty text.
    if (MustEscape(inChar))
    {
        WritePercentEscape(outBuffer, inChar);
        outBuffer[3] = '\0';
    }
    else
    {
        outBuffer[0] = inChar;
        outBuffer[1] = '\0';
    }
}

// Digits lowest first, then the sign, then the whole text reversed.
template <typename Unsigned> std::unique_ptr<char[]> NumberText(Unsigned inMagnitude, bool inNegative)
{
    // Counting starts at one so that zero gets its digit; 4096 leaves 409, 40 and 4, which makes
    // four.
    std::size_t digits = 1;
    for (Unsigned rest = inMagnitude / 10; rest; rest /= 10)
        ++digits;
    auto text = std::make_unique<char[]>(digits + 2);
    std::size_t n = 0;
    // -120 is stored as "021-" before the reversal; testing at the end lets zero write "0".
    do
    {
        text[n++] = char('0' + inMagnitude % 10);
        inMagnitude /= 10;
    } while (inMagnitude);
    if (inNegative)
        text[n++] = '-';
    text[n] = '\0';
    ReverseCString(text.get());
    return text;
}
} // namespace

void EscapeURLChar(char* outBuffer, char inChar)
{
    EscapeWith<MustEscapeURLChar>(outBuffer, inChar);
}

void EscapeURLComponentChar(char* outBuffer, char inChar)
{
    EscapeWith<MustEscapeURLComponentChar>(outBuffer, inChar);
}

std::unique_ptr<char[]> UnsignedToText(UInt32 inValue)
{
    return NumberText<UInt32>(inValue, false);
}

std::unique_ptr<char[]> IntegerToText(SInt32 inValue)
{
    // The magnitude is taken unsigned, so the smallest value has one too.
    return NumberText<UInt32>(inValue < 0 ? 0u - UInt32(inValue) : UInt32(inValue), inValue < 0);
}

std::unique_ptr<char[]> ShortToText(SInt16 inValue)
{
    return IntegerToText(inValue);
}

void FormatInt32(char* outBuffer, std::size_t inSize, SInt32 inValue)
{
    if (!outBuffer || inSize == 0)
        return;
    const auto text = IntegerToText(inValue);
    // A cut keeps the leading characters: -12345 in a 4-byte buffer becomes "-12".
    const std::size_t n = std::min(std::strlen(text.get()), inSize - 1);
    std::memcpy(outBuffer, text.get(), n);
    outBuffer[n] = '\0';
}

void ReverseCString(char* ioText)
{
    if (ioText)
        std::reverse(ioText, ioText + std::strlen(ioText));
}

bool EqualsNoCase(const char* inA, const char* inB)
{
    return inA && inB && EqualsNoCase(std::string_view(inA), std::string_view(inB));
}

// ---- URL utilities

namespace
{
// Legal in a URL as it stands: ASCII letters and digits, the marks of RFC 3986
// (unreserved, reserved, and '[' ']' of IPv6 hosts) and '#'. Not '%': once every
// escape is decoded, a '%' is a character of its own.
bool IsLegalURLByte(char c)
{
    if (IsAlphaChar(c) || IsDigitChar(c))
        return true;
    // strchr also matches the list's own terminator, so without the first test a NUL would count
    // as legal.
    return c != '\0' && std::strchr("-._~!$&'()*+,;=:/?@#[]", c) != nullptr;
}
} // namespace

CFStringRef NormalizePercentEscapes(CFStringRef inURL)
{
    if (!inURL)
        return nullptr;
    std::string bytes = inURL->UTF8();
    // Decoding never lengthens the text, so it can run in place; the returned length is needed
    // because "%00" may put a NUL inside.
    bytes.resize(DecodePercentText(bytes.data(), bytes.data(), bytes.size()));
    // This string is made only to test for UTF-8: a lone "%E9" decodes to an incomplete sequence
    // and gives null.
    if (CFStringRef decoded =
            CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                    CFIndex(bytes.size()), kCFStringEncodingUTF8, false))
        CFRelease(decoded);
    else
        return nullptr;
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(bytes.size() * 3);
    for (const char c : bytes)
    {
        if (IsLegalURLByte(c))
        {
            escaped.push_back(c);
            continue;
        }
        const auto b = static_cast<unsigned char>(c);
        escaped.push_back('%');
        escaped.push_back(kHex[b >> 4]);
        escaped.push_back(kHex[b & 0x0F]);
    }
    // A decoded NUL is "%00" again by now, so the C string does not end early.
    return CFStringCreateWithCString(kCFAllocatorDefault, escaped.c_str(), kCFStringEncodingASCII);
}

// ---- CFixedString's URL escaping. A byte's escape is written whole or not at
// all, so a text cut at the capacity never ends in half an escape.

namespace
{
template <std::size_t N, bool (*MustEscape)(char)> void EscapeFixedString(CFixedString<N>& ioText)
{
    const std::string source(ioText.c_str());
    std::string escaped;
    escaped.reserve(source.size() * 3);
    for (char c : source)
    {
        const std::size_t width = MustEscape(c) ? 3 : 1;
        // One byte is kept for the NUL. With N = 128 and 126 bytes written, a plain byte still
        // fits but an escape does not; the loop then stops, since going on would drop a byte from
        // the middle.
        if (escaped.size() + width > N - 1)
            break;
        if (width == 3)
        {
            char escape[3];
            WritePercentEscape(escape, c);
            escaped.append(escape, 3);
        }
        else
        {
            escaped.push_back(c);
        }
    }
    ioText.AssignBytes(escaped.data(), escaped.size());
}
} // namespace

// Escapes '%' too, so a second call turns "%20" into "%2520".
template <std::size_t N> CFixedString<N>& CFixedString<N>::EscapeURL()
{
    EscapeFixedString<N, MustEscapeURLComponentChar>(*this);
    return *this;
}

// Leaves '%' alone, so existing escapes survive and a repeated call changes nothing.
template <std::size_t N> CFixedString<N>& CFixedString<N>::EscapeUnsafeURLChars()
{
    EscapeFixedString<N, MustEscapeURLChar>(*this);
    return *this;
}

// The template bodies are visible only here, so each capacity that calls these methods needs its
// pair of instantiations.
template CFixedString<128>& CFixedString<128>::EscapeURL();
template CFixedString<128>& CFixedString<128>::EscapeUnsafeURLChars();
template CFixedString<256>& CFixedString<256>::EscapeURL();
template CFixedString<256>& CFixedString<256>::EscapeUnsafeURLChars();
template CFixedString<1024>& CFixedString<1024>::EscapeURL();
template CFixedString<1024>& CFixedString<1024>::EscapeUnsafeURLChars();
template CFixedString<kURLCapacity>& CFixedString<kURLCapacity>::EscapeURL();
template CFixedString<kURLCapacity>& CFixedString<kURLCapacity>::EscapeUnsafeURLChars();
