#pragma once
// Text that other programs hand the running application (URL arguments of a
// second start, D-Bus calls, the selected text of the desktop action) is data:
// at most it becomes the start URL of a grabber window. It is checked here
// before anything else sees it: only http, https and ftp URLs with a host are
// taken, every text and the number of URLs in one request are capped, and
// nothing in it is ever run or opened.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Texts longer than this are refused whole, unread.
inline constexpr std::size_t kMaxOutsideTextBytes = 64 * 1024;
// URLs longer than this are refused (the program's URL texts hold this much).
inline constexpr std::size_t kMaxOutsideURLBytes = 2047;
// At most this many URLs are taken from one request; the others are refused.
inline constexpr std::size_t kMaxOutsideURLs = 10;

// A URL from outside, taken apart.
struct SOutsideURL
{
    std::string mScheme; // "http", "https" or "ftp", in lower case
    std::string mHost;   // lower case; an IPv6 address keeps its brackets
    std::string mPort;   // digits, or empty for the scheme's own
    std::string mRest;   // path, query and fragment ("/" at least); bytes outside
                         // printable ASCII percent-encoded
    // scheme://host[:port] followed by the rest.
    std::string Text() const;
    // scheme://host[:port]/: the site, which the URL event opens.
    std::string Origin() const;
};

// The URL the text names, or nothing with the reason in words. White space at
// both ends is dropped; a text without a scheme is taken as http ("example.org"
// is "http://example.org/"); a user name and password in the URL are dropped.
std::optional<SOutsideURL> ParseOutsideURL(std::string_view inText, std::string& outReason);

// The URLs of a text of one URL per line (blank lines skipped), at most
// kMaxOutsideURLs of them; a line that is no URL the program takes adds its reason
// to outRefused instead.
std::vector<SOutsideURL> OutsideURLLines(std::string_view inText, std::vector<std::string>& outRefused);
