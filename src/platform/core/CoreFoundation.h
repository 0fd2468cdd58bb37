#pragma once
// Core Foundation values: small reference-counted classes of our own for
// strings, data, numbers, booleans, dates, arrays and dictionaries, with the C
// functions the program calls on them.
//
// Ownership follows the platform's rule: a function whose name holds Create or
// Copy hands the caller one reference, which CFRelease gives back; Get functions
// hand out borrowed references. Counting is atomic, so values may be passed
// between threads; changing one value from two threads at once is not safe.
//
// The classes also have plain C++ accessors (CFString::Characters, CFArray::Values,
// CFDictionary::Entries, ...) for code that converts whole values, such as the
// property-list reader and writer.
//
// Strings hold UTF-16. The system encoding is MacRoman, the program's own text form.

#include "CFBase.h"
#include "MacTypes.h"

#include <atomic>
#include <cstddef> // size_t
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using CFIndex = long;
using CFTypeID = unsigned long;
using CFHashCode = unsigned long;
using CFOptionFlags = unsigned long;
using CFStringEncoding = UInt32;
using CFAbsoluteTime = double; // seconds since 1 January 2001, 00:00 UTC
using CFTimeInterval = double;

struct CFRange
{
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex inLocation, CFIndex inLength)
{
    return {inLocation, inLength};
}
inline constexpr CFIndex kCFNotFound = -1;

// Allocators are accepted and ignored: every value comes from the C++ heap.
struct CFAllocatorStandIn;
using CFAllocatorRef = const CFAllocatorStandIn*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

enum CFComparisonResult : CFIndex
{
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

enum : CFOptionFlags
{
    kCFCompareCaseInsensitive = 1, // folds ASCII letters only
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
};

enum : CFStringEncoding
{
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUnicode = kCFStringEncodingUTF16,
    kCFStringEncodingInvalidId = 0xFFFFFFFFU,
};

// ---- the base of every value

class CFType
{
public:
    CFType(const CFType&) = delete;
    CFType& operator=(const CFType&) = delete;
    virtual ~CFType() = default;

    CFTypeID TypeID() const noexcept { return mTypeID; }
    void Retain() const noexcept;
    // True when this was the last reference (the object is then deleted).
    bool Release() const noexcept;
    CFIndex RetainCount() const noexcept;
    // Values that live for the whole run (CFSTR texts, the two booleans).
    void MakeImmortal() noexcept { mImmortal = true; }

    // Equal and Hash are called only with a value of the same type.
    virtual bool Equal(const CFType& inOther) const = 0;
    virtual CFHashCode Hash() const = 0;
    virtual std::string Description() const = 0;

protected:
    constexpr explicit CFType(CFTypeID inTypeID, bool inImmortal = false) noexcept
        : mTypeID(inTypeID), mImmortal(inImmortal)
    {
    }

private:
    mutable std::atomic<long> mRetainCount{1};
    CFTypeID mTypeID;
    bool mImmortal = false;
};

enum : CFTypeID
{
    kCFStringTypeID = 1,
    kCFDataTypeID,
    kCFNumberTypeID,
    kCFBooleanTypeID,
    kCFDateTypeID,
    kCFArrayTypeID,
    kCFDictionaryTypeID,
};

// These take any value as the platform's do (the getters of collections hand out
// untyped pointers); the pointer must be null or point at a value. Null is ignored.
CFTypeRef CFRetain(const void* inValue);
void CFRelease(const void* inValue);
CFIndex CFGetRetainCount(const void* inValue);
CFTypeID CFGetTypeID(const void* inValue);
bool CFEqual(const void* inA, const void* inB);
CFHashCode CFHash(const void* inValue);
// A readable text of the value (arrays and dictionaries with their contents).
CFStringRef CFCopyDescription(const void* inValue);

inline CFTypeID CFStringGetTypeID()
{
    return kCFStringTypeID;
}
inline CFTypeID CFDataGetTypeID()
{
    return kCFDataTypeID;
}
inline CFTypeID CFNumberGetTypeID()
{
    return kCFNumberTypeID;
}
inline CFTypeID CFBooleanGetTypeID()
{
    return kCFBooleanTypeID;
}
inline CFTypeID CFDateGetTypeID()
{
    return kCFDateTypeID;
}
inline CFTypeID CFArrayGetTypeID()
{
    return kCFArrayTypeID;
}
inline CFTypeID CFDictionaryGetTypeID()
{
    return kCFDictionaryTypeID;
}

// Holds one reference and releases it: CFRef<CFStringRef> name(CFStringCreate...(...)).
template <typename Ref> class CFRef
{
public:
    CFRef() noexcept = default;
    explicit CFRef(Ref inAdopted) noexcept : mRef(inAdopted) {}
    CFRef(CFRef&& other) noexcept : mRef(std::exchange(other.mRef, nullptr)) {}
    CFRef& operator=(CFRef&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.mRef, nullptr));
        return *this;
    }
    CFRef(const CFRef&) = delete;
    CFRef& operator=(const CFRef&) = delete;
    ~CFRef() { CFRelease(mRef); }

    Ref Get() const noexcept { return mRef; }
    operator Ref() const noexcept { return mRef; }
    explicit operator bool() const noexcept { return mRef != nullptr; }
    void Reset(Ref inAdopted = nullptr) noexcept
    {
        CFRelease(mRef);
        mRef = inAdopted;
    }
    Ref Detach() noexcept { return std::exchange(mRef, nullptr); }

private:
    Ref mRef = nullptr;
};

// ---- strings

class CFString final : public CFType
{
public:
    explicit CFString(std::u16string inCharacters, bool inMutable = false)
        : CFType(kCFStringTypeID), mCharacters(std::move(inCharacters)), mMutable(inMutable)
    {
    }
    const std::u16string& Characters() const noexcept { return mCharacters; }
    std::u16string& Characters() noexcept { return mCharacters; }
    bool IsMutable() const noexcept { return mMutable; }
    // The text in UTF-8; a lone surrogate becomes U+FFFD.
    std::string UTF8() const;

    bool Equal(const CFType& inOther) const override;
    CFHashCode Hash() const override;
    std::string Description() const override { return UTF8(); }

private:
    std::u16string mCharacters;
    bool mMutable;
};

// A string made from a literal once and kept for the whole run (UTF-8 text;
// bytes that are not valid UTF-8 are read as MacRoman).
CFStringRef CFStringMakeConstant(const char* inText);
#define CFSTR(text) CFStringMakeConstant("" text)

// A new string of bytes from outside (a file written by another program, a name
// on disk): read as UTF-8 when they are valid UTF-8, else as MacRoman, which
// takes every byte. Mutable when asked. Never null.
CFStringRef CreateStringFromUTF8OrMacRoman(std::string_view inBytes, bool inMutable = false);

CFStringEncoding CFStringGetSystemEncoding();
// Null when the bytes are not valid in the encoding (MacRoman always is).
CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* inText, CFStringEncoding inEncoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* inBytes, CFIndex inCount,
                                    CFStringEncoding inEncoding, Boolean inIsExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* inChars, CFIndex inCount);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param inText,
                                           CFStringEncoding inEncoding);
CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef inText);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef inText, CFRange inRange);
// inMaxLength is a hint only.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex inMaxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex inMaxLength, CFStringRef inText);

CFIndex CFStringGetLength(CFStringRef inText);
UniChar CFStringGetCharacterAtIndex(CFStringRef inText, CFIndex inIndex);
void CFStringGetCharacters(CFStringRef inText, CFRange inRange, UniChar* outChars);
// The whole text and a NUL into the buffer; false (buffer content unspecified)
// when a character has no form in the encoding or the buffer is too small.
Boolean CFStringGetCString(CFStringRef inText, char* outBuffer, CFIndex inBufferSize,
                           CFStringEncoding inEncoding);
Boolean CFStringGetPascalString(CFStringRef inText, StringPtr outBuffer, CFIndex inBufferSize,
                                CFStringEncoding inEncoding);
// Never a pointer into the string here: callers fall back to CFStringGetCString.
const char* CFStringGetCStringPtr(CFStringRef inText, CFStringEncoding inEncoding);
// Converts the range's characters until one fails (no loss byte) or the buffer
// is full; returns the number of characters converted and the bytes used.
// A null buffer only measures.
CFIndex CFStringGetBytes(CFStringRef inText, CFRange inRange, CFStringEncoding inEncoding, UInt8 inLossByte,
                         Boolean inIsExternalRepresentation, UInt8* outBuffer, CFIndex inMaxBufferLength,
                         CFIndex* outUsedBufferLength);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex inLength, CFStringEncoding inEncoding);

void CFStringAppend(CFMutableStringRef ioText, CFStringRef inAppended);
void CFStringAppendCString(CFMutableStringRef ioText, const char* inText, CFStringEncoding inEncoding);
void CFStringAppendCharacters(CFMutableStringRef ioText, const UniChar* inChars, CFIndex inCount);
void CFStringInsert(CFMutableStringRef ioText, CFIndex inIndex, CFStringRef inInserted);
void CFStringDelete(CFMutableStringRef ioText, CFRange inRange);
void CFStringReplace(CFMutableStringRef ioText, CFRange inRange, CFStringRef inReplacement);
void CFStringReplaceAll(CFMutableStringRef ioText, CFStringRef inReplacement);

CFComparisonResult CFStringCompare(CFStringRef inA, CFStringRef inB, CFOptionFlags inOptions);
Boolean CFStringHasPrefix(CFStringRef inText, CFStringRef inPrefix);
Boolean CFStringHasSuffix(CFStringRef inText, CFStringRef inSuffix);
// The range of the first (or with kCFCompareBackwards, the last) occurrence;
// {kCFNotFound, 0} when there is none.
CFRange CFStringFind(CFStringRef inText, CFStringRef inFound, CFOptionFlags inOptions);

// A new random (version 4) UUID in its 36-character upper-case form.
std::string NewUUIDText();
CFStringRef CFStringCreateWithUUID();

// ---- data

class CFData final : public CFType
{
public:
    explicit CFData(std::vector<UInt8> inBytes, bool inMutable = false)
        : CFType(kCFDataTypeID), mBytes(std::move(inBytes)), mMutable(inMutable)
    {
    }
    const std::vector<UInt8>& Bytes() const noexcept { return mBytes; }
    std::vector<UInt8>& Bytes() noexcept { return mBytes; }
    bool IsMutable() const noexcept { return mMutable; }

    bool Equal(const CFType& inOther) const override;
    CFHashCode Hash() const override;
    std::string Description() const override;

private:
    std::vector<UInt8> mBytes;
    bool mMutable;
};

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* inBytes, CFIndex inCount);
CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef inData);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex inCapacity);
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex inCapacity, CFDataRef inData);
CFIndex CFDataGetLength(CFDataRef inData);
// Valid until the data next changes.
const UInt8* CFDataGetBytePtr(CFDataRef inData);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef inData);
void CFDataGetBytes(CFDataRef inData, CFRange inRange, UInt8* outBytes);
void CFDataSetLength(CFMutableDataRef ioData, CFIndex inLength); // new bytes are zero
void CFDataIncreaseLength(CFMutableDataRef ioData, CFIndex inExtraLength);
void CFDataAppendBytes(CFMutableDataRef ioData, const UInt8* inBytes, CFIndex inCount);
void CFDataReplaceBytes(CFMutableDataRef ioData, CFRange inRange, const UInt8* inBytes, CFIndex inCount);
void CFDataDeleteBytes(CFMutableDataRef ioData, CFRange inRange);

// ---- numbers

using CFNumberType = CFIndex;
enum : CFNumberType
{
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
};

// An integer (64-bit) or a floating-point number (double).
class CFNumber final : public CFType
{
public:
    explicit CFNumber(SInt64 inValue) : CFType(kCFNumberTypeID), mIsFloat(false), mInteger(inValue) {}
    explicit CFNumber(double inValue) : CFType(kCFNumberTypeID), mIsFloat(true), mFloat(inValue) {}
    bool IsFloat() const noexcept { return mIsFloat; }
    SInt64 IntegerValue() const noexcept { return mIsFloat ? SInt64(mFloat) : mInteger; }
    double FloatValue() const noexcept { return mIsFloat ? mFloat : double(mInteger); }

    bool Equal(const CFType& inOther) const override;
    CFHashCode Hash() const override;
    std::string Description() const override;

private:
    bool mIsFloat;
    SInt64 mInteger = 0;
    double mFloat = 0;
};

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType inType, const void* inValue);
// Stores the value converted to inType; false when the conversion loses anything.
Boolean CFNumberGetValue(CFNumberRef inNumber, CFNumberType inType, void* outValue);
CFNumberType CFNumberGetType(CFNumberRef inNumber); // kCFNumberSInt64Type or kCFNumberFloat64Type
Boolean CFNumberIsFloatType(CFNumberRef inNumber);

// ---- booleans

class CFBoolean final : public CFType
{
public:
    constexpr explicit CFBoolean(bool inValue, bool inImmortal = false)
        : CFType(kCFBooleanTypeID, inImmortal), mValue(inValue)
    {
    }
    bool Value() const noexcept { return mValue; }

    bool Equal(const CFType& inOther) const override;
    CFHashCode Hash() const override { return mValue; }
    std::string Description() const override { return mValue ? "true" : "false"; }

private:
    bool mValue;
};

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef inBoolean);

// ---- dates

inline constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
inline constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;

class CFDate final : public CFType
{
public:
    explicit CFDate(CFAbsoluteTime inTime) : CFType(kCFDateTypeID), mTime(inTime) {}
    CFAbsoluteTime AbsoluteTime() const noexcept { return mTime; }

    bool Equal(const CFType& inOther) const override;
    CFHashCode Hash() const override;
    std::string Description() const override;

private:
    CFAbsoluteTime mTime;
};

CFAbsoluteTime CFAbsoluteTimeGetCurrent();
CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime inTime);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef inDate);

// ---- arrays

// Collections always retain what they hold; the call-back records are accepted
// for the calls' shape and otherwise ignored.
struct CFArrayCallBacks
{
    CFIndex version;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

class CFArray final : public CFType
{
public:
    explicit CFArray(bool inMutable) : CFType(kCFArrayTypeID), mMutable(inMutable) {}
    ~CFArray() override;
    // Borrowed references, in order.
    const std::vector<CFTypeRef>& Values() const noexcept { return mValues; }
    bool IsMutable() const noexcept { return mMutable; }
    // Retains the value.
    void Insert(CFIndex inIndex, CFTypeRef inValue);
    void Replace(CFIndex inIndex, CFTypeRef inValue);
    void Remove(CFIndex inIndex);
    void Clear();

    bool Equal(const CFType& inOther) const override;
    CFHashCode Hash() const override { return mValues.size(); }
    std::string Description() const override;

private:
    std::vector<CFTypeRef> mValues;
    bool mMutable;
};

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** inValues, CFIndex inCount, const CFArrayCallBacks*);
CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef inArray);
// inCapacity is a hint only.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex inCapacity, const CFArrayCallBacks*);
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex inCapacity, CFArrayRef inArray);
CFIndex CFArrayGetCount(CFArrayRef inArray);
const void* CFArrayGetValueAtIndex(CFArrayRef inArray, CFIndex inIndex);
void CFArrayGetValues(CFArrayRef inArray, CFRange inRange, const void** outValues);
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef inArray, CFRange inRange, const void* inValue);
Boolean CFArrayContainsValue(CFArrayRef inArray, CFRange inRange, const void* inValue);
void CFArrayAppendValue(CFMutableArrayRef ioArray, const void* inValue);
void CFArrayInsertValueAtIndex(CFMutableArrayRef ioArray, CFIndex inIndex, const void* inValue);
void CFArraySetValueAtIndex(CFMutableArrayRef ioArray, CFIndex inIndex, const void* inValue);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef ioArray, CFIndex inIndex);
void CFArrayRemoveAllValues(CFMutableArrayRef ioArray);
void CFArrayAppendArray(CFMutableArrayRef ioArray, CFArrayRef inOther, CFRange inRange);

// ---- dictionaries

struct CFDictionaryKeyCallBacks
{
    CFIndex version;
};
struct CFDictionaryValueCallBacks
{
    CFIndex version;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// Keys are compared with CFEqual. Entries keep the order in which their keys were
// first added, so written files come out the same every time. A mutable string
// key is copied, so changing it later does not disturb the dictionary.
class CFDictionary final : public CFType
{
public:
    using Entry = std::pair<CFTypeRef, CFTypeRef>; // key, value (borrowed)

    explicit CFDictionary(bool inMutable) : CFType(kCFDictionaryTypeID), mMutable(inMutable) {}
    ~CFDictionary() override;
    const std::vector<Entry>& Entries() const noexcept { return mEntries; }
    bool IsMutable() const noexcept { return mMutable; }
    CFTypeRef Find(CFTypeRef inKey) const;
    // Adds or replaces; retains key and value. Null keys and values are ignored.
    void Set(CFTypeRef inKey, CFTypeRef inValue);
    void Remove(CFTypeRef inKey);
    void Clear();

    bool Equal(const CFType& inOther) const override;
    CFHashCode Hash() const override { return mEntries.size(); }
    std::string Description() const override;

private:
    struct KeyHash
    {
        std::size_t operator()(CFTypeRef inKey) const { return CFHash(inKey); }
    };
    struct KeyEqual
    {
        bool operator()(CFTypeRef a, CFTypeRef b) const { return CFEqual(a, b); }
    };
    std::vector<Entry> mEntries;
    std::unordered_map<CFTypeRef, std::size_t, KeyHash, KeyEqual> mIndex; // key -> entry position
    bool mMutable;
};

using CFDictionaryApplierFunction = void (*)(const void* inKey, const void* inValue, void* inContext);

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** inKeys, const void** inValues,
                                   CFIndex inCount, const CFDictionaryKeyCallBacks*,
                                   const CFDictionaryValueCallBacks*);
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef inDictionary);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex inCapacity,
                                                 const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex inCapacity,
                                                     CFDictionaryRef inDictionary);
CFIndex CFDictionaryGetCount(CFDictionaryRef inDictionary);
const void* CFDictionaryGetValue(CFDictionaryRef inDictionary, const void* inKey);
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef inDictionary, const void* inKey, const void** outValue);
Boolean CFDictionaryContainsKey(CFDictionaryRef inDictionary, const void* inKey);
// Either output may be null; each must hold CFDictionaryGetCount entries.
void CFDictionaryGetKeysAndValues(CFDictionaryRef inDictionary, const void** outKeys, const void** outValues);
void CFDictionaryApplyFunction(CFDictionaryRef inDictionary, CFDictionaryApplierFunction inApplier,
                               void* inContext);
// Adds only when the key is absent.
void CFDictionaryAddValue(CFMutableDictionaryRef ioDictionary, const void* inKey, const void* inValue);
// Adds or replaces.
void CFDictionarySetValue(CFMutableDictionaryRef ioDictionary, const void* inKey, const void* inValue);
// Replaces only when the key is present.
void CFDictionaryReplaceValue(CFMutableDictionaryRef ioDictionary, const void* inKey, const void* inValue);
void CFDictionaryRemoveValue(CFMutableDictionaryRef ioDictionary, const void* inKey);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef ioDictionary);
