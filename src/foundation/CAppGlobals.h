#pragma once
// The application-wide settings object: one instance, built first at start-up
// and reached everywhere through gAppGlobals. The constructor reads the
// preferences, the file-name mappings, the icons, the entity table and the mail
// settings and opens the program log; it never fails as a whole (a step that
// fails leaves its field empty or null). The start-up routine and the
// preferences window fill some fields afterwards. The icons and the mail
// password come through the desktop services (DesktopServices.h), which the
// application installs before it builds this object; without them the icons
// stay null and no keyring is asked.

#include "CFBase.h"
#include "CFixedString.h"
#include "CTreeMap.h"
#include "FSRef.h"
#include "InternetConfig.h"
#include "MacTypes.h"

#include <memory>
#include <string>

// The platform's icon references (Icons.h): the settings object only holds them;
// the desktop services fill them (CDesktopServices::LoadIcons).
struct OpaqueIconRef;
using IconRef = OpaqueIconRef*;

class CEntityTable;
class CLogFile;
class CMenuController;
class CRecentItems;
class CTextBuffer;

// What the program reads of a file-name mapping: the type and creator and the MIME
// type. A whole mapping holds five 256-byte names; with some 1,500 mappings
// read at start-up those would take over 2 MB for the life of the program.
struct CExtensionEntry
{
    CExtensionEntry() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): a mapping is stored as its entry.
    CExtensionEntry(const ICMapEntry& inEntry)
        : fileType(inEntry.fileType), fileCreator(inEntry.fileCreator),
          mMIMEType(reinterpret_cast<const char*>(inEntry.MIMEType), std::size_t(inEntry.MIMEType[0]) + 1)
    {
    }

    // The MIME type as a length-prefixed name, as the mapping had it.
    ConstStringPtr MIMEType() const { return reinterpret_cast<ConstStringPtr>(mMIMEType.data()); }

    OSType fileType = 0;
    OSType fileCreator = 0;

private:
    std::string mMIMEType = std::string(1, '\0'); // the length byte, then the name
};

// Internet Config's file-name mappings keyed by extension with its dot (".html").
using CExtensionMap = CTreeMap<CFixedString256, CExtensionEntry>;
// Character to the text that stands for it, and code to character.
using CCharCodeMap = CTreeMap<char, CFixedString32>;
using CCodeCharMap = CTreeMap<SInt32, char>;

class CAppGlobals
{
public:
    CAppGlobals();
    ~CAppGlobals();
    CAppGlobals(const CAppGlobals&) = delete;
    CAppGlobals& operator=(const CAppGlobals&) = delete;

    // ---- file-name mappings: every mapping by its extension, the later of two kept.
    void ReadInternetConfigMappings();

    // ---- mail settings. The mail senders and the crawl call ReloadMailSettings
    // before they read the mail fields, so preference changes reach them then.
    // A setting whose preference is gone (or empty) is cleared.
    bool ReadMailServer();       // true when "Mail Server" holds a name
    SInt32 ReadMailServerPort(); // "Mail Server Port"; 25 unless it is 1 to 65535
    void ReadMailLogin();        // "Username" and its password from the keyring
    bool ReadMailRecipient();    // true when "Mail Recipient" holds an address
    SInt32 ReadMailPeriod();     // "Mail Period" in minutes; 20 when absent
    void ReloadMailSettings();

    // ---- the program log "Quillfin.log" in the application-support folder
    void OpenLog();
    // One line of the program log: the text and one CR; nothing when there is no log.
    void WriteLogLine(const char* inText);
    // Writes the stop line and closes the log.
    void CloseLog();

    // Refills the user-agent popup menu: "Quillfin", a separator, then one item per
    // agent of the preference "User Agents" (else of the shipped defaults), and the
    // two user-agent arrays in the same order. Returns 0; nothing for a null menu.
    OSStatus LoadUserAgents(CMenuController* inMenu);

    // ---- files beside the application (its resource folder's parent)
    // mApplicationFolderPath followed by the name; false (and outPath empty) when
    // the whole path does not fit.
    bool ApplicationFolderFilePath(const char* inName, CURLString& outPath) const;
    // The whole text of that file, or a sentence saying it is missing or empty.
    void LoadApplicationFolderText(const char* inName, CTextBuffer& outText) const;

    IconRef mPreferencesIcon = nullptr;
    IconRef mFolderIcon = nullptr;
    IconRef mInternetLocationIcon = nullptr;
    IconRef mSearchIcon = nullptr;
    IconRef mGrabIcon = nullptr;
    IconRef mGrabQuicklyIcon = nullptr;
    IconRef mDownloadOneIcon = nullptr;
    IconRef mPictureFrameIcon = nullptr;
    IconRef mPauseIcon = nullptr;
    IconRef mApplicationIcon = nullptr;
    IconRef mBrowserIcon = nullptr;
    // The entity table, recent items and log below are made and freed by this
    // object; a caller may point these fields at objects of its own for a while
    // (it then keeps ownership of those).
    CEntityTable* mEntityTable = nullptr; // null when the entity resource is missing
    bool mDisplayHelpTags = false;
    CRecentItems* mRecentItems = nullptr;
    bool mCreateAliases = false;
    CURLString mGrabbedFilesPath;
    CFixedString256 mShortVersion;
    CFixedString256 mUserAgent;
    FSRef mBookmarksFile;
    FSRef mConfigurationsFolder;
    CURLString mApplicationFolderPath; // with a trailing '/'
    FSRef mGrabbedFilesFolder;
    FSRef mFTPQueueFolder;
    void* mDateCache = nullptr; // the date functions keep no cache here: always null
    CExtensionMap mExtensionMap;
    SInt32 mNetworkTimeout = 0; // seconds
    SInt32 mMessageRetries = 0;
    SInt32 mMessageRetriesInterval = 0; // seconds
    bool mAutoRedirect = false;
    CCharCodeMap mCharCodeMap;
    CCodeCharMap mCodeCharMap;
    CFMutableArrayRef mUserAgentNames = nullptr;
    CFMutableArrayRef mUserAgentStrings = nullptr;
    CFixedString256 mMailServer;
    SInt32 mMailServerPort = 0;
    CFixedString256 mMailUserName;
    CFixedString256 mMailPassword;
    CFixedString256 mMailRecipient;
    SInt32 mMailPeriod = 0; // minutes between progress mails; 0 until the first reload
    CLogFile* mLogFile = nullptr;

private:
    std::unique_ptr<CEntityTable> mOwnedEntityTable;
    std::unique_ptr<CRecentItems> mOwnedRecentItems;
    std::unique_ptr<CLogFile> mOwnedLogFile;
};

// The one settings object; null until the start-up routine has built it.
extern CAppGlobals* gAppGlobals;
