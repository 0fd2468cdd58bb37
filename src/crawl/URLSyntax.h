#pragma once
// The generic syntax of a URL (RFC 3986): where its scheme, authority, path,
// query and fragment lie. Shared by the URL record's parser and the link
// resolver, so both read a URL the same way.

#include <cstddef> // size_t
#include <string>
#include <string_view>

struct URLSplit
{
    bool mHasScheme = false;
    std::string_view mScheme; // without its ':'
    bool mHasAuthority = false;
    std::string_view mAuthority; // after "//", up to the next '/', '?' or '#'
    std::string_view mPath;      // up to the first '?' or '#'
    std::size_t mPathStart = 0;  // offset of mPath in the text
    bool mHasQuery = false;
    std::string_view mQuery; // after the first '?', up to the first '#'
    bool mHasFragment = false;
    std::string_view mFragment; // after the first '#'
};

// Splits a URL or a relative reference. A scheme counts only when it is well
// formed (a letter, then letters, digits, '+', '-' or '.') and comes before any
// '/', '?' or '#'; so "page.html?u=http://x" is a path and a query.
URLSplit SplitURL(std::string_view inText);

// The host and port of an authority: what follows its last '@' (user name and
// password are not part of the host).
std::string_view HostOfAuthority(std::string_view inAuthority);

// Where a URL's arguments begin: the first '?' or '#', or the last '$' of the
// path when that comes first; the length of the text when there is none.
std::size_t URLArgumentsStart(std::string_view inText);

// The path with its "." and ".." segments removed (RFC 3986 section 5.2.4).
std::string RemoveDotSegments(std::string_view inPath);

// True for "http", "https" and "ftp" in any letter case.
bool IsKnownScheme(std::string_view inScheme);
