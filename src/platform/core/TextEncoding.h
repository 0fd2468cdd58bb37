#pragma once
// MacRoman, UTF-8 and UTF-16.
//
// The program's texts are MacRoman bytes; Linux speaks UTF-8 at its edges (file
// names, the toolkit, the terminal). The MacRoman table here is our own: it
// follows the program's character-code table, so 0xDB is the currency sign
// U+00A4 (the euro sign U+20AC is also accepted as 0xDB one way).
//
// Every MacRoman byte has a Unicode character, so MacRoman -> Unicode -> MacRoman
// gives back the same bytes for any text.

#include <cstddef> // size_t
#include <string>
#include <string_view>

// The Unicode character of one MacRoman byte.
char16_t MacRomanToUnicode(unsigned char inByte) noexcept;
// The MacRoman byte of a character, or -1 when MacRoman has none.
int UnicodeToMacRoman(char32_t inChar) noexcept;

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-8. Decoding is strict: overlong forms, surrogates and values past U+10FFFF
// are invalid.
void AppendUTF8(std::string& ioText, char32_t inChar);
// Reads one character at ioPos and moves ioPos past it; false (ioPos unchanged)
// when the bytes there are not valid UTF-8.
bool DecodeUTF8(std::string_view inText, std::size_t& ioPos, char32_t& outChar) noexcept;
bool IsValidUTF8(std::string_view inText) noexcept;
// True when the text holds only bytes below 0x80.
bool IsASCII(std::string_view inText) noexcept;

// UTF-16. A lone surrogate is invalid.
void AppendUTF16(std::u16string& ioText, char32_t inChar);
bool DecodeUTF16(std::u16string_view inText, std::size_t& ioPos, char32_t& outChar) noexcept;

// Whole-text conversions. Those returning bool leave nothing useful in the output
// when they fail (a character without a MacRoman byte, invalid UTF-8 or UTF-16).
std::string MacRomanToUTF8(std::string_view inText);
std::u16string MacRomanToUTF16(std::string_view inText);
bool UTF8ToMacRoman(std::string_view inText, std::string& outText);
// inLossByte >= 0 stands for every character MacRoman lacks instead of failing.
bool UTF16ToMacRoman(std::u16string_view inText, std::string& outText, int inLossByte = -1);
bool UTF8ToUTF16(std::string_view inText, std::u16string& outText);
bool UTF16ToUTF8(std::u16string_view inText, std::string& outText);

// The edge between program texts and Linux texts (file names, paths, comments).
// A program text that is already valid UTF-8 is taken as it is (a name decoded
// from a URL stays as the server sent it); any other text is MacRoman.
std::string ProgramTextToUTF8(std::string_view inText);
// The reverse: MacRoman when every character has a MacRoman byte and those bytes
// cannot be mistaken for UTF-8 on the way back; otherwise the UTF-8 bytes as they
// are. So ProgramTextToUTF8(UTF8ToProgramText(x)) == x for every valid UTF-8 x.
std::string UTF8ToProgramText(std::string_view inText);
// The same from UTF-16 (a lone surrogate becomes U+FFFD).
std::string UTF16ToProgramText(std::u16string_view inText);
