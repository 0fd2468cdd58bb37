/*
 * Parses Set-Cookie values into cookies, decides which requests a cookie goes with, and converts
 * cookies to and from the property arrays of the cookie file. Parsing and sending share one domain
 * rule, in which a host matches itself or a parent domain. Names, domains and paths sit in fixed
 * strings, and text that does not fit is refused rather than cut, since a cut one would name
 * something else. The list methods treat name, path and bare domain together as a cookie's
 * identity.
 */
#include "CCookie.h"

#include "AsciiText.h"
#include "CURL.h"
#include "PublicSuffix.h"
#include "TextConversions.h"
#include "URLSyntax.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
// The longest text AssignField accepts for a CFixedString256.
constexpr std::size_t kMaxFieldBytes = 255;
// A text buffer's default step would give every cookie two 32 KB blocks.
constexpr SInt64 kCookieTextStep = 64;

// Line ends are dropped only at the back, where a header line may still carry them. The result
// points into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view inText)
{
    while (!inText.empty() && (inText.front() == ' ' || inText.front() == '\t'))
        inText.remove_prefix(1);
    while (!inText.empty() &&
           (inText.back() == ' ' || inText.back() == '\t' || inText.back() == '\r' || inText.back() == '\n'))
        inText.remove_suffix(1);
    return inText;
}

// A domain as the matching rule compares it: without a ":port" and one leading '.'.
std::string_view BareDomain(std::string_view inDomain)
{
    // The colons inside an IPv6 literal are not a port: "[::1]:8080" gives "[::1]". Without a
    // closing bracket the text stays whole.
    if (!inDomain.empty() && inDomain.front() == '[')
    {
        const std::size_t close = inDomain.find(']');
        return close == std::string_view::npos ? inDomain : inDomain.substr(0, close + 1);
    }
    // The port goes first, then the dot: ".example.com:80" gives "example.com".
    const std::size_t colon = inDomain.find(':');
    if (colon != std::string_view::npos)
        inDomain = inDomain.substr(0, colon);
    if (!inDomain.empty() && inDomain.front() == '.')
        inDomain.remove_prefix(1);
    return inDomain;
}

// True when the host is the domain or lies below it. Both must already be free of ports, and the
// domain of its leading dot. An empty side matches nothing.
bool MatchesBareDomain(std::string_view inHost, std::string_view inDomain)
{
    if (inDomain.empty() || inHost.empty())
        return false;
    if (EqualsNoCase(inHost, inDomain))
        return true;
    return inHost.size() > inDomain.size() && inHost[inHost.size() - inDomain.size() - 1] == '.' &&
           EqualsNoCase(inHost.substr(inHost.size() - inDomain.size()), inDomain) &&
           !IsDottedIPv4(std::string(inHost).c_str());
}

// Max-Age: an optional '-' and decimal digits; a huge age is cut to about 35,000 years.
bool ParseMaxAge(std::string_view inText, SInt64& outSeconds)
{
    const bool negative = !inText.empty() && inText.front() == '-';
    if (negative)
        inText.remove_prefix(1);
    // Also refuses a lone "-".
    if (inText.empty())
        return false;
    SInt64 seconds = 0;
    for (char c : inText)
    {
        if (c < '0' || c > '9')
            return false;
        // Capped at every digit, not at the end, so the product stays near 10 times 2^40 and
        // cannot overflow 64 bits however many digits follow.
        seconds = std::min<SInt64>(seconds * 10 + (c - '0'), SInt64(1) << 40);
    }
    outSeconds = negative ? -seconds : seconds;
    return true;
}

// An attribute's value as a fixed string; false when it does not fit.
bool AssignField(std::string_view inValue, CFixedString256& outField)
{
    // An embedded NUL is refused as well, because code that reads the field as a C string would
    // stop there.
    if (inValue.size() > kMaxFieldBytes || inValue.find('\0') != std::string_view::npos)
        return false;
    outField.AssignBytes(inValue.data(), inValue.size());
    return true;
}

// The cookie file's strings are MacRoman, as the program's texts are.
CFRef<CFStringRef> MakeString(std::string_view inBytes)
{
    return CFRef<CFStringRef>(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(inBytes.data()),
                                                      CFIndex(inBytes.size()), kCFStringEncodingMacRoman,
                                                      false));
}

bool StringBytes(const void* inValue, std::string& outBytes)
{
    // The value may come from a file, so its type is checked before it is used as a string.
    if (!inValue || CFGetTypeID(inValue) != CFStringGetTypeID())
        return false;
    const CFStringRef text = static_cast<CFStringRef>(inValue);
    const CFIndex length = CFStringGetLength(text);
    // One byte for each UTF-16 unit is enough, as MacRoman has one byte per character. Characters
    // it lacks become '?', and the string is then cut to the bytes really used.
    outBytes.assign(std::size_t(length), '\0');
    CFIndex used = 0;
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false,
                     reinterpret_cast<UInt8*>(outBytes.data()), length, &used);
    outBytes.resize(std::size_t(used));
    return true;
}
} // namespace

// Reduces an authority to the host as the domain rule wants it: "example.com:8080" gives
// "example.com", and an IPv6 literal keeps its brackets. Null counts as an empty host, which
// matches no domain.
void HostWithoutPort(const char* inHost, CFixedString256& outHost)
{
    std::string_view host = HostOfAuthority(inHost ? inHost : "");
    if (!host.empty() && host.front() == '[')
    {
        const std::size_t close = host.find(']');
        if (close != std::string_view::npos)
            host = host.substr(0, close + 1);
    }
    else
    {
        host = host.substr(0, std::min(host.find(':'), host.size()));
    }
    outHost.AssignBytes(host.data(), host.size());
}

// Gives domains that SameKey holds equal the same text: ".Example.com:80" and "example.com" both
// give "example.com".
std::string CookieDomainKey(const char* inDomain)
{
    std::string key(BareDomain(inDomain ? inDomain : ""));
    for (char& c : key)
        c = AsciiToLower(c);
    return key;
}

// Only the domain may lose a leading dot; the host is just freed of its port.
bool DomainMatches(const char* inHost, const char* inDomain)
{
    CFixedString256 host;
    HostWithoutPort(inHost, host);
    return MatchesBareDomain(host.View(), BareDomain(inDomain ? inDomain : ""));
}

// ---- CCookie

CCookie::CCookie() : mValue("", kCookieTextStep), mExpiry(CurrentMacTime()), mRawLine("", kCookieTextStep)
{
    // Keeps the date text in step with mExpiry, which starts as the present time.
    FormatHTTPDate(mExpiry, mExpiresText);
}

CCookie::CCookie(const CCookie& inOther)
    : mName(inOther.mName), mValue("", kCookieTextStep), mDomain(inOther.mDomain), mPath(inOther.mPath),
      mExpiresText(inOther.mExpiresText), mExpiry(inOther.mExpiry), mRawLine("", kCookieTextStep),
      mSecure(inOther.mSecure), mPersistent(inOther.mPersistent)
{
    // The raw line is not copied: a copy starts with an empty one.
    mValue.AssignBytes(inOther.mValue.Text(), inOther.mValue.Length());
}

// Copies all but mRawLine, which keeps what this cookie held.
CCookie& CCookie::Assign(const CCookie& inOther)
{
    if (this == &inOther)
        return *this;
    mName = inOther.mName;
    mValue.AssignBytes(inOther.mValue.Text(), inOther.mValue.Length());
    mDomain = inOther.mDomain;
    mPath = inOther.mPath;
    mExpiresText = inOther.mExpiresText;
    mExpiry = inOther.mExpiry;
    mSecure = inOther.mSecure;
    mPersistent = inOther.mPersistent;
    return *this;
}

// Fills this cookie from one Set-Cookie value: first the name and value, then defaults from the
// request, then the attributes, which override the defaults. On false the fields may be partly
// filled, so the caller must drop the cookie, as ParseSetCookie does with its local one.
bool CCookie::ParseAttributes(const char* inSettingHost, const char* inDefaultPath, bool inSecureOrigin,
                              const CTextBuffer& inLine)
{
    const std::string_view line = inLine.View();
    // Read once, so that the default expiry and Max-Age count from the same moment.
    const MacTime now = CurrentMacTime();
    // Without a semicolon this is the line's length, and the attribute loop below does not run.
    const std::size_t firstSemicolon = std::min(line.find(';'), line.size());
    const std::string_view pair = TrimBlanks(line.substr(0, firstSemicolon));
    mRawLine.AssignBytes(pair.data(), SInt64(pair.size()));

    // A pair without '=' is a name with an empty value.
    const std::size_t equals = pair.find('=');
    // Without '=' the minimum picks the pair's whole length, so all of it is the name.
    const std::string_view name = TrimBlanks(pair.substr(0, std::min(equals, pair.size())));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : TrimBlanks(pair.substr(equals + 1));
    if (name.empty() || !AssignField(name, mName))
        return false;
    mValue.AssignBytes(value.data(), SInt64(value.size()));

    // The bare host is for judging a Domain attribute. The default domain is taken separately and
    // may carry a port, which BareDomain drops whenever domains are compared.
    CFixedString256 settingHost;
    HostWithoutPort(inSettingHost, settingHost);
    // Defaults too long to hold whole would name another host or folder.
    if (!AssignField(HostOfAuthority(inSettingHost ? inSettingHost : ""), mDomain) ||
        !AssignField(inDefaultPath && *inDefaultPath == '/' ? inDefaultPath : "/", mPath))
        return false;
    // The state of a session cookie: no date text and not persistent. Only a readable Expires or a
    // valid Max-Age changes that.
    mExpiresText.Assign("");
    mExpiry = now;
    mSecure = false;
    mPersistent = false;

    bool haveMaxAge = false;
    std::size_t start = firstSemicolon;
    // At the top of each pass start is at a ';'. In "a=1; Path=/x; Secure" it is first 3 and end
    // is 12, so the attribute is the 8 characters between them, trimmed to "Path=/x".
    while (start < line.size())
    {
        const std::size_t end = std::min(line.find(';', start + 1), line.size());
        const std::string_view attribute = TrimBlanks(line.substr(start + 1, end - start - 1));
        // Moved on before the attribute is looked at, so that the continue below cannot repeat it.
        start = end;
        const std::size_t attributeEquals = attribute.find('=');
        const std::string_view key =
            TrimBlanks(attribute.substr(0, std::min(attributeEquals, attribute.size())));
        const std::string_view argument = attributeEquals == std::string_view::npos
                                              ? std::string_view()
                                              : TrimBlanks(attribute.substr(attributeEquals + 1));

        if (EqualsNoCase(key, "secure"))
        {
            mSecure = true;
        }
        else if (EqualsNoCase(key, "expires"))
        {
            // Max-Age wins over Expires, whichever comes first; a date that cannot
            // be read leaves the cookie a session cookie.
            const std::string text(argument);
            MacTime seconds = 0;
            if (!haveMaxAge && ParseHTTPDate(text.c_str(), seconds))
            {
                mExpiry = seconds;
                mPersistent = true;
                // A date text too long for the field is replaced by the same time in the standard
                // form.
                if (!AssignField(argument, mExpiresText))
                    FormatHTTPDate(seconds, mExpiresText);
            }
        }
        else if (EqualsNoCase(key, "max-age"))
        {
            SInt64 seconds = 0;
            if (ParseMaxAge(argument, seconds))
            {
                haveMaxAge = true;
                mPersistent = true;
                // Max-Age=3600 ends an hour from now. Zero or less ends one second ago, so the
                // cookie has already expired when it is stored. A later valid Max-Age replaces an
                // earlier one.
                mExpiry = seconds <= 0 ? now - 1 : now + seconds;
                FormatHTTPDate(mExpiry, mExpiresText);
            }
        }
        else if (EqualsNoCase(key, "domain"))
        {
            // "com." names what "com" does: the trailing dot goes before any rule.
            std::string_view domain = argument;
            if (!domain.empty() && domain.back() == '.')
                domain.remove_suffix(1);
            // The rules are applied to the bare form, but the field keeps the text with any
            // leading dot. An empty domain, as from "Domain=" or "Domain=.", leaves the default in
            // place.
            const std::string_view bare = BareDomain(domain);
            if (bare.empty())
                continue;
            // The host may set a cookie for itself or a parent domain, never for
            // another site or for a public suffix ("co.uk", "com"), which would
            // hand it to every site registered below. A host that is itself a
            // public suffix keeps the cookie to itself.
            if (bare.find(':') != std::string_view::npos || !MatchesBareDomain(settingHost.View(), bare))
                return false;
            if (IsPublicSuffix(bare) && !EqualsNoCase(bare, settingHost.View()))
                return false;
            if (!AssignField(domain, mDomain))
                return false;
        }
        else if (EqualsNoCase(key, "path"))
        {
            // A path that does not begin with '/' is ignored and the default stays; one that is
            // too long refuses the whole cookie.
            if (!argument.empty() && argument.front() == '/' && !AssignField(argument, mPath))
                return false;
        }
        // HttpOnly, SameSite and unknown attributes change nothing for a crawl.
    }
    // Tested after the loop because Secure may stand anywhere among the attributes. A plain http
    // answer may not set such a cookie.
    if (mSecure && !inSecureOrigin)
        return false;
    return true;
}

// Two cookies with the same key stand for one cookie. The domains are compared without case, port
// or leading dot, so ".example.com" and "example.com" are the same.
bool CCookie::SameKey(const CCookie& inOther) const
{
    return mName == inOther.mName && mPath == inOther.mPath &&
           EqualsNoCase(BareDomain(mDomain.View()), BareDomain(inOther.mDomain.View()));
}

// Checks security, path and domain only; whether the cookie has expired is not looked at here.
bool CCookie::IsSentTo(const char* inHost, const char* inRequestPath, bool inSecure) const
{
    if (mSecure && !inSecure)
        return false;
    const std::size_t pathLength = mPath.Length();
    const char* requestPath = inRequestPath ? inRequestPath : "/";
    // The length test comes first because a request path shorter than the cookie's cannot contain
    // it. A null request path counts as "/".
    if (std::strlen(requestPath) < pathLength || CompareNoCase(mPath.c_str(), requestPath, pathLength) != 0)
        return false;
    return DomainMatches(inHost, mDomain.c_str());
}

void CCookie::AppendToArray(CFMutableArrayRef ioArray) const
{
    // Room for six items and the Secure mark. TakeFromElement reads them by position: name, value,
    // domain, path, date text, expiry, mark. The array retains what is appended, so the local
    // references may go at the end.
    CFRef<CFMutableArrayRef> element(CFArrayCreateMutable(nullptr, 7, &kCFTypeArrayCallBacks));
    const CFRef<CFStringRef> texts[] = {MakeString(mName.View()), MakeString(mValue.View()),
                                        MakeString(mDomain.View()), MakeString(mPath.View()),
                                        MakeString(mExpiresText.View())};
    for (const CFRef<CFStringRef>& text : texts)
        CFArrayAppendValue(element, text.Get());
    // CFNumberCreate reads exactly 64 bits through the pointer, so the expiry is copied into a
    // variable of that size.
    const SInt64 expiry = mExpiry;
    CFRef<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt64Type, &expiry));
    CFArrayAppendValue(element, number.Get());
    // A seventh item marks a Secure cookie, so that it never goes over http after
    // it has been read back. Readers that want six items skip such a cookie.
    if (mSecure)
        CFArrayAppendValue(element, kCFBooleanTrue);
    CFArrayAppendValue(ioArray, element.Get());
}

// Takes the first element off the array even when it proves unreadable, so repeated calls always
// get on. False means either an empty array or a bad element; a caller that wants the rest must
// look at the count.
bool CCookie::TakeFromArray(CFMutableArrayRef ioArray)
{
    if (!ioArray || CFArrayGetCount(ioArray) == 0)
        return false;
    // Retained before the removal, which gives up the array's own reference and could otherwise
    // free the element before it is read.
    CFRef<CFTypeRef> element(CFRetain(CFArrayGetValueAtIndex(ioArray, 0)));
    CFArrayRemoveValueAtIndex(ioArray, 0);
    return TakeFromElement(element.Get());
}

// Accepts only the layout AppendToArray writes, checking types as it goes, since Core Foundation
// calls on an object of the wrong type can crash. On false some fields may already be changed.
bool CCookie::TakeFromElement(CFTypeRef inElement)
{
    if (!inElement || CFGetTypeID(inElement) != CFArrayGetTypeID())
        return false;
    const CFArrayRef items = static_cast<CFArrayRef>(inElement);
    const CFIndex count = CFArrayGetCount(items);
    if (count != 6 && count != 7)
        return false;
    std::string texts[5];
    for (int i = 0; i < 5; ++i)
        if (!StringBytes(CFArrayGetValueAtIndex(items, i), texts[i]))
            return false;
    // Six items mean a cookie that is not Secure. A seventh must be a boolean, or the element is
    // refused.
    bool secure = false;
    if (count == 7)
    {
        const void* flag = CFArrayGetValueAtIndex(items, 6);
        if (!flag || CFGetTypeID(flag) != CFBooleanGetTypeID())
            return false;
        secure = CFBooleanGetValue(static_cast<CFBooleanRef>(flag));
    }
    // The same limits as in parsing: a name is required, and nothing is cut to fit.
    if (texts[0].empty() || !AssignField(texts[0], mName) || !AssignField(texts[2], mDomain) ||
        !AssignField(texts[3], mPath) || !AssignField(texts[4], mExpiresText))
        return false;
    mValue.AssignBytes(texts[1].data(), SInt64(texts[1].size()));
    // An expiry that is missing or no number does not refuse the cookie: mExpiry keeps its value,
    // which in a new cookie is the time it was made.
    const void* number = CFArrayGetValueAtIndex(items, 5);
    SInt64 expiry = 0;
    if (number && CFGetTypeID(number) == CFNumberGetTypeID() &&
        CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &expiry))
        mExpiry = expiry;
    // Only cookies with an end of their own are kept between crawls.
    mPersistent = true;
    mSecure = secure;
    return true;
}

// ---- CCookieList

bool CCookieList::AddIfAbsent(const CCookie& inCookie)
{
    // The cookie already in the list wins and stays as it is.
    for (const CCookie& cookie : *this)
        if (cookie.SameKey(inCookie))
            return false;
    Append(inCookie);
    return true;
}

bool CCookieList::RemoveSameKey(const CCookie& inCookie)
{
    // Removes the first match and returns at once, so the loop never steps on from a removed node.
    for (Node* node = mHead; node; node = node->mNext)
        if (node->mValue.SameKey(inCookie))
            return RemoveNode(node);
    return false;
}

// Looks at the name alone, whatever the domain and path, and removes only the first such cookie.
bool CCookieList::RemoveNamed(const char* inName)
{
    for (Node* node = mHead; node; node = node->mNext)
        if (node->mValue.mName == inName)
            return RemoveNode(node);
    return false;
}

// Parses into a local cookie, so a refused one leaves the list untouched. An accepted one is
// appended without a search for the same key; a caller that wants to replace an older cookie has
// RemoveSameKey for that.
bool ParseSetCookie(const CTextBuffer& inValue, const char* inSettingHost, const char* inDefaultPath,
                    bool inSecureOrigin, CCookieList& ioList)
{
    CCookie cookie;
    if (!cookie.ParseAttributes(inSettingHost, inDefaultPath, inSecureOrigin, inValue))
        return false;
    ioList.Append(cookie);
    return true;
}
