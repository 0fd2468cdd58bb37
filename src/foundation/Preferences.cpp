/*
 * Moves settings between program text and the preferences store and turns stored text into
 * switches and numbers. Both forms of SetPreference and GetPreference end in the C-string one,
 * which converts to and from MacRoman. The typed getters at the end add a key and a default, then
 * go through GetSwitchPreference or GetNumberPreference to ReadText and GetPreference. Absent and
 * empty text are kept apart all the way, because the defaults depend on the difference.
 */
#include "Preferences.h"

#include "CFPreferences.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
CFStringRef NewMacRomanString(const char* inText)
{
    // The caller owns the new string; the callers here hand it to a CFRef and test it for null
    // before use.
    return CFStringCreateWithCString(nullptr, inText, kCFStringEncodingMacRoman);
}

std::string KeyText(ConstStr255Param inKey)
{
    // Byte 0 holds the length and the characters follow: 3, 'T', 'a', 'g' becomes "Tag". A null
    // key becomes empty text, so the C-string form receives an empty key, not a null one.
    return inKey ? std::string(reinterpret_cast<const char*>(inKey + 1), inKey[0]) : std::string();
}

// The string's MacRoman bytes with a NUL in a new array; "" when a character has
// no MacRoman form.
char* NewMacRomanText(CFStringRef inText)
{
    const CFIndex length = CFStringGetLength(inText);
    CFIndex used = 0;
    // The first pass has no buffer and only measures. A loss byte of 0 allows no substitutes, so
    // conversion stops at the first character without a MacRoman form. For "a→b" it converts 1 of
    // 3, and the whole value becomes "" instead of a misleading "a".
    const CFIndex converted = CFStringGetBytes(inText, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0,
                                               false, nullptr, 0, &used);
    if (converted != length)
        used = 0;
    char* text = new char[std::size_t(used) + 1];
    if (used > 0)
        CFStringGetBytes(inText, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0, false,
                         reinterpret_cast<UInt8*>(text), used, nullptr);
    text[used] = '\0';
    return text;
}

// Reads the text of a key through a getter's rule; the array is freed here.
std::unique_ptr<char[]> ReadText(const char* inKey)
{
    // The unique_ptr's array form matches the new[] in NewMacRomanText. Passing false means the
    // typed getters do not ask the all-users domain first.
    return std::unique_ptr<char[]>(GetPreference(inKey, false));
}
} // namespace

OSErr SetPreference(const char* inValue, const char* inKey, bool inAllUsers)
{
    // A null value leaves the stored one as it is; it does not delete the key. Pass "" to store an
    // empty text.
    if (!inKey || !inValue)
        return noErr;
    CFRef<CFStringRef> key(NewMacRomanString(inKey));
    if (!key)
        return noErr;
    CFRef<CFStringRef> value(NewMacRomanString(inValue));
    if (!value)
        return noErr;
    if (inAllUsers)
    {
        // Must be read before the new value is set, since it is what the failure path puts back.
        // It is null when the key had no value, and setting null removes the key again.
        CFRef<CFPropertyListRef> old(CFPreferencesCopyValue(
            key, kCFPreferencesCurrentApplication, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
        CFPreferencesSetValue(key, value.Get(), kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                              kCFPreferencesCurrentHost);
        // A successful save ends here, leaving any value in the user's own domain untouched.
        if (CFPreferencesSynchronize(kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                                     kCFPreferencesCurrentHost))
            return noErr;
        // Not saved there (an ordinary user may not write the shared folder): take
        // the change back so a later save of that domain does not carry it.
        CFPreferencesSetValue(key, old.Get(), kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                              kCFPreferencesCurrentHost);
    }
    // Reached for an ordinary save and as the fallback when the all-users save failed.
    CFPreferencesSetAppValue(key, value.Get(), kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    return noErr;
}

OSErr SetPreference(const char* inValue, ConstStr255Param inKey, bool inAllUsers)
{
    return SetPreference(inValue, KeyText(inKey).c_str(), inAllUsers);
}

char* GetPreference(const char* inKey, bool inAllUsers)
{
    if (!inKey)
        return nullptr;
    CFRef<CFStringRef> key(NewMacRomanString(inKey));
    if (!key)
        return nullptr;
    CFRef<CFPropertyListRef> value;
    if (inAllUsers)
        value.Reset(CFPreferencesCopyValue(key, kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                                           kCFPreferencesCurrentHost));
    // Also serves as the fallback when the all-users domain was asked but has no such key.
    if (!value)
        value.Reset(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
    // Some keys of the same store hold dictionaries, numbers or booleans. The type test must come
    // before the cast below, and makes such a value read as absent.
    if (!value || CFGetTypeID(value) != kCFStringTypeID)
        return nullptr;
    return NewMacRomanText(static_cast<CFStringRef>(value.Get()));
}

char* GetPreference(ConstStr255Param inKey, bool inAllUsers)
{
    return GetPreference(KeyText(inKey).c_str(), inAllUsers);
}

bool GetSwitchPreference(const char* inKey, ESwitchRule inRule)
{
    // The rules differ mostly on absent and unexpected text. An absent key is on only under
    // FalseRule; "" or "TRUE" is off under TrueRule but on under the other two.
    const auto text = ReadText(inKey);
    switch (inRule)
    {
    case ESwitchRule::TrueRule:
        return text && std::strcmp(text.get(), "true") == 0;
    case ESwitchRule::FalseRule:
        return !text || std::strcmp(text.get(), "false") != 0;
    case ESwitchRule::PresentRule:
        return text && std::strcmp(text.get(), "false") != 0;
    }
    // Reached only with a value outside the enumerators.
    return false;
}

SInt32 GetNumberPreference(const char* inKey, SInt32 inAbsent, SInt32 inEmpty)
{
    const auto text = ReadText(inKey);
    // Null has to be tested before the first character is read. With inAbsent 5 and inEmpty 0, an
    // absent key gives 5, "" gives 0, "12abc" gives 12 and "abc" gives 0.
    if (!text)
        return inAbsent;
    if (!text[0])
        return inEmpty;
    // Leading blanks, a sign and digits, as the C library reads them; text without
    // digits gives 0. Values beyond 32 bits are clamped instead of wrapping.
    const long value = std::strtol(text.get(), nullptr, 10);
    // The clamp relies on long being wider than 32 bits, as on 64-bit Linux: "3000000000" gives
    // 2147483647. Still longer numbers are already held at the limit of long by strtol.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return SInt32(value);
}

// The rule given to a switch getter is also its default: those with TrueRule are off until "true"
// is stored, those with FalseRule are on until "false" is stored.
bool GetAutoRedirect()
{
    return GetSwitchPreference(kPrefAutoRedirect, ESwitchRule::TrueRule);
}
bool GetCheckFileModificationDates()
{
    return GetSwitchPreference(kPrefCheckFileModificationDates, ESwitchRule::TrueRule);
}
bool GetClearBatchOnImport()
{
    return GetSwitchPreference(kPrefClearBatchOnImport, ESwitchRule::FalseRule);
}
bool GetCreateGoogleDownloadFolder()
{
    return GetSwitchPreference(kPrefCreateGoogleDownloadFolder, ESwitchRule::FalseRule);
}
bool GetCreateWebarchive()
{
    return GetSwitchPreference(kPrefCreateWebarchive, ESwitchRule::TrueRule);
}
SInt32 GetDownloadFilename()
{
    // Only an absent value gives 1; an empty one gives 0 through the default inEmpty.
    return GetNumberPreference(kPrefDownloadFilename, 1);
}
bool GetFixUnquotedAbsoluteSrcURLs()
{
    return GetSwitchPreference(kPrefFixUnquotedAbsoluteSrcURLs, ESwitchRule::FalseRule);
}
bool GetFullGrabCurrentMenuItems()
{
    return GetSwitchPreference(kPrefFullGrabCurrentMenuItems, ESwitchRule::TrueRule);
}
bool GetGenerateSitemap()
{
    return GetSwitchPreference(kPrefGenerateSitemap, ESwitchRule::TrueRule);
}
void GetGetURLOpens(SInt32* outOpens)
{
    // With a null pointer the store is not read.
    if (outOpens)
        *outOpens = GetNumberPreference(kPrefGetURLOpens, 1);
}
SInt32 GetGooglePages()
{
    return GetNumberPreference(kPrefGooglePages, 5);
}
bool GetGrabAllHyperlinks()
{
    return GetSwitchPreference(kPrefGrabAllHyperlinks, ESwitchRule::TrueRule);
}
bool GetIncludeSearchArguments()
{
    return GetSwitchPreference(kPrefIncludeSearchArguments, ESwitchRule::TrueRule);
}
bool GetMediaGrabberImportIPhoto()
{
    return GetSwitchPreference(kPrefMediaGrabberImportIPhoto, ESwitchRule::TrueRule);
}
bool GetMediaGrabberRelinkAndRemap()
{
    return GetSwitchPreference(kPrefMediaGrabberRelinkAndRemap, ESwitchRule::TrueRule);
}
SInt32 GetMessageRetries()
{
    return GetNumberPreference(kPrefMessageRetries, 0, 0);
}
SInt32 GetMessageRetriesInterval()
{
    // The same default is given twice, so an emptied setting still means 3 and not 0.
    return GetNumberPreference(kPrefMessageRetriesInterval, 3, 3);
}
SInt32 GetNetworkTimeout()
{
    return GetNumberPreference(kPrefNetworkTimeout, 15, 15);
}
bool GetOnlySaveWebloc()
{
    return GetSwitchPreference(kPrefOnlySaveWebloc, ESwitchRule::TrueRule);
}
bool GetOnlySearchTextFiles()
{
    return GetSwitchPreference(kPrefOnlySearchTextFiles, ESwitchRule::FalseRule);
}
bool GetOpenBatchWindowOnLaunch()
{
    return GetSwitchPreference(kPrefOpenBatchWindowOnLaunch, ESwitchRule::TrueRule);
}
bool GetOpenImageFile()
{
    return GetSwitchPreference(kPrefOpenImageFile, ESwitchRule::TrueRule);
}
bool GetPauseGrabberOnNetworkError()
{
    return GetSwitchPreference(kPrefPauseGrabberOnNetworkError, ESwitchRule::TrueRule);
}
bool GetPreview(SInt32* outPreviewIn)
{
    // The number is written whether or not the switch is on, so a caller can show the choice while
    // previews are off. A null pointer skips it.
    if (outPreviewIn)
        *outPreviewIn = GetNumberPreference(kPrefPreviewIn, 1);
    return GetSwitchPreference(kPrefPreview, ESwitchRule::TrueRule);
}
bool GetRenameDuplicates()
{
    return GetSwitchPreference(kPrefRenameDuplicates, ESwitchRule::TrueRule);
}
bool GetRestoreBatch()
{
    return GetSwitchPreference(kPrefRestoreBatch, ESwitchRule::FalseRule);
}
bool GetSaveAndRestoreSiteLinks()
{
    return GetSwitchPreference(kPrefSaveAndRestoreSiteLinks, ESwitchRule::TrueRule);
}
bool GetShouldAddCustomIcon()
{
    return GetSwitchPreference(kPrefShouldAddCustomIcon, ESwitchRule::TrueRule);
}
bool GetStayInFolder()
{
    return GetSwitchPreference(kPrefStayInFolder, ESwitchRule::TrueRule);
}
bool GetUseURLDiskFile()
{
    return GetSwitchPreference(kPrefUseURLDiskFile, ESwitchRule::TrueRule);
}
