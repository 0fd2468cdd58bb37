/*
 * Holds the program's low-level text work: searches that ignore ASCII case, conversions between C,
 * Pascal, Core Foundation and Mac Roman strings, four-character codes, percent and form decoding,
 * and paths in HFS and POSIX form. Most functions are independent and write into a buffer or block
 * the caller receives, measuring the result before copying it. CNoCaseFinder is the exception,
 * since it keeps its scan places between calls. The two decoders share PercentEscapeAt, and the
 * path functions at the end pass through the HFS converter before they reach the file system.
 */
#include "TextConversions.h"

#include "CEntityTable.h"
#include "CFixedString.h"
#include "CharCodeTable.h"
#include "CoreFoundation.h"
#include "FileSystem.h"
#include "MacMemory.h"
#include "PosixIO.h"
#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

const char* FindNoCase(const char* inText, std::size_t inTextLength, const char* inPattern,
                       std::size_t inPatternLength)
{
    if (inPatternLength == 0)
        return inText;
    if (inPatternLength > inTextLength)
        return nullptr;
    const char upper = AsciiToUpper(inPattern[0]);
    const char lower = AsciiToLower(inPattern[0]);
    // One past the last place where the whole pattern still fits: with 10 bytes of text and a
    // pattern of 3, starts 0 to 7 are possible and end is at 8. This bound keeps p[i] inside the
    // text.
    const char* end = inText + (inTextLength - inPatternLength) + 1;
    // memchr finds the candidates for each case of the first byte; each result is
    // kept until the scan passes it, so every byte is looked at a bounded number of times.
    auto advance = [end](const char* from, char c)
    {
        if (from >= end)
            return end;
        const void* hit = std::memchr(from, c, std::size_t(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* nextUpper = advance(inText, upper);
    // A first byte without case would give the same hits twice, so its second stream is parked at
    // end.
    const char* nextLower = upper == lower ? end : advance(inText, lower);
    for (;;)
    {
        // Taking the nearer of the two candidates makes the first match found also the leftmost
        // one.
        const char* p = nextUpper < nextLower ? nextUpper : nextLower;
        if (p >= end)
            return nullptr;
        std::size_t i = 1;
        while (i < inPatternLength && AsciiToUpper(p[i]) == AsciiToUpper(inPattern[i]))
            ++i;
        if (i == inPatternLength)
            return p;
        // Only the stream that gave p moves on; the other's hit lies further ahead and is still
        // untried.
        if (nextUpper == p)
            nextUpper = advance(p + 1, upper);
        if (nextLower == p)
            nextLower = advance(p + 1, lower);
    }
}

// Prepares a search that Find can repeat over one text. The text and pattern are kept as pointers,
// so both must outlive the finder. An empty or overlong pattern returns before mEnd is set, and
// Find answers those two cases before it scans.
CNoCaseFinder::CNoCaseFinder(const char* inText, std::size_t inTextLength, const char* inPattern,
                             std::size_t inPatternLength)
    : mText(inText), mLength(inTextLength), mPattern(inPattern), mPatternLength(inPatternLength)
{
    if (inPatternLength == 0 || inPatternLength > inTextLength)
        return;
    // A byte without case needs one memchr stream instead of two; of those, a
    // blank is a poor choice, since prose is full of them.
    auto isLetter = [](char c) { return AsciiToUpper(c) != AsciiToLower(c); };
    std::size_t anchor = inPatternLength;
    for (std::size_t i = 0; i < inPatternLength && anchor == inPatternLength; ++i)
        if (!isLetter(inPattern[i]) && inPattern[i] != ' ')
            anchor = i;
    for (std::size_t i = 0; i < inPatternLength && anchor == inPatternLength; ++i)
        if (!isLetter(inPattern[i]))
            anchor = i;
    // The anchor is the pattern byte memchr looks for. In "a href=" it is the "=" at 6, since the
    // blank at 1 is passed over; a pattern of letters only, such as "img", falls back to 0 and
    // needs both case streams.
    mAnchor = anchor == inPatternLength ? 0 : anchor;
    mUpper = AsciiToUpper(inPattern[mAnchor]);
    mLower = AsciiToLower(inPattern[mAnchor]);
    // The scan walks over anchor places, not match starts, so the limit moves by mAnchor too: 100
    // bytes of text, a pattern of 7 and anchor 6 give 100 - 7 + 1 + 6 = 100.
    mEnd = inText + (inTextLength - inPatternLength) + 1 + mAnchor;
}

const char* CNoCaseFinder::Next(const char* inFrom, char inChar) const
{
    if (inFrom >= mEnd)
        return mEnd;
    const void* hit = std::memchr(inFrom, inChar, std::size_t(mEnd - inFrom));
    return hit ? static_cast<const char*>(hit) : mEnd;
}

// Gives the first match starting at or after inFrom, or null. Calls with rising offsets reuse the
// kept places, so a case that is rare or absent is not searched for again from each new start;
// going back to an earlier offset makes both streams search afresh.
const char* CNoCaseFinder::Find(std::size_t inFrom)
{
    if (inFrom > mLength)
        return nullptr;
    if (mPatternLength == 0)
        return mText + inFrom;
    if (!mEnd)
        return nullptr;
    const char* from = mText + inFrom + mAnchor;
    if (from >= mEnd)
        return nullptr;
    // A kept place at or after the new start is still the first of its case there.
    if (!mFrom || from < mFrom || mNextUpper < from)
        mNextUpper = Next(from, mUpper);
    if (!mFrom || from < mFrom || mNextLower < from)
        mNextLower = mUpper == mLower ? mEnd : Next(from, mLower);
    // Hits passed over since this start were tried and failed, so the kept places stay right for
    // later starts from here on.
    mFrom = from;
    for (;;)
    {
        const char* p = mNextUpper < mNextLower ? mNextUpper : mNextLower;
        if (p >= mEnd)
            return nullptr;
        const char* start = p - mAnchor;
        // Begins at 0, not 1, because the byte already found may stand in the middle of the
        // pattern.
        std::size_t i = 0;
        while (i < mPatternLength && AsciiToUpper(start[i]) == AsciiToUpper(mPattern[i]))
            ++i;
        if (i == mPatternLength)
            return start;
        if (mNextUpper == p)
            mNextUpper = Next(p + 1, mUpper);
        if (mNextLower == p)
            mNextLower = mUpper == mLower ? mEnd : Next(p + 1, mLower);
    }
}

const char* FindNoCase(const char* inText, const char* inPattern)
{
    if (!inText || !inPattern)
        return nullptr;
    return FindNoCase(inText, std::strlen(inText), inPattern, std::strlen(inPattern));
}

// Zero means equal ignoring ASCII case. A NUL met in both texts ends the comparison, so inCount is
// only an upper limit for C strings and bytes after that NUL are not compared.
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

// ---- strings and encodings

void CStringToPString(const char* inText, Str255 outText)
{
    // A Pascal string's length byte holds at most 255, so longer text is cut there; null gives an
    // empty string.
    const std::size_t length = inText ? strnlen(inText, 255) : 0;
    outText[0] = UInt8(length);
    if (length)
        std::memcpy(outText + 1, inText, length);
}

void PStringToCString(ConstStr255Param inText, char outText[256])
{
    // The length is read before anything is written and memmove allows overlap, so both arguments
    // may be the same buffer. At most 255 bytes plus the NUL fill outText exactly.
    const std::size_t length = inText ? inText[0] : 0;
    if (length)
        std::memmove(outText, inText + 1, length);
    outText[length] = '\0';
}

// The caller owns the NewPtr block. It has no terminator, so the count, in UniChars and not bytes,
// is what tells its end; on failure outCount is not written.
UniChar* CopyUniChars(CFStringRef inText, SInt64* outCount)
{
    if (!inText)
        return nullptr;
    const std::u16string& chars = inText->Characters();
    auto* block = reinterpret_cast<UniChar*>(NewPtr(SInt64(chars.size() * sizeof(UniChar))));
    if (!block)
        return nullptr;
    std::copy(chars.begin(), chars.end(), block);
    if (outCount)
        *outCount = SInt64(chars.size());
    return block;
}

// Same ownership and count as CopyUniChars, but failures are told apart by code, and the outputs
// are set only once the block is filled.
OSStatus MacRomanToUniChars(const char* inText, UniChar** outBlock, SInt64* outCount)
{
    if (!inText || !outBlock)
        return paramErr;
    const std::u16string chars = MacRomanToUTF16(inText);
    auto* block = reinterpret_cast<UniChar*>(NewPtr(SInt64(chars.size() * sizeof(UniChar))));
    if (!block)
        return memFullErr;
    std::copy(chars.begin(), chars.end(), block);
    *outBlock = block;
    if (outCount)
        *outCount = SInt64(chars.size());
    return noErr;
}

OSStatus UniCharsToMacRoman(char** outBlock, const UniChar* inChars, SInt64 inCount)
{
    // A null inChars is accepted only with a count of 0, which yields a block holding just the
    // NUL.
    if (!outBlock || inCount < 0 || (!inChars && inCount > 0))
        return paramErr;
    std::string text;
    UTF16ToMacRoman(std::u16string_view(inChars, std::size_t(inCount)), text, '?');
    char* block = NewPtr(SInt64(text.size()) + 1);
    if (!block)
        return memFullErr;
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    *outBlock = block;
    return noErr;
}

void CopyProgramText(std::string_view inText, char* outText, std::size_t inCapacity)
{
    if (!outText || inCapacity == 0)
        return;
    // Leaves one byte for the NUL. For "aé" (3 bytes) with capacity 3, length starts at 2, where
    // the next byte is the second half of "é", so it drops to 1 and only "a" is kept. Text that is
    // not valid UTF-8 is cut at the plain byte limit.
    std::size_t length = std::min(inText.size(), inCapacity - 1);
    // A UTF-8 text is cut before a whole character, never inside one.
    if (length < inText.size() && !IsASCII(inText) && IsValidUTF8(inText))
        while (length > 0 && (static_cast<unsigned char>(inText[length]) & 0xC0) == 0x80)
            --length;
    if (length)
        std::memcpy(outText, inText.data(), length);
    outText[length] = '\0';
}

void CopyCFStringToProgramText(CFStringRef inText, char* outText, std::size_t inCapacity)
{
    if (!inText)
        return CopyProgramText({}, outText, inCapacity);
    CopyProgramText(UTF16ToProgramText(inText->Characters()), outText, inCapacity);
}

void NumberToText(SInt32 inNumber, CFixedString<256>& outText)
{
    outText.AssignNumber(inNumber);
}

// ---- four-character codes

void OSTypeToText(OSType inCode, char outText[5])
{
    // The highest byte comes first whatever the machine's byte order: 0x54455854 gives "TEXT".
    for (int i = 0; i < 4; ++i)
        outText[i] = char((inCode >> (24 - 8 * i)) & 0xFF);
    outText[4] = '\0';
}

void TextToOSType(const char* inText, OSType& outCode)
{
    OSType code = 0;
    // Once the NUL is met no further byte is read and the rest are zeros, so "AB" gives
    // 0x41420000.
    bool ended = !inText;
    for (int i = 0; i < 4; ++i)
    {
        const unsigned char byte = ended ? 0 : static_cast<unsigned char>(inText[i]);
        ended = ended || byte == 0;
        code = (code << 8) | byte;
    }
    outCode = code;
}

// ---- hexadecimal digits, percent and form decoding

namespace
{
// The byte of "%XY" at inText[i], or -1 when no two hexadecimal digits follow the '%'.
int PercentEscapeAt(const char* inText, std::size_t i, std::size_t inLength)
{
    // Both digits must lie inside the given length, as the text need not end in a NUL there. "%41"
    // gives 4 * 16 + 1 = 65.
    if (i + 2 >= inLength)
        return -1;
    if (!IsHexDigit(inText[i + 1]) || !IsHexDigit(inText[i + 2]))
        return -1;
    return HexDigitValue(inText[i + 1]) * 16 + HexDigitValue(inText[i + 2]);
}
} // namespace

// The result is never longer than the input, so outText needs inLength + 1 bytes, and decoding
// onto the input itself works because writing never overtakes reading. "%00" puts a NUL inside the
// result, so use the returned length.
std::size_t DecodePercentText(char* outText, const char* inText, std::size_t inLength)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < inLength; ++i)
    {
        const int byte = inText[i] == '%' ? PercentEscapeAt(inText, i, inLength) : -1;
        if (byte >= 0)
        {
            outText[out++] = char(byte);
            i += 2;
        }
        else
            outText[out++] = inText[i];
    }
    outText[out] = '\0';
    return out;
}

// Changes inText as well: entities are decoded there first, and only then are escapes and "+"
// handled. Unlike DecodePercentText, an escape's byte is looked up in the application's code
// table, and a code missing from it becomes a blank.
std::size_t DecodeFormText(char* outText, char* inText, std::size_t inLength)
{
    DecodeEntitiesInPlace(inText);
    // Entity decoding can change where the text ends, so the old length no longer holds.
    inLength = strnlen(inText, inLength);
    const CCodeCharMap& codes = ApplicationCodeCharMap();
    std::size_t out = 0;
    for (std::size_t i = 0; i < inLength; ++i)
    {
        const char c = inText[i];
        const int code = c == '%' ? PercentEscapeAt(inText, i, inLength) : -1;
        if (code >= 0)
        {
            const auto* node = codes.Find(SInt32(code));
            outText[out++] = node ? node->mValue : ' ';
            i += 2;
        }
        else
            outText[out++] = c == '+' ? ' ' : c;
    }
    outText[out] = '\0';
    return out;
}

void EncodeCharCodesInPlace(char* ioText, std::size_t inCapacity)
{
    if (!ioText || inCapacity == 0)
        return;
    const CCharCodeMap& map = ApplicationCharCodeMap();
    // Built apart from ioText, because a piece longer than its character would overwrite text not
    // yet read.
    std::string encoded;
    for (const char* p = ioText; *p; ++p)
    {
        const auto* node = map.Find(*p);
        const std::string_view piece =
            (node && !node->mValue.IsEmpty()) ? node->mValue.View() : std::string_view(p, 1);
        // Stops before a piece that does not fit whole, so no code is cut in half: with capacity
        // 8, "ab" followed by a 6-byte piece would need 8 of the 7 usable bytes, and "ab" remains.
        if (encoded.size() + piece.size() > inCapacity - 1)
            break;
        encoded += piece;
    }
    std::memcpy(ioText, encoded.c_str(), encoded.size() + 1);
}

// ---- paths

bool HFSPathToPOSIXPath(const char* inHFSPath, char* outPOSIXPath, std::size_t inBufferSize)
{
    if (!inHFSPath || !outPOSIXPath)
        return false;
    const std::optional<std::string> path = HFSToPOSIXPath(inHFSPath);
    // The extra byte is for the NUL; when false is returned the caller's buffer is untouched.
    if (!path || path->size() + 1 > inBufferSize)
        return false;
    std::memcpy(outPOSIXPath, path->c_str(), path->size() + 1);
    return true;
}

bool ConvertPOSIXPathToHFS(CFixedString<256>& ioPath)
{
    // Converted into a separate string, so ioPath keeps its old text when the result is too long.
    const std::string path = POSIXToHFSPath(ioPath.View());
    if (path.size() > CFixedString<256>::kCapacity - 1)
        return false;
    ioPath.Assign(path.c_str());
    return true;
}

// Gives the spec of the item at an HFS path, making an empty file there when nothing is found, so
// a successful call can leave a new file on disk.
OSErr MakeFSSpecFromHFSPath(ConstStr255Param inHFSPath, FSSpec& outSpec)
{
    if (!inHFSPath)
        return paramErr;
    char hfs[256];
    PStringToCString(inHFSPath, hfs);
    const std::optional<std::string> posix = HFSToPOSIXPath(hfs);
    if (!posix)
        return bdNamErr;
    // The program's text becomes the file system's at this edge.
    const std::string path = ProgramTextToUTF8(*posix);
    FSRef ref;
    OSErr err = FSPathMakeRef(path, ref);
    if (err == fnfErr)
    {
        // O_EXCL makes this fail if an item has appeared since the lookup, instead of opening one
        // this call did not make.
        const CFileDescriptor file(
            ::open(NormalizePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.IsOpen())
            return OSErrFromErrno(errno);
        // The first lookup found nothing, so the reference must be made again now that the file
        // exists.
        err = FSPathMakeRef(path, ref);
    }
    if (err != noErr)
        return err;
    return FSGetFSSpec(ref, outSpec);
}

OSErr GetFSSpecPath(const FSSpec& inSpec, char* outPath, std::size_t inLength)
{
    if (!outPath || inLength == 0)
        return paramErr;
    // The zero fill leaves an empty string on every later error and also supplies the terminator,
    // since the copy below takes only the path's own bytes and the length check keeps one spare.
    std::memset(outPath, 0, inLength);
    FSRef ref;
    if (const OSErr err = FSpMakeFSRef(inSpec, ref); err != noErr)
        return err;
    if (ref.mPath.size() + 1 > inLength)
        return errFSNameTooLong;
    std::memcpy(outPath, ref.mPath.c_str(), ref.mPath.size());
    return noErr;
}
