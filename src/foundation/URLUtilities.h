#pragma once
// URL and file utilities over the platform's services: the get-URL event the
// program sends itself, percent-escape normalising, the text fetch used outside
// the crawl, bundle text files, aliases in the application folder and files
// created for everyone. (The URL character classes, the one-byte encoders and
// NormalizePercentEscapes are in URLCharacters.h.)

#include "FSRef.h"
#include "MacTypes.h"

#include <cstddef> // size_t
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CTextBuffer;

// ---- the get-URL event
// Posts the get-URL event ('GURL' 'GURL') with the text's bytes as its direct
// parameter to the application's own event queue (CAppEventQueue) and returns at
// once. Throws LException with the error when the queue refuses it (the program
// is quitting).
void SendGetURLEventToSelf(const CTextBuffer& inText);

// ---- the text fetch outside the crawl
struct URLFetchLimits
{
    SInt64 mConnectTimeoutMs = 10'000;
    SInt64 mTotalTimeoutMs = 30'000;
    SInt64 mMaxBytes = 16 << 20;
};
// GETs the URL (http and https only; redirects to them followed; no user agent,
// cookies or logins of the program) and returns the body as UTF-8: as it came
// when it is valid UTF-8, else read as MacRoman. None when the URL is refused,
// the fetch fails or times out, the body passes the size limit, or the final
// response is not a success (2xx): an error page is not the page asked for.
// outError (optional) gets a sentence for the log. Blocks the calling thread.
std::optional<std::string> FetchURLString(std::string_view inURL, const URLFetchLimits& inLimits = {},
                                          std::string* outError = nullptr);

// ---- files
// The whole text of the bundle resource inName.txt as a new NUL-terminated array
// (null bytes inside kept); an empty text when there is no such resource.
std::unique_ptr<char[]> LoadBundleTextFile(const char* inName);
// The target of the alias (symbolic link, followed through chains) named inName
// in the application folder (gAppGlobals->mApplicationFolderPath): true with its
// absolute path in outPath. False, with outPath empty, when the item is not a
// link, its target does not exist, or the path does not fit in inSize bytes with
// its NUL (it is never cut).
bool ResolveApplicationFolderAlias(const char* inName, char* outPath, std::size_t inSize);
// Creates the file (an existing one is kept) with the type and creator codes, and
// gives read and write permission as far as the umask lets a new file have it.
// The script code is not used. Returns the first error, noErr on success.
OSErr CreateFileForAll(const FSSpec& inFile, OSType inCreator, OSType inFileType, SInt16 inScriptCode);
