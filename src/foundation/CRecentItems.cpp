/*
 * Keeps a short list of strings in memory as a CFArray and mirrors it to one application
 * preference. The constructor fills the array from the stored value; after that the array is the
 * working copy, and additions write it back whole through Store. Program text is converted to
 * UTF-16 on the way in and back again for the menu and for GetItem. With a null key the list works
 * in memory only.
 */
#include "CRecentItems.h"

#include "CFPreferences.h"
#include "CMenuController.h"
#include "TextEncoding.h"

namespace
{
std::string ProgramTextOf(CFStringRef inText)
{
    std::u16string units(std::size_t(CFStringGetLength(inText)), u'\0');
    CFStringGetCharacters(inText, CFRangeMake(0, CFIndex(units.size())),
                          reinterpret_cast<UniChar*>(units.data()));
    return UTF16ToProgramText(units);
}
} // namespace

CRecentItems::CRecentItems(CFStringRef inKey, CFIndex inCapacity)
    : mKey(inKey), mCapacity(inCapacity > 0 ? inCapacity : 0), mItems(nullptr)
{
    if (mKey)
        CFRetain(mKey);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFPropertyListRef stored =
        mKey ? CFPreferencesCopyAppValue(mKey, kCFPreferencesCurrentApplication) : nullptr;
    // The array does not enforce the room reliably (a capacity of 0 means unlimited to CFArray),
    // so the loop below and Add both check mCapacity themselves.
    mItems = CFArrayCreateMutable(kCFAllocatorDefault, mCapacity, &kCFTypeArrayCallBacks);
    if (stored && CFGetTypeID(stored) == CFArrayGetTypeID())
    {
        // A list written longer than its room (by hand, or by another version) is cut
        // to the room rather than refused; entries that are not strings are left out.
        const auto* array = static_cast<CFArrayRef>(stored);
        for (CFIndex i = 0; i < CFArrayGetCount(array) && CFArrayGetCount(mItems) < mCapacity; ++i)
        {
            const void* item = CFArrayGetValueAtIndex(array, i);
            if (item && CFGetTypeID(item) == CFStringGetTypeID())
                CFArrayAppendValue(mItems, item);
        }
    }
    // The copied value is owned here whatever its type; the strings kept from it are retained by
    // mItems.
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

void CRecentItems::Add(CFStringRef inItem)
{
    if (!inItem || mCapacity == 0)
        return;
    // Entries are compared by content. This comes before the trimming, so a repeated string never
    // costs the list its last entry.
    if (CFArrayContainsValue(mItems, CFRangeMake(0, CFArrayGetCount(mItems)), inItem))
        return;
    while (CFArrayGetCount(mItems) >= mCapacity)
        CFArrayRemoveValueAtIndex(mItems, CFArrayGetCount(mItems) - 1);
    CFArrayInsertValueAtIndex(mItems, 0, inItem);
    Store();
}

void CRecentItems::AddProgramText(std::string_view inText)
{
    if (inText.empty())
        return;
    std::u16string units;
    if (!UTF8ToUTF16(ProgramTextToUTF8(inText), units))
        return;
    CFStringRef item = CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(units.data()), CFIndex(units.size()));
    if (!item)
        return;
    // The array takes its own reference to the string, so the one created above is released
    // afterwards.
    Add(item);
    CFRelease(item);
}

void CRecentItems::Clear()
{
    CFArrayRemoveAllValues(mItems);
    if (mKey)
    {
        // A null value removes the key from the preferences instead of storing an empty array.
        CFPreferencesSetAppValue(mKey, nullptr, kCFPreferencesCurrentApplication);
        CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    }
}

void CRecentItems::Store() const
{
    if (!mKey)
        return;
    CFPreferencesSetAppValue(mKey, mItems, kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

void CRecentItems::BuildMenu(CMenuController* inMenu) const
{
    if (!inMenu)
        return;
    inMenu->DeleteAllItems();
    if (CFArrayGetCount(mItems) == 0)
    {
        // The metacharacter "(" makes the one item disabled.
        inMenu->AppendItem("(No Recent Items");
        return;
    }
    inMenu->AppendLiteralItem("Clear Menu");
    inMenu->AppendItem("-");
    // Entries go in literally, so menu metacharacters in them stay plain text. Two items precede
    // them: the entry at index 0 is menu item 3, and a chosen item n corresponds to GetItem(n -
    // 3).
    for (CFIndex i = 0; i < CFArrayGetCount(mItems); ++i)
        inMenu->AppendLiteralItem(
            ProgramTextOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(mItems, i))).c_str());
    inMenu->SetCurrentItem(2);
}

bool CRecentItems::GetItem(CFIndex inIndex, std::string& outText) const
{
    if (inIndex < 0 || inIndex >= CFArrayGetCount(mItems))
        return false;
    outText = ProgramTextOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(mItems, inIndex)));
    return true;
}
