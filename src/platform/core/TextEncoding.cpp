/*
 * Converts text between MacRoman, UTF-8 and UTF-16 one character at a time, with the Unicode
 * character as the middle step. The decoders move their position only on success, so each
 * whole-text loop decides for itself whether a bad unit ends the conversion or is replaced. The
 * appenders refuse nothing: a surrogate or a value past U+10FFFF is written as U+FFFD. The
 * program-text functions at the end add a validity check, since a byte string carries no mark of
 * its encoding.
 */
#include "TextEncoding.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
// Bytes 0x80 to 0xFF. 0xDB follows the program's code table (currency sign).
constexpr char16_t kHighHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

struct ReverseEntry
{
    char16_t unicode;
    unsigned char byte;
};

// The high half sorted by character, plus the euro sign, for binary search.
using ReverseTable = std::array<ReverseEntry, 129>;

// Built on the first call and shared by later ones. The language runs a static's initializer once
// even when threads race to it, so callers need no lock.
const ReverseTable& Reverse()
{
    static const ReverseTable table = []
    {
        ReverseTable t{};
        for (int i = 0; i < 128; ++i)
            t[std::size_t(i)] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
        // Web pages and file names carry the euro sign where old MacRoman texts had 0xDB.
        t[128] = {0x20AC, 0xDB};
        // The binary search in UnicodeToMacRoman depends on this order. No character occurs twice,
        // though U+00A4 and U+20AC both lead to byte 0xDB.
        std::sort(t.begin(), t.end(),
                  [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
        return t;
    }();
    return table;
}

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}
} // namespace

char16_t MacRomanToUnicode(unsigned char inByte) noexcept
{
    return inByte < 0x80 ? char16_t(inByte) : kHighHalf[inByte - 0x80];
}

int UnicodeToMacRoman(char32_t inChar) noexcept
{
    if (inChar < 0x80)
        return int(inChar);
    // The keys are 16 bits wide, so nothing above U+FFFF can match, and the cast below loses
    // nothing.
    if (inChar > 0xFFFF)
        return -1;
    const ReverseTable& table = Reverse();
    auto it = std::lower_bound(table.begin(), table.end(), char16_t(inChar),
                               [](const ReverseEntry& e, char16_t c) { return e.unicode < c; });
    // The search stops at the first entry not below the character, which need not be equal: U+00E9
    // finds byte 0x8E, while U+0100 stops at a larger key and gives -1.
    return (it != table.end() && it->unicode == inChar) ? int(it->byte) : -1;
}

void AppendUTF8(std::string& ioText, char32_t inChar)
{
    if (inChar > 0x10FFFF || IsSurrogate(inChar))
        inChar = kReplacementCharacter;
    if (inChar < 0x80)
        ioText += char(inChar);
    else if (inChar < 0x800)
    {
        ioText += char(0xC0 | (inChar >> 6));
        ioText += char(0x80 | (inChar & 0x3F));
    }
    else if (inChar < 0x10000)
    {
        // Four, six and six bits follow the marker bits: U+20AC becomes 0xE2 0x82 0xAC.
        ioText += char(0xE0 | (inChar >> 12));
        ioText += char(0x80 | ((inChar >> 6) & 0x3F));
        ioText += char(0x80 | (inChar & 0x3F));
    }
    else
    {
        ioText += char(0xF0 | (inChar >> 18));
        ioText += char(0x80 | ((inChar >> 12) & 0x3F));
        ioText += char(0x80 | ((inChar >> 6) & 0x3F));
        ioText += char(0x80 | (inChar & 0x3F));
    }
}

// The lead byte gives the length, its own payload bits and the smallest value that needs such a
// length; each further byte adds six bits. The position and the output stay untouched until every
// test has passed.
bool DecodeUTF8(std::string_view inText, std::size_t& ioPos, char32_t& outChar) noexcept
{
    // The subtraction is unsigned, so ioPos must not be past the end of the text.
    const std::size_t left = inText.size() - ioPos;
    if (left == 0)
        return false;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(inText[ioPos + i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t c, minimum;
    if (lead < 0x80)
    {
        outChar = lead;
        ++ioPos;
        return true;
    }
    else if ((lead & 0xE0) == 0xC0)
        length = 2, c = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, c = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, c = lead & 0x07, minimum = 0x10000;
    else
        return false;
    // A sequence cut off by the end of the text is invalid; the test also keeps the loop below
    // inside the text.
    if (left < length)
        return false;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(i) & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // The minimum refuses overlong forms: 0xC0 0x80 has the right bit pattern but decodes to 0,
    // which is below 0x80.
    if (c < minimum || c > 0x10FFFF || IsSurrogate(c))
        return false;
    outChar = c;
    ioPos += length;
    return true;
}

bool IsValidUTF8(std::string_view inText) noexcept
{
    std::size_t pos = 0;
    char32_t c;
    while (pos < inText.size())
    {
        // A shortcut for ASCII bytes; DecodeUTF8 would accept them too.
        if (static_cast<unsigned char>(inText[pos]) < 0x80)
            ++pos;
        else if (!DecodeUTF8(inText, pos, c))
            return false;
    }
    return true;
}

bool IsASCII(std::string_view inText) noexcept
{
    return std::all_of(inText.begin(), inText.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void AppendUTF16(std::u16string& ioText, char32_t inChar)
{
    if (inChar > 0x10FFFF || IsSurrogate(inChar))
        inChar = kReplacementCharacter;
    if (inChar < 0x10000)
        ioText += char16_t(inChar);
    else
    {
        // The 20 bits left are split in two halves of ten: U+1F600 leaves 0xF600, which gives
        // 0xD83D and 0xDE00.
        inChar -= 0x10000;
        ioText += char16_t(0xD800 + (inChar >> 10));
        ioText += char16_t(0xDC00 + (inChar & 0x3FF));
    }
}

bool DecodeUTF16(std::u16string_view inText, std::size_t& ioPos, char32_t& outChar) noexcept
{
    if (ioPos >= inText.size())
        return false;
    const char32_t first = inText[ioPos];
    if (!IsSurrogate(first))
    {
        outChar = first;
        ++ioPos;
        return true;
    }
    // A low surrogate cannot come first, and a high one needs a unit after it.
    if (first >= 0xDC00 || ioPos + 1 >= inText.size())
        return false;
    const char32_t second = inText[ioPos + 1];
    if (second < 0xDC00 || second > 0xDFFF)
        return false;
    // Reverses the split in AppendUTF16: 0xD83D gives 0x3D, shifted to 0xF400, and 0xDE00 gives
    // 0x200, together U+1F600.
    outChar = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    ioPos += 2;
    return true;
}

std::string MacRomanToUTF8(std::string_view inText)
{
    std::string out;
    // Only an estimate: an ASCII byte stays one byte, while a high-half byte becomes two or three.
    // The string grows when the guess is too small.
    out.reserve(inText.size() + inText.size() / 2);
    for (char c : inText)
        AppendUTF8(out, MacRomanToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::u16string MacRomanToUTF16(std::string_view inText)
{
    std::u16string out;
    out.reserve(inText.size());
    for (char c : inText)
        out += MacRomanToUnicode(static_cast<unsigned char>(c));
    return out;
}

bool UTF8ToMacRoman(std::string_view inText, std::string& outText)
{
    outText.clear();
    outText.reserve(inText.size());
    std::size_t pos = 0;
    char32_t c;
    while (pos < inText.size())
    {
        if (!DecodeUTF8(inText, pos, c))
            return false;
        const int byte = UnicodeToMacRoman(c);
        if (byte < 0)
            return false;
        outText += char(byte);
    }
    return true;
}

// Both kinds of failure, a lone surrogate and a character MacRoman lacks, leave byte at -1 and
// share the loss handling. A valid surrogate pair is one character, so it costs one loss byte, not
// two.
bool UTF16ToMacRoman(std::u16string_view inText, std::string& outText, int inLossByte)
{
    outText.clear();
    outText.reserve(inText.size());
    std::size_t pos = 0;
    char32_t c;
    while (pos < inText.size())
    {
        int byte = -1;
        // A failed decode leaves pos where it was. Without the step in the else branch, a text
        // converted with a loss byte would loop forever on the same unit.
        if (DecodeUTF16(inText, pos, c))
            byte = UnicodeToMacRoman(c);
        else
            ++pos; // a lone surrogate
        if (byte < 0)
        {
            if (inLossByte < 0)
                return false;
            byte = inLossByte;
        }
        outText += char(byte);
    }
    return true;
}

bool UTF8ToUTF16(std::string_view inText, std::u16string& outText)
{
    outText.clear();
    outText.reserve(inText.size());
    std::size_t pos = 0;
    char32_t c;
    while (pos < inText.size())
    {
        if (!DecodeUTF8(inText, pos, c))
            return false;
        AppendUTF16(outText, c);
    }
    return true;
}

bool UTF16ToUTF8(std::u16string_view inText, std::string& outText)
{
    outText.clear();
    outText.reserve(inText.size());
    std::size_t pos = 0;
    char32_t c;
    while (pos < inText.size())
    {
        if (!DecodeUTF16(inText, pos, c))
            return false;
        AppendUTF8(outText, c);
    }
    return true;
}

std::string ProgramTextToUTF8(std::string_view inText)
{
    // Plain ASCII passes here as well, which changes nothing since its bytes are the same in both
    // encodings.
    if (IsValidUTF8(inText))
        return std::string(inText);
    return MacRomanToUTF8(inText);
}

// The UTF-8 form of U+00E9 becomes the single byte 0x8E, which is not valid UTF-8, so MacRoman is
// returned. U+221A followed by U+00A9 would become 0xC3 0xA9, which reads as U+00E9 in UTF-8, so
// the input is kept. Input that is not valid UTF-8 also comes back unchanged.
std::string UTF8ToProgramText(std::string_view inText)
{
    std::string macRoman;
    // A MacRoman form that is itself valid UTF-8 (and not plain ASCII) would be read
    // back as UTF-8 at the edge: keep the UTF-8 bytes then.
    if (UTF8ToMacRoman(inText, macRoman) && (IsASCII(macRoman) || !IsValidUTF8(macRoman)))
        return macRoman;
    return std::string(inText);
}

std::string UTF16ToProgramText(std::u16string_view inText)
{
    std::string utf8;
    utf8.reserve(inText.size());
    std::size_t pos = 0;
    char32_t c;
    while (pos < inText.size())
    {
        if (!DecodeUTF16(inText, pos, c))
        {
            // U+FFFD has no MacRoman byte, so a single lone surrogate makes the whole result
            // UTF-8. The position must be moved by hand, as the failed decode left it in place.
            c = kReplacementCharacter;
            ++pos;
        }
        AppendUTF8(utf8, c);
    }
    return UTF8ToProgramText(utf8);
}
