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
// The log line of a URL the crawl takes up: CR, a bullet and the URL, in one
// encoding. The bullet is MacRoman (0xA5) beside an ASCII or MacRoman URL and
// UTF-8 beside a UTF-8 one, so the log reads the whole line as the URL's encoding.
std::string URLLogLine(std::string_view inURL);
