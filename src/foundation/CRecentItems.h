#pragma once
// CRecentItems: the start URLs of the latest grabs behind the grabber windows'
// recent popup, most recent first, kept in a preference as an array of at most
// a given number of entries and written whole after every change. The settings
// object owns one for "Recent Items" with room for 10. Main thread only.

#include "CoreFoundation.h"

#include <string>
#include <string_view>

class CMenuController;

class CRecentItems
{
public:
    // Synchronises the application's preferences and reads inKey (retained): an
    // array there gives the first inCapacity of its entries; anything else an
    // empty list.
    CRecentItems(CFStringRef inKey, CFIndex inCapacity);
    // Releases the list and the key.
    virtual ~CRecentItems();
    CRecentItems(const CRecentItems&) = delete;
    CRecentItems& operator=(const CRecentItems&) = delete;

    // Puts the string first, the last entry dropped when the list is full, and
    // writes the list. An entry equal to it already keeps its place and nothing
    // is written. Nothing for a null string.
    virtual void Add(CFStringRef inItem);
    // Add for a program text; nothing for an empty one.
    void AddProgramText(std::string_view inText);
    // Removes every entry and the preference value.
    void Clear();

    // Refills the popup's menu: with no entries, the one disabled item "No Recent
    // Items"; otherwise "Clear Menu", a separator and the entries in order, with
    // the separator (item 2) as the current item, so no entry shows as chosen.
    // Nothing for a null menu.
    void BuildMenu(CMenuController* inMenu) const;
    // The entry at the 0-based index as a program text, whole; false (and the
    // output untouched) when there is none.
    bool GetItem(CFIndex inIndex, std::string& outText) const;
    CFIndex Count() const { return CFArrayGetCount(mItems); }

    CFStringRef Key() const { return mKey; }
    CFIndex Capacity() const { return mCapacity; }
    // The entries, most recent first, as the preference holds them; kept by the list.
    CFMutableArrayRef Items() const { return mItems; }

private:
    void Store() const;

    CFStringRef mKey;
    CFIndex mCapacity;
    CFMutableArrayRef mItems;
};
