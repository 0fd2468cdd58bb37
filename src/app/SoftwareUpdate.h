#pragma once
// The check for a newer version and the download of its archive. The version
// list is an XML property list at "/ProductVersions.plist" on the host named by
// the preference "Version List Host" (an https address; none is set unless the
// user sets one, and then the check says so). Its "Quillfin" dictionary holds
// "CurrentVersion" (the version's digits without the dots), "ReleaseNotesLocation"
// and, optionally, "DownloadLocation".
//
// Both the list and the archive are fetched over https only, with the
// certificate checked. The archive is saved under a name of its own in the
// download folder, created with the umask, and never opened or run by the
// program: the user is told where it is.
//
// Nothing in the program calls CheckForUpdate. Its outcome shows in the windows
// of SoftwareUpdateWindows.h. The fetches run on threads of their own while the
// caller waits: a cooperative thread yields, the main thread runs passes of a
// nested loop (so its windows stay drawn).

#include "MacTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct CUpdateInfo
{
    std::string mDownloadLocation; // empty when the list names none
    std::string mReleaseNotesLocation;
    SInt32 mCurrentVersion = 0; // dotless digits
};

enum : SInt32
{
    kUpdateUpToDate = 1,
    kUpdateAvailable = 2,
    kUpdateCheckFailed = 3,
};

// Where fetches go beyond the system's trust: a certificate file to trust as
// well (tests use their own); empty for the system's alone.
void SetUpdateTrustedCertificate(std::string inPath);
std::string UpdateTrustedCertificate();
// The user agent the update's fetches send.
std::string UpdateUserAgent();

// The version text's digits without the dots, read as a decimal number ("2.4.1"
// is 241); 0 when there are none.
SInt32 DotlessVersion(std::string_view inVersion);
// Fills the record from the list's bytes; false (the record unchanged) for
// anything that is not such a list.
bool ParseVersionList(CUpdateInfo& ioInfo, std::string_view inBytes);
// The list's address from the preference; empty when none (or no https one) is set.
std::string VersionListURL();
// Fetches and parses the list and compares its version with inOwnVersion:
// kUpdateUpToDate, kUpdateAvailable or kUpdateCheckFailed. outReason tells why a
// check failed. Unless inQuiet, the checking window shows meanwhile.
SInt32 FetchVersionList(CUpdateInfo& outInfo, std::string_view inOwnVersion, std::string* outReason = nullptr,
                        bool inQuiet = true);
// The release notes at the record's https location (at most 1 MB); empty when
// they cannot be fetched.
std::string FetchReleaseNotes(const CUpdateInfo& inInfo);
// Runs the check and opens the window of its outcome: the update-available
// window (with the release notes), else, unless inQuiet, the up-to-date or the
// check-failed window. A quiet check opens nothing but an available update.
// Returns the outcome.
SInt32 CheckForUpdate(bool inQuiet);

struct SUpdateDownload
{
    bool mSucceeded = false;
    bool mCancelled = false;
    std::string mArchivePath; // where the archive was saved
    std::string mReason;      // why it was not
};
// Received and expected bytes (expected 0 when the server announced none).
using UpdateProgress = std::function<void(std::int64_t inReceived, std::int64_t inExpected)>;
// Downloads the archive at inLocation into inFolder (an existing folder) under
// the location's file name, or a unique name when that is taken.
SUpdateDownload DownloadUpdate(const std::string& inLocation, const std::string& inFolder,
                               const std::atomic<bool>* inCancel = nullptr,
                               const UpdateProgress& inProgress = {});
// Saves the archive's bytes in inFolder as DownloadUpdate does: the location's
// file name, or a unique name when that is taken; never replacing a file nor
// following a link; created with the umask, never executable.
SUpdateDownload SaveUpdateArchive(const std::string& inLocation, const std::string& inFolder,
                                  std::string_view inBytes);
// The result's message to the user.
std::string UpdateResultMessage(const SUpdateDownload& inResult);
// Starts the download of the record's archive into the user's download folder
// (a CSoftwareUpdaterThread, which shows its progress and then the result).
void StartUpdateDownload(const CUpdateInfo& inInfo);
