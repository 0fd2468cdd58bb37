#pragma once
// The string extensions the windows use on page titles, paths and URL patterns:
// paths to file references and back, HTML entity decoding, text between two
// patterns, names safe for files, Internet dates, and the expansion of a URL
// pattern with a list ("{a,b}") and a numeric range ("[1-10:2]") into URLs.
//
// Texts here are UTF-8 (the program's Unicode strings), searched ignoring the
// case of ASCII letters.

#include "DateTime.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <cstddef> // size_t
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- paths and file references
// The POSIX path of the reference; none for a null pointer or an empty reference.
std::optional<std::string> StringWithFSRef(const FSRef* inRef);
// The reference of the item at the path; false when nothing is there.
bool GetFSRef(std::string_view inPath, FSRef& outRef);

// ---- HTML text
// "&amp;", "&apos;", "&quot;", "&lt;", "&gt;" (any letter case) and numeric
// references ("&#65;", "&#x42;", with or without the ";") decoded; other "&"
// texts stay. A numeric reference that is not a number stays as written (and is
// reported on standard error); 0, surrogates and values past U+10FFFF become U+FFFD.
std::string StringByDecodingHTMLEntities(std::string_view inText);

// ---- text between patterns (patterns found ignoring case)
// The text between the first inStart and the first inEnd after it; none when either is missing.
std::optional<std::string> ExtractBetweenPattern(std::string_view inText, std::string_view inStart,
                                                 std::string_view inEnd);
// The text between the first inEnd and the last inStart before it.
std::optional<std::string> ReverseExtractBetweenPattern(std::string_view inText, std::string_view inStart,
                                                        std::string_view inEnd);

// ---- scripts
// Runs the text as a script (see RunAppleScript) and gives its output; none when
// it has a syntax error or fails.
std::optional<std::string> RunScript(std::string_view inSource);

// ---- file names
// "/" and ":" become "-", and so does a NUL; a name of only "." or ".." becomes
// dashes, so the result never climbs out of a folder. Other text is kept.
std::string CleanForFilename(std::string_view inText);

// ---- dates
// The date in the text: an HTTP date (RFC 1123, RFC 850, asctime) in UTC, else a
// date and time as a user writes them, in local time. None when unreadable.
std::optional<MacTime> DateFromInternetDateTimeString(std::string_view inText);

// ---- URL patterns
// Every expansion stops at this many strings or this many bytes of them, and at
// this many bytes of the texts it makes on the way (a list's items).
inline constexpr std::size_t kMaxExpandedStrings = 10'000;
inline constexpr std::size_t kMaxExpandedBytes = 32 << 20;

struct StringExpansion
{
    enum class Status
    {
        kComplete,
        kRefused, // a range with a step below 1: nothing expanded
        kCapped,  // past kMaxExpandedStrings or kMaxExpandedBytes: the first ones kept
    };
    std::vector<std::string> mStrings;
    Status mStatus = Status::kComplete;
    std::string mNotice; // a sentence for the user when not complete
};

// The first "{...}" list: one string per comma-separated item (empty items too),
// last item first; the string alone when it has no list. Nothing when the list
// text occurs more than once (ignoring case). Capped as every expansion is.
StringExpansion ExpandStringList(std::string_view inText);
// The first "[first-last]" or "[first-last:step]" range: one string per number,
// in decimal without leading zeros; nothing when last < first. Unreadable bounds
// give the range 0-0. A step below 1 is refused. Capped as every expansion is.
StringExpansion ExpandNumericalRange(std::string_view inText);
// The list's items in written order, each with its range expanded; a refused
// step met before a cap refuses the whole pattern.
StringExpansion ExpandAll(std::string_view inText);

// ---- helpers shared with the URL code
// The offset of the first inPattern at or after inFrom, ignoring ASCII case; npos when none.
std::size_t FindNoCaseFrom(std::string_view inText, std::string_view inPattern, std::size_t inFrom = 0);
