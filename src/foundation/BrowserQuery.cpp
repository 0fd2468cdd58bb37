/*
 * Turns a web page's title into a file name: the page is fetched, the text between its title tags
 * is cut out and cleaned, and the current date stands in when either step finds nothing.
 */
#include "BrowserQuery.h"

#include "DateTime.h"
#include "StringExtensions.h"

bool GetFrontBrowserURLAndTitle(CFixedString256& /*ioURL*/, CFixedString256& /*ioTitle*/)
{
    return false;
}

namespace
{
// Compares directly instead of calling isspace, so negative char values need no cast.
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view inText)
{
    while (!inText.empty() && IsWhiteSpace(inText.front()))
        inText.remove_prefix(1);
    while (!inText.empty() && IsWhiteSpace(inText.back()))
        inText.remove_suffix(1);
    return inText;
}
} // namespace

std::string PageTitleAsFileName(std::string_view inURL, const URLFetchLimits& inLimits)
{
    if (const std::optional<std::string> page = FetchURLString(inURL, inLimits))
        if (const std::optional<std::string> title = ExtractBetweenPattern(*page, "<title>", "</title>"))
            return CleanForFilename(Trim(CleanForFilename(*title)));
    CFixedString256 now;
    FormatDateDescription(CurrentMacTime(), now);
    return CleanForFilename(now.c_str());
}
