/*
 * Builds and tears down the program's shared settings and keeps parts of them current. The
 * constructor reads preferences, mappings, tables and mail settings, then opens the log; the
 * destructor closes the log and releases what was built. Mail settings can be read again later
 * through ReloadMailSettings, which must read the server before the login because the password
 * lookup uses both. Several public pointers shadow private owning pointers, so code here clears or
 * compares the two together when it frees an object.
 */
#include "CAppGlobals.h"

#include "Bundle.h"
#include "BundleResources.h"
#include "CEntityTable.h"
#include "CFPreferences.h"
#include "CInternetConfig.h"
#include "CLogFile.h"
#include "CMenuController.h"
#include "CRecentItems.h"
#include "CTextBuffer.h"
#include "CharCodeTable.h"
#include "DesktopServices.h"
#include "FileSystem.h"
#include "FileUtilities.h"
#include "LaunchServices.h"
#include "Preferences.h"
#include "PropertyList.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <cstring>
#include <string>
#include <vector>

CAppGlobals* gAppGlobals = nullptr;

namespace
{
constexpr SInt32 kDefaultMailPort = 25;
constexpr SInt32 kDefaultMailPeriod = 20;
constexpr CFIndex kRecentItemsCapacity = 10;

// A text preference into a field: true when it holds something; otherwise the
// field is emptied, so a removed setting is not used any more.
bool ReadTextPreference(const char* inKey, CFixedString256& outField)
{
    // The returned text belongs to this function and must be freed with delete[]; deleting null is
    // harmless when the preference is absent.
    char* value = GetPreference(inKey);
    const bool present = value && *value;
    if (present)
        outField.Assign(value);
    else
        outField.Assign("");
    delete[] value;
    return present;
}

// The user agents the user kept, else the shipped defaults; a new dictionary
// the caller releases, or null.
CFDictionaryRef CopyUserAgentDictionary()
{
    // Brings in changes stored since the last read, so the menu is built from the current setting.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFPropertyListRef stored =
        CFPreferencesCopyAppValue(CFSTR("User Agents"), kCFPreferencesCurrentApplication);
    // The reference from the copy call passes straight to the caller. A stored value of another
    // type is released and the shipped defaults are used instead.
    if (stored && CFGetTypeID(stored) == CFDictionaryGetTypeID())
        return static_cast<CFDictionaryRef>(stored);
    if (stored)
        CFRelease(stored);

    FSRef resource;
    GetBundleResourceRef("DefaultUserAgents", "plist", resource);
    if (!resource.IsValid())
        return nullptr;
    CFMutableDataRef data = ReadFileToData(resource);
    if (!data)
        return nullptr;
    // Empty file data skips the parser and ends in the null return below.
    CFPropertyListRef defaults =
        CFDataGetLength(data) > 0
            ? CreatePropertyListFromBytes(CFDataGetBytePtr(data), std::size_t(CFDataGetLength(data)),
                                          kCFPropertyListImmutable)
            : nullptr;
    CFRelease(data);
    if (defaults && CFGetTypeID(defaults) == CFDictionaryGetTypeID())
        return static_cast<CFDictionaryRef>(defaults);
    if (defaults)
        CFRelease(defaults);
    return nullptr;
}
} // namespace

CAppGlobals::CAppGlobals()
{
    ReadInternetConfigMappings();

    mNetworkTimeout = GetNetworkTimeout();
    mMessageRetries = GetMessageRetries();
    mMessageRetriesInterval = GetMessageRetriesInterval();
    mAutoRedirect = GetAutoRedirect();
    mDisplayHelpTags = GetSwitchPreference(kPrefDisplayHelpTags, ESwitchRule::FalseRule);
    mCreateAliases = GetSwitchPreference(kPrefCreateAliases, ESwitchRule::FalseRule);

    // A missing icon leaves its field null: the windows then draw without it.
    GetDesktopServices().LoadIcons(*this);

    mOwnedEntityTable.reset(LoadEntityTable());
    mEntityTable = mOwnedEntityTable.get();

    CFixedString256 bundleFolder;
    FSRef bundle;
    GetBundleFolder(bundleFolder, bundle);
    if (!bundleFolder.IsEmpty())
    {
        mApplicationFolderPath.Assign(bundleFolder.c_str());
        // Names are later appended directly to this path, so it must end in exactly one slash.
        // "/opt/app" becomes "/opt/app/", while the root "/" stays as it is.
        if (bundleFolder.c_str()[bundleFolder.Length() - 1] != '/')
            mApplicationFolderPath.AppendChar('/');
    }

    BuildCharCodeMaps(mCharCodeMap, mCodeCharMap);

    mOwnedRecentItems = std::make_unique<CRecentItems>(CFSTR("Recent Items"), kRecentItemsCapacity);
    mRecentItems = mOwnedRecentItems.get();

    // The recipient and the period wait for the first ReloadMailSettings.
    ReadMailServer();
    // The server was read just before and the login comes after, because the password lookup needs
    // the server's name.
    mMailServerPort = ReadMailServerPort();
    ReadMailLogin();

    OpenLog();
}

CAppGlobals::~CAppGlobals()
{
    // The public pointer is cleared before its object is destroyed. If a caller has pointed it at
    // an object of its own, only the pointer is dropped and that object survives.
    mRecentItems = nullptr;
    mOwnedRecentItems.reset();
    CloseLog();
    mCodeCharMap.Clear();
    mCharCodeMap.Clear();
    mExtensionMap.Clear();
    // These arrays are plain Core Foundation references with no owning wrapper, so they must be
    // released by hand. They stay null until a user-agent menu has been filled.
    if (mUserAgentNames)
        CFRelease(mUserAgentNames);
    if (mUserAgentStrings)
        CFRelease(mUserAgentStrings);
    mEntityTable = nullptr;
}

void CAppGlobals::ReadInternetConfigMappings()
{
    CInternetConfig mappings(kQuillfinCreator);
    if (mappings.Start() != noErr)
        return;
    if (mappings.BeginMappings() == noErr)
    {
        ICMapEntry entry;
        while (mappings.NextMapping(entry))
        {
            char key[256];
            // The extension is a length-prefixed string of at most 255 bytes, so 256 bytes hold it
            // with its terminating zero.
            PStringToCString(entry.extension, key);
            // Mappings come in the database's order: of two for one extension the later stays.
            mExtensionMap.AddIfAbsent(CFixedString256(key))->mValue = entry;
        }
        mappings.EndMappings();
    }
    mappings.Stop();
}

bool CAppGlobals::ReadMailServer()
{
    return ReadTextPreference(kPrefMailServer, mMailServer);
}

SInt32 CAppGlobals::ReadMailServerPort()
{
    const SInt32 port = GetNumberPreference(kPrefMailServerPort, kDefaultMailPort, kDefaultMailPort);
    // A stored port outside the valid range, such as 0 or 70000, is replaced by 25 rather than
    // clipped to the nearest limit.
    return port >= 1 && port <= 65535 ? port : kDefaultMailPort;
}

void CAppGlobals::ReadMailLogin()
{
    // Without a user name there is no account to look up, so the old password is dropped and the
    // keyring is not asked.
    if (!ReadTextPreference(kPrefUsername, mMailUserName))
    {
        mMailPassword.Assign("");
        return;
    }
    // The lookup fills a local text, so the password field changes only once the status is known.
    CFixedString256 password;
    const OSStatus status =
        GetDesktopServices().FindPassword(mMailServer.c_str(), mMailUserName.c_str(), password);
    if (status == errSecSuccess)
        mMailPassword = password;
    else if (status == errSecItemNotFound)
        mMailPassword.Assign(""); // this account has none: never send another account's
    // A keyring that cannot be reached leaves the password read before.
}

bool CAppGlobals::ReadMailRecipient()
{
    return ReadTextPreference(kPrefMailRecipient, mMailRecipient);
}

SInt32 CAppGlobals::ReadMailPeriod()
{
    return GetNumberPreference(kPrefMailPeriod, kDefaultMailPeriod, 0);
}

void CAppGlobals::ReloadMailSettings()
{
    // Keep the server ahead of the login: in the other order a changed server would be paired with
    // the password looked up for the old one.
    ReadMailServer();
    mMailServerPort = ReadMailServerPort();
    ReadMailLogin();
    ReadMailRecipient();
    mMailPeriod = ReadMailPeriod();
}

void CAppGlobals::OpenLog()
{
    // The shared pointer is cleared before the log it may refer to is freed. Both early returns
    // below then leave no log, and WriteLogLine does nothing.
    mLogFile = nullptr;
    mOwnedLogFile.reset();
    FSRef supportFolder;
    if (!FindAppSupportFolder(supportFolder))
        return;
    const std::string path = JoinPath(supportFolder.mPath, "Quillfin.log");
    if (path.size() > kMaxPathBytes)
        return;
    mOwnedLogFile = std::make_unique<CLogFile>();
    // The log names the URLs the program fetched: for the user's eyes only. A log
    // that cannot be opened stays set and silent.
    mOwnedLogFile->Open(path.c_str(), CLogFile::Access::kPrivate);
    mLogFile = mOwnedLogFile.get();
}

void CAppGlobals::WriteLogLine(const char* inText)
{
    if (!mLogFile || !inText)
        return;
    // One write, so the line and its end never part.
    std::string line(inText);
    line += '\r';
    mLogFile->Append(line.data(), SInt64(line.size()));
}

void CAppGlobals::CloseLog()
{
    if (!mLogFile)
        return;
    mLogFile->Close();
    // The log in use may belong to a caller. It is closed either way, but freed here only when it
    // is this object's own.
    if (mLogFile == mOwnedLogFile.get())
        mOwnedLogFile.reset();
    mLogFile = nullptr;
}

OSStatus CAppGlobals::LoadUserAgents(CMenuController* inMenu)
{
    if (!inMenu)
        return noErr;
    // The menu is emptied first, so filling it again does not duplicate items. Two fixed entries
    // precede the agents, so an agent's place in the arrays is two less than its place in the
    // menu.
    inMenu->DeleteAllItems();
    inMenu->AppendLiteralItem("Quillfin");
    inMenu->AppendItem("-");

    if (CFDictionaryRef agents = CopyUserAgentDictionary())
    {
        const CFIndex count = CFDictionaryGetCount(agents);
        if (count > 0)
        {
            std::vector<const void*> keys(static_cast<std::size_t>(count)),
                values(static_cast<std::size_t>(count));
            CFDictionaryGetKeysAndValues(agents, keys.data(), values.data());
            // The arrays are rebuilt from nothing, since appending to the old ones would break
            // their match with the refilled menu.
            if (mUserAgentNames)
                CFRelease(mUserAgentNames);
            if (mUserAgentStrings)
                CFRelease(mUserAgentStrings);
            // The standard callbacks retain each string added, so the names and agents outlive the
            // dictionary released at the end.
            mUserAgentNames = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
            mUserAgentStrings = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
            for (CFIndex i = 0; i < count; ++i)
            {
                // An entry that is not name → agent text would put a wrong agent in requests.
                if (CFGetTypeID(keys[i]) != CFStringGetTypeID() ||
                    CFGetTypeID(values[i]) != CFStringGetTypeID())
                    continue;
                // The menu text is limited to this buffer, but the array keeps the full name.
                char name[256];
                CopyCFStringToProgramText(static_cast<CFStringRef>(keys[i]), name, sizeof name);
                inMenu->AppendLiteralItem(name);
                CFArrayAppendValue(mUserAgentNames, keys[i]);
                CFArrayAppendValue(mUserAgentStrings, values[i]);
            }
        }
        CFRelease(agents);
    }
    inMenu->SetCurrentItem(2);
    return noErr;
}

bool CAppGlobals::ApplicationFolderFilePath(const char* inName, CURLString& outPath) const
{
    const std::size_t folderLength = mApplicationFolderPath.Length();
    const std::size_t nameLength = inName ? std::strlen(inName) : 0;
    outPath.Assign("");
    // A path that does not fit is refused, never used cut.
    if (folderLength + nameLength >= kURLCapacity)
        return false;
    outPath.Assign(mApplicationFolderPath.c_str());
    if (inName)
        outPath.Append(inName);
    return true;
}

void CAppGlobals::LoadApplicationFolderText(const char* inName, CTextBuffer& outText) const
{
    CURLString path;
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    // The folder check matters when no bundle was found: the path would then be the bare name, and
    // the read would look in the current directory. Empty files also fall through to the message.
    if (ApplicationFolderFilePath(inName, path) && !mApplicationFolderPath.IsEmpty() &&
        ReadWholeFile(ProgramTextToUTF8(path.c_str()), bytes, count) == noErr && count > 0)
    {
        outText.AssignBytes(bytes.get(), count);
        return;
    }
    // When the path did not fit, it is empty and the sentence names no file.
    outText.Assign(" The file: \r");
    outText.Append(path.c_str());
    outText.Append(" \reither does not exist or was empty.");
}
