#pragma once
// Property lists: Core Foundation values to and from XML and binary property-list
// bytes, through libplist. Strings, data, numbers (integer or real), booleans,
// dates, arrays and dictionaries with string keys; anything else is refused.

#include "CoreFoundation.h"

#include <cstddef> // size_t
#include <vector>

using CFPropertyListRef = CFTypeRef;

enum CFPropertyListFormat : CFIndex
{
    kCFPropertyListOpenStepFormat = 1, // never written; not read either
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};

enum : CFOptionFlags
{
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

// A new value read from XML or binary property-list bytes (the caller releases
// it), or null when the bytes are not a property list. inOptions says which of the
// new values are mutable; outFormat (may be null) gets the format read.
CFPropertyListRef CreatePropertyListFromBytes(const void* inBytes, std::size_t inCount,
                                              CFOptionFlags inOptions,
                                              CFPropertyListFormat* outFormat = nullptr);
// The value as property-list bytes; false when it holds something a property list
// cannot (a dictionary key that is not a string, say).
bool WritePropertyListBytes(CFPropertyListRef inValue, CFPropertyListFormat inFormat,
                            std::vector<char>& outBytes);

// The same with Core Foundation data, under the platform's names.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef inData, CFOptionFlags inOptions,
                                               CFPropertyListFormat* outFormat, void* outError);
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef inData, CFOptionFlags inOptions,
                                                  CFStringRef* outErrorString);
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef inValue, CFPropertyListFormat inFormat,
                                   CFOptionFlags inOptions, void* outError);
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef inValue);
