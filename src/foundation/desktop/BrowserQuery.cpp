/*
 * Turns a web page's title into a file name with one blocking fetch, and falls back to the present
 * time.
 */
#include "BrowserQuery.h"

#include "AsciiText.h"
#include "DateTime.h"
#include "StringExtensions.h"

bool GetFrontBrowserURLAndTitle(CFixedString256& /*ioURL*/, CFixedString256& /*ioTitle*/)
{
    return false;
}

std::string PageTitleAsFileName(std::string_view inURL, const URLFetchLimits& inLimits)
{
    // An empty title still counts as found, so it skips the date.
    if (const std::optional<std::string> page = FetchURLString(inURL, inLimits))
        if (const std::optional<std::string> title = ExtractBetweenPattern(*page, "<title>", "</title>"))
            return CleanForFilename(Trim(CleanForFilename(*title)));
    CFixedString256 now;
    FormatDateDescription(CurrentMacTime(), now);
    return CleanForFilename(now.c_str());
}
