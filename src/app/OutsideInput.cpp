/*
 * Splits untrusted text into lines and takes each apart into scheme, host, port and rest, or gives
 * a reason in words for refusing it. OutsideURLLines caps the text and the number of URLs and
 * calls ParseOutsideURL for each line that is not blank. The parser works on views into the
 * caller's text and copies parts into SOutsideURL as it accepts them; it returns that object only
 * after the last check has passed. No state is kept between calls.
 */
#include "OutsideInput.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace
{
bool IsSpace(char inCharacter)
{
    // The six ASCII white-space characters are listed rather than asked of the locale.
    return inCharacter == ' ' || inCharacter == '\t' || inCharacter == '\r' || inCharacter == '\n' ||
           inCharacter == '\f' || inCharacter == '\v';
}

std::string_view Trim(std::string_view inText)
{
    while (!inText.empty() && IsSpace(inText.front()))
        inText.remove_prefix(1);
    while (!inText.empty() && IsSpace(inText.back()))
        inText.remove_suffix(1);
    return inText;
}

std::string Lower(std::string_view inText)
{
    std::string lower(inText);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes from 0x80 up have where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

bool IsHostCharacter(char inCharacter)
{
    return std::isalnum(static_cast<unsigned char>(inCharacter)) || inCharacter == '-' ||
           inCharacter == '.' || inCharacter == '_';
}

// A host name of labels of letters, digits, '-' and '_' between dots, or an IPv6
// address in brackets.
bool IsValidHost(std::string_view inHost)
{
    // The limit of 255 is 253 for a name plus two for the brackets of an address.
    if (inHost.empty() || inHost.size() > 253 + 2)
        return false;
    if (inHost.front() == '[')
    {
        if (inHost.size() < 3 || inHost.back() != ']')
            return false;
        const std::string_view inside = inHost.substr(1, inHost.size() - 2);
        return std::all_of(inside.begin(), inside.end(),
                           [](char c) {
                               return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
                           }) &&
               inside.find(':') != std::string_view::npos;
    }
    if (!std::all_of(inHost.begin(), inHost.end(), IsHostCharacter))
        return false;
    // A leading dot or hyphen and an empty label ("a..b") are refused; one trailing dot is let
    // through.
    if (inHost.front() == '.' || inHost.front() == '-' || inHost.find("..") != std::string_view::npos)
        return false;
    return true;
}

// The bytes of the rest of a URL: printable ASCII stays, everything else (UTF-8
// of other scripts, say) is percent-encoded; false for control characters and
// white space, which are no part of a URL.
bool EncodeRest(std::string_view inRest, std::string& outRest)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    outRest.clear();
    for (const char c : inRest)
    {
        // The unsigned value is needed for the comparisons and for the shift below; a '%' already
        // in the text stays, so existing escapes are not encoded twice.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == ' ')
            return false;
        if (byte >= 0x80)
        {
            // One byte becomes three characters: 0xC3 gives "%C3", from high digit 12 and low
            // digit 3.
            outRest += '%';
            outRest += kHex[byte >> 4];
            outRest += kHex[byte & 0x0F];
        }
        else
            outRest += c;
    }
    // A URL may end at its host or go straight on to a query: an empty rest becomes "/", and
    // "?q=1" becomes "/?q=1".
    if (outRest.empty() || outRest.front() != '/')
        outRest.insert(0, "/");
    return true;
}
} // namespace

std::string SOutsideURL::Text() const
{
    std::string text = mScheme + "://" + mHost;
    if (!mPort.empty())
        text += ":" + mPort;
    return text + mRest;
}

std::string SOutsideURL::Origin() const
{
    std::string text = mScheme + "://" + mHost;
    if (!mPort.empty())
        text += ":" + mPort;
    return text + "/";
}

std::optional<SOutsideURL> ParseOutsideURL(std::string_view inText, std::string& outReason)
{
    outReason.clear();
    if (inText.size() > kMaxOutsideTextBytes)
    {
        outReason = "the text is longer than " + std::to_string(kMaxOutsideTextBytes) + " bytes";
        return std::nullopt;
    }
    const std::string_view text = Trim(inText);
    if (text.empty())
    {
        outReason = "the text is empty";
        return std::nullopt;
    }
    if (text.size() > kMaxOutsideURLBytes)
    {
        outReason = "the URL is longer than " + std::to_string(kMaxOutsideURLBytes) + " bytes";
        return std::nullopt;
    }

    SOutsideURL url;
    std::string_view rest = text;
    const std::size_t schemeEnd = text.find("://");
    const std::size_t colon = text.find(':');
    const bool schemeFirst = colon != std::string_view::npos &&
                             std::all_of(text.begin(), text.begin() + std::ptrdiff_t(colon),
                                         [](char c) {
                                             return std::isalnum(static_cast<unsigned char>(c)) || c == '+' ||
                                                    c == '-' || c == '.';
                                         });
    // Comparing the two positions makes sure that "://" belongs to the first colon and not to a
    // later one.
    if (schemeEnd != std::string_view::npos && schemeFirst && colon == schemeEnd)
    {
        url.mScheme = Lower(text.substr(0, schemeEnd));
        rest = text.substr(schemeEnd + 3);
    }
    else if (schemeFirst && colon > 0 && colon + 1 < text.size() &&
             !std::isdigit(static_cast<unsigned char>(text[colon + 1])))
    {
        // "mailto:x", "javascript:x", "file:/x": a scheme of its own.
        url.mScheme = Lower(text.substr(0, colon));
    }
    else
    {
        // A digit after the colon means a port, so "localhost:8080" comes here and rest still
        // holds the whole text.
        url.mScheme = "http";
    }
    if (url.mScheme != "http" && url.mScheme != "https" && url.mScheme != "ftp")
    {
        outReason = "only http, https and ftp URLs are taken, not " + url.mScheme + ":";
        return std::nullopt;
    }

    // The authority ends at the first '/', '?' or '#', so an '@' or ':' further on cannot be
    // mistaken for a login or a port.
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    rest.remove_prefix(authorityEnd);
    // The login goes before the port is looked for, since "user:word@host" has a colon of its own.
    // Searching for the last '@' drops a password that contains one.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    const std::size_t portColon = authority.rfind(':');
    // An IPv6 address is full of colons, so with a bracket in front the last colon starts a port
    // only right after ']': "[::1]:80" splits, "[::1]" does not. A leading colon cannot index
    // before the start, because its front is not '['.
    if (portColon != std::string_view::npos && (authority.front() != '[' || authority[portColon - 1] == ']'))
    {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (!IsValidHost(host))
    {
        outReason = host.empty() ? "the URL names no host" : "the URL's host is not a host name";
        return std::nullopt;
    }
    // An empty port, as in "host:", is accepted and left out of the text.
    if (!port.empty())
    {
        unsigned number = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        // The end pointer must reach the last digit, which refuses "80x"; a number too large for
        // unsigned comes back as an error, and "080" fails on its leading zero.
        if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535 ||
            port.front() == '0')
        {
            outReason = "the URL's port is not a number from 1 to 65535";
            return std::nullopt;
        }
    }
    if (!EncodeRest(rest, url.mRest))
    {
        outReason = "the URL holds white space or control characters";
        return std::nullopt;
    }
    url.mHost = Lower(host);
    url.mPort = std::string(port);
    if (url.Text().size() > kMaxOutsideURLBytes)
    {
        outReason = "the URL is longer than " + std::to_string(kMaxOutsideURLBytes) + " bytes";
        return std::nullopt;
    }
    return url;
}

std::vector<SOutsideURL> OutsideURLLines(std::string_view inText, std::vector<std::string>& outRefused)
{
    std::vector<SOutsideURL> urls;
    // Reasons are added to outRefused without clearing it, so the caller's earlier entries stay.
    if (inText.size() > kMaxOutsideTextBytes)
    {
        outRefused.push_back("the text is longer than " + std::to_string(kMaxOutsideTextBytes) + " bytes");
        return urls;
    }
    std::size_t start = 0;
    while (start <= inText.size())
    {
        std::size_t end = inText.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = inText.size();
        const std::string_view line = Trim(inText.substr(start, end - start));
        // Stepping past the end lets the loop finish after the last line. A CR LF pair yields one
        // empty line between the two, which is skipped.
        start = end + 1;
        if (line.empty())
            continue;
        // Only accepted URLs count towards the cap. The next line that is not blank adds a single
        // reason, and whatever follows it is not looked at.
        if (urls.size() == kMaxOutsideURLs)
        {
            outRefused.push_back("more than " + std::to_string(kMaxOutsideURLs) + " URLs at once");
            break;
        }
        std::string reason;
        if (auto url = ParseOutsideURL(line, reason))
            urls.push_back(std::move(*url));
        else
            outRefused.push_back(reason); // the line itself may hold a password: never repeated
    }
    return urls;
}
