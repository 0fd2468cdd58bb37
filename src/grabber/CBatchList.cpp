/*
 * Keeps the batch entries in memory and carries them to and from the application's preferences.
 * Save writes the entries as an array of small dictionaries and the two maps as string
 * dictionaries; Restore reads the same shapes back, checks each value's type before using it, and
 * ends with ResetColumns so the per-row arrays fit the entries read. Editing the entries leaves
 * those arrays alone, so ResetColumns must follow before a new row can record progress or a code:
 * until then its getters give 0 and its setters do nothing.
 */
#include "CBatchList.h"

#include "BatchNames.h"
#include "CFPreferences.h"
#include "CoreFoundation.h"
#include "Preferences.h"

#include <algorithm>

namespace
{
// The caller owns the returned reference, which is why the results here go straight into a CFRef.
CFStringRef NewString(const std::string& inText)
{
    return CreateStringFromUTF8OrMacRoman(inText);
}

// Null and values of another type give an empty string, so callers can pass whatever a stored
// dictionary held.
std::string StringOf(const void* inValue)
{
    if (!inValue || CFGetTypeID(inValue) != CFStringGetTypeID())
        return {};
    return static_cast<const CFString*>(inValue)->UTF8();
}

CFRef<CFStringRef> Key(const char* inKey)
{
    return CFRef<CFStringRef>(NewString(inKey));
}

// With an empty list the key is removed, whatever the map still holds. An empty map beside a list
// with entries is stored as an empty dictionary instead.
void StoreMap(const char* inKey, const std::map<std::string, std::string>& inMap, bool inEmptyList)
{
    const CFRef<CFStringRef> key = Key(inKey);
    if (inEmptyList)
    {
        CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
        return;
    }
    CFRef<CFMutableDictionaryRef> dictionary(
        CFDictionaryCreateMutable(kCFAllocatorDefault, CFIndex(inMap.size()), &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks));
    for (const auto& [url, value] : inMap)
    {
        // Save strips the entries' URLs the same way, so a restored entry still finds its title or
        // name under the stripped URL. URLs that differ only in the password share one key, and
        // the last in map order wins.
        const CFRef<CFStringRef> k(NewString(batch_names::WithoutPassword(url)));
        const CFRef<CFStringRef> v(NewString(value));
        // The dictionary's type callbacks retain the key and the value, so both local references
        // can go at the end of each pass.
        CFDictionarySetValue(dictionary, k.Get(), v.Get());
    }
    CFPreferencesSetAppValue(key, dictionary, kCFPreferencesCurrentApplication);
}

// Merges into outMap: a stored key replaces the same key there, and other keys stay. A missing
// value or one that is not a dictionary leaves the map as it was.
void ReadMap(const char* inKey, std::map<std::string, std::string>& outMap)
{
    const CFRef<CFStringRef> key = Key(inKey);
    const CFRef<CFPropertyListRef> stored(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
    if (!stored || CFGetTypeID(stored.Get()) != CFDictionaryGetTypeID())
        return;
    const auto* dictionary = static_cast<CFDictionaryRef>(stored.Get());
    const CFIndex count = CFDictionaryGetCount(dictionary);
    std::vector<const void*> keys(static_cast<std::size_t>(count));
    std::vector<const void*> values(static_cast<std::size_t>(count));
    // The pointers filled in are borrowed from the dictionary, so stored has to stay alive until
    // the loop is done.
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
    {
        // A key that is not a string comes back empty and is skipped here. The value's type is
        // tested separately, because an empty string is a valid value and must not be confused
        // with a wrong type.
        const std::string k = StringOf(keys[std::size_t(i)]);
        if (!k.empty() && values[std::size_t(i)] &&
            CFGetTypeID(values[std::size_t(i)]) == CFStringGetTypeID())
            outMap[k] = StringOf(values[std::size_t(i)]);
    }
}
} // namespace

void CBatchList::SetURL(std::size_t inRow, std::string inURL)
{
    if (inRow < mEntries.size())
        mEntries[inRow].mURL = std::move(inURL);
}

void CBatchList::SetDate(std::size_t inRow, std::string inDate)
{
    if (inRow < mEntries.size())
        mEntries[inRow].mDate = std::move(inDate);
}

void CBatchList::RemoveRows(const std::vector<std::size_t>& inRows)
{
    // The entries are copied before anything is erased, since the row numbers stop being right
    // once the list closes up. With entries A, B, A and row 0, both As go and B remains.
    std::vector<SBatchEntry> gone;
    for (const std::size_t row : inRows)
        if (row < mEntries.size())
            gone.push_back(mEntries[row]);
    if (gone.empty())
        return;
    std::erase_if(mEntries, [&](const SBatchEntry& inEntry)
                  { return std::find(gone.begin(), gone.end(), inEntry) != gone.end(); });
}

std::size_t CBatchList::Find(const SBatchEntry& inEntry) const
{
    return std::size_t(std::find(mEntries.begin(), mEntries.end(), inEntry) - mEntries.begin());
}

void CBatchList::ResetColumns()
{
    const std::lock_guard lock(mMutex);
    mProgress.assign(mEntries.size(), 0);
    mCodes.assign(mEntries.size(), 0);
    // Until SetCurrentRow is called again, SetCurrentProgress reports to the first row.
    mCurrentRow = 0;
}

int CBatchList::GetProgress(std::size_t inRow) const
{
    const std::lock_guard lock(mMutex);
    return inRow < mProgress.size() ? mProgress[inRow] : 0;
}

void CBatchList::SetProgress(std::size_t inRow, int inPercent)
{
    const std::lock_guard lock(mMutex);
    // Keeps the stored percent within 0 to 100: 130 becomes 100 and -5 becomes 0.
    if (inRow < mProgress.size())
        mProgress[inRow] = std::clamp(inPercent, 0, 100);
}

long CBatchList::GetCode(std::size_t inRow) const
{
    const std::lock_guard lock(mMutex);
    return inRow < mCodes.size() ? mCodes[inRow] : 0;
}

void CBatchList::SetCode(std::size_t inRow, long inCode)
{
    const std::lock_guard lock(mMutex);
    if (inRow < mCodes.size())
        mCodes[inRow] = inCode;
}

void CBatchList::SetCurrentRow(std::size_t inRow)
{
    const std::lock_guard lock(mMutex);
    // Stored unchecked; SetCurrentProgress compares it with the array at each report, so a row
    // past the end only makes the reports have no effect.
    mCurrentRow = inRow;
}

void CBatchList::SetCurrentProgress(int inPercent)
{
    const std::lock_guard lock(mMutex);
    if (mCurrentRow < mProgress.size())
        mProgress[mCurrentRow] = std::clamp(inPercent, 0, 100);
}

void CBatchList::PostStatus(std::string inText)
{
    const std::lock_guard lock(mMutex);
    mStatus.push_back(std::move(inText));
}

std::vector<std::string> CBatchList::TakeStatus()
{
    std::vector<std::string> taken;
    // Never waits for the lock. When it is taken, the texts stay queued for a later call, so an
    // empty result does not prove that the queue is empty.
    const std::unique_lock lock(mMutex, std::try_to_lock);
    if (lock.owns_lock())
        taken.swap(mStatus);
    return taken;
}

void CBatchList::Save() const
{
    const bool empty = mEntries.empty();
    const CFRef<CFStringRef> key = Key(kPrefNewBatchList);
    if (empty)
        CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
    else
    {
        CFRef<CFMutableArrayRef> array(
            CFArrayCreateMutable(kCFAllocatorDefault, CFIndex(mEntries.size()), &kCFTypeArrayCallBacks));
        const CFRef<CFStringRef> urlKey(NewString("url"));
        const CFRef<CFStringRef> dateKey(NewString("date"));
        for (const SBatchEntry& entry : mEntries)
        {
            CFRef<CFMutableDictionaryRef> item(CFDictionaryCreateMutable(
                kCFAllocatorDefault, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
            // A password typed into a URL is used for the run but never written
            // to the settings file, which is kept in the clear.
            const CFRef<CFStringRef> url(NewString(batch_names::WithoutPassword(entry.mURL)));
            CFDictionarySetValue(item, urlKey.Get(), url.Get());
            // An unknown date is left out altogether; Restore then finds no value under the key
            // and gets the empty string back.
            if (!entry.mDate.empty())
            {
                const CFRef<CFStringRef> date(NewString(entry.mDate));
                CFDictionarySetValue(item, dateKey.Get(), date.Get());
            }
            CFArrayAppendValue(array, item.Get());
        }
        CFPreferencesSetAppValue(key, array, kCFPreferencesCurrentApplication);
    }
    StoreMap(kPrefBatchURLTitles, mTitles, empty);
    StoreMap(kPrefBatchURLNames, mNames, empty);
    // Writes out the values set above, which until then are only pending changes.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

void CBatchList::Restore()
{
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    const CFRef<CFStringRef> key = Key(kPrefNewBatchList);
    const CFRef<CFPropertyListRef> stored(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
    if (stored && CFGetTypeID(stored.Get()) == CFArrayGetTypeID())
    {
        const auto* array = static_cast<CFArrayRef>(stored.Get());
        const CFRef<CFStringRef> urlKey(NewString("url"));
        const CFRef<CFStringRef> dateKey(NewString("date"));
        mEntries.reserve(std::size_t(CFArrayGetCount(array)));
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
        {
            const void* value = CFArrayGetValueAtIndex(array, i);
            if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID())
                continue;
            const auto* item = static_cast<CFDictionaryRef>(value);
            const void* url = CFDictionaryGetValue(item, urlKey.Get());
            // An item without a URL string is dropped whole, while a missing or mistyped date only
            // leaves the date empty.
            if (!url || CFGetTypeID(url) != CFStringGetTypeID())
                continue;
            mEntries.push_back({StringOf(url), StringOf(CFDictionaryGetValue(item, dateKey.Get()))});
        }
    }
    ReadMap(kPrefBatchURLTitles, mTitles);
    ReadMap(kPrefBatchURLNames, mNames);
    // Has to come after the entries are read, because it takes the arrays' size from them.
    ResetColumns();
}
