/*
 * Checks a version list for a newer release and downloads its archive. CheckForUpdate has
 * FetchVersionList get, parse and compare the list, then fetches the release notes if there is an
 * update and opens the window that fits the outcome. The download is separate: DownloadUpdate
 * fetches the archive into memory, and SaveUpdateArchive writes it to a new file. The list and the
 * notes go through FetchOverHTTPS, the archive through FetchHTTP. All of them use the certificate
 * path kept here, which a mutex guards.
 */
#include "SoftwareUpdate.h"

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CHTTPFetcher.h"
#include "CoreFoundation.h"
#include "HTTPFetch.h"
#include "LApplication.h"
#include "Preferences.h"
#include "PropertyList.h"
#include "SoftwareUpdateWindows.h"
#include "ThreadManager.h"

#include <cerrno>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr const char* kProductKey = "Quillfin";
constexpr const char* kVersionListPath = "/ProductVersions.plist";
constexpr const char* kVersionListHostKey = "Version List Host";
constexpr std::int64_t kTimeoutMs = 60'000;
constexpr SInt32 kTimeoutSeconds = 60;
constexpr std::int64_t kListMaxBytes = 1024 * 1024;
constexpr std::int64_t kArchiveMaxBytes = std::int64_t(1) << 30;

// Guards sTrustedCertificate, which is set and read through the two functions below. The reader
// returns a copy, so the path stays valid after the lock is released.
std::mutex sTrustMutex;
std::string sTrustedCertificate;

// The result is borrowed from the dictionary: it must not be released and lasts no longer than the
// dictionary does. It is null when the key is missing.
CFTypeRef ValueOf(CFDictionaryRef inDictionary, const char* inKey)
{
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, inKey, kCFStringEncodingUTF8));
    return static_cast<CFTypeRef>(CFDictionaryGetValue(inDictionary, key.Get()));
}

// The cast is unchecked, so callers first make sure that the value is non-null and a string.
std::string StringOf(CFTypeRef inValue)
{
    return static_cast<CFStringRef>(inValue)->UTF8();
}

// Waits for the fetch: a cooperative thread gives the run token up, the main
// thread runs passes of a nested loop so that its windows stay drawn.
void WaitForFetch(CHTTPFetcher& ioFetcher)
{
    // The main thread loops until the fetch is finished, so the wait below no longer holds it up.
    // Other threads skip the loop and do their waiting there.
    if (InMainThread())
        while (!ioFetcher.IsFinished())
            LApplication::ProcessModalPass();
    ioFetcher.WaitUntilFinished();
}

// A GET of an https address with the certificate checked; the body of a 2xx
// answer that came over https all the way, else nothing (outReason says why).
bool FetchOverHTTPS(const std::string& inURL, SInt64 inMaxBytes, std::string& outBody, std::string& outReason)
{
    if (!BeginsWithNoCase(inURL, "https://"))
    {
        outReason = "The address is not an https address.";
        return false;
    }
    CHTTPFetcher fetcher(kTimeoutSeconds, false, nullptr);
    // The certificate file and the size limit are set before Get, which starts the request.
    fetcher.mCAFile = UpdateTrustedCertificate();
    fetcher.SetMaxBytes(inMaxBytes);
    if (fetcher.Get(inURL.c_str(), UpdateUserAgent().c_str(), "", "") != 0)
    {
        outReason = "The request could not be started.";
        return false;
    }
    WaitForFetch(fetcher);
    if (!fetcher.mSucceeded)
    {
        outReason = fetcher.mErrorText.empty() ? std::string("The request failed.") : fetcher.mErrorText;
        return false;
    }
    // The test at the top covers the address asked for. This one covers the address at which any
    // redirects ended.
    if (!BeginsWithNoCase(fetcher.mFinalURL.View(), "https://"))
    {
        outReason = "The server sent the request on to an address that is not https.";
        return false;
    }
    if (!IsSuccessStatus(fetcher.mResponse.mStatusCode))
    {
        outReason = "The server answered " + fetcher.mResponse.mStatusLine;
        return false;
    }
    CLDynamicBuffer data;
    if (!fetcher.TakeData(data))
    {
        outReason = "The request failed.";
        return false;
    }
    outBody.clear();
    // The comma expression appends the block and then yields true to ask for the next one. A
    // failure partway can leave part of the answer in outBody, so callers must not use it after
    // false.
    if (data.ForEachBlock([&](const char* inBytes, SInt64 inCount)
                          { return outBody.append(inBytes, std::size_t(inCount)), true; }) != noErr)
    {
        outReason = "The answer could not be read.";
        return false;
    }
    return true;
}

// The archive's name: the last segment of the location's path, or a fixed name
// when that is no usable file name.
std::string ArchiveName(const std::string& inLocation)
{
    std::string path = inLocation.substr(0, inLocation.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The name comes from behind the last slash, so it cannot lead out of the download folder. A
    // location ending in "/" leaves it empty and gets the fixed name. The limit of 200 bytes
    // leaves room for the number that SaveUpdateArchive may add.
    if (name.empty() || name == "." || name == ".." || name.size() > 200 || name[0] == '.')
        return "Quillfin Update";
    return name;
}

} // namespace

void SetUpdateTrustedCertificate(std::string inPath)
{
    std::lock_guard lock(sTrustMutex);
    sTrustedCertificate = std::move(inPath);
}

std::string UpdateTrustedCertificate()
{
    std::lock_guard lock(sTrustMutex);
    return sTrustedCertificate;
}

std::string UpdateUserAgent()
{
    return gAppGlobals ? std::string(gAppGlobals->mUserAgent.c_str()) : std::string("Quillfin");
}

SInt32 DotlessVersion(std::string_view inVersion)
{
    SInt64 value = 0;
    for (const char c : inVersion)
    {
        if (c == '.')
            continue;
        if (c < '0' || c > '9')
            break;
        // The sum is formed in 64 bits and capped at the largest SInt32 at each step, so a long
        // run of digits cannot overflow. "2.4.1b3" goes 2, 24, 241 and stops at the "b".
        value = std::min<SInt64>(value * 10 + (c - '0'), 0x7FFFFFFF);
    }
    return SInt32(value);
}

bool ParseVersionList(CUpdateInfo& ioInfo, std::string_view inBytes)
{
    CFRef<CFPropertyListRef> list(CreatePropertyListFromBytes(inBytes.data(), inBytes.size(), 0));
    if (!list || CFGetTypeID(list.Get()) != kCFDictionaryTypeID)
        return false;
    // The product and its values belong to the list, which is released on return. The strings are
    // therefore copied into the record while the list is still held.
    CFTypeRef product = ValueOf(static_cast<CFDictionaryRef>(list.Get()), kProductKey);
    if (!product || CFGetTypeID(product) != kCFDictionaryTypeID)
        return false;
    const auto* entry = static_cast<CFDictionaryRef>(product);
    CFTypeRef version = ValueOf(entry, "CurrentVersion");
    SInt32 current = 0;
    if (!version || CFGetTypeID(version) != kCFNumberTypeID ||
        !CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt32Type, &current))
        return false;
    CFTypeRef notes = ValueOf(entry, "ReleaseNotesLocation");
    if (!notes || CFGetTypeID(notes) != kCFStringTypeID)
        return false;
    CFTypeRef download = ValueOf(entry, "DownloadLocation");
    // The record is written only from here on, when the required entries have passed. A download
    // location that is missing or not a string does not fail the list and leaves an empty text.
    ioInfo.mCurrentVersion = current;
    ioInfo.mReleaseNotesLocation = StringOf(notes);
    ioInfo.mDownloadLocation =
        download && CFGetTypeID(download) == kCFStringTypeID ? StringOf(download) : std::string();
    return true;
}

std::string VersionListURL()
{
    std::unique_ptr<char[]> host(GetPreference(kVersionListHostKey));
    if (!host || !BeginsWithNoCase(host.get(), "https://"))
        return {};
    std::string url = host.get();
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + kVersionListPath;
}

SInt32 FetchVersionList(CUpdateInfo& outInfo, std::string_view inOwnVersion, std::string* outReason,
                        bool inQuiet)
{
    // Passes the reason on if the caller wants it and gives the failure code, so that each failing
    // step can return in one line.
    const auto fail = [&](const std::string& inReason)
    {
        if (outReason)
            *outReason = inReason;
        return kUpdateCheckFailed;
    };
    const std::string url = VersionListURL();
    if (url.empty())
        return fail("No https address is set for the version list (the preference \"Version List Host\").");
    // Created after the address check, so the window does not appear when no address is set. The
    // pointer closes it on every return below.
    std::unique_ptr<CCheckingForSoftwareWindow> checking;
    if (!inQuiet)
        checking = std::make_unique<CCheckingForSoftwareWindow>();
    std::string body;
    std::string reason;
    if (!FetchOverHTTPS(url, kListMaxBytes, body, reason))
        return fail(reason);
    CUpdateInfo info;
    if (!ParseVersionList(info, body))
        return fail("The version list could not be read.");
    outInfo = info;
    // An own version equal to or above the list's counts as up to date: 241 against 250 is an
    // update, 250 against 250 is not. An empty own version reads as 0, so any positive list
    // version is newer.
    return DotlessVersion(inOwnVersion) < info.mCurrentVersion ? kUpdateAvailable : kUpdateUpToDate;
}

std::string FetchReleaseNotes(const CUpdateInfo& inInfo)
{
    std::string notes;
    std::string reason;
    // A fetch that fails while its data is being read may leave part of the notes, hence the
    // clear.
    if (!FetchOverHTTPS(inInfo.mReleaseNotesLocation, kListMaxBytes, notes, reason))
        notes.clear();
    return notes;
}

SUpdateDownload DownloadUpdate(const std::string& inLocation, const std::string& inFolder,
                               const std::atomic<bool>* inCancel, const UpdateProgress& inProgress)
{
    SUpdateDownload download;
    if (!BeginsWithNoCase(inLocation, "https://"))
    {
        download.mReason = "The update's address is not an https address.";
        return download;
    }
    HTTPFetchRequest request;
    request.mURL = inLocation;
    request.mUserAgent = UpdateUserAgent();
    request.mFollowRedirects = true;
    // 30 times 60,000 ms, so the whole transfer may take up to 30 minutes.
    request.mTotalTimeoutMs = 30 * kTimeoutMs;
    request.mMaxBytes = kArchiveMaxBytes;
    request.mCancel = inCancel;
    request.mCAFile = UpdateTrustedCertificate();
    const HTTPFetchResult result = FetchHTTP(request);
    // Tested before the result, so a cancelled fetch is reported as cancelled and not as a network
    // error. A cancel that arrives as the fetch completes also discards the archive.
    if (inCancel && inCancel->load())
    {
        download.mCancelled = true;
        return download;
    }
    if (!result.GotPage() || result.mBody.empty())
    {
        download.mReason = result.mErrorText.empty() ? "The server sent no archive." : result.mErrorText;
        return download;
    }
    if (inProgress)
        inProgress(std::int64_t(result.mBody.size()), std::int64_t(result.mBody.size()));
    return SaveUpdateArchive(inLocation, inFolder, result.mBody);
}

SUpdateDownload SaveUpdateArchive(const std::string& inLocation, const std::string& inFolder,
                                  std::string_view inBytes)
{
    SUpdateDownload download;
    if (inBytes.empty())
    {
        download.mReason = "The server sent no archive.";
        return download;
    }
    // A name of its own: an existing file is never replaced, nor a link followed.
    const int folder = ::open(inFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
    {
        download.mReason = "The download folder could not be opened.";
        return download;
    }
    const std::string name = ArchiveName(inLocation);
    // Split at the first dot, so that a double extension stays whole: "Update.tar.gz" is followed
    // by "Update 1.tar.gz". ArchiveName returns no name with a leading dot, so the base is never
    // empty.
    const std::size_t dot = name.find('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    int out = -1;
    std::string chosen;
    for (int n = 0; n < 1000 && out < 0; ++n)
    {
        chosen = n == 0 ? name : base + " " + std::to_string(n) + extension;
        // O_EXCL makes the test for an existing file and the creation a single step. Only a taken
        // name leads to the next number, up to 999. Another error, such as a missing permission,
        // would recur with each name and ends the loop.
        out = ::openat(folder, chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0)
    {
        ::close(folder);
        download.mReason = "The archive could not be created in the download folder.";
        return download;
    }
    std::size_t written = 0;
    while (written < inBytes.size())
    {
        // A write may take fewer bytes than asked, so the loop continues from what was written. An
        // interrupted call is repeated, and any other error or a count of 0 leaves written short,
        // which the test below catches.
        const ssize_t count = ::write(out, inBytes.data() + written, inBytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += std::size_t(count);
    }
    // Success also requires fsync, so that errors reported only when the data reaches the disk
    // count too. On failure the partial file is removed, so it cannot pass for a complete archive.
    const bool ok = written == inBytes.size() && ::fsync(out) == 0;
    ::close(out);
    if (!ok)
    {
        ::unlinkat(folder, chosen.c_str(), 0);
        ::close(folder);
        download.mReason = "The archive could not be written.";
        return download;
    }
    ::close(folder);
    download.mSucceeded = true;
    download.mArchivePath = inFolder + (inFolder.empty() || inFolder.back() != '/' ? "/" : "") + chosen;
    return download;
}

// The failure text is general. The particular reason stays in mReason for the caller.
std::string UpdateResultMessage(const SUpdateDownload& inResult)
{
    if (inResult.mSucceeded)
        return "The archive was successfully downloaded to \"" + inResult.mArchivePath +
               "\". Open it from there to replace this application by the update.";
    if (inResult.mCancelled)
        return "The download has been cancelled.";
    return "The update was not downloaded.";
}

// The thread object is not kept, so the caller gets no handle to wait for it or to cancel it.
void StartUpdateDownload(const CUpdateInfo& inInfo)
{
    (new CSoftwareUpdaterThread(inInfo))->Resume();
}

SInt32 CheckForUpdate(bool inQuiet)
{
    auto info = std::make_unique<CUpdateInfo>();
    std::string reason;
    const std::string own = gAppGlobals ? std::string(gAppGlobals->mShortVersion.c_str()) : std::string();
    // Without the application's globals the own version is empty and compares as 0.
    const SInt32 outcome = FetchVersionList(*info, own, &reason, inQuiet);
    if (outcome == kUpdateAvailable)
    {
        // The notes are fetched before the next line moves the record into the window, since info
        // is null after that.
        std::string notes = FetchReleaseNotes(*info);
        new CUpdateAvailableWindow(std::move(info), own, std::move(notes));
    }
    else if (inQuiet)
        return outcome;
    else if (outcome == kUpdateUpToDate)
        new CUpToDateWindow(std::move(info), own);
    else
        new CUpdateCheckFailedWindow(std::move(info), reason);
    return outcome;
}
