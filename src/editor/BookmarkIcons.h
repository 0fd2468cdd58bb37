#pragma once
// Site icons of bookmarks: where a site's icon is, fetching it (through the
// program's one fetch path, with a time-out and a size cap, decoded in memory) and
// the 16-pixel picture a row draws.
//
// A site's icon is asked with the bookmark's own scheme and port at
// "/favicon.ico"; when that gives no picture, the page itself is fetched and the
// icon its head names (a link whose rel is "shortcut icon", else "icon") is
// fetched. Only http and https bookmarks are asked.
#include "CBitmapContext.h"
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::int64_t kFaviconTimeoutMs = 10'000;
inline constexpr std::int64_t kFaviconMaxBytes = 1024 * 1024;
inline constexpr SInt32 kBookmarkIconSize = 16;

// scheme://host[:port]/favicon.ico of an http or https URL; nothing for others.
std::optional<std::string> FaviconLocation(std::string_view inURL);
// The icon link of a page's head (resolved against inPageURL), preferring a rel of
// "shortcut icon" to "icon"; nothing when the head names none.
std::optional<std::string> FindIconLink(std::string_view inPageURL, std::string_view inPage);

// The page at the URL (a success status), or nothing.
// inCancel (optional), once set, stops the fetch under way.
std::optional<std::string> FetchPageText(const std::string& inURL,
                                         const std::atomic<bool>* inCancel = nullptr);
// The site icon of the bookmark's URL, or null.
std::unique_ptr<CBitmapContext> FetchFavicon(const std::string& inURL,
                                             const std::atomic<bool>* inCancel = nullptr);
// The picture placed in a kBookmarkIconSize square (a smaller picture centred at its
// size, a larger one scaled to fit keeping its proportions), or null.
std::unique_ptr<CBitmapContext> MakeIconFromImage(const CBitmapContext& inImage);
// The picture in an image file, made into an icon; null when it cannot be read.
std::unique_ptr<CBitmapContext> MakeIconFromFile(const char* inPath);
