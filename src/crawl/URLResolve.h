#pragma once
// The resolver of links found on pages, used by the page processor, the saver,
// the forms, the response handling and the grabber windows' redirection probe.

#include "CFixedString.h"
#include "URLSyntax.h"

#include <string>
#include <string_view>

// Resolves a link against the URL of the page it was found on, by RFC 3986
// section 5.2: "." and ".." segments are removed, "?q" keeps the page's file,
// "#f" the whole page URL, "//host/x" takes the page's scheme, and a link with a
// scheme of its own stands as it is (dot segments removed). The page's scheme is
// kept when it is http, https or ftp (written in lower case); for any other page
// the result has no scheme and begins with "//".
// False, with outURL empty, when the result is longer than kMaxURLLength.
bool ResolveRelativeURL(const char* inPageURL, const char* inLink, CURLString& outURL);
// The same without the length limit.
std::string ResolveRelativeURL(std::string_view inPageURL, std::string_view inLink);

// Resolves the links of one page as ResolveRelativeURL does, the page's URL
// split once for all of them.
class CLinkResolver
{
public:
    CLinkResolver() = default;
    explicit CLinkResolver(std::string_view inPageURL) { Reset(inPageURL); }
    // The split views into mPageURL: a copy would view the original's.
    CLinkResolver(const CLinkResolver&) = delete;
    CLinkResolver& operator=(const CLinkResolver&) = delete;

    void Reset(std::string_view inPageURL);
    std::string_view PageURL() const { return mPageURL; }
    // ResolveRelativeURL(PageURL(), inLink).
    std::string Resolve(std::string_view inLink) const;

private:
    std::string mPageURL;
    URLSplit mBase;
};

// True when the text holds no "://".
bool IsRelativeURL(const char* inText);
