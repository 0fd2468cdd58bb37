#pragma once
// CRecentItems: the list of recently used items (start URLs and files) behind
// the Recent Items menu, kept in a preference as an array of at most a given
// number of entries. The settings object owns one for "Recent Items" with room
// for 10.

#include "CoreFoundation.h"

class CRecentItems
{
public:
    // Synchronises the application's preferences and reads inKey (retained): an
    // array there gives the first inCapacity of its entries; anything else an
    // empty list.
    CRecentItems(CFStringRef inKey, CFIndex inCapacity);
    // Releases the list and the key.
    ~CRecentItems();
    CRecentItems(const CRecentItems&) = delete;
    CRecentItems& operator=(const CRecentItems&) = delete;

    CFStringRef Key() const { return mKey; }
    CFIndex Capacity() const { return mCapacity; }
    // The entries, most recent first, as the preference holds them; kept by the list.
    CFMutableArrayRef Items() const { return mItems; }

private:
    CFStringRef mKey;
    CFIndex mCapacity;
    CFMutableArrayRef mItems;
};
