/*
 * Makes file names out of URLs and takes logins out of them, by plain text work without state.
 * FindAuthority is the common ground: the login functions and SplitURL use the bounds it finds, so
 * an "@" or ":" in a path or query is not taken for part of a login. MakeFileName strips the
 * login, splits the URL, decodes the name, shapes it by the naming mode and passes the result
 * through SafeFileName last. CheckTypedURL reuses StripCredentials and has to give it a scheme
 * first, because an authority is recognised only behind "//".
 */
#include "BatchNames.h"

#include <algorithm>

namespace batch_names
{
namespace
{
// The authority as offsets into the URL given to FindAuthority; they do not fit a text that was
// changed since. An mBegin of npos means that there is none, and mEnd is then of no use.
struct SAuthority
{
    std::size_t mBegin = std::string_view::npos; // after "//"
    std::size_t mEnd = 0;                        // at the path, query, fragment or end
};

SAuthority FindAuthority(std::string_view inURL)
{
    SAuthority authority;
    const std::size_t colon = inURL.find(':');
    if (colon == std::string_view::npos || inURL.substr(colon + 1, 2) != "//")
        return authority;
    for (std::size_t i = 0; i < colon; ++i)
    {
        const char c = inURL[i];
        const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!schemeChar)
            return authority;
    }
    authority.mBegin = colon + 3;
    authority.mEnd = inURL.find_first_of("/?#", authority.mBegin);
    if (authority.mEnd == std::string_view::npos)
        authority.mEnd = inURL.size();
    return authority;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Tells a non-digit apart from the digit 0; callers test for a negative value before they
    // calculate.
    return -1;
}

// The text after the last "." of inName, cut at its last "?" unless kept; empty
// when there is no ".".
std::string ExtensionOf(std::string_view inName, bool inKeepQuery)
{
    const std::size_t dot = inName.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(inName.substr(dot + 1));
    if (!inKeepQuery)
    {
        const std::size_t query = extension.rfind('?');
        if (query != std::string::npos)
            extension.erase(query);
    }
    return extension;
}

std::string CutQuery(std::string inName, bool inKeepQuery)
{
    if (!inKeepQuery)
    {
        const std::size_t query = inName.rfind('?');
        if (query != std::string::npos)
            inName.erase(query);
    }
    return inName;
}

// The largest length not above inLimit that ends on a UTF-8 character boundary.
std::size_t Utf8Boundary(std::string_view inText, std::size_t inLimit)
{
    if (inLimit >= inText.size())
        return inText.size();
    std::size_t end = inLimit;
    // Bytes of the form 10xxxxxx continue a character. If the first byte to be cut off is one, the
    // cut moves back to the lead byte, and the whole character goes: "a" followed by a two-byte
    // character, with a limit of 2, keeps 1 byte.
    while (end > 0 && (static_cast<unsigned char>(inText[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// The usual limit for one directory entry, counted in bytes, not characters.
constexpr std::size_t kMaxNameBytes = 255;
// Counted without the dot. A longer tail is treated as part of the name and cut with it.
constexpr std::size_t kMaxKeptExtension = 32;
} // namespace

SURLParts SplitURL(std::string_view inURL)
{
    SURLParts parts;
    std::string_view rest = inURL;
    const SAuthority authority = FindAuthority(inURL);
    // Without an authority the whole text is split as a path, so relative URLs work too.
    if (authority.mBegin != std::string_view::npos)
        rest = inURL.substr(authority.mEnd);
    const std::size_t fragment = rest.find('#');
    if (fragment != std::string_view::npos)
        rest = rest.substr(0, fragment);
    // The path ends at the query or the path arguments; they stay with the name.
    const std::size_t pathEnd = std::min(rest.find('?'), rest.find('$'));
    const std::string_view path = rest.substr(0, std::min(pathEnd, rest.size()));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return parts; // no path: no name, no folder
    parts.mFileName = std::string(rest.substr(slash + 1));
    std::string_view folder = path.substr(0, slash);
    while (!folder.empty() && folder.front() == '/')
        folder.remove_prefix(1);
    parts.mFolderPath = std::string(folder);
    return parts;
}

std::string DecodePercentEscapes(std::string_view inText)
{
    std::string decoded;
    decoded.reserve(inText.size());
    for (std::size_t i = 0; i < inText.size(); ++i)
    {
        // Both digits must lie inside the text, so a "%" among the last two bytes is copied as it
        // is.
        if (inText[i] == '%' && i + 2 < inText.size() && HexValue(inText[i + 1]) >= 0 &&
            HexValue(inText[i + 2]) >= 0)
        {
            decoded += static_cast<char>(HexValue(inText[i + 1]) * 16 + HexValue(inText[i + 2]));
            // Skips the two digits, and decoded bytes are not looked at again: "%2541" becomes
            // "%41", not "A".
            i += 2;
        }
        else
            decoded += inText[i];
    }
    return decoded;
}

std::string SafeFileName(std::string_view inName)
{
    std::string name;
    name.reserve(inName.size());
    for (const char c : inName)
    {
        // Each byte is replaced by one byte, so the length stays the same, and bytes from 0x80 up
        // are untouched, which keeps UTF-8 whole.
        if (c == '/' || c == '\0')
            name += '-';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            name += '_';
        else
            name += c;
    }
    // These two name the folder itself and its parent.
    if (name == "." || name == "..")
        name.insert(0, "_");
    if (name.size() <= kMaxNameBytes)
        return name;
    std::string extension;
    const std::size_t dot = name.rfind('.');
    // A dot at the very start marks a hidden file, not an extension. The 1 added to the limit
    // stands for the dot, which the extension includes here.
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxKeptExtension + 1)
        extension = name.substr(dot);
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    // The extension's bytes are set aside first: a 300-byte name ending in ".txt" keeps at most
    // 251 bytes of its stem, 255 in all.
    const std::size_t keep = Utf8Boundary(stem, kMaxNameBytes - extension.size());
    return std::string(stem.substr(0, keep)) + extension;
}

std::string MakeFileName(std::string_view inURL, std::size_t inPosition, const SNaming& inNaming,
                         const TitleSource& inTitles)
{
    const std::string url = StripCredentials(inURL);
    const SURLParts parts = SplitURL(url);
    const bool keepQuery = inNaming.mIncludeSearchArguments;
    // Decoding can bring new slashes into the name ("%2F"), so it has to happen before
    // SafeFileName, which turns them into "-". A URL without a file name counts as "Index.html".
    std::string name =
        parts.mFileName.empty() ? std::string("Index.html") : DecodePercentEscapes(parts.mFileName);
    // The extension of the URL itself, as modes 3 and 4 add it.
    const std::string urlExtension = ExtensionOf(parts.mFileName, keepQuery);
    switch (inNaming.mMode)
    {
    case 1:
        name = CutQuery(std::move(name), keepQuery);
        break;
    case 2:
    {
        const std::size_t dot = name.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : ExtensionOf(name, keepQuery);
        name = "File " + std::to_string(inPosition) + "." + (dot == std::string::npos ? "html" : extension);
        break;
    }
    case 3:
        if (!parts.mFolderPath.empty())
        {
            std::string folder = DecodePercentEscapes(parts.mFolderPath);
            // Comes after decoding, so that slashes from escapes are joined as well: the folder
            // "a/b" puts "a-b-" before the name.
            std::replace(folder.begin(), folder.end(), '/', '-');
            name = folder + "-" + name;
        }
        name += "." + (urlExtension.empty() ? std::string("html") : urlExtension);
        break;
    case 4:
    {
        const std::size_t dot = name.rfind('.');
        const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        // The title source is optional. Without it, or when it returns nothing, the decoded name
        // stays as it is, its query included.
        std::string title = inTitles ? inTitles(std::string(inURL), stem) : std::string();
        if (!title.empty())
        {
            std::replace(title.begin(), title.end(), '/', '-');
            name = title + "." + (urlExtension.empty() ? std::string("html") : urlExtension);
        }
        break;
    }
    // A mode outside 1 to 4 keeps the decoded name with its query.
    default:
        break;
    }
    // The one way out for all modes; a new mode must end here too, because titles and decoded
    // escapes can hold any byte.
    return SafeFileName(name);
}

std::string StripCredentials(std::string_view inURL, std::string* outUser, std::string* outPassword)
{
    // Cleared before the first return, so a URL without a login does not leave old values with the
    // caller.
    if (outUser)
        outUser->clear();
    if (outPassword)
        outPassword->clear();
    const SAuthority authority = FindAuthority(inURL);
    if (authority.mBegin == std::string_view::npos)
        return std::string(inURL);
    const std::string_view host = inURL.substr(authority.mBegin, authority.mEnd - authority.mBegin);
    // The last "@" ends the login, the first ":" ends the user name. "user:p@ss:1@host" gives
    // "user" and "p@ss:1".
    const std::size_t at = host.rfind('@');
    if (at == std::string_view::npos)
        return std::string(inURL);
    const std::string_view userInfo = host.substr(0, at);
    const std::size_t colon = userInfo.find(':');
    // The outputs are percent-decoded, so "%40" arrives as "@"; they cannot be put back into a URL
    // without escaping. With no colon the whole text is the user name.
    if (outUser)
        *outUser = DecodePercentEscapes(userInfo.substr(0, colon));
    if (outPassword && colon != std::string_view::npos)
        *outPassword = DecodePercentEscapes(userInfo.substr(colon + 1));
    return std::string(inURL.substr(0, authority.mBegin)) +
           std::string(inURL.substr(authority.mBegin + at + 1));
}

std::string MaskCredentials(std::string_view inURL)
{
    std::string user;
    std::string password;
    const std::string bare = StripCredentials(inURL, &user, &password);
    // Taking out a login removes at least its "@", so equal sizes mean that there was none.
    if (bare.size() == inURL.size())
        return bare;
    const SAuthority authority = FindAuthority(bare);
    const std::string shown = user.empty() && password.empty() ? std::string("***@") : user + ":***@";
    return bare.substr(0, authority.mBegin) + shown + bare.substr(authority.mBegin);
}

std::string WithoutPassword(std::string_view inURL)
{
    const SAuthority authority = FindAuthority(inURL);
    if (authority.mBegin == std::string_view::npos)
        return std::string(inURL);
    const std::string_view host = inURL.substr(authority.mBegin, authority.mEnd - authority.mBegin);
    const std::size_t at = host.rfind('@');
    if (at == std::string_view::npos)
        return std::string(inURL);
    const std::size_t colon = host.substr(0, at).find(':');
    if (colon == std::string_view::npos)
        return std::string(inURL);
    return std::string(inURL.substr(0, authority.mBegin + colon)) +
           std::string(inURL.substr(authority.mBegin + at));
}

SCheckedURL CheckTypedURL(std::string_view inText)
{
    SCheckedURL checked;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!inText.empty() && blank(inText.front()))
        inText.remove_prefix(1);
    while (!inText.empty() && blank(inText.back()))
        inText.remove_suffix(1);
    if (inText.empty())
    {
        checked.mProblem = "The URL is empty.";
        return checked;
    }
    // Blanks at both ends are gone by now, so a tab found here is inside the text. A line break is
    // refused even at the end, as it is not trimmed as a blank.
    for (const char c : inText)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        {
            checked.mProblem = "The URL holds a control character.";
            return checked;
        }
    // A scheme: letters (then digits, "+", "-", ".") before a colon that is
    // followed by "//", or else is neither a login's ("user:password@host") nor a
    // port's (digits up to the end of the authority).
    std::string_view scheme;
    const std::size_t colon = inText.find(':');
    const std::size_t authorityEnd = inText.find_first_of("/?#");
    const bool slashes = colon != std::string_view::npos && inText.substr(colon + 1, 2) == "//";
    // If neither an "@" nor one of "/?#" occurs, both searches give npos and the test is false, as
    // it should be for "host:80".
    const bool login = colon != std::string_view::npos && inText.find('@') < authorityEnd;
    if (colon != std::string_view::npos && colon > 0 && (slashes || (colon < authorityEnd && !login)))
    {
        bool schemeLike = true;
        for (std::size_t i = 0; i < colon && schemeLike; ++i)
        {
            const char c = inText[i];
            schemeLike = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        }
        std::size_t digits = colon + 1;
        while (digits < inText.size() && inText[digits] >= '0' && inText[digits] <= '9')
            ++digits;
        // "localhost:8080/x" looks like a scheme up to the colon, but the digits run up to the
        // "/", so it is a host with a port. In "mailto:joe" no digits follow, and "mailto" is
        // taken as a scheme and refused below.
        const bool port = digits > colon + 1 && (digits == inText.size() || inText[digits] == '/' ||
                                                 inText[digits] == '?' || inText[digits] == '#');
        if (schemeLike && !port)
            scheme = inText.substr(0, colon);
    }
    std::string url(inText);
    bool addedScheme = false;
    if (scheme.empty())
    {
        // Added for the checks only, since StripCredentials and FindAuthority find nothing without
        // a scheme. It is taken off again at the end.
        url = "http://" + url;
        addedScheme = true;
    }
    else
    {
        // Lowered for the comparison alone; the URL keeps the scheme as it was typed.
        std::string lowered(scheme);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (lowered != "http" && lowered != "https" && lowered != "ftp")
        {
            checked.mProblem = "Only http, https and ftp URLs can be downloaded.";
            return checked;
        }
        if (inText.substr(colon + 1, 2) != "//")
        {
            checked.mProblem = "The URL has no host.";
            return checked;
        }
    }
    std::string user;
    std::string password;
    std::string bare = StripCredentials(url, &user, &password);
    checked.mLoginDropped = bare.size() != url.size();
    const SAuthority authority = FindAuthority(bare);
    if (authority.mBegin == std::string::npos || authority.mEnd == authority.mBegin)
    {
        checked.mProblem = "The URL has no host.";
        return checked;
    }
    if (addedScheme)
        bare.erase(0, 7);
    checked.mURL = std::move(bare);
    return checked;
}
} // namespace batch_names
