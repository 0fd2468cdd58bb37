#pragma once
// The address and title of a web page without the crawl engine: the page the
// user's browser shows, and a page's title as a file name.

#include "CFixedString.h"
#include "URLUtilities.h"

#include <string>
#include <string_view>

// Linux desktops offer no way to ask a running browser for its front page (and
// the program types no keys into other programs and never takes the clipboard),
// so this always answers "no browser": false, both outputs as the caller left them.
bool GetFrontBrowserURLAndTitle(CFixedString256& ioURL, CFixedString256& ioTitle);

// Fetches the page (FetchURLString) and makes its title, between "<title>" and
// "</title>" in any letter case, a file name: "/" and ":" become "-", white space
// is trimmed at both ends, then CleanForFilename. An empty title gives "". When
// the page or its title cannot be had, the current date's description made safe
// the same way ("2026-12-14 22-15-42 +0000"). Blocks the calling thread.
std::string PageTitleAsFileName(std::string_view inURL, const URLFetchLimits& inLimits = {});
