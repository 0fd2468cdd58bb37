#include "CRecentItems.h"

#include "CFPreferences.h"

CRecentItems::CRecentItems(CFStringRef inKey, CFIndex inCapacity)
    : mKey(inKey), mCapacity(inCapacity > 0 ? inCapacity : 0), mItems(nullptr)
{
    if (mKey)
        CFRetain(mKey);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFPropertyListRef stored =
        mKey ? CFPreferencesCopyAppValue(mKey, kCFPreferencesCurrentApplication) : nullptr;
    mItems = CFArrayCreateMutable(kCFAllocatorDefault, mCapacity, &kCFTypeArrayCallBacks);
    if (stored && CFGetTypeID(stored) == CFArrayGetTypeID())
    {
        // A list written longer than its room (by hand, or by another version) is cut
        // to the room rather than refused.
        const auto* array = static_cast<CFArrayRef>(stored);
        const CFIndex count = CFArrayGetCount(array) < mCapacity ? CFArrayGetCount(array) : mCapacity;
        CFArrayAppendArray(mItems, array, CFRangeMake(0, count));
    }
    if (stored)
        CFRelease(stored);
}

CRecentItems::~CRecentItems()
{
    if (mItems)
        CFRelease(mItems);
    if (mKey)
        CFRelease(mKey);
}
