#pragma once
// Small texts the crawl's reports share: indentation for the site map, the
// duration of a crawl, and the paths of the files a crawl leaves in its log folder.

#include "MacTypes.h"

#include <string>
#include <string_view>

class CTextBuffer;

// Appends inCount tab characters (none for 0 or less).
void AppendTabs(CTextBuffer& ioText, SInt32 inCount);
// Appends the duration as "1 hr 2 mins 3 secs " (units of 0 left out, the
// singular for 1); nothing for 0 seconds.
void AppendDuration(UInt64 inSeconds, CTextBuffer& ioText);
// The path of a crawl output file: the folder ("/" added when missing), the start
// host with every ':' made '-', then the suffix (".sitemap.html", ...). Never cut.
std::string OutputFilePath(const char* inFolder, const char* inStartHost, const char* inSuffix);
// Writes a crawl output file at inPath (see OutputFilePath) in one step, in place
// of whatever is at its name: a link or FIFO planted there is replaced, never
// followed (WriteFileBeside). noErr or the file system's error.
OSErr SaveOutputFile(const std::string& inPath, const CTextBuffer& inText);

// Why a file could not be saved, in words ("the disk is full", "permission
// denied", ...), for the file layer's error inError.
std::string SaveErrorText(OSErr inError);
// The line that reports a URL that failed: "Could not fetch URL: reason" (or
// "Could not save ..."), the URL without any user name and password, the
// reason's first letter made small and a final period added when it has none.
std::string FailureLine(const char* inVerb, std::string_view inURL, std::string_view inReason);
// The final count of a crawl with failures: "1 URL failed", "3 URLs failed".
std::string FailedURLsText(SInt64 inCount);
// The log line of a URL the crawl takes up: CR, a bullet and the URL, in one
// encoding. The bullet is MacRoman (0xA5) beside an ASCII or MacRoman URL and
// UTF-8 beside a UTF-8 one, so the log reads the whole line as the URL's encoding.
std::string URLLogLine(std::string_view inURL);
