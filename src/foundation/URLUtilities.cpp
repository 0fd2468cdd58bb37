/*
 * Gathers helpers that tie URLs, bundle texts and application files to the event queue, the HTTP
 * fetcher and the file system. The functions do not call one another, and each reports failure in
 * its own way: by a throw, an empty optional, an empty text, false or an OSErr. Paths are turned
 * into UTF-8 before the system calls see them.
 */
#include "URLUtilities.h"

#include "BundleResources.h"
#include "CAppEventQueue.h"
#include "CAppGlobals.h"
#include "CTextBuffer.h"
#include "FileReferences.h"
#include "FileSystem.h"
#include "FileUtilities.h"
#include "HTTPFetch.h"
#include "LException.h"
#include "TextEncoding.h"

#include <cerrno>
#include <climits> // PATH_MAX
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

void SendGetURLEventToSelf(const CTextBuffer& inText)
{
    AppEventRecord event;
    event.mEventClass = kInternetEventClass;
    event.mEventID = kAEGetURL;
    event.mDirectObject.assign(inText.View());
    // The URL is only queued here; opening it is left to whoever handles the event.
    const OSErr error = CAppEventQueue::Instance().Post(std::move(event));
    if (error != noErr)
        Throw_(error);
}

// outError is written only on failure, so a caller's old text stays there after a success.
std::optional<std::string> FetchURLString(std::string_view inURL, const URLFetchLimits& inLimits,
                                          std::string* outError)
{
    HTTPFetchRequest request;
    request.mURL.assign(inURL);
    request.mFollowRedirects = true;
    request.mConnectTimeoutMs = inLimits.mConnectTimeoutMs;
    request.mTotalTimeoutMs = inLimits.mTotalTimeoutMs;
    request.mMaxBytes = inLimits.mMaxBytes;
    HTTPFetchResult result = FetchHTTP(request);
    // A completed exchange can still carry an error page, so the status is tested separately
    // below.
    if (!result.Succeeded())
    {
        if (outError)
            *outError = result.mErrorText;
        return std::nullopt;
    }
    // The one rule for a URL fetched as text: only a 2xx final answer is the page.
    if (!IsSuccessStatus(result.mStatusCode))
    {
        if (outError)
            *outError =
                "The server answered " +
                (result.mStatusLine.empty() ? std::to_string(result.mStatusCode) : result.mStatusLine) + ".";
        return std::nullopt;
    }
    // Plain ASCII passes as UTF-8 unchanged; a body with even one invalid sequence is converted as
    // MacRoman from start to end.
    if (IsValidUTF8(result.mBody))
        return std::move(result.mBody);
    return MacRomanToUTF8(result.mBody);
}

std::unique_ptr<char[]> LoadBundleTextFile(const char* inName)
{
    FSRef resource;
    GetBundleResourceRef(inName, "txt", resource);
    CTextBuffer text;
    // Without the resource the buffer stays empty, so the caller gets "" and not null.
    if (resource.IsValid())
        text.LoadFile(resource);
    const std::string_view bytes = text.View();
    auto result = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(result.get(), bytes.data(), bytes.size());
    result[bytes.size()] = '\0';
    return result;
}

bool ResolveApplicationFolderAlias(const char* inName, char* outPath, std::size_t inSize)
{
    // Emptied before the other checks, so every false return with a usable buffer leaves an empty
    // text.
    if (outPath && inSize)
        outPath[0] = '\0';
    if (!outPath || !inSize || !inName || !*inName || !gAppGlobals)
        return false;
    const std::string path =
        JoinPath(ProgramTextToUTF8(gAppGlobals->mApplicationFolderPath.c_str()), ProgramTextToUTF8(inName));
    struct stat info;
    // lstat looks at the link itself; stat would follow it and S_ISLNK could not be true. An
    // ordinary folder of this name gives false.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return false;
    // realpath allocates the result, which must be freed whether or not it fits. A dangling link
    // gives null.
    char* target = ::realpath(path.c_str(), nullptr);
    if (!target)
        return false;
    const std::size_t length = std::strlen(target);
    // Strictly less leaves room for the NUL; a target that is too long is refused, not cut.
    const bool fits = length < inSize;
    if (fits)
        std::memcpy(outPath, target, length + 1);
    std::free(target);
    return fits;
}

// Permissions are widened only once the file exists; if that last step fails, its error is
// returned and the new file remains.
OSErr CreateFileForAll(const FSSpec& inFile, OSType inCreator, OSType inFileType, SInt16 /*inScriptCode*/)
{
    FSRef folder;
    OSErr error = FSPathMakeRef(inFile.mParent, folder);
    if (error != noErr)
        return error;
    FSRef file;
    error = CreateFileWithTypeCreator(folder, inFile.mName.c_str(), inCreator, inFileType, file);
    if (error != noErr)
        return error;
    // The file manager's view needs no refresh on Linux: nothing follows.
    return MakeFSSpecReadWriteForAll(inFile);
}
