#pragma once
// The program's stored preferences as a test sets them up: a key taken out, or
// a value stored, and written through at once (so the code under test reads
// what the test meant, not what an earlier test left).

#include "CFPreferences.h"
#include "CoreFoundation.h"

namespace testing_support
{
// Stores inValue (null: takes the key out) under inKey.
inline void StorePreference(const char* inKey, CFPropertyListRef inValue)
{
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, inKey, kCFStringEncodingUTF8);
    CFPreferencesSetAppValue(key, inValue, kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFRelease(key);
}

inline void RemovePreference(const char* inKey)
{
    StorePreference(inKey, nullptr);
}
} // namespace testing_support
