#pragma once
// Names of the batch window's downloads: how a URL becomes one file name in the
// chosen folder, and the URL's login taken out of its text. Every name made here
// has passed SafeFileName, so no URL can name a file outside the folder.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace batch_names
{
// The parts of a URL that names are made of.
struct SURLParts
{
    // After the last "/" of the path, with the query ("?") and path arguments
    // ("$") that follow it, without the fragment; empty when the URL has no path
    // or its path ends with "/".
    std::string mFileName;
    // Between the host and the last "/", without the leading and trailing "/".
    std::string mFolderPath;
};
SURLParts SplitURL(std::string_view inURL);

// A name that is safe as one entry of a folder: "/" and NUL become "-", other
// control bytes "_"; "." and ".." get a leading "_"; at most 255 bytes, cut on a
// UTF-8 character boundary with the extension (up to 32 bytes) kept. An empty
// name stays empty (the caller skips such an entry).
std::string SafeFileName(std::string_view inName);

// Percent escapes decoded as bytes; a "%" without two hex digits stays as it is.
std::string DecodePercentEscapes(std::string_view inText);

struct SNaming
{
    int mMode = 1; // 1 the URL's name, 2 "File N", 3 the folder path joined, 4 the page title
    bool mIncludeSearchArguments = false;
};

// Mode 4's title of a URL (inStem: the name without its extension); empty when
// the URL has none, so the name stays the URL's own.
using TitleSource = std::function<std::string(const std::string& inURL, const std::string& inStem)>;

// The file name of the entry at inPosition (from 0), made safe.
std::string MakeFileName(std::string_view inURL, std::size_t inPosition, const SNaming& inNaming,
                         const TitleSource& inTitles = {});

// The URL without a "user:password@" (or "user@") in its authority; the user and
// password go to the outputs (empty when none). The scheme and the rest of the
// URL are kept whatever the user information holds.
std::string StripCredentials(std::string_view inURL, std::string* outUser = nullptr,
                             std::string* outPassword = nullptr);
// The URL as a log may show it: a password becomes "***" ("user:***@host").
std::string MaskCredentials(std::string_view inURL);
// The URL as it may be stored in the clear: "user:password@" loses its password
// ("user@host"); everything else, the user's name included, is kept as written.
std::string WithoutPassword(std::string_view inURL);

// A URL typed into the list, checked as the list keeps URLs: the blanks around it
// dropped and any user name and password taken out of its authority (a login
// belongs in the login sheet, whose password the keyring keeps, not in the saved
// list). mURL is empty and mProblem says why when the text cannot be downloaded:
// nothing left, a control character, a scheme other than http, https and ftp,
// or no host. A text without a scheme stays without one (a run adds "http://").
struct SCheckedURL
{
    std::string mURL;
    std::string mProblem;
    bool mLoginDropped = false;
};
SCheckedURL CheckTypedURL(std::string_view inText);
} // namespace batch_names
