/*
 * Finds, fetches and scales site icons. FetchFavicon drives the network part: it tries the site's
 * fixed icon address, then reads the page and follows the icon link in its head. These requests
 * all go through Fetch, which sets the same limits and passes on the cancel flag.
 * MakeIconFromImage is a separate step that the caller applies to the picture, fetched or read
 * from a file.
 */
#include "BookmarkIcons.h"

#include "HTTPFetch.h"
#include "PictureCodec.h"
#include "URLResolve.h"

#include <algorithm>
#include <cctype>

namespace
{
// Changes byte for byte and keeps the length, so an offset found in the lowered text is valid in
// the original. AttributeValue and FindIconLink both rely on this.
std::string Lower(std::string_view inText)
{
    std::string lower(inText);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The value of the attribute inName in one tag's text (quoted either way or bare).
std::optional<std::string> AttributeValue(std::string_view inTag, std::string_view inName)
{
    // Names are matched in the lowered copy, so inName must be lower case; the value is cut from
    // inTag and keeps its case.
    const std::string lower = Lower(inTag);
    std::size_t at = 0;
    while ((at = lower.find(inName, at)) != std::string::npos)
    {
        // White space must come before the name, so "data-href" is not taken for "href".
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
        std::size_t i = at + inName.size();
        // Moves on before any continue, or the same match would be found forever.
        at = i;
        if (!starts)
            continue;
        while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i])))
            ++i;
        // Something other than '=' after the name means another attribute, such as "hreflang" when
        // looking for "href"; the search goes on.
        if (i >= lower.size() || lower[i] != '=')
            continue;
        ++i;
        while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i])))
            ++i;
        if (i >= lower.size())
            return std::nullopt;
        if (lower[i] == '"' || lower[i] == '\'')
        {
            const char quote = lower[i];
            const std::size_t end = lower.find(quote, i + 1);
            if (end == std::string::npos)
                return std::nullopt;
            return std::string(inTag.substr(i + 1, end - i - 1));
        }
        // A bare value runs to white space, '>' or the end of the tag.
        std::size_t end = i;
        while (end < lower.size() && !std::isspace(static_cast<unsigned char>(lower[end])) &&
               lower[end] != '>')
            ++end;
        return std::string(inTag.substr(i, end - i));
    }
    return std::nullopt;
}

HTTPFetchResult Fetch(const std::string& inURL, const std::atomic<bool>* inCancel)
{
    HTTPFetchRequest request;
    request.mURL = inURL;
    request.mFollowRedirects = true;
    request.mMaxRedirects = 5;
    request.mConnectTimeoutMs = kFaviconTimeoutMs;
    // The limit applies to one fetch; FetchFavicon can make three in a row, each with its own.
    request.mTotalTimeoutMs = kFaviconTimeoutMs;
    request.mMaxBytes = kFaviconMaxBytes;
    request.mCancel = inCancel;
    return FetchHTTP(request);
}

std::unique_ptr<CBitmapContext> FetchPicture(const std::string& inURL, const std::atomic<bool>* inCancel)
{
    const HTTPFetchResult result = Fetch(inURL, inCancel);
    if (!result.GotPage() || result.mBody.empty())
        return nullptr;
    return DecodePicture(result.mBody.data(), SInt64(result.mBody.size()));
}
} // namespace

std::optional<std::string> FaviconLocation(std::string_view inURL)
{
    const std::string lower = Lower(inURL.substr(0, 8));
    std::size_t start = 0;
    if (lower.starts_with("http://"))
        start = 7;
    else if (lower.starts_with("https://"))
        start = 8;
    else
        return std::nullopt;
    const std::size_t end = inURL.find_first_of("/?#", start);
    std::string_view authority =
        inURL.substr(start, end == std::string_view::npos ? inURL.npos : end - start);
    // A login in the URL is no part of where the icon is.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (authority.empty() || authority.front() == ':')
        return std::nullopt;
    return std::string(inURL.substr(0, start)) + std::string(authority) + "/favicon.ico";
}

std::optional<std::string> FindIconLink(std::string_view inPageURL, std::string_view inPage)
{
    const std::string lower = Lower(inPage);
    std::size_t headStart = lower.find("<head");
    if (headStart == std::string::npos)
        return std::nullopt;
    // A head that is never closed is searched to the end of the page.
    std::size_t headEnd = lower.find("</head>", headStart);
    if (headEnd == std::string::npos)
        headEnd = lower.size();
    std::optional<std::string> icon;
    std::optional<std::string> shortcut;
    for (std::size_t at = lower.find("<link", headStart); at != std::string::npos && at < headEnd;
         at = lower.find("<link", at + 5))
    {
        const std::size_t close = lower.find('>', at);
        // With no '>' after this tag, no later tag can be complete either.
        if (close == std::string::npos)
            break;
        const std::string_view tag = inPage.substr(at, close - at);
        const std::optional<std::string> rel = AttributeValue(tag, "rel");
        const std::optional<std::string> href = AttributeValue(tag, "href");
        if (!rel || !href || href->empty())
            continue;
        const std::string relation = Lower(*rel);
        // The whole rel value must match, so "apple-touch-icon" is passed over. The first link of
        // each kind wins.
        if (relation == "shortcut icon" && !shortcut)
            shortcut = href;
        else if (relation == "icon" && !icon)
            icon = href;
    }
    // "shortcut icon" wins even when an "icon" link came earlier, so the loop has to go through
    // the whole head.
    const std::optional<std::string>& chosen = shortcut ? shortcut : icon;
    if (!chosen)
        return std::nullopt;
    std::string resolved = ResolveRelativeURL(inPageURL, *chosen);
    if (resolved.empty())
        return std::nullopt;
    return resolved;
}

std::optional<std::string> FetchPageText(const std::string& inURL, const std::atomic<bool>* inCancel)
{
    HTTPFetchResult result = Fetch(inURL, inCancel);
    if (!result.GotPage())
        return std::nullopt;
    return std::move(result.mBody);
}

std::unique_ptr<CBitmapContext> FetchFavicon(const std::string& inURL, const std::atomic<bool>* inCancel)
{
    // Also the gate for the bookmark itself: a URL that is not http or https returns here, before
    // any request.
    const std::optional<std::string> location = FaviconLocation(inURL);
    if (!location)
        return nullptr;
    if (auto picture = FetchPicture(*location, inCancel))
        return picture;
    const std::optional<std::string> page = FetchPageText(inURL, inCancel);
    if (!page)
        return nullptr;
    const std::optional<std::string> link = FindIconLink(inURL, *page);
    // FaviconLocation serves only as a test here, and its result is dropped: a link that resolves
    // to a "data:" or "ftp:" URL is not fetched.
    if (!link || !FaviconLocation(*link))
        return nullptr;
    return FetchPicture(*link, inCancel);
}

std::unique_ptr<CBitmapContext> MakeIconFromImage(const CBitmapContext& inImage)
{
    const SInt32 width = inImage.Width();
    const SInt32 height = inImage.Height();
    // Keeps the divisions by width and height below from dividing by zero.
    if (width < 1 || height < 1)
        return nullptr;
    auto icon = CBitmapContext::Create(kBookmarkIconSize, kBookmarkIconSize);
    if (!icon)
        return nullptr;
    // The placed size: smaller pictures keep theirs; larger ones fit the square.
    SInt32 placedW = width;
    SInt32 placedH = height;
    // The longer side becomes 16 and the other follows: 32 by 8 becomes 16 by 4. The floor of 1
    // keeps very thin pictures visible, as 100 by 2 would otherwise get height 0.
    if (width >= kBookmarkIconSize || height >= kBookmarkIconSize)
    {
        if (width > height)
        {
            placedW = kBookmarkIconSize;
            placedH = std::max<SInt32>(1, SInt32(double(height) * kBookmarkIconSize / width));
        }
        else
        {
            placedH = kBookmarkIconSize;
            placedW = std::max<SInt32>(1, SInt32(double(width) * kBookmarkIconSize / height));
        }
    }
    // An odd remainder leaves the extra pixel on the right or at the bottom: a width of 5 gives
    // left 5 and 6 free columns after it.
    const SInt32 left = (kBookmarkIconSize - placedW) / 2;
    const SInt32 top = (kBookmarkIconSize - placedH) / 2;
    // Both buffers are indexed as rows of 32-bit pixels with no padding between rows.
    const auto* source = reinterpret_cast<const UInt32*>(inImage.Data());
    auto* target = reinterpret_cast<UInt32*>(icon->Data());
    // Each placed pixel averages the source pixels it covers (premultiplied, so the
    // components average with their alpha).
    for (SInt32 y = 0; y < placedH; ++y)
    {
        // Source rows are shared out without gaps or overlaps: with 40 rows for 16, row 0 covers 0
        // to 1 and row 1 covers 2 to 4. A picture kept at its size maps one to one.
        const SInt64 y0 = SInt64(y) * height / placedH;
        const SInt64 y1 = std::max<SInt64>(y0 + 1, SInt64(y + 1) * height / placedH);
        for (SInt32 x = 0; x < placedW; ++x)
        {
            const SInt64 x0 = SInt64(x) * width / placedW;
            const SInt64 x1 = std::max<SInt64>(x0 + 1, SInt64(x + 1) * width / placedW);
            UInt64 sum[4] = {0, 0, 0, 0};
            for (SInt64 sy = y0; sy < y1; ++sy)
                for (SInt64 sx = x0; sx < x1; ++sx)
                {
                    const UInt32 pixel = source[sy * width + sx];
                    // The four bytes are averaged alike, so their order within the pixel does not
                    // matter here.
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (pixel >> (8 * c)) & 0xFF;
                }
            // At least 1, as each span holds at least one row or column.
            const UInt64 count = UInt64((y1 - y0) * (x1 - x0));
            UInt32 pixel = 0;
            // An average of bytes is at most 255, so it cannot spill into the neighbouring
            // component.
            for (int c = 0; c < 4; ++c)
                pixel |= UInt32(sum[c] / count) << (8 * c);
            target[(top + y) * kBookmarkIconSize + left + x] = pixel;
        }
    }
    // Comes after the last direct write through Data().
    icon->PixelsChanged();
    return icon;
}

std::unique_ptr<CBitmapContext> MakeIconFromFile(const char* inPath)
{
    const auto picture = DecodePictureFile(inPath);
    return picture ? MakeIconFromImage(*picture) : nullptr;
}
