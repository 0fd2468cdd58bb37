#pragma once
// Names of the Core Foundation value types. The types themselves are small
// reference-counted classes of our own (see CoreFoundation.h).

class CFType;
class CFString;
class CFData;
class CFNumber;
class CFBoolean;
class CFDate;
class CFArray;
class CFDictionary;

using CFTypeRef = const CFType*;
using CFStringRef = const CFString*;
using CFMutableStringRef = CFString*;
using CFDataRef = const CFData*;
using CFMutableDataRef = CFData*;
using CFNumberRef = const CFNumber*;
using CFBooleanRef = const CFBoolean*;
using CFDateRef = const CFDate*;
using CFArrayRef = const CFArray*;
using CFMutableArrayRef = CFArray*;
using CFDictionaryRef = const CFDictionary*;
using CFMutableDictionaryRef = CFDictionary*;
