#pragma once
// The program's user settings, kept as text values in the application's own
// preferences domain: numbers as decimal text, switches as "true" or "false".
// SetPreference and GetPreference read and write such texts (MacRoman); one getter
// per setting turns the text into a typed value with the setting's default.
// Each getter reads the store again. Passwords are never kept here.

#include "MacTypes.h"

// ---- keys stored with SetPreference / read with GetPreference
inline constexpr const char* kPrefAliasesFolderLocation = "Aliases Folder Location";
inline constexpr const char* kPrefAutoRedirect = "AutoRedirect";
inline constexpr const char* kPrefBDDisplayDownloadFilename = "BD_Display_Download_Filename";
inline constexpr const char* kPrefBDDisplayLastModified = "BD_Display_Last_Modified";
inline constexpr const char* kPrefBookmarkColumnWidths = "Bookmark Column Widths";
inline constexpr const char* kPrefCheckFileModificationDates = "Check File Modification Dates";
inline constexpr const char* kPrefClearBatchOnImport = "ClearBatchOnImport";
inline constexpr const char* kPrefCreateAliases = "Create Aliases";
inline constexpr const char* kPrefCreateWebarchive = "Create Webarchive";
inline constexpr const char* kPrefCreateGoogleDownloadFolder = "CreateGoogleDownloadFolder";
inline constexpr const char* kPrefDefaultConfiguration = "Default Configuration";
inline constexpr const char* kPrefDefaultCreatorCode = "DefaultCreatorCode";
inline constexpr const char* kPrefDefaultTypeCode = "DefaultTypeCode";
inline constexpr const char* kPrefDisplayHelpTags = "Display Help Tags";
inline constexpr const char* kPrefDownloadFilename = "Download Filename";
inline constexpr const char* kPrefEndPattern = "EndPattern";
inline constexpr const char* kPrefFixUnquotedAbsoluteSrcURLs = "FixUnquotedAbsoluteSrcURLs";
inline constexpr const char* kPrefFlattenWhenSaving = "Flatten When Saving";
inline constexpr const char* kPrefFullGrabCurrentMenuItems = "FullGrabCurrentMenuItems";
inline constexpr const char* kPrefGenerateSitemap = "GenerateSitemap";
inline constexpr const char* kPrefGetURLOpens = "GetURLOpens";
inline constexpr const char* kPrefGooglePages = "Google Pages";
inline constexpr const char* kPrefGrabAllHyperlinks = "GrabAllHyperlinks";
inline constexpr const char* kPrefImageGrabberType = "Image Grabber Type";
inline constexpr const char* kPrefIncludeSearchArguments = "IncludeSearchArguments";
inline constexpr const char* kPrefLastPreferencePane = "Last Preference Pane";
inline constexpr const char* kPrefLastSearchDirectory = "Last Search Directory";
inline constexpr const char* kPrefMailPeriod = "Mail Period";
inline constexpr const char* kPrefMailRecipient = "Mail Recipient";
inline constexpr const char* kPrefMailServer = "Mail Server";
inline constexpr const char* kPrefMailServerPort = "Mail Server Port";
inline constexpr const char* kPrefMediaGrabberImportIPhoto = "Media Grabber Import iPhoto";
inline constexpr const char* kPrefMediaGrabberLevels = "Media Grabber Levels";
inline constexpr const char* kPrefMediaGrabberRelinkAndRemap = "Media Grabber Relink and Remap";
inline constexpr const char* kPrefMessageRetries = "Message Retries";
inline constexpr const char* kPrefMessageRetriesInterval = "Message Retries Interval";
inline constexpr const char* kPrefNetworkTimeout = "Network Timeout";
inline constexpr const char* kPrefOnlySaveWebloc = "Only Save Webloc";
inline constexpr const char* kPrefOnlySearchTextFiles = "OnlySearchTextFiles";
inline constexpr const char* kPrefOpenImageFile = "Open Image File";
inline constexpr const char* kPrefOpenBatchWindowOnLaunch = "OpenBatchWindowOnLaunch";
inline constexpr const char* kPrefPauseGrabberOnNetworkError = "Pause Grabber On Network Error";
inline constexpr const char* kPrefPreview = "Preview";
inline constexpr const char* kPrefPreviewIn = "Preview In";
inline constexpr const char* kPrefRenameDuplicates = "RenameDuplicates";
inline constexpr const char* kPrefRestoreBatch = "RestoreBatch";
inline constexpr const char* kPrefSaveAndRestoreSiteLinks = "Save and Restore Site Links";
inline constexpr const char* kPrefShouldAddCustomIcon = "Should Add Custom Icon";
inline constexpr const char* kPrefStartPattern = "StartPattern";
inline constexpr const char* kPrefStayInFolder = "Stay In Folder";
inline constexpr const char* kPrefTagDelay = "Tag Delay";
inline constexpr const char* kPrefUseURLDiskFile = "Use URL Disk File";
inline constexpr const char* kPrefUsername = "Username";

// ---- keys whose owners store property-list values directly (not through SetPreference)
inline constexpr const char* kPrefUserAgents = "User Agents";                        // dictionary
inline constexpr const char* kPrefRecentItems = "Recent Items";                      // array, at most 10
inline constexpr const char* kPrefShowBookmarks = "Show Bookmarks";                  // boolean
inline constexpr const char* kPrefFontSizeNumber = "Font Size Number";               // number
inline constexpr const char* kPrefLastConfigurationPane = "Last Configuration Pane"; // number
inline constexpr const char* kPrefHostsDBDict = "HostsDBDict";                       // dictionary
inline constexpr const char* kPrefLastImageURLExtension = "Last ImageURL Extension";
inline constexpr const char* kPrefLastGoogleImageSearchTerms = "Last Google Image Search Terms";
inline constexpr const char* kPrefLastBatchImportURL = "Last Batch Import URL";
inline constexpr const char* kPrefBatchDownloadLoginUsername = "Batch Download Login Username";
inline constexpr const char* kPrefNewBatchList = "New Batch List";           // array
inline constexpr const char* kPrefBatchURLTitles = "Batch URL Titles";       // dictionary
inline constexpr const char* kPrefBatchURLNames = "Batch URL Names";         // dictionary
inline constexpr const char* kPrefBatchDBState = "Batch DB State";           // dictionary
inline constexpr const char* kPrefBatchWindowBounds = "Batch Window Bounds"; // data
inline constexpr const char* kPrefBatchMIMEFilterWindowBounds = "Batch MIME Filter Window Bounds";
inline constexpr const char* kPrefBatchExtensionFilterWindowBounds = "Batch Extension Filter Window Bounds";
inline constexpr const char* kPrefBatchWindowDownloadFolder = "Batch Window Download Folder"; // data
inline constexpr const char* kPrefBatchMIMEFilterText = "Batch MIME Filter Text";
inline constexpr const char* kPrefBatchExtensionFilterText = "Batch Extension Filter Text";
inline constexpr const char* kPrefBatchImagingFormat = "BatchImagingFormat";

// Stores the value (MacRoman) under the key (length-prefixed) and saves the store
// at once. With inAllUsers the value goes to the all-users domain of this host
// first, and to the user's own only when that cannot be saved. Returns 0.
OSErr SetPreference(const char* inValue, ConstStr255Param inKey, bool inAllUsers = false);
OSErr SetPreference(const char* inValue, const char* inKey, bool inAllUsers = false);

// A new text (array allocation; free with delete[]) holding the stored value in
// MacRoman, or null when the key has none or its value is not a string. A value
// with characters MacRoman cannot hold reads as "". With inAllUsers the all-users
// domain of this host is asked first.
char* GetPreference(ConstStr255Param inKey, bool inAllUsers = false);
char* GetPreference(const char* inKey, bool inAllUsers = false);

// How a switch reads its text (whole, case-sensitive comparisons).
enum class ESwitchRule
{
    TrueRule,   // on only for "true"
    FalseRule,  // off only for "false"
    PresentRule // off when absent or "false", on for anything else
};
bool GetSwitchPreference(const char* inKey, ESwitchRule inRule);
// The value's leading decimal number (standard conversion, clamped to 32 bits);
// inAbsent when there is none, inEmpty when it is empty.
SInt32 GetNumberPreference(const char* inKey, SInt32 inAbsent, SInt32 inEmpty = 0);

// ---- one getter per setting
bool GetAutoRedirect();
bool GetCheckFileModificationDates();
bool GetClearBatchOnImport();
bool GetCreateGoogleDownloadFolder();
bool GetCreateWebarchive();
SInt32 GetDownloadFilename();
bool GetFixUnquotedAbsoluteSrcURLs();
bool GetFullGrabCurrentMenuItems();
bool GetGenerateSitemap();
void GetGetURLOpens(SInt32* outOpens);
SInt32 GetGooglePages();
bool GetGrabAllHyperlinks();
bool GetIncludeSearchArguments();
bool GetMediaGrabberImportIPhoto();
bool GetMediaGrabberRelinkAndRemap();
SInt32 GetMessageRetries();
SInt32 GetMessageRetriesInterval();
SInt32 GetNetworkTimeout();
bool GetOnlySaveWebloc();
bool GetOnlySearchTextFiles();
bool GetOpenBatchWindowOnLaunch();
bool GetOpenImageFile();
bool GetPauseGrabberOnNetworkError();
// "Preview" by the true rule; "Preview In" (1 when absent) goes to outPreviewIn.
bool GetPreview(SInt32* outPreviewIn);
bool GetRenameDuplicates();
bool GetRestoreBatch();
bool GetSaveAndRestoreSiteLinks();
bool GetShouldAddCustomIcon();
bool GetStayInFolder();
bool GetUseURLDiskFile();
