#include "PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Deeper nesting than this is taken as damage rather than risked on the stack.
constexpr int kMaxDepth = 512;

struct NodeOwner
{
    plist_t node = nullptr;
    ~NodeOwner()
    {
        if (node)
            plist_free(node);
    }
};

CFTypeRef NewString(const char* inText, std::size_t inLength, bool inMutable)
{
    const auto* bytes = reinterpret_cast<const UInt8*>(inText);
    CFStringRef text =
        CFStringCreateWithBytes(nullptr, bytes, CFIndex(inLength), kCFStringEncodingUTF8, false);
    if (!text) // not UTF-8: the program's own encoding, which takes every byte
        text = CFStringCreateWithBytes(nullptr, bytes, CFIndex(inLength), kCFStringEncodingMacRoman, false);
    if (text && inMutable)
    {
        CFRef<CFStringRef> immutable(text);
        return CFStringCreateMutableCopy(nullptr, 0, immutable);
    }
    return text;
}

CFTypeRef FromNode(plist_t inNode, CFOptionFlags inOptions, int inDepth)
{
    if (inDepth > kMaxDepth)
        return nullptr;
    const bool mutableLeaves = inOptions == kCFPropertyListMutableContainersAndLeaves;
    const bool mutableContainers = inOptions != kCFPropertyListImmutable;
    switch (plist_get_node_type(inNode))
    {
    case PLIST_STRING:
    {
        char* text = nullptr;
        plist_get_string_val(inNode, &text);
        if (!text)
            return nullptr;
        CFTypeRef value = NewString(text, std::strlen(text), mutableLeaves);
        std::free(text);
        return value;
    }
    case PLIST_BOOLEAN:
    {
        uint8_t flag = 0;
        plist_get_bool_val(inNode, &flag);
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
        return CFDateCreate(nullptr, double(seconds) + double(microseconds) / 1e6);
    }
    case PLIST_DATA:
    {
        char* bytes = nullptr;
        uint64_t length = 0;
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
        CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        const uint32_t count = plist_array_get_size(inNode);
        for (uint32_t i = 0; i < count; ++i)
        {
            CFRef<CFTypeRef> item(FromNode(plist_array_get_item(inNode, i), inOptions, inDepth + 1));
            if (!item)
                return nullptr;
            CFArrayAppendValue(array, item.Get());
        }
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
            char* keyText = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(inNode, iterator, &keyText, &item);
            if (!item)
            {
                std::free(keyText);
                break;
            }
            CFRef<CFTypeRef> key(keyText ? NewString(keyText, std::strlen(keyText), false) : nullptr);
            std::free(keyText);
            CFRef<CFTypeRef> value(FromNode(item, inOptions, inDepth + 1));
            if (!key || !value)
            {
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
        if (!std::isfinite(time))
            time = 0;
        double seconds = std::floor(time);
        int32_t microseconds = int32_t(std::lround((time - seconds) * 1e6));
        if (microseconds >= 1000000)
        {
            seconds += 1;
            microseconds -= 1000000;
        }
        constexpr double kLow = double(std::numeric_limits<int32_t>::min());
        constexpr double kHigh = double(std::numeric_limits<int32_t>::max());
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
            plist_t node = CFGetTypeID(key) == kCFStringTypeID ? ToNode(item, inDepth + 1) : nullptr;
            if (!node)
            {
                plist_free(dictionary);
                return nullptr;
            }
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
    if (!inBytes || inCount == 0 || inCount > std::numeric_limits<uint32_t>::max())
        return nullptr;
    const char* bytes = static_cast<const char*>(inBytes);
    const bool binary = plist_is_binary(bytes, uint32_t(inCount)) != 0;
    NodeOwner root;
    if (binary)
        plist_from_bin(bytes, uint32_t(inCount), &root.node);
    else
        plist_from_xml(bytes, uint32_t(inCount), &root.node);
    if (!root.node)
        return nullptr;
    CFPropertyListRef value = FromNode(root.node, inOptions, 0);
    if (value && outFormat)
        *outFormat = binary ? kCFPropertyListBinaryFormat_v1_0 : kCFPropertyListXMLFormat_v1_0;
    return value;
}

bool WritePropertyListBytes(CFPropertyListRef inValue, CFPropertyListFormat inFormat,
                            std::vector<char>& outBytes)
{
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
    outBytes.assign(bytes, bytes + length);
    if (inFormat == kCFPropertyListBinaryFormat_v1_0)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
    return true;
}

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
    if (outErrorString)
        *outErrorString =
            value ? nullptr
                  : CFStringCreateWithCString(nullptr, "not a property list", kCFStringEncodingUTF8);
    return value;
}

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
