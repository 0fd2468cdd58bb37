/*
 * Implements reference-counted value types (strings, data, numbers, booleans, dates, arrays and
 * dictionaries) behind a C-style interface. The C functions check for null and bad ranges and then
 * work on the C++ object; CFEqual, CFHash and CFCopyDescription dispatch to the object's own type.
 * Create and Copy functions hand the caller a reference to release, while Get functions that
 * return an object lend it. Arrays and dictionaries retain what they hold and release it on
 * removal. Strings are held as UTF-16, so their indexes and lengths count 16-bit units; Decode and
 * EncodeChar convert from and to bytes.
 */
#include "CoreFoundation.h"

#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <random>

#include <sys/random.h>

namespace
{
// The C interface passes values as const void*; they always point at a CFType.
CFTypeRef AsType(const void* inValue)
{
    return static_cast<CFTypeRef>(inValue);
}

// A checked downcast: null when the value is null or of another type, so the result itself can
// serve as the test.
template <typename T> const T* As(CFTypeRef inValue, CFTypeID inTypeID)
{
    return inValue && inValue->TypeID() == inTypeID ? static_cast<const T*>(inValue) : nullptr;
}
// True when the range lies wholly inside inSize items. The last test subtracts rather than adds,
// so a huge length cannot overflow. With size 10 and location 4, lengths 0 to 6 pass; an empty
// range at the very end (location 10, length 0) is valid too.
bool ValidRange(CFIndex inSize, CFRange inRange)
{
    return inRange.location >= 0 && inRange.length >= 0 && inRange.location <= inSize &&
           inRange.length <= inSize - inRange.location;
}

// Text in the given encoding as UTF-16; false when the bytes are not valid in it.
bool Decode(std::string_view inBytes, CFStringEncoding inEncoding, std::u16string& outText)
{
    switch (inEncoding)
    {
    // This case has no way to fail, which is why UTF16OfUTF8OrMacRoman can use MacRoman as its
    // fallback.
    case kCFStringEncodingMacRoman:
        outText = MacRomanToUTF16(inBytes);
        return true;
    case kCFStringEncodingASCII:
        if (!IsASCII(inBytes))
            return false;
        outText.assign(inBytes.begin(), inBytes.end());
        return true;
    case kCFStringEncodingUTF8:
        return UTF8ToUTF16(inBytes, outText);
    case kCFStringEncodingUTF16:
    {
        if (inBytes.size() % 2)
            return false;
        // Native byte order unless a byte-order mark says otherwise.
        bool swap = false;
        std::size_t start = 0;
        if (inBytes.size() >= 2)
        {
            const auto b0 = static_cast<unsigned char>(inBytes[0]),
                       b1 = static_cast<unsigned char>(inBytes[1]);
            // Reads the first pair low byte first: the bytes FF FE give 0xFEFF, so the rest is in
            // the same order, and FE FF give 0xFFFE, so each later pair must be swapped. Either
            // mark is skipped and does not become part of the text.
            const char16_t mark = char16_t(b0 | (b1 << 8));
            if (mark == 0xFEFF || mark == 0xFFFE)
            {
                swap = mark == 0xFFFE;
                start = 2;
            }
        }
        outText.clear();
        for (std::size_t i = start; i < inBytes.size(); i += 2)
        {
            const auto lo = static_cast<unsigned char>(inBytes[i]),
                       hi = static_cast<unsigned char>(inBytes[i + 1]);
            // Units are stored unchecked. A lone surrogate is accepted here and only comes to
            // light when DecodeUTF16 reads the text back.
            outText += swap ? char16_t((lo << 8) | hi) : char16_t(lo | (hi << 8));
        }
        return true;
    }
    default:
        return false;
    }
}

// One character's bytes in the encoding; false when it has none.
bool EncodeChar(char32_t inChar, CFStringEncoding inEncoding, std::string& outBytes)
{
    outBytes.clear();
    switch (inEncoding)
    {
    case kCFStringEncodingMacRoman:
    {
        // A negative result means that MacRoman has no byte for the character.
        const int byte = UnicodeToMacRoman(inChar);
        if (byte < 0)
            return false;
        outBytes += char(byte);
        return true;
    }
    case kCFStringEncodingASCII:
        if (inChar >= 0x80)
            return false;
        outBytes += char(inChar);
        return true;
    case kCFStringEncodingUTF8:
        AppendUTF8(outBytes, inChar);
        return true;
    case kCFStringEncodingUTF16:
    {
        // A character above U+FFFF becomes two units and so four bytes. Each unit goes out low
        // byte first and without a byte-order mark: U+1F600 is D83D DE00, written as 3D D8 00 DE.
        std::u16string units;
        AppendUTF16(units, inChar);
        for (char16_t u : units)
        {
            outBytes += char(u & 0xFF);
            outBytes += char(u >> 8);
        }
        return true;
    }
    default:
        return false;
    }
}

CFString* NewString(std::u16string inText, bool inMutable = false)
{
    return new CFString(std::move(inText), inMutable);
}

// Never fails: bytes that are valid UTF-8 are taken as such, and anything else is read as
// MacRoman. The bytes C3 A9 give é through UTF-8; the single byte 8E is not valid UTF-8 and gives
// é through MacRoman.
std::u16string UTF16OfUTF8OrMacRoman(std::string_view inBytes)
{
    std::u16string text;
    if (!UTF8ToUTF16(inBytes, text))
        text = MacRomanToUTF16(inBytes);
    return text;
}

// Folds only a to z, so a comparison that ignores case still treats é and É as different.
char16_t FoldASCII(char16_t c)
{
    return (c >= 'a' && c <= 'z') ? char16_t(c - 'a' + 'A') : c;
}

// The caller must make sure that inAt plus the length of inFound stays inside inText; CFStringFind
// does so through its last possible start.
bool SameAt(const std::u16string& inText, std::size_t inAt, const std::u16string& inFound, bool inFold)
{
    for (std::size_t i = 0; i < inFound.size(); ++i)
    {
        const char16_t a = inText[inAt + i], b = inFound[i];
        if (inFold ? FoldASCII(a) != FoldASCII(b) : a != b)
            return false;
    }
    return true;
}

std::string Quoted(const std::string& inText)
{
    return "\"" + inText + "\"";
}
} // namespace

// ---- the base

void CFType::Retain() const noexcept
{
    // Immortal objects are not counted at all. For the others a relaxed increment is enough,
    // because the caller already holds a reference and the object cannot go away meanwhile.
    if (!mImmortal)
        mRetainCount.fetch_add(1, std::memory_order_relaxed);
}

// True tells the caller that this very call destroyed the object.
bool CFType::Release() const noexcept
{
    if (mImmortal)
        return false;
    // fetch_sub returns the count before the decrement, so 1 means that the last reference has
    // just gone. The acquire-release order makes what other threads wrote before their own release
    // visible here before the delete.
    if (mRetainCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    // An object that is not immortal must therefore have been made with new.
    delete this;
    return true;
}

CFIndex CFType::RetainCount() const noexcept
{
    // An immortal object reports the largest index. For any other object the count may be out of
    // date as soon as it is read, when other threads hold references.
    return mImmortal ? std::numeric_limits<CFIndex>::max() : mRetainCount.load(std::memory_order_relaxed);
}

CFTypeRef CFRetain(const void* inValue)
{
    // Null passes through, so an optional value can be retained without a test.
    if (inValue)
        AsType(inValue)->Retain();
    return AsType(inValue);
}

void CFRelease(const void* inValue)
{
    if (inValue)
        AsType(inValue)->Release();
}

CFIndex CFGetRetainCount(const void* inValue)
{
    return inValue ? AsType(inValue)->RetainCount() : 0;
}

CFTypeID CFGetTypeID(const void* inValue)
{
    return inValue ? AsType(inValue)->TypeID() : 0;
}

// Equality by content. Both type IDs must match before Equal runs, which is why the Equal
// overrides can cast their argument without a check of their own.
bool CFEqual(const void* inA, const void* inB)
{
    // Covers two nulls, and also makes a number object that holds NaN equal to itself.
    if (inA == inB)
        return true;
    CFTypeRef a = AsType(inA), b = AsType(inB);
    if (!a || !b || a->TypeID() != b->TypeID())
        return false;
    return a->Equal(*b);
}

CFHashCode CFHash(const void* inValue)
{
    return inValue ? AsType(inValue)->Hash() : 0;
}

CFStringRef CFCopyDescription(const void* inValue)
{
    if (!inValue)
        return nullptr;
    std::u16string text;
    UTF8ToUTF16(AsType(inValue)->Description(), text);
    return NewString(std::move(text));
}

// ---- strings

std::string CFString::UTF8() const
{
    std::string out;
    out.reserve(mCharacters.size());
    std::size_t pos = 0;
    char32_t c;
    while (pos < mCharacters.size())
    {
        // A lone surrogate becomes the replacement character. Only that one unit is stepped over,
        // so the unit after it is still decoded on its own.
        if (!DecodeUTF16(mCharacters, pos, c))
        {
            c = kReplacementCharacter;
            ++pos;
        }
        AppendUTF8(out, c);
    }
    return out;
}

bool CFString::Equal(const CFType& inOther) const
{
    // Compares unit by unit without normalisation: é as one character differs from e followed by a
    // combining accent.
    return mCharacters == static_cast<const CFString&>(inOther).mCharacters;
}

CFHashCode CFString::Hash() const
{
    return std::hash<std::u16string>()(mCharacters);
}

// Returns one shared object for the same bytes on every call, so equal constants are also equal
// pointers. The caller does not have to release it.
CFStringRef CFStringMakeConstant(const char* inText)
{
    // Local to the function, so that the table is set up on the first call, even when that call
    // comes from a static initialiser in another file.
    static std::mutex sLock;
    // Kept for the whole run, never destroyed: other statics may still use the texts at exit.
    static auto* sTable = new std::unordered_map<std::string, CFString*>();
    // Null shares the entry of the empty text.
    const std::string key(inText ? inText : "");
    std::lock_guard<std::mutex> hold(sLock);
    auto it = sTable->find(key);
    if (it != sTable->end())
        return it->second;
    CFString* made = NewString(UTF16OfUTF8OrMacRoman(key));
    // The table keeps a bare pointer for the whole run, so an extra CFRelease by a caller must not
    // be able to free the string.
    made->MakeImmortal();
    sTable->emplace(key, made);
    return made;
}

// Bytes in neither clean ASCII nor UTF-8 still give a string, so unlike CFStringCreateWithCString
// this has no null result for undecodable text.
CFStringRef CreateStringFromUTF8OrMacRoman(std::string_view inBytes, bool inMutable)
{
    return NewString(UTF16OfUTF8OrMacRoman(inBytes), inMutable);
}

CFStringEncoding CFStringGetSystemEncoding()
{
    return kCFStringEncodingMacRoman;
}

// Null when the bytes are not valid in the encoding or Decode does not know it. The text ends at
// the first zero byte, so UTF-16, where zero bytes are common, has to go through
// CFStringCreateWithBytes.
CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* inText, CFStringEncoding inEncoding)
{
    if (!inText)
        return nullptr;
    std::u16string text;
    if (!Decode(inText, inEncoding, text))
        return nullptr;
    return NewString(std::move(text));
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* inBytes, CFIndex inCount,
                                    CFStringEncoding inEncoding, Boolean)
{
    // A null pointer is accepted together with a count of 0 and gives an empty string.
    if (inCount < 0 || (!inBytes && inCount > 0))
        return nullptr;
    std::u16string text;
    if (!Decode(std::string_view(reinterpret_cast<const char*>(inBytes), std::size_t(inCount)), inEncoding,
                text))
        return nullptr;
    return NewString(std::move(text));
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* inChars, CFIndex inCount)
{
    if (inCount < 0 || (!inChars && inCount > 0))
        return nullptr;
    return NewString(std::u16string(inChars, inChars + inCount));
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef a, ConstStr255Param inText,
                                           CFStringEncoding inEncoding)
{
    if (!inText)
        return nullptr;
    // The first byte is the length, 0 to 255, and the text follows without a terminator: the bytes
    // 03 61 62 63 give "abc".
    return CFStringCreateWithBytes(a, inText + 1, inText[0], inEncoding, false);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef inText)
{
    if (!inText)
        return nullptr;
    // Immutable text cannot change under the caller, so one more reference serves as the copy.
    // Only mutable text has to be duplicated.
    if (!inText->IsMutable())
        return static_cast<CFStringRef>(CFRetain(inText));
    return NewString(inText->Characters());
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef inText, CFRange inRange)
{
    // The range counts UTF-16 units. One that cuts through a surrogate pair leaves half of the
    // pair in the result.
    if (!inText || !ValidRange(CFIndex(inText->Characters().size()), inRange))
        return nullptr;
    return NewString(inText->Characters().substr(std::size_t(inRange.location), std::size_t(inRange.length)));
}

// The length argument is ignored; the string grows as needed.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return NewString({}, true);
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef inText)
{
    // Null gives an empty mutable string here, whereas CFStringCreateCopy returns null for it.
    return NewString(inText ? inText->Characters() : std::u16string(), true);
}

CFIndex CFStringGetLength(CFStringRef inText)
{
    return inText ? CFIndex(inText->Characters().size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef inText, CFIndex inIndex)
{
    // The 0 for a bad index looks the same as a U+0000 in the text; only the length tells them
    // apart.
    if (!inText || inIndex < 0 || std::size_t(inIndex) >= inText->Characters().size())
        return 0;
    return inText->Characters()[std::size_t(inIndex)];
}

// outChars needs room for inRange.length units. A bad range writes nothing, so the buffer keeps
// its old contents.
void CFStringGetCharacters(CFStringRef inText, CFRange inRange, UniChar* outChars)
{
    if (!inText || !outChars || !ValidRange(CFIndex(inText->Characters().size()), inRange))
        return;
    std::copy_n(inText->Characters().data() + inRange.location, inRange.length, outChars);
}

// Converts characters until the range ends, the buffer is full or, with a loss byte of 0, the
// encoding lacks a character. Returns the UTF-16 units consumed, which can be fewer than asked
// for; the byte count goes to outUsedBufferLength. With a null buffer nothing is written and no
// limit applies, so a first call can measure the room that a second one needs.
CFIndex CFStringGetBytes(CFStringRef inText, CFRange inRange, CFStringEncoding inEncoding, UInt8 inLossByte,
                         Boolean, UInt8* outBuffer, CFIndex inMaxBufferLength, CFIndex* outUsedBufferLength)
{
    CFIndex used = 0, converted = 0;
    if (inText && ValidRange(CFIndex(inText->Characters().size()), inRange))
    {
        const std::u16string_view chars =
            std::u16string_view(inText->Characters())
                .substr(std::size_t(inRange.location), std::size_t(inRange.length));
        std::size_t pos = 0;
        std::string bytes;
        while (pos < chars.size())
        {
            std::size_t next = pos;
            char32_t c;
            bool ok = DecodeUTF16(chars, next, c);
            // A lone surrogate counts as one unit and is then treated like a character that the
            // encoding lacks.
            if (!ok)
                next = pos + 1;
            if (!ok || !EncodeChar(c, inEncoding, bytes))
            {
                if (inLossByte == 0)
                    break;
                // One loss byte stands for the whole character, so a surrogate pair is also
                // replaced by a single byte.
                bytes.assign(1, char(inLossByte));
            }
            // A character is written whole or not at all: with 2 bytes of room left, the 3 UTF-8
            // bytes of € end the loop.
            if (outBuffer && used + CFIndex(bytes.size()) > inMaxBufferLength)
                break;
            if (outBuffer)
                std::memcpy(outBuffer + used, bytes.data(), bytes.size());
            used += CFIndex(bytes.size());
            // A surrogate pair adds 2, which keeps the result comparable with the string's length
            // in units.
            converted += CFIndex(next - pos);
            pos = next;
        }
    }
    if (outUsedBufferLength)
        *outUsedBufferLength = used;
    return converted;
}

Boolean CFStringGetCString(CFStringRef inText, char* outBuffer, CFIndex inBufferSize,
                           CFStringEncoding inEncoding)
{
    if (!inText || !outBuffer || inBufferSize <= 0)
        return false;
    const CFIndex length = CFIndex(inText->Characters().size());
    CFIndex used = 0;
    // One byte is held back for the terminator. The loss byte of 0 makes a character that the
    // encoding lacks end the conversion instead of being replaced.
    const CFIndex converted = CFStringGetBytes(inText, CFRangeMake(0, length), inEncoding, 0, false,
                                               reinterpret_cast<UInt8*>(outBuffer), inBufferSize - 1, &used);
    // Terminated even when the text was cut, so after false the buffer still holds a proper C
    // string with the part that was converted.
    outBuffer[used] = '\0';
    return converted == length;
}

Boolean CFStringGetPascalString(CFStringRef inText, StringPtr outBuffer, CFIndex inBufferSize,
                                CFStringEncoding inEncoding)
{
    if (!inText || !outBuffer || inBufferSize <= 0)
        return false;
    const CFIndex length = CFIndex(inText->Characters().size());
    CFIndex used = 0;
    // The length byte takes one byte of the buffer and cannot state more than 255: a buffer of 64
    // leaves room for 63, and one of 1000 for 255.
    const CFIndex room = std::min<CFIndex>(inBufferSize - 1, 255);
    const CFIndex converted =
        CFStringGetBytes(inText, CFRangeMake(0, length), inEncoding, 0, false, outBuffer + 1, room, &used);
    outBuffer[0] = UInt8(used);
    return converted == length;
}

const char* CFStringGetCStringPtr(CFStringRef, CFStringEncoding)
{
    // The text is held as UTF-16, so there are no bytes in another encoding to point to. Callers
    // must be ready to use CFStringGetCString instead.
    return nullptr;
}

// An upper bound in bytes for inLength units, without a terminator; a buffer for
// CFStringGetCString needs one byte more.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex inLength, CFStringEncoding inEncoding)
{
    switch (inEncoding)
    {
    case kCFStringEncodingUTF8:
        // One unit needs at most 3 bytes. A surrogate pair takes 4 bytes for its two units, which
        // stays under the 6 counted here.
        return inLength * 3;
    case kCFStringEncodingUTF16:
        return inLength * 2;
    default:
        return inLength;
    }
}

void CFStringAppend(CFMutableStringRef ioText, CFStringRef inAppended)
{
    if (ioText && inAppended)
        ioText->Characters() += inAppended->Characters();
}

void CFStringAppendCString(CFMutableStringRef ioText, const char* inText, CFStringEncoding inEncoding)
{
    std::u16string text;
    // Text that cannot be decoded is left out whole; ioText does not change.
    if (ioText && inText && Decode(inText, inEncoding, text))
        ioText->Characters() += text;
}

void CFStringAppendCharacters(CFMutableStringRef ioText, const UniChar* inChars, CFIndex inCount)
{
    if (ioText && inChars && inCount > 0)
        ioText->Characters().append(inChars, std::size_t(inCount));
}

void CFStringInsert(CFMutableStringRef ioText, CFIndex inIndex, CFStringRef inInserted)
{
    // An index equal to the length appends; one beyond it is ignored.
    if (ioText && inInserted && inIndex >= 0 && std::size_t(inIndex) <= ioText->Characters().size())
        ioText->Characters().insert(std::size_t(inIndex), inInserted->Characters());
}

void CFStringDelete(CFMutableStringRef ioText, CFRange inRange)
{
    if (ioText && ValidRange(CFIndex(ioText->Characters().size()), inRange))
        ioText->Characters().erase(std::size_t(inRange.location), std::size_t(inRange.length));
}

void CFStringReplace(CFMutableStringRef ioText, CFRange inRange, CFStringRef inReplacement)
{
    // An empty range makes this an insertion, and an empty replacement makes it a deletion.
    if (ioText && inReplacement && ValidRange(CFIndex(ioText->Characters().size()), inRange))
        ioText->Characters().replace(std::size_t(inRange.location), std::size_t(inRange.length),
                                     inReplacement->Characters());
}

void CFStringReplaceAll(CFMutableStringRef ioText, CFStringRef inReplacement)
{
    if (ioText && inReplacement)
        ioText->Characters() = inReplacement->Characters();
}

// Orders by the value of the units, not by the rules of a language, and takes null as empty text.
// When one text begins the other, the shorter comes first: "ab" before "abc".
CFComparisonResult CFStringCompare(CFStringRef inA, CFStringRef inB, CFOptionFlags inOptions)
{
    const std::u16string empty;
    const std::u16string& a = inA ? inA->Characters() : empty;
    const std::u16string& b = inB ? inB->Characters() : empty;
    const bool fold = inOptions & kCFCompareCaseInsensitive;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // Folding goes to upper case, which affects the order around the signs between Z and a:
        // "_" (5F) sorts before "a" (61), but after it when case is ignored, since "a" then counts
        // as "A" (41).
        const char16_t x = fold ? FoldASCII(a[i]) : a[i], y = fold ? FoldASCII(b[i]) : b[i];
        if (x != y)
            return x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    if (a.size() == b.size())
        return kCFCompareEqualTo;
    return a.size() < b.size() ? kCFCompareLessThan : kCFCompareGreaterThan;
}

Boolean CFStringHasPrefix(CFStringRef inText, CFStringRef inPrefix)
{
    // An empty prefix matches any text that is not null, unlike an empty search text in
    // CFStringFind.
    return inText && inPrefix && inText->Characters().starts_with(inPrefix->Characters());
}

Boolean CFStringHasSuffix(CFStringRef inText, CFStringRef inSuffix)
{
    return inText && inSuffix && inText->Characters().ends_with(inSuffix->Characters());
}

// Gives the first match, or the last one with the backwards option. Nothing found, a null argument
// and an empty search text all give the location kCFNotFound with length 0.
CFRange CFStringFind(CFStringRef inText, CFStringRef inFound, CFOptionFlags inOptions)
{
    const CFRange none = {kCFNotFound, 0};
    if (!inText || !inFound || inFound->Characters().empty())
        return none;
    const std::u16string& text = inText->Characters();
    const std::u16string& found = inFound->Characters();
    if (found.size() > text.size())
        return none;
    const bool fold = inOptions & kCFCompareCaseInsensitive;
    const bool backwards = inOptions & kCFCompareBackwards;
    const bool anchored = inOptions & kCFCompareAnchored;
    // The last start at which the searched text still fits: 10 units less 3 gives 7, so starts 0
    // to 7 are tried. The size check above keeps this unsigned subtraction from wrapping.
    const std::size_t last = text.size() - found.size();
    if (anchored)
    {
        // Anchored allows a single position: the start of the text or, when searching backwards,
        // its end.
        const std::size_t at = backwards ? last : 0;
        return SameAt(text, at, found, fold) ? CFRange{CFIndex(at), CFIndex(found.size())} : none;
    }
    for (std::size_t i = 0; i <= last; ++i)
    {
        // Counts i upwards in both directions, because an unsigned index running down to 0 could
        // not end the loop with a test for less than zero.
        const std::size_t at = backwards ? last - i : i;
        if (SameAt(text, at, found, fold))
            return {CFIndex(at), CFIndex(found.size())};
    }
    return none;
}

// Turns 16 random bytes into 36 characters, which are 32 upper-case hex digits and 4 hyphens.
std::string NewUUIDText()
{
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes)
    {
        // The call may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop carries on behind the bytes it already has. Any other error ends it and leads to
        // the fallback below.
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += std::size_t(n);
        else if (n < 0 && errno != EINTR)
            break;
    }
    if (got < sizeof bytes)
    {
        // No kernel randomness: a seeded generator still gives names that do not repeat in practice.
        std::random_device device;
        std::mt19937_64 engine((std::uint64_t(device()) << 32) ^ std::uint64_t(::time(nullptr)) ^ got);
        // Overwrites all 16 bytes, including those that the kernel did deliver.
        for (auto& b : bytes)
            b = static_cast<unsigned char>(engine());
    }
    // Only the marker bits are replaced and the rest stays random: B7 becomes 47 in byte 6, and D3
    // becomes 93 in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

CFStringRef CFStringCreateWithUUID()
{
    const std::string text = NewUUIDText();
    // The text is pure ASCII, so each char can be widened to one UTF-16 unit without decoding.
    return NewString(std::u16string(text.begin(), text.end()));
}

// ---- data

bool CFData::Equal(const CFType& inOther) const
{
    return mBytes == static_cast<const CFData&>(inOther).mBytes;
}

CFHashCode CFData::Hash() const
{
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(mBytes.data()), mBytes.size()));
}

// Hex digits with a space after every four bytes: 01 02 03 04 FF reads <01020304 ff>.
std::string CFData::Description() const
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "<";
    for (std::size_t i = 0; i < mBytes.size(); ++i)
    {
        if (i && i % 4 == 0)
            text += ' ';
        text += kDigits[mBytes[i] >> 4];
        text += kDigits[mBytes[i] & 0x0F];
    }
    return text + ">";
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* inBytes, CFIndex inCount)
{
    if (inCount < 0 || (!inBytes && inCount > 0))
        return nullptr;
    return new CFData(std::vector<UInt8>(inBytes, inBytes + inCount));
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef inData)
{
    if (!inData)
        return nullptr;
    // Shares immutable data by a further reference, in the same way as CFStringCreateCopy.
    if (!inData->IsMutable())
        return static_cast<CFDataRef>(CFRetain(inData));
    return new CFData(inData->Bytes());
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex inCapacity)
{
    auto* data = new CFData({}, true);
    // Reserves memory only: the length starts at 0 and the data may grow past the capacity.
    if (inCapacity > 0)
        data->Bytes().reserve(std::size_t(inCapacity));
    return data;
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef inData)
{
    return new CFData(inData ? inData->Bytes() : std::vector<UInt8>(), true);
}

CFIndex CFDataGetLength(CFDataRef inData)
{
    return inData ? CFIndex(inData->Bytes().size()) : 0;
}

// The pointer is lent. It stays good only while the data object lives and its bytes are not
// resized, since growth may move them.
const UInt8* CFDataGetBytePtr(CFDataRef inData)
{
    return inData ? inData->Bytes().data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef inData)
{
    return inData ? inData->Bytes().data() : nullptr;
}

void CFDataGetBytes(CFDataRef inData, CFRange inRange, UInt8* outBytes)
{
    if (inData && outBytes && ValidRange(CFIndex(inData->Bytes().size()), inRange))
        std::copy_n(inData->Bytes().data() + inRange.location, inRange.length, outBytes);
}

void CFDataSetLength(CFMutableDataRef ioData, CFIndex inLength)
{
    // Bytes added by growing are zero; shrinking drops the tail.
    if (ioData && inLength >= 0)
        ioData->Bytes().resize(std::size_t(inLength));
}

void CFDataIncreaseLength(CFMutableDataRef ioData, CFIndex inExtraLength)
{
    if (ioData && inExtraLength > 0)
        ioData->Bytes().resize(ioData->Bytes().size() + std::size_t(inExtraLength));
}

void CFDataAppendBytes(CFMutableDataRef ioData, const UInt8* inBytes, CFIndex inCount)
{
    if (ioData && inBytes && inCount > 0)
        ioData->Bytes().insert(ioData->Bytes().end(), inBytes, inBytes + inCount);
}

// The two counts may differ, so the data can grow or shrink: replacing 2 of 10 bytes with 5 leaves
// 13. An invalid argument leaves the data unchanged.
void CFDataReplaceBytes(CFMutableDataRef ioData, CFRange inRange, const UInt8* inBytes, CFIndex inCount)
{
    if (!ioData || inCount < 0 || (!inBytes && inCount > 0) ||
        !ValidRange(CFIndex(ioData->Bytes().size()), inRange))
        return;
    auto& bytes = ioData->Bytes();
    // Copy first: the new bytes may lie inside the data itself.
    std::vector<UInt8> replacement(inBytes, inBytes + inCount);
    bytes.erase(bytes.begin() + inRange.location, bytes.begin() + inRange.location + inRange.length);
    // begin() is asked for again, because the erase has invalidated the iterators from the removed
    // range onwards.
    bytes.insert(bytes.begin() + inRange.location, replacement.begin(), replacement.end());
}

void CFDataDeleteBytes(CFMutableDataRef ioData, CFRange inRange)
{
    if (ioData && ValidRange(CFIndex(ioData->Bytes().size()), inRange))
        ioData->Bytes().erase(ioData->Bytes().begin() + inRange.location,
                              ioData->Bytes().begin() + inRange.location + inRange.length);
}

// ---- numbers

bool CFNumber::Equal(const CFType& inOther) const
{
    const auto& other = static_cast<const CFNumber&>(inOther);
    // Two integers are compared exactly, since as doubles 2^53 and 2^53 + 1 would become the same.
    // When either side is a float both are compared as doubles, so 3 equals 3.0.
    if (!mIsFloat && !other.mIsFloat)
        return mInteger == other.mInteger;
    return FloatValue() == other.FloatValue();
}

CFHashCode CFNumber::Hash() const
{
    // Equal numbers hash alike whichever form holds them.
    const double value = FloatValue();
    // Whole values are hashed through SInt64, so 3 and 3.0 both give 3. The bound lies just under
    // the largest SInt64, about 9.22e18, because converting a double beyond that range is
    // undefined.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.2e18)
        return CFHashCode(SInt64(value));
    return std::hash<double>()(value);
}

std::string CFNumber::Description() const
{
    if (!mIsFloat)
        return std::to_string(mInteger);
    char text[40];
    // Seventeen significant digits are enough to get the same double back, at the cost of texts
    // such as 0.10000000000000001 for 0.1.
    std::snprintf(text, sizeof text, "%.17g", mFloat);
    return text;
}

namespace
{
// Writes the output even when the value does not fit, keeping its low bits, and reports that with
// false: 300 as SInt8 writes 44.
template <typename T> bool StoreInteger(SInt64 inValue, void* outValue)
{
    const bool fits =
        inValue >= SInt64(std::numeric_limits<T>::min()) && inValue <= SInt64(std::numeric_limits<T>::max());
    const T stored = T(inValue);
    // Copied as bytes, so the caller's buffer need not be aligned for T.
    std::memcpy(outValue, &stored, sizeof stored);
    return fits;
}

// True only when the integer equals the float. 3.0 writes 3 and returns true, 2.5 writes 2 and
// returns false, and 300.0 as SInt8 or a NaN writes 0 and returns false.
template <typename T> bool StoreIntegerFromFloat(double inValue, void* outValue)
{
    const bool fits = std::isfinite(inValue) && inValue >= double(std::numeric_limits<T>::min()) &&
                      inValue <= double(std::numeric_limits<T>::max());
    const T stored = fits ? T(inValue) : T(0);
    std::memcpy(outValue, &stored, sizeof stored);
    return fits && double(stored) == inValue;
}

template <typename T> bool Store(const CFNumber& inNumber, void* outValue)
{
    if (inNumber.IsFloat())
        return StoreIntegerFromFloat<T>(inNumber.FloatValue(), outValue);
    return StoreInteger<T>(inNumber.IntegerValue(), outValue);
}

// inValue must point to at least sizeof(T) readable bytes, but need not be aligned.
template <typename T> T Load(const void* inValue)
{
    T value;
    std::memcpy(&value, inValue, sizeof value);
    return value;
}
} // namespace

// inType decides how many bytes are read from inValue, so it must match the caller's variable.
// Integers are widened to SInt64 and floats to double, and the type named here is not remembered.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType inType, const void* inValue)
{
    if (!inValue)
        return nullptr;
    switch (inType)
    {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return new CFNumber(SInt64(Load<SInt8>(inValue)));
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return new CFNumber(SInt64(Load<SInt16>(inValue)));
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return new CFNumber(SInt64(Load<SInt32>(inValue)));
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
        return new CFNumber(Load<SInt64>(inValue));
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
        return new CFNumber(SInt64(Load<long>(inValue)));
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return new CFNumber(double(Load<float>(inValue)));
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        return new CFNumber(Load<double>(inValue));
    default:
        return nullptr;
    }
}

// False means that the conversion lost something, or that an argument was null or the type
// unknown. In the first case outValue has been written all the same, so a caller that ignores the
// result gets a rounded, cut or zero value.
Boolean CFNumberGetValue(CFNumberRef inNumber, CFNumberType inType, void* outValue)
{
    if (!inNumber || !outValue)
        return false;
    switch (inType)
    {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return Store<SInt8>(*inNumber, outValue);
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return Store<SInt16>(*inNumber, outValue);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return Store<SInt32>(*inNumber, outValue);
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
        return Store<SInt64>(*inNumber, outValue);
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
        return Store<long>(*inNumber, outValue);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
    {
        const float value = float(inNumber->FloatValue());
        std::memcpy(outValue, &value, sizeof value);
        // 0.1 held as a double changes when narrowed, so it writes the nearest float and returns
        // false. NaN needs its own test because it does not compare equal to itself.
        return double(value) == inNumber->FloatValue() || std::isnan(value);
    }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    {
        const double value = inNumber->FloatValue();
        std::memcpy(outValue, &value, sizeof value);
        // Converting back shows whether an integer was rounded: 2^53 + 1 is written as 2^53 and
        // gives false.
        return inNumber->IsFloat() || SInt64(value) == inNumber->IntegerValue();
    }
    default:
        return false;
    }
}

// Names the form in which the number is held, not the type it was created from: one made from an
// SInt16 reports SInt64. Null reports SInt64 as well.
CFNumberType CFNumberGetType(CFNumberRef inNumber)
{
    return inNumber && inNumber->IsFloat() ? kCFNumberFloat64Type : kCFNumberSInt64Type;
}

Boolean CFNumberIsFloatType(CFNumberRef inNumber)
{
    return inNumber && inNumber->IsFloat();
}

// ---- booleans

bool CFBoolean::Equal(const CFType& inOther) const
{
    return mValue == static_cast<const CFBoolean&>(inOther).mValue;
}

namespace
{
// Built at compile time, so other static initialisers may use them.
constinit CFBoolean sTrue(true, true);
constinit CFBoolean sFalse(false, true);
} // namespace

const CFBooleanRef kCFBooleanTrue = &sTrue;
const CFBooleanRef kCFBooleanFalse = &sFalse;

Boolean CFBooleanGetValue(CFBooleanRef inBoolean)
{
    // Null reads as false.
    return inBoolean && inBoolean->Value();
}

// ---- dates

bool CFDate::Equal(const CFType& inOther) const
{
    return mTime == static_cast<const CFDate&>(inOther).mTime;
}

CFHashCode CFDate::Hash() const
{
    return std::hash<double>()(mTime);
}

std::string CFDate::Description() const
{
    // Rounds down rather than towards zero, so a time before 1970 falls in the second it belongs
    // to: -0.5 gives -1, where a plain cast would give 0.
    const double unixTime = std::floor(mTime + kCFAbsoluteTimeIntervalSince1970);
    const std::time_t seconds = std::time_t(unixTime);
    std::tm parts{};
    char text[40] = "";
    // When the time cannot be broken into calendar fields, the text stays empty.
    if (::gmtime_r(&seconds, &parts))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The clock counts from 1970, and the subtraction moves it to the 2001 epoch of
    // CFAbsoluteTime. This is wall-clock time, which can jump when the system clock is set, so it
    // does not suit measuring intervals.
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - kCFAbsoluteTimeIntervalSince1970;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime inTime)
{
    return new CFDate(inTime);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef inDate)
{
    // The 0 for null is also a real time, the epoch itself.
    return inDate ? inDate->AbsoluteTime() : 0;
}

// ---- arrays

const CFArrayCallBacks kCFTypeArrayCallBacks = {0};

CFArray::~CFArray()
{
    Clear();
}

// Takes one reference for the new slot, which Remove, Replace or Clear gives back. An index equal
// to the size appends; one outside 0 to the size is ignored.
void CFArray::Insert(CFIndex inIndex, CFTypeRef inValue)
{
    if (inIndex < 0 || std::size_t(inIndex) > mValues.size())
        return;
    CFRetain(inValue);
    mValues.insert(mValues.begin() + inIndex, inValue);
}

void CFArray::Replace(CFIndex inIndex, CFTypeRef inValue)
{
    if (inIndex < 0 || std::size_t(inIndex) > mValues.size())
        return;
    // Setting the place just past the end appends, so an array of 3 accepts indexes 0 to 3.
    if (std::size_t(inIndex) == mValues.size())
        return Insert(inIndex, inValue);
    // Retain comes before release: if the new value is the old one and the slot has its last
    // reference, the other order would destroy it.
    CFRetain(inValue);
    CFRelease(std::exchange(mValues[std::size_t(inIndex)], inValue));
}

void CFArray::Remove(CFIndex inIndex)
{
    if (inIndex < 0 || std::size_t(inIndex) >= mValues.size())
        return;
    // The slot is gone before the release, so the array is already in order if that release
    // destroys the value and whatever it holds.
    CFTypeRef removed = mValues[std::size_t(inIndex)];
    mValues.erase(mValues.begin() + inIndex);
    CFRelease(removed);
}

void CFArray::Clear()
{
    // Swapping first leaves the array empty while the values are released, so nothing reached from
    // a destructor can find a released value in it.
    std::vector<CFTypeRef> values;
    values.swap(mValues);
    for (CFTypeRef value : values)
        CFRelease(value);
}

bool CFArray::Equal(const CFType& inOther) const
{
    const auto& other = static_cast<const CFArray&>(inOther);
    // Needs the same length and order. CFEqual goes into each pair, so nested containers are
    // compared by content.
    return std::equal(mValues.begin(), mValues.end(), other.mValues.begin(), other.mValues.end(), CFEqual);
}

std::string CFArray::Description() const
{
    std::string text = "(\n";
    for (std::size_t i = 0; i < mValues.size(); ++i)
    {
        // Quotes set the string "12" apart from the number 12.
        const bool isString = CFGetTypeID(mValues[i]) == kCFStringTypeID;
        text += "    " + (isString ? Quoted(mValues[i]->Description()) : mValues[i]->Description());
        text += i + 1 < mValues.size() ? ",\n" : "\n";
    }
    return text + ")";
}

// The callbacks are ignored: values are always retained and compared as CFTypes, so other pointers
// must not be stored. Null inValues or a count below 1 gives an empty array.
CFArrayRef CFArrayCreate(CFAllocatorRef, const void** inValues, CFIndex inCount, const CFArrayCallBacks*)
{
    auto* array = new CFArray(false);
    for (CFIndex i = 0; inValues && i < inCount; ++i)
        array->Insert(i, AsType(inValues[i]));
    return array;
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef inArray)
{
    if (!inArray)
        return nullptr;
    // Makes a new array even for an immutable source. The copy is shallow: the elements are
    // shared, each with one more reference.
    auto* array = new CFArray(false);
    for (CFTypeRef value : inArray->Values())
        array->Insert(CFIndex(array->Values().size()), value);
    return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks*)
{
    return new CFArray(true);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef inArray)
{
    // Null gives an empty mutable array.
    auto* array = new CFArray(true);
    if (inArray)
        for (CFTypeRef value : inArray->Values())
            array->Insert(CFIndex(array->Values().size()), value);
    return array;
}

CFIndex CFArrayGetCount(CFArrayRef inArray)
{
    return inArray ? CFIndex(inArray->Values().size()) : 0;
}

// The value is lent by the array. A caller that needs it after its slot changes or the array goes
// must retain it.
const void* CFArrayGetValueAtIndex(CFArrayRef inArray, CFIndex inIndex)
{
    if (!inArray || inIndex < 0 || std::size_t(inIndex) >= inArray->Values().size())
        return nullptr;
    return inArray->Values()[std::size_t(inIndex)];
}

void CFArrayGetValues(CFArrayRef inArray, CFRange inRange, const void** outValues)
{
    if (inArray && outValues && ValidRange(CFIndex(inArray->Values().size()), inRange))
        std::copy_n(inArray->Values().begin() + inRange.location, inRange.length, outValues);
}

// Searches in order with CFEqual, so an equal value matches even if it is another object. The
// result counts from the start of the array, not of the range: a match on the first item of the
// range {2, 3} gives 2.
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef inArray, CFRange inRange, const void* inValue)
{
    if (!inArray || !ValidRange(CFIndex(inArray->Values().size()), inRange))
        return kCFNotFound;
    for (CFIndex i = inRange.location; i < inRange.location + inRange.length; ++i)
        if (CFEqual(inArray->Values()[std::size_t(i)], AsType(inValue)))
            return i;
    return kCFNotFound;
}

Boolean CFArrayContainsValue(CFArrayRef inArray, CFRange inRange, const void* inValue)
{
    return CFArrayGetFirstIndexOfValue(inArray, inRange, inValue) != kCFNotFound;
}

void CFArrayAppendValue(CFMutableArrayRef ioArray, const void* inValue)
{
    if (ioArray)
        ioArray->Insert(CFIndex(ioArray->Values().size()), AsType(inValue));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef ioArray, CFIndex inIndex, const void* inValue)
{
    if (ioArray)
        ioArray->Insert(inIndex, AsType(inValue));
}

void CFArraySetValueAtIndex(CFMutableArrayRef ioArray, CFIndex inIndex, const void* inValue)
{
    if (ioArray)
        ioArray->Replace(inIndex, AsType(inValue));
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef ioArray, CFIndex inIndex)
{
    if (ioArray)
        ioArray->Remove(inIndex);
}

void CFArrayRemoveAllValues(CFMutableArrayRef ioArray)
{
    if (ioArray)
        ioArray->Clear();
}

void CFArrayAppendArray(CFMutableArrayRef ioArray, CFArrayRef inOther, CFRange inRange)
{
    if (!ioArray || !inOther || !ValidRange(CFIndex(inOther->Values().size()), inRange))
        return;
    // Copy first: the array may be appended to itself.
    const std::vector<CFTypeRef> values(inOther->Values().begin() + inRange.location,
                                        inOther->Values().begin() + inRange.location + inRange.length);
    // Insert takes a reference for each added slot, so the values now belong to both arrays.
    for (CFTypeRef value : values)
        ioArray->Insert(CFIndex(ioArray->Values().size()), value);
}

// ---- dictionaries

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0};

CFDictionary::~CFDictionary()
{
    Clear();
}

// mEntries holds the pairs in the order they were first set, and mIndex maps a key to its position
// there. The value is lent, and null means that the key is absent.
CFTypeRef CFDictionary::Find(CFTypeRef inKey) const
{
    if (!inKey)
        return nullptr;
    auto it = mIndex.find(inKey);
    return it == mIndex.end() ? nullptr : mEntries[it->second].second;
}

void CFDictionary::Set(CFTypeRef inKey, CFTypeRef inValue)
{
    // Null values are refused, so the null from Find can only mean that there is no such key.
    if (!inKey || !inValue)
        return;
    auto it = mIndex.find(inKey);
    // Retained before the old value is released below, for the case that both are the same object.
    CFRetain(inValue);
    if (it != mIndex.end())
    {
        // An existing key keeps its key object and its place in the order; only the value changes.
        CFRelease(std::exchange(mEntries[it->second].second, inValue));
        return;
    }
    CFTypeRef key = inKey;
    // A mutable string is copied, since a later change to it would alter a key that the index
    // already holds. Other keys are shared by a further reference.
    if (auto* text = As<CFString>(inKey, kCFStringTypeID); text && text->IsMutable())
        key = NewString(text->Characters());
    else
        CFRetain(key);
    mEntries.emplace_back(key, inValue);
    // The index borrows the key pointer; the reference belongs to the entry.
    mIndex.emplace(key, mEntries.size() - 1);
}

void CFDictionary::Remove(CFTypeRef inKey)
{
    if (!inKey)
        return;
    auto it = mIndex.find(inKey);
    if (it == mIndex.end())
        return;
    const std::size_t position = it->second;
    const Entry removed = mEntries[position];
    mIndex.erase(it);
    mEntries.erase(mEntries.begin() + CFIndex(position));
    // The entries behind the gap have moved down by one: removing position 1 of 4 turns positions
    // 2 and 3 into 1 and 2. The order is kept, at a cost that grows with the size of the
    // dictionary.
    for (auto& [key, at] : mIndex)
        if (at > position)
            --at;
    // Released last, when neither the index nor the entries refer to the pair any more; the
    // release may destroy the key and the value.
    CFRelease(removed.first);
    CFRelease(removed.second);
}

void CFDictionary::Clear()
{
    std::vector<Entry> entries;
    entries.swap(mEntries);
    // The index must let go of its borrowed keys before they are released below.
    mIndex.clear();
    for (const auto& [key, value] : entries)
    {
        CFRelease(key);
        CFRelease(value);
    }
}

bool CFDictionary::Equal(const CFType& inOther) const
{
    const auto& other = static_cast<const CFDictionary&>(inOther);
    // With equal sizes and no key twice on either side, finding every key of this one in the other
    // is enough. The order of the entries plays no part.
    if (mEntries.size() != other.mEntries.size())
        return false;
    for (const auto& [key, value] : mEntries)
    {
        CFTypeRef found = other.Find(key);
        if (!found || !CFEqual(found, value))
            return false;
    }
    return true;
}

std::string CFDictionary::Description() const
{
    std::string text = "{\n";
    for (const auto& [key, value] : mEntries)
    {
        const bool isString = CFGetTypeID(value) == kCFStringTypeID;
        text += "    " + key->Description() + " = " +
                (isString ? Quoted(value->Description()) : value->Description()) + ";\n";
    }
    return text + "}";
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** inKeys, const void** inValues,
                                   CFIndex inCount, const CFDictionaryKeyCallBacks*,
                                   const CFDictionaryValueCallBacks*)
{
    auto* dictionary = new CFDictionary(false);
    // Goes through Set, so a repeated key keeps its first place but takes the last value, and a
    // pair with a null key or value is skipped.
    for (CFIndex i = 0; inKeys && inValues && i < inCount; ++i)
        dictionary->Set(AsType(inKeys[i]), AsType(inValues[i]));
    return dictionary;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef inDictionary)
{
    if (!inDictionary)
        return nullptr;
    auto* dictionary = new CFDictionary(false);
    // Walks the entries in order, so the copy keeps that order. Values are shared, not duplicated.
    for (const auto& [key, value] : inDictionary->Entries())
        dictionary->Set(key, value);
    return dictionary;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*)
{
    return new CFDictionary(true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef inDictionary)
{
    auto* dictionary = new CFDictionary(true);
    if (inDictionary)
        for (const auto& [key, value] : inDictionary->Entries())
            dictionary->Set(key, value);
    return dictionary;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef inDictionary)
{
    return inDictionary ? CFIndex(inDictionary->Entries().size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef inDictionary, const void* inKey)
{
    return inDictionary ? inDictionary->Find(AsType(inKey)) : nullptr;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef inDictionary, const void* inKey, const void** outValue)
{
    CFTypeRef found = inDictionary ? inDictionary->Find(AsType(inKey)) : nullptr;
    // outValue is left as it was when the key is absent.
    if (found && outValue)
        *outValue = found;
    return found != nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef inDictionary, const void* inKey)
{
    return inDictionary && inDictionary->Find(AsType(inKey)) != nullptr;
}

// Each array needs room for CFDictionaryGetCount items, and either may be null. The same index in
// both belongs to one pair, and the references are lent.
void CFDictionaryGetKeysAndValues(CFDictionaryRef inDictionary, const void** outKeys, const void** outValues)
{
    if (!inDictionary)
        return;
    std::size_t i = 0;
    for (const auto& [key, value] : inDictionary->Entries())
    {
        if (outKeys)
            outKeys[i] = key;
        if (outValues)
            outValues[i] = value;
        ++i;
    }
}

void CFDictionaryApplyFunction(CFDictionaryRef inDictionary, CFDictionaryApplierFunction inApplier,
                               void* inContext)
{
    if (!inDictionary || !inApplier)
        return;
    // A copy, so the applier may change the dictionary it walks.
    const std::vector<CFDictionary::Entry> entries = inDictionary->Entries();
    for (const auto& [key, value] : entries)
        inApplier(key, value, inContext);
}

// Leaves an existing value alone. CFDictionaryReplaceValue acts only on an existing key, and
// CFDictionarySetValue in both cases.
void CFDictionaryAddValue(CFMutableDictionaryRef ioDictionary, const void* inKey, const void* inValue)
{
    if (ioDictionary && !ioDictionary->Find(AsType(inKey)))
        ioDictionary->Set(AsType(inKey), AsType(inValue));
}

void CFDictionarySetValue(CFMutableDictionaryRef ioDictionary, const void* inKey, const void* inValue)
{
    // A null value is ignored by Set and does not remove the key; that takes
    // CFDictionaryRemoveValue.
    if (ioDictionary)
        ioDictionary->Set(AsType(inKey), AsType(inValue));
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef ioDictionary, const void* inKey, const void* inValue)
{
    if (ioDictionary && ioDictionary->Find(AsType(inKey)))
        ioDictionary->Set(AsType(inKey), AsType(inValue));
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef ioDictionary, const void* inKey)
{
    // Removing a key that is absent, or null, does nothing.
    if (ioDictionary)
        ioDictionary->Remove(AsType(inKey));
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef ioDictionary)
{
    if (ioDictionary)
        ioDictionary->Clear();
}
