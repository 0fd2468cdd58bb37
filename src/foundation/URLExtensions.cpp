/*
 * Asks a web server for a resource's date with a HEAD request, which brings headers without a
 * body; the date form parses what the text form returns, so both share one fallback order.
 */
#include "URLExtensions.h"

#include "HTTPFetch.h"
#include "StringExtensions.h"

std::optional<std::string> LastModifiedDateString(std::string_view inURL, SInt64 inTimeoutMs)
{
    HTTPFetchRequest request;
    request.mURL.assign(inURL);
    request.mMethod = "HEAD";
    request.mFollowRedirects = true;
    request.mTotalTimeoutMs = inTimeoutMs;
    // Connecting may not outlast the whole request; a longer total leaves the default connect
    // limit as it is.
    if (request.mConnectTimeoutMs > inTimeoutMs)
        request.mConnectTimeoutMs = inTimeoutMs;
    const HTTPFetchResult result = FetchHTTP(request);
    if (!result.GotPage())
        return std::nullopt;
    if (const std::string* modified = result.FindHeader("last-modified"))
        return *modified;
    if (const std::string* date = result.FindHeader("date"))
        return *date;
    return std::nullopt;
}

std::optional<MacTime> LastModifiedDate(std::string_view inURL, SInt64 inTimeoutMs)
{
    const std::optional<std::string> text = LastModifiedDateString(inURL, inTimeoutMs);
    if (!text)
        return std::nullopt;
    return DateFromInternetDateTimeString(*text);
}
