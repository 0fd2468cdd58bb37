/*
 * Converts between property-list bytes and CF values, with libplist's node tree as the middle
 * step. Reading screens the bytes for NUL characters, lets libplist parse them, then walks the
 * tree with FromNode; writing builds a tree with ToNode and has libplist serialize it. Both walks
 * are all or nothing: one element that can't be converted makes the whole result null. The
 * CFPropertyList functions at the end are thin layers over CreatePropertyListFromBytes and
 * WritePropertyListBytes, and the caller owns the values they return.
 */
#include "PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace
{
// Deeper nesting than this is taken as damage rather than risked on the stack.
constexpr int kMaxDepth = 512;

// Frees a whole libplist tree on every return path. It takes only a root, because plist_free also
// frees the children.
struct NodeOwner
{
    plist_t node = nullptr;
    ~NodeOwner()
    {
        if (node)
            plist_free(node);
    }
};

// A big-endian unsigned number of inSize (1 to 8) bytes.
std::uint64_t ReadBigEndian(const unsigned char* inBytes, std::size_t inSize)
{
    // Each step moves the earlier bytes up by eight bits: 01 02 gives 0x0102, which is 258.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < inSize; ++i)
        value = (value << 8) | inBytes[i];
    return value;
}

// True when a string object of binary property-list bytes holds a NUL character.
// libplist aborts on a dictionary key holding one (an assertion inside it) and
// cuts or keeps such strings inconsistently, and no key or text of ours holds
// one, so such a file is taken as damaged. Reads nothing outside the bytes.
bool BinaryListHoldsNULString(const unsigned char* inBytes, std::size_t inCount)
{
    // Input too short for a header and trailer is reported as holding no NUL; refusing it is left
    // to the parser.
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (inCount < kHeader + kTrailer)
        return false;
    const unsigned char* trailer = inBytes + inCount - kTrailer;
    // Trailer byte 6 is the width of an offset-table entry, bytes 8 to 15 the object count and
    // bytes 24 to 31 the table's position. The scan goes through the table instead of following
    // references, so nesting and cycles don't matter here.
    const std::size_t offsetSize = trailer[6];
    const std::uint64_t objects = ReadBigEndian(trailer + 8, 8);
    const std::uint64_t table = ReadBigEndian(trailer + 24, 8);
    const std::size_t end = inCount - kTrailer; // objects and the offset table lie before it
    // The order matters: the width is known to be nonzero before the division, and table is within
    // end before the subtraction. Dividing avoids an overflow in objects * offsetSize. With end
    // 68, table 60 and one-byte offsets, at most 8 objects fit.
    if (offsetSize < 1 || offsetSize > 8 || table > end || objects > (end - table) / offsetSize)
        return false; // not a list libplist reads either
    for (std::uint64_t i = 0; i < objects; ++i)
    {
        const std::uint64_t at = ReadBigEndian(inBytes + table + i * offsetSize, offsetSize);
        // Table entries come from the input, so each offset is checked before the byte it names is
        // read.
        if (at >= end)
            continue;
        const unsigned type = inBytes[at] >> 4;
        // 0x5: ASCII, 0x6: UTF-16 (two bytes a character), 0x7: UTF-8.
        if (type < 0x5 || type > 0x7)
            continue;
        // The low four bits hold a short length: 0x53 is an ASCII string of 3 characters. The
        // value 0x0F means that the length is stored separately.
        std::uint64_t length = inBytes[at] & 0x0F;
        std::uint64_t start = at + 1;
        if (length == 0x0F)
        {
            // The length follows as an integer object: 0x1N and 2^N bytes.
            if (start >= end || (inBytes[start] >> 4) != 0x1 || (inBytes[start] & 0x0F) > 3)
                continue;
            const std::size_t size = std::size_t(1) << (inBytes[start] & 0x0F);
            // start is below end here, so the subtraction can't wrap. For 5F 10 14 the size is 1,
            // the length becomes 20 and the text starts 3 bytes after the marker.
            if (size > end - start - 1)
                continue;
            length = ReadBigEndian(inBytes + start + 1, size);
            start += 1 + size;
        }
        const std::uint64_t unit = type == 0x6 ? 2 : 1;
        // Divides the room left by the unit instead of multiplying length, which could overflow
        // for a huge stored length.
        if (start > end || length > (end - start) / unit)
            continue;
        const unsigned char* text = inBytes + start;
        // A UTF-16 unit counts as NUL only when both its bytes are zero; the letter A, stored as
        // 00 41, passes.
        for (std::uint64_t c = 0; c < length; ++c)
            if (text[c * unit] == 0 && (unit == 1 || text[c * unit + 1] == 0))
                return true;
    }
    return false;
}

// Builds the CF value for a node and, by recursion, for its children. The caller owns the
// reference returned. The root has depth 0, so a node at depth 512 is still converted and one at
// 513 yields null, which fails each container above it.
CFTypeRef FromNode(plist_t inNode, CFOptionFlags inOptions, int inDepth)
{
    if (inDepth > kMaxDepth)
        return nullptr;
    // Leaves are mutable for one option only, containers for anything but immutable. With
    // kCFPropertyListMutableContainers, an array can be changed but the strings in it can't.
    const bool mutableLeaves = inOptions == kCFPropertyListMutableContainersAndLeaves;
    const bool mutableContainers = inOptions != kCFPropertyListImmutable;
    switch (plist_get_node_type(inNode))
    {
    case PLIST_STRING:
    {
        // By pointer and length: the copying getter aborts on a text holding a NUL.
        uint64_t length = 0;
        // The text stays the node's property, so it isn't freed here.
        const char* text = plist_get_string_ptr(inNode, &length);
        if (!text || std::memchr(text, 0, std::size_t(length)))
            return nullptr;
        return CreateStringFromUTF8OrMacRoman(std::string_view(text, std::size_t(length)), mutableLeaves);
    }
    case PLIST_BOOLEAN:
    {
        uint8_t flag = 0;
        plist_get_bool_val(inNode, &flag);
        // The two booleans are shared constants. The retain lets the caller release this result
        // like any newly created one.
        return CFRetain(flag ? kCFBooleanTrue : kCFBooleanFalse);
    }
    case PLIST_UINT:
    {
        uint64_t bits = 0;
        plist_get_uint_val(inNode, &bits);
        const SInt64 value = SInt64(bits); // negative integers travel as their two's complement
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    }
    case PLIST_REAL:
    {
        double value = 0;
        plist_get_real_val(inNode, &value);
        return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
    }
    case PLIST_DATE:
    {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(inNode, &seconds, &microseconds);
        // libplist and CFDate both count from the start of 2001, so no shift is needed: 10 seconds
        // and 500000 microseconds become 10.5.
        return CFDateCreate(nullptr, double(seconds) + double(microseconds) / 1e6);
    }
    case PLIST_DATA:
    {
        char* bytes = nullptr;
        uint64_t length = 0;
        // This getter allocates a copy that we must free. Both branches below copy the bytes into
        // the CFData first.
        plist_get_data_val(inNode, &bytes, &length);
        CFTypeRef value = nullptr;
        if (mutableLeaves)
        {
            CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
            CFDataAppendBytes(data, reinterpret_cast<const UInt8*>(bytes), CFIndex(length));
            value = data;
        }
        else
            value = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), CFIndex(length));
        std::free(bytes);
        return value;
    }
    case PLIST_ARRAY:
    {
        // The array retains what is appended, so each item's own reference can go at the end of
        // its round. The CFRef also releases a half-filled array on an early return.
        CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        const uint32_t count = plist_array_get_size(inNode);
        for (uint32_t i = 0; i < count; ++i)
        {
            CFRef<CFTypeRef> item(FromNode(plist_array_get_item(inNode, i), inOptions, inDepth + 1));
            if (!item)
                return nullptr;
            CFArrayAppendValue(array, item.Get());
        }
        // Detach passes our reference to the caller. For the immutable case a copy is returned and
        // the array used for building is released.
        return mutableContainers ? CFTypeRef(array.Detach()) : CFTypeRef(CFArrayCreateCopy(nullptr, array));
    }
    case PLIST_DICT:
    {
        CFRef<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(inNode, &iterator);
        bool failed = false;
        for (;;)
        {
            // Reset in each round, since a null item is what marks the end of the dictionary. The
            // key text is an allocated copy to free; the item still belongs to its dictionary.
            char* keyText = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(inNode, iterator, &keyText, &item);
            if (!item)
            {
                std::free(keyText);
                break;
            }
            // Keys holding a NUL were refused with the bytes (see BinaryListHoldsNULString).
            CFRef<CFTypeRef> key(keyText ? CreateStringFromUTF8OrMacRoman(keyText) : nullptr);
            std::free(keyText);
            CFRef<CFTypeRef> value(FromNode(item, inOptions, inDepth + 1));
            if (!key || !value)
            {
                // Leaves the loop instead of returning, so that the iterator is freed first.
                failed = true;
                break;
            }
            CFDictionarySetValue(dictionary, key.Get(), value.Get());
        }
        std::free(iterator);
        if (failed)
            return nullptr;
        return mutableContainers ? CFTypeRef(dictionary.Detach())
                                 : CFTypeRef(CFDictionaryCreateCopy(nullptr, dictionary));
    }
    default: // keys outside dictionaries, archiver UIDs
        return nullptr;
    }
}

// The reverse of FromNode: returns a new tree that the caller must free or attach to a parent.
// Null means a missing value, too deep a nesting or a type that has no case here.
plist_t ToNode(CFTypeRef inValue, int inDepth)
{
    if (!inValue || inDepth > kMaxDepth)
        return nullptr;
    switch (CFGetTypeID(inValue))
    {
    case kCFStringTypeID:
        return plist_new_string(static_cast<const CFString*>(inValue)->UTF8().c_str());
    case kCFDataTypeID:
    {
        const auto& bytes = static_cast<const CFData*>(inValue)->Bytes();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case kCFNumberTypeID:
    {
        const auto* number = static_cast<const CFNumber*>(inValue);
        // The number's stored kind decides, not its value: a 3.0 held as a float is written as a
        // real.
        if (number->IsFloat())
            return plist_new_real(number->FloatValue());
        return plist_new_uint(uint64_t(number->IntegerValue()));
    }
    case kCFBooleanTypeID:
        return plist_new_bool(static_cast<const CFBoolean*>(inValue)->Value() ? 1 : 0);
    case kCFDateTypeID:
    {
        // The format keeps 32-bit seconds since 2001: dates beyond it are clamped.
        double time = static_cast<const CFDate*>(inValue)->AbsoluteTime();
        // NaN and infinities have no integer form, so they become the 2001 epoch itself.
        if (!std::isfinite(time))
            time = 0;
        // Rounding down keeps the microseconds from going negative: -1.25 becomes -2 seconds and
        // 750000 microseconds.
        double seconds = std::floor(time);
        int32_t microseconds = int32_t(std::lround((time - seconds) * 1e6));
        // Rounding can reach a full second: 4.9999999 gives 4 and 1000000, which is carried over
        // to 5 and 0.
        if (microseconds >= 1000000)
        {
            seconds += 1;
            microseconds -= 1000000;
        }
        constexpr double kLow = double(std::numeric_limits<int32_t>::min());
        constexpr double kHigh = double(std::numeric_limits<int32_t>::max());
        // Compared as doubles, because casting an out-of-range double to int32_t is undefined. It
        // follows the carry, so the second added there is checked too.
        if (seconds < kLow || seconds > kHigh)
        {
            seconds = seconds < kLow ? kLow : kHigh;
            microseconds = 0;
        }
        return plist_new_date(int32_t(seconds), microseconds);
    }
    case kCFArrayTypeID:
    {
        plist_t array = plist_new_array();
        for (CFTypeRef item : static_cast<const CFArray*>(inValue)->Values())
        {
            plist_t node = ToNode(item, inDepth + 1);
            if (!node)
            {
                // Nodes appended earlier belong to the array by now, so this one call frees them
                // as well.
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, node);
        }
        return array;
    }
    case kCFDictionaryTypeID:
    {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, item] : static_cast<const CFDictionary*>(inValue)->Entries())
        {
            // Only string keys can be written. Any other key leaves node null and fails the
            // dictionary, so the cast to CFString below is reached for strings alone.
            plist_t node = CFGetTypeID(key) == kCFStringTypeID ? ToNode(item, inDepth + 1) : nullptr;
            if (!node)
            {
                plist_free(dictionary);
                return nullptr;
            }
            // The dictionary takes the node over; it must not be freed separately afterwards.
            plist_dict_set_item(dictionary, static_cast<const CFString*>(key)->UTF8().c_str(), node);
        }
        return dictionary;
    }
    default:
        return nullptr;
    }
}
} // namespace

CFPropertyListRef CreatePropertyListFromBytes(const void* inBytes, std::size_t inCount,
                                              CFOptionFlags inOptions, CFPropertyListFormat* outFormat)
{
    // libplist takes 32-bit lengths here, so a larger count would be cut short by the casts below.
    if (!inBytes || inCount == 0 || inCount > std::numeric_limits<uint32_t>::max())
        return nullptr;
    const char* bytes = static_cast<const char*>(inBytes);
    // The format is told from the bytes themselves. It has to be known before the NUL check, since
    // zero bytes are normal in binary lists outside their strings.
    const bool binary = plist_is_binary(bytes, uint32_t(inCount)) != 0;
    // XML may hold no NUL anywhere; a binary list's strings none either.
    if (binary ? BinaryListHoldsNULString(static_cast<const unsigned char*>(inBytes), inCount)
               : std::memchr(bytes, 0, inCount) != nullptr)
        return nullptr;
    NodeOwner root;
    if (binary)
        plist_from_bin(bytes, uint32_t(inCount), &root.node);
    else
        plist_from_xml(bytes, uint32_t(inCount), &root.node);
    // A failed parse shows as a root that is still null.
    if (!root.node)
        return nullptr;
    CFPropertyListRef value = FromNode(root.node, inOptions, 0);
    // Written only on success; on failure the caller's variable keeps its old value.
    if (value && outFormat)
        *outFormat = binary ? kCFPropertyListBinaryFormat_v1_0 : kCFPropertyListXMLFormat_v1_0;
    return value;
}

bool WritePropertyListBytes(CFPropertyListRef inValue, CFPropertyListFormat inFormat,
                            std::vector<char>& outBytes)
{
    // Cleared before any check, so a failed call leaves no bytes from earlier use.
    outBytes.clear();
    if (inFormat != kCFPropertyListXMLFormat_v1_0 && inFormat != kCFPropertyListBinaryFormat_v1_0)
        return false;
    NodeOwner root;
    root.node = ToNode(inValue, 0);
    if (!root.node)
        return false;
    char* bytes = nullptr;
    uint32_t length = 0;
    if (inFormat == kCFPropertyListBinaryFormat_v1_0)
        plist_to_bin(root.node, &bytes, &length);
    else
        plist_to_xml(root.node, &bytes, &length);
    if (!bytes)
        return false;
    // Copied out first, because the buffer belongs to libplist and goes back through the free
    // function that matches its writer.
    outBytes.assign(bytes, bytes + length);
    if (inFormat == kCFPropertyListBinaryFormat_v1_0)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
    return true;
}

// The allocator and the last argument are ignored. No error object is ever stored, so a null
// result is the only sign of failure.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef inData, CFOptionFlags inOptions,
                                               CFPropertyListFormat* outFormat, void*)
{
    if (!inData)
        return nullptr;
    return CreatePropertyListFromBytes(CFDataGetBytePtr(inData), std::size_t(CFDataGetLength(inData)),
                                       inOptions, outFormat);
}

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef inData, CFOptionFlags inOptions,
                                                  CFStringRef* outErrorString)
{
    CFPropertyListRef value = CFPropertyListCreateWithData(nullptr, inData, inOptions, nullptr, nullptr);
    // Set in both cases: null on success, otherwise a new string that the caller must release.
    if (outErrorString)
        *outErrorString =
            value ? nullptr
                  : CFStringCreateWithCString(nullptr, "not a property list", kCFStringEncodingUTF8);
    return value;
}

// The options and the last argument have no effect. A value that can't be written gives null, not
// empty data.
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef inValue, CFPropertyListFormat inFormat,
                                   CFOptionFlags, void*)
{
    std::vector<char> bytes;
    if (!WritePropertyListBytes(inValue, inFormat, bytes))
        return nullptr;
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
}

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef inValue)
{
    return CFPropertyListCreateData(nullptr, inValue, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
}
