#pragma once
// Text, code and path conversions shared by the whole program.
//
// Texts are MacRoman bytes unless a function says otherwise (see TextEncoding.h
// for the MacRoman table and the edge rule for file names and paths).

#include "AsciiText.h"
#include "CFBase.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <cstddef> // size_t
#include <string_view>

template <std::size_t N> class CFixedString;

// ---- case-insensitive search and compare
// Only ASCII letters fold; every other byte (MacRoman letters above 127
// included) compares as it is.

// The first occurrence of inPattern in inText, or null. An empty pattern is found.
const char* FindNoCase(const char* inText, const char* inPattern);
// The same over a text of known length (the text may hold NUL bytes).
const char* FindNoCase(const char* inText, std::size_t inTextLength, const char* inPattern,
                       std::size_t inPatternLength);

// Finds of one pattern in one text, ignoring ASCII case, asked at offsets that do
// not go back (a search from before the last one's offset starts afresh). The
// candidates are the places of one byte of the pattern, a byte without case when
// it has one ('=' of "href=", '<' of "</a>"), found with memchr; the next place
// is kept from one search to the next, so a walk over the whole text reads it
// once. The part of the text from the last offset on must not change between
// searches.
class CNoCaseFinder
{
public:
    CNoCaseFinder(const char* inText, std::size_t inTextLength, const char* inPattern,
                  std::size_t inPatternLength);
    // The first occurrence at or after inFrom, or null. An empty pattern is found at inFrom.
    const char* Find(std::size_t inFrom);

private:
    const char* Next(const char* inFrom, char inChar) const;

    const char* mText;
    std::size_t mLength;
    const char* mPattern;
    std::size_t mPatternLength;
    std::size_t mAnchor = 0;    // the index of the byte whose places are the candidates
    const char* mEnd = nullptr; // one past the last place the anchor byte can stand
    char mUpper = 0, mLower = 0;
    const char* mFrom = nullptr; // where the anchor search last began; null before the first
    const char* mNextUpper = nullptr;
    const char* mNextLower = nullptr;
};

// Compares at most inCount bytes ignoring ASCII case. 0 when equal (or both texts end
// together); otherwise the difference of the unconverted bytes, taken unsigned, at the
// first position where the upper-cased bytes differ.
int CompareNoCase(const char* inA, const char* inB, std::size_t inCount);

// ---- strings and encodings

// C string <-> length-prefixed string (at most 255 bytes). Every MacRoman byte
// survives the trip through a MacRoman Core Foundation string, so the bytes are
// kept as they are.
void CStringToPString(const char* inText, Str255 outText);
void PStringToCString(ConstStr255Param inText, char outText[256]);

// The string's UTF-16 units in a new pointer block (free it with DisposePtr); the
// count of units in outCount. Null for a null string.
UniChar* CopyUniChars(CFStringRef inText, SInt64* outCount);
// MacRoman text to UTF-16 in a new pointer block of exactly the converted size
// (free it with DisposePtr); outCount is the number of units. Returns noErr, or
// paramErr for a null text and memFullErr.
OSStatus MacRomanToUniChars(const char* inText, UniChar** outBlock, SInt64* outCount);
// UTF-16 units to a new NUL-terminated MacRoman pointer block (free it with
// DisposePtr). A character MacRoman lacks becomes '?'.
OSStatus UniCharsToMacRoman(char** outBlock, const UniChar* inChars, SInt64 inCount);

// A Core Foundation string as a program text: MacRoman when it can be, else its
// UTF-8 bytes (see UTF8ToProgramText). Cut at a character boundary to fit
// inCapacity bytes with the NUL; a null string gives the empty text.
void CopyCFStringToProgramText(CFStringRef inText, char* outText, std::size_t inCapacity);
// Copies a program text into a buffer of inCapacity bytes with the NUL, cutting a
// UTF-8 text before a whole character.
void CopyProgramText(std::string_view inText, char* outText, std::size_t inCapacity);

void NumberToText(SInt32 inNumber, CFixedString<256>& outText);

// ---- four-character codes

// The four characters, first character first, then a NUL.
void OSTypeToText(OSType inCode, char outText[5]);
// The first four bytes of the text, first byte most significant; a shorter text
// counts as padded with zero bytes.
void TextToOSType(const char* inText, OSType& outCode);

// ---- hexadecimal digits, percent and form decoding

// (IsHexDigit and HexDigitValue are in AsciiText.h.)

// Copies inLength bytes, replacing every '%' followed by two hexadecimal digits by
// the byte they make; '+' stays, and a '%' without two digits after it stays as it
// is. outText needs inLength + 1 bytes and may be inText itself. Returns the
// output's length (a "%00" puts a NUL inside it).
std::size_t DecodePercentText(char* outText, const char* inText, std::size_t inLength);
// Form text: first the input's HTML entities are decoded in place through the
// application's entity table (when it has one), so the caller's input changes;
// then '+' becomes a space and '%' with two hexadecimal digits the character the
// code-to-character map gives for that code (a space when it has none). A '%'
// without two digits after it stays. The input must be NUL-terminated within
// inLength bytes or at inLength; outText needs inLength + 1 bytes and may be the
// input. Returns the output's length.
std::size_t DecodeFormText(char* outText, char* inText, std::size_t inLength);

// Replaces, in place, every character that the application's character-code map
// gives a non-empty text by that text, as far as whole replacements fit in
// inCapacity bytes with the NUL.
void EncodeCharCodesInPlace(char* ioText, std::size_t inCapacity);

// ---- paths
// HFS paths are colon-separated with the volume name first ("Root:a:b"); a ':' inside
// a POSIX name is a '/' inside an HFS name and back.

// Converts in place when inHFSPath is outPOSIXPath. The buffer is unchanged (and
// the result false) when the POSIX path does not fit in inBufferSize bytes with its NUL.
bool HFSPathToPOSIXPath(const char* inHFSPath, char* outPOSIXPath, std::size_t inBufferSize);
// Replaces the POSIX path by its HFS form; unchanged (false) when that does not fit.
bool ConvertPOSIXPathToHFS(CFixedString<256>& ioPath);
// The FSSpec of the item an HFS path names; a missing file in an existing folder is
// created empty first. Returns the OS error.
OSErr MakeFSSpecFromHFSPath(ConstStr255Param inHFSPath, FSSpec& outSpec);
// The buffer is zeroed, then receives the POSIX path (UTF-8) of the item. An item
// that does not exist, or a path that does not fit, gives an error.
OSErr GetFSSpecPath(const FSSpec& inSpec, char* outPath, std::size_t inLength);
