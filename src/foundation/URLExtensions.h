#pragma once
// What the windows ask a web server about a URL without fetching it: the
// modification date of its resource, from a HEAD request.

#include "DateTime.h"
#include "MacTypes.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr SInt64 kLastModifiedTimeoutMs = 30'000;

// The "Last-Modified" header of a HEAD request for the URL (http or https;
// redirects followed), else its "Date" header. None when the request fails,
// times out or is not answered with success (2xx), or neither header came.
// Blocks the calling thread for up to inTimeoutMs.
std::optional<std::string> LastModifiedDateString(std::string_view inURL,
                                                  SInt64 inTimeoutMs = kLastModifiedTimeoutMs);
// That text read as a date (DateFromInternetDateTimeString); none without one.
std::optional<MacTime> LastModifiedDate(std::string_view inURL, SInt64 inTimeoutMs = kLastModifiedTimeoutMs);
