/*
 * Owns a malloc'd block of capacity + 1 bytes and keeps a NUL right after the last byte of text.
 * Whole-text assignment fills new storage first and then swaps it in through Adopt. Inserting,
 * deleting and replacing go through ReplaceBytes, which grows the block when needed and shifts the
 * tail once; AppendBytes writes at the end itself. A null mText is a valid state that goes with
 * length and capacity 0, so code that touches the block tests for it first. Growing can move the
 * block, which makes pointers into the text stale.
 */
#include "CTextBuffer.h"

#include "CoreFoundation.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace
{
// Storage for a capacity: the text, its NUL, nothing more.
char* NewStorage(SInt64 inCapacity)
{
    char* storage = static_cast<char*>(std::malloc(std::size_t(inCapacity) + 1));
    if (!storage)
        throw std::bad_alloc();
    return storage;
}

// The step is a divisor in FittingCapacity and Grow, so zero must never reach mGrowthStep.
SInt64 ValidStep(SInt64 inStep)
{
    return inStep > 0 ? inStep : CTextBuffer::kDefaultGrowthStep;
}
} // namespace

// ---------------------------------------------------------------- construction

CTextBuffer::CTextBuffer()
{
    // The same capacity an empty assignment would give: 32000 x (0 / 32000 + 1) = 32000.
    mCapacity = mGrowthStep;
    mText = NewStorage(mCapacity);
    mText[0] = '\0';
}

CTextBuffer::CTextBuffer(const char* inText, SInt64 inGrowthStep) : mGrowthStep(ValidStep(inGrowthStep))
{
    if (inText)
        Assign(inText);
}

CTextBuffer::CTextBuffer(const FSRef& inFile, SInt64 inGrowthStep) : mGrowthStep(ValidStep(inGrowthStep))
{
    (void)LoadFile(inFile);
}

CTextBuffer::CTextBuffer(const char* inFirst, const char* inLast)
{
    // Both ends are included, so equal pointers give a text of one byte.
    if (inFirst && inLast && inLast >= inFirst)
        AssignBytes(inFirst, inLast - inFirst + 1);
}

CTextBuffer::CTextBuffer(SInt32 inValue)
{
    AssignNumber(inValue);
}

CTextBuffer::CTextBuffer(SInt64 inValue)
{
    AssignNumber(inValue);
}

CTextBuffer::CTextBuffer(const CTextBuffer& other) : mName(other.mName), mGrowthStep(other.mGrowthStep)
{
    if (other.mText)
    {
        mText = NewStorage(other.mCapacity);
        // Only the text and its NUL are copied; the rest of the capacity stays uninitialised.
        std::memcpy(mText, other.mText, std::size_t(other.mLength) + 1);
        mLength = other.mLength;
        mCapacity = other.mCapacity;
    }
    else
    {
        // One byte, for the NUL alone. Capacity stays 0, and the first insertion grows it by at
        // least one step.
        mText = NewStorage(0);
        mText[0] = '\0';
    }
}

CTextBuffer::CTextBuffer(CTextBuffer&& other) noexcept
    : mName(other.mName), mText(other.mText), mLength(other.mLength), mCapacity(other.mCapacity),
      mGrowthStep(other.mGrowthStep)
{
    // The source must give up the pointer, or both destructors would free the same block.
    other.mText = nullptr;
    other.mLength = other.mCapacity = 0;
}

CTextBuffer::~CTextBuffer()
{
    std::free(mText);
}

CTextBuffer& CTextBuffer::operator=(const CTextBuffer& other)
{
    // The copy is complete before this buffer changes, so a failed allocation leaves the old text
    // in place.
    if (this != &other)
        *this = CTextBuffer(other);
    return *this;
}

CTextBuffer& CTextBuffer::operator=(CTextBuffer&& other) noexcept
{
    if (this != &other)
    {
        std::free(mText);
        mName = other.mName;
        mText = other.mText;
        mLength = other.mLength;
        mCapacity = other.mCapacity;
        mGrowthStep = other.mGrowthStep;
        other.mText = nullptr;
        other.mLength = other.mCapacity = 0;
    }
    return *this;
}

// ---------------------------------------------------------------- storage

SInt64 CTextBuffer::FittingCapacity(SInt64 inLength, SInt64 inStep)
{
    // The result is always greater than the length, even on an exact multiple: with a step of
    // 32000, length 31999 gives 32000 and length 32000 gives 64000.
    return inStep * (inLength / inStep + 1);
}

// Takes ownership of inStorage, which must come from malloc because it is later freed or
// reallocated. Null is allowed, with length and capacity 0.
void CTextBuffer::Adopt(char* inStorage, SInt64 inLength, SInt64 inCapacity)
{
    std::free(mText);
    mText = inStorage;
    mLength = inLength;
    mCapacity = inCapacity;
}

// The new storage is filled before the old one goes, so the bytes may lie in it.
void CTextBuffer::ReplaceStorageWith(const char* inBytes, SInt64 inCount)
{
    const SInt64 capacity = FittingCapacity(inCount, mGrowthStep);
    char* storage = NewStorage(capacity);
    // A zero count may come with a null pointer, which memcpy must not be given.
    if (inCount > 0)
        std::memcpy(storage, inBytes, std::size_t(inCount));
    storage[inCount] = '\0';
    Adopt(storage, inCount, capacity);
}

SInt64 CTextBuffer::Grow(SInt64 inNeed)
{
    if (!mText)
        return 0;
    // The need is added to the present capacity, not to the length: capacity 32000 and need 10
    // give 64000. Success never returns 0, so callers can read 0 as "no storage".
    const SInt64 capacity = mCapacity + mGrowthStep * (inNeed / mGrowthStep + 1);
    char* storage = static_cast<char*>(std::realloc(mText, std::size_t(capacity) + 1));
    // A failed realloc leaves the old block valid, so mText is replaced only after this test.
    if (!storage)
        throw std::bad_alloc();
    mText = storage;
    mCapacity = capacity;
    return capacity;
}

bool CTextBuffer::MakeRoom(SInt64 inCount)
{
    if (!mText)
        return false;
    // Room is counted one short, which keeps the length below the capacity after an edit. At
    // capacity 0 it is -1, so even one byte makes the buffer grow.
    const SInt64 room = mCapacity - mLength - 1;
    return inCount <= room || Grow(inCount - room) != 0;
}

// The caller must pass a range that lies inside the text; nothing is clamped here. Example: in
// "abcdef", index 1, delete 2, insert "XYZ" gives delta 1 and a tail of 4 ("def" and its NUL)
// moved from offset 3 to 4, for "aXYZdef" of length 7.
void CTextBuffer::ReplaceBytes(SInt64 inIndex, SInt64 inDeleteCount, const char* inBytes, SInt64 inCount)
{
    if (!mText)
        return;
    // Bytes taken from this buffer's own storage would move under the copy.
    std::string own;
    if (inCount > 0 && inBytes >= mText && inBytes <= mText + mCapacity)
    {
        own.assign(inBytes, std::size_t(inCount));
        inBytes = own.data();
    }
    const SInt64 delta = inCount - inDeleteCount;
    // Growing comes before the addresses below are formed, since it may move mText. A shrinking
    // edit keeps its capacity.
    if (delta > 0 && !MakeRoom(delta))
        return;
    const SInt64 tail = mLength - inIndex - inDeleteCount + 1; // with the NUL
    if (delta != 0)
        std::memmove(mText + inIndex + inCount, mText + inIndex + inDeleteCount, std::size_t(tail));
    if (inCount > 0)
        std::memcpy(mText + inIndex, inBytes, std::size_t(inCount));
    mLength += delta;
}

void CTextBuffer::RemoveBytes(SInt64 inIndex, SInt64 inCount)
{
    ReplaceBytes(inIndex, inCount, nullptr, 0);
}

// ---------------------------------------------------------------- assignment

CTextBuffer& CTextBuffer::Assign(const char* inText)
{
    const char* text = inText ? inText : "";
    ReplaceStorageWith(text, SInt64(std::strlen(text)));
    // Emptied only after the copy, so a text that points into this buffer's own name is still read
    // whole.
    mName.Assign("");
    return *this;
}

CTextBuffer& CTextBuffer::SetText(const char* inText)
{
    if (inText)
        return Assign(inText);
    // Frees the text and enters the state without storage; the growth step is kept for the next
    // assignment.
    Adopt(nullptr, 0, 0);
    mName.Assign("");
    return *this;
}

CTextBuffer& CTextBuffer::AssignBytes(const void* inBytes, SInt64 inCount)
{
    // A null pointer or a negative count becomes an empty text that still has storage.
    ReplaceStorageWith(static_cast<const char*>(inBytes), inBytes ? std::max<SInt64>(inCount, 0) : 0);
    mName.Assign("");
    return *this;
}

CTextBuffer& CTextBuffer::Assign(const CTextBuffer& other)
{
    // Unlike operator=, a source without storage does not empty this buffer, and a receiver
    // without storage does not gain any.
    if (this == &other || !mText || !other.mText)
        return *this;
    char* storage = NewStorage(other.mCapacity);
    std::memcpy(storage, other.mText, std::size_t(other.mLength) + 1);
    Adopt(storage, other.mLength, other.mCapacity);
    mGrowthStep = other.mGrowthStep;
    mName = other.mName;
    return *this;
}

CTextBuffer& CTextBuffer::AssignChar(char inChar)
{
    AssignBytes(&inChar, inChar ? 1 : 0);
    return *this;
}

CTextBuffer& CTextBuffer::AssignNumber(SInt32 inValue)
{
    return AssignNumber(SInt64(inValue));
}

CTextBuffer& CTextBuffer::AssignNumber(SInt64 inValue)
{
    // The longest 64-bit value takes 20 characters with its sign, so 32 bytes never cut a number.
    char digits[32];
    FormatInteger(digits, sizeof digits, inValue);
    return Assign(digits);
}

CTextBuffer& CTextBuffer::AssignHandle(Handle inHandle)
{
    // The master pointer is tested too, because an emptied handle is non-null but points to null.
    if (!inHandle || !*inHandle)
        return Assign("");
    return AssignBytes(*inHandle, GetHandleSize(inHandle));
}

namespace
{
// The string in MacRoman, or false when it is empty or some character has no
// MacRoman form.
bool MacRomanText(CFStringRef inString, std::string& outText)
{
    if (!inString)
        return false;
    // This shortcut may return null even for convertible text, so a null here only means the
    // slower conversion has to be tried.
    if (const char* direct = CFStringGetCStringPtr(inString, kCFStringEncodingMacRoman))
    {
        outText.assign(direct);
        return true;
    }
    const CFIndex length = CFStringGetLength(inString);
    if (length <= 0)
        return false;
    // MacRoman needs at most one byte for each UTF-16 unit, plus one for the NUL.
    outText.assign(std::size_t(length) + 1, '\0');
    if (!CFStringGetCString(inString, outText.data(), length + 1, kCFStringEncodingMacRoman))
        return false;
    outText.resize(std::strlen(outText.c_str()));
    return true;
}
} // namespace

CTextBuffer& CTextBuffer::AssignCFString(CFStringRef inString)
{
    std::string text;
    if (MacRomanText(inString, text))
        Assign(text.c_str());
    return *this;
}

CTextBuffer& CTextBuffer::AppendCFString(CFStringRef inString)
{
    std::string text;
    if (MacRomanText(inString, text))
        Append(std::string_view(text));
    return *this;
}

CTextBuffer& CTextBuffer::AssignDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Both start empty, so if the local time cannot be had the result is just the comma.
    char time[64] = "", date[128] = "";
    if (localtime_r(&now, &local))
    {
        std::strftime(time, sizeof time, "%X", &local);
        std::strftime(date, sizeof date, "%A, %B %e, %Y", &local);
    }
    std::string text(time);
    text += ',';
    // %e pads a one-digit day with a blank; the long form has none.
    std::string longDate(date);
    // For example "March  3" becomes "March 3"; a two-digit day has no double blank and stays as
    // it is.
    if (auto pos = longDate.find("  "); pos != std::string::npos)
        longDate.erase(pos, 1);
    text += longDate;
    return Assign(text.c_str());
}

// ---------------------------------------------------------------- editing

CTextBuffer& CTextBuffer::Append(const char* inText)
{
    if (mText && inText)
        InsertBytes(mLength, inText, SInt64(std::strlen(inText)));
    return *this;
}

CTextBuffer& CTextBuffer::Append(const CTextBuffer& other)
{
    // Appending a buffer to itself doubles it: ReplaceBytes first copies bytes that lie in its own
    // storage.
    if (mText && other.mText)
        InsertBytes(mLength, other.mText, other.mLength);
    return *this;
}

CTextBuffer& CTextBuffer::Append(std::string_view inBytes)
{
    if (mText)
        InsertBytes(mLength, inBytes.data(), SInt64(inBytes.size()));
    return *this;
}

CTextBuffer& CTextBuffer::AppendChar(char inChar)
{
    // Here a NUL gives an empty text, whereas with storage it is appended as a real byte and
    // counted in the length.
    if (!mText)
        return AssignChar(inChar);
    InsertBytes(mLength, &inChar, 1);
    return *this;
}

CTextBuffer& CTextBuffer::AppendBytes(const void* inBytes, SInt64 inCount)
{
    if (!mText || !inBytes || inCount <= 0)
        return *this;
    const char* bytes = static_cast<const char*>(inBytes);
    std::string own;
    if (bytes >= mText && bytes <= mText + mCapacity)
    {
        own.assign(bytes, std::size_t(inCount));
        bytes = own.data();
    }
    // Raw bytes keep one byte of room in hand, so the NUL after them always fits.
    const SInt64 room = mCapacity - mLength - 1;
    // Grows one byte earlier than MakeRoom would. With capacity 32000 and length 31990 the room is
    // 9: appending 9 bytes grows to 64000 here, while inserting 9 would still fit.
    if (inCount >= room && Grow(inCount - room + 1) == 0)
        return *this;
    std::memcpy(mText + mLength, bytes, std::size_t(inCount));
    mLength += inCount;
    mText[mLength] = '\0';
    return *this;
}

CTextBuffer& CTextBuffer::AppendNumber(SInt32 inValue)
{
    return AppendNumber(SInt64(inValue));
}

CTextBuffer& CTextBuffer::AppendNumber(SInt64 inValue)
{
    char digits[32];
    FormatInteger(digits, sizeof digits, inValue);
    return Append(digits);
}

CTextBuffer& CTextBuffer::Prepend(const char* inText)
{
    return InsertAt(SInt64(0), inText);
}

CTextBuffer& CTextBuffer::InsertAt(SInt64 inIndex, const char* inText)
{
    // An index equal to the length is accepted and appends.
    if (mText && inText && *inText && inIndex >= 0 && inIndex <= mLength)
        InsertBytes(inIndex, inText, SInt64(std::strlen(inText)));
    return *this;
}

CTextBuffer& CTextBuffer::InsertAt(const char* inPosition, const char* inText)
{
    // Only the offset is used, so the position must point into this buffer's current storage.
    return mText ? InsertAt(inPosition - mText, inText) : *this;
}

CTextBuffer& CTextBuffer::DeleteRange(SInt64 inFirst, SInt64 inLast)
{
    if (!mText || inFirst > inLast)
        return *this;
    // In a text of 5, deleting 3 through 99 becomes 3 through 4. In an empty text the last index
    // becomes -1, so nothing is removed.
    inLast = std::min(inLast, mLength - 1);
    inFirst = std::max<SInt64>(inFirst, 0);
    if (inFirst <= inLast)
        RemoveBytes(inFirst, inLast - inFirst + 1);
    return *this;
}

CTextBuffer& CTextBuffer::DeleteRange(const char* inFirst, const char* inLast)
{
    return mText ? DeleteRange(inFirst - mText, inLast - mText) : *this;
}

CTextBuffer& CTextBuffer::ReplaceRange(SInt64 inFirst, SInt64 inLast, const char* inText)
{
    if (!mText || !inText || inFirst < 0)
        return *this;
    // DeleteRange then InsertAt, done as one move of the tail.
    SInt64 deleteCount = 0;
    // An inverted range deletes nothing and leaves a plain insertion at inFirst. With length 5,
    // the range 3 through 9 deletes 2 characters.
    if (inFirst <= inLast)
    {
        const SInt64 last = std::min(inLast, mLength - 1);
        if (inFirst <= last)
            deleteCount = last - inFirst + 1;
    }
    if (inFirst > mLength)
        return *this;
    ReplaceBytes(inFirst, deleteCount, inText, SInt64(std::strlen(inText)));
    return *this;
}

CTextBuffer& CTextBuffer::DeleteThrough(SInt64 inIndex)
{
    // In a text of 5, index 1 keeps the 3 characters from offset 2, index -1 keeps all of them,
    // and index 4 changes nothing because no character would be left.
    if (!mText || inIndex < -1 || inIndex + 1 >= mLength)
        return *this;
    ReplaceStorageWith(mText + inIndex + 1, mLength - inIndex - 1);
    mName.Assign("");
    return *this;
}

CTextBuffer& CTextBuffer::Reverse()
{
    if (mText && mLength > 1)
        std::reverse(mText, mText + mLength);
    return *this;
}

CTextBuffer& CTextBuffer::ToLower()
{
    // Needs no storage test, since the length is 0 without storage.
    for (SInt64 i = 0; i < mLength; ++i)
        mText[i] = AsciiToLower(mText[i]);
    return *this;
}

// ---------------------------------------------------------------- copies

std::unique_ptr<CTextBuffer> CTextBuffer::CopyRange(SInt64 inFirst, SInt64 inLast) const
{
    if (!mText)
        return nullptr;
    auto copy = std::make_unique<CTextBuffer>();
    if (inFirst > inLast)
        return copy;
    inFirst = std::max<SInt64>(inFirst, 0);
    inLast = std::min(inLast, mLength - 1);
    // Reached when the range misses the text: in a text of 5, 7 through 9 clamps to 7 through 4.
    // Callers can tell this from an empty copy by HasStorage.
    if (inLast < inFirst)
        copy->SetText(nullptr);
    else
        copy->AssignBytes(mText + inFirst, inLast - inFirst + 1);
    return copy;
}

void CTextBuffer::CopyRangeTo(SInt64 inFirst, SInt64 inLast, CTextBuffer& outCopy) const
{
    // Assign also passes on the copy's empty name and default growth step, and does nothing if
    // outCopy has no storage.
    if (auto copy = CopyRange(inFirst, inLast))
        outCopy.Assign(*copy);
}

// ---------------------------------------------------------------- numbers

void CTextBuffer::FormatInteger(char* outBuffer, std::size_t inSize, SInt64 inValue)
{
    if (!outBuffer || inSize == 0)
        return;
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, inValue);
    // to_chars writes no NUL, so one byte is reserved for it. A number too long is cut at the
    // right: 12345 in a buffer of 4 bytes becomes "123".
    const std::size_t n = std::min(std::size_t(result.ptr - digits), inSize - 1);
    std::memcpy(outBuffer, digits, n);
    outBuffer[n] = '\0';
}
