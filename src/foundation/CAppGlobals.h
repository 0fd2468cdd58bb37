#pragma once
// The application-wide settings object: one instance, built first at start-up
// and reached everywhere through gAppGlobals. A plain record: the start-up
// routine and the preferences window fill some fields after construction.

#include "CFBase.h"
#include "CFixedString.h"
#include "CTreeMap.h"
#include "FSRef.h"
#include "Icons.h"
#include "InternetConfig.h"
#include "MacTypes.h"

class CEntityTable;
class CRecentItems;
class CLogFile;

// Internet Config's file-name mappings keyed by extension with its dot (".html").
using CExtensionMap = CTreeMap<CFixedString256, ICMapEntry>;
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

    // One line of the program log: the text and one CR; nothing when there is no log.
    void WriteLogLine(const char* inText);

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
    CEntityTable* mEntityTable = nullptr; // null when the entity resource is missing
    bool mDisplayHelpTags = false;
    CRecentItems* mRecentItems = nullptr; // owned
    bool mCreateAliases = false;
    CURLString mGrabbedFilesPath;
    CFixedString256 mShortVersion;
    CFixedString256 mUserAgent;
    FSRef mBookmarksFile;
    FSRef mConfigurationsFolder;
    CURLString mApplicationFolderPath;
    FSRef mGrabbedFilesFolder;
    FSRef mFTPQueueFolder;
    void* mDateCache = nullptr;
    CExtensionMap mExtensionMap;
    SInt32 mNetworkTimeout = 0;         // seconds
    SInt32 mMessageRetries = 0;
    SInt32 mMessageRetriesInterval = 0; // seconds
    bool mAutoRedirect = false;
    CCharCodeMap mCharCodeMap;
    CCodeCharMap mCodeCharMap;
    CFMutableArrayRef mUserAgentNames = nullptr;
    CFMutableArrayRef mUserAgentStrings = nullptr;
    CFixedString256 mMailServer;
    SInt16 mMailServerPort = 0;
    CFixedString256 mMailUserName;
    CFixedString256 mMailPassword;
    CFixedString256 mMailRecipient;
    SInt16 mMailPeriod = 0; // minutes between progress mails
    CLogFile* mLogFile = nullptr; // owned
};

// The one settings object; null until the start-up routine has built it.
extern CAppGlobals* gAppGlobals;
