#pragma once
// One cookie a site set during a crawl, and the reading of Set-Cookie header
// values into cookies.
//
// Each Set-Cookie header is read on its own, as RFC 6265 reads it: the first
// "name=value" pair is the cookie and everything after the first ';' is its
// attributes (Expires, Max-Age, Domain, Path, Secure, HttpOnly, SameSite and
// unknown ones), which are never taken for further cookies. A cookie is refused
// when its Domain does not domain-match the host that set it, when it is marked
// Secure but came over plain http, or when a field does not fit its 255 bytes.
// Texts are bytes as they came (MacRoman inside the program).

#include "CFixedString.h"
#include "CPooledList.h"
#include "CTextBuffer.h"
#include "CoreFoundation.h"
#include "DateTime.h"
#include "MacTypes.h"

#include <string>

class CCookieList;

class CCookie
{
public:
    // Every text empty, the expiry now and its text the HTTP date of now.
    CCookie();
    // Copies every field but the raw line, which starts empty.
    CCookie(const CCookie& inOther);
    CCookie& operator=(const CCookie& inOther) { return Assign(inOther); }
    // Copies every field but the raw line, which keeps its text.
    CCookie& Assign(const CCookie& inOther);

    // Fills this cookie from one Set-Cookie header value that a response from
    // inSettingHost (its ":port" and any "user@" allowed) sent for a page whose
    // folder path is inDefaultPath ("/" plus the folder, "/" at the root);
    // inSecureOrigin: the response came over https. False, with the fields in an
    // unspecified state, when the value holds no cookie that host may set.
    bool ParseAttributes(const char* inSettingHost, const char* inDefaultPath, bool inSecureOrigin,
                         const CTextBuffer& inLine);

    bool SameName(const CCookie& inOther) const { return mName == inOther.mName; }
    // The jar's key: the same name and path, exactly, and the same domain ignoring
    // case and a leading '.'.
    bool SameKey(const CCookie& inOther) const;
    // A cookie with an expiry date of its own (Expires or Max-Age) that has passed.
    bool IsExpiredAt(MacTime inNow) const { return mPersistent && mExpiry <= inNow; }
    // Whether the cookie goes with a request to inHost (port ignored) for a page in
    // the folder inRequestPath ("/" plus the folder path) over https (inSecure) or not.
    bool IsSentTo(const char* inHost, const char* inRequestPath, bool inSecure) const;

    // One element of the cookie file (see CCookieJar::ToArray) appended to ioArray.
    void AppendToArray(CFMutableArrayRef ioArray) const;
    // Fills the cookie from ioArray's first element when that is a well-formed
    // element, then removes the element whatever it held; true when it was used.
    bool TakeFromArray(CFMutableArrayRef ioArray);
    // The same from one element of such an array, which stays where it is.
    bool TakeFromElement(CFTypeRef inElement);

    CFixedString256 mName;
    CTextBuffer mValue;
    CFixedString256 mDomain;      // the Domain attribute as written, else the setting host
    CFixedString256 mPath;        // the Path attribute, else the setting page's folder
    CFixedString256 mExpiresText; // as written; the date Max-Age gives; empty when neither
    MacTime mExpiry;              // the cookie's end; the time of parsing for a session cookie
    CTextBuffer mRawLine;         // the "name=value" pair the cookie was read from
    bool mSecure = false;         // sent over https only
    bool mPersistent = false;     // has an end of its own (Expires or Max-Age)
};

// A cookie list of one path: a pooled list of copies.
class CCookieList : public CPooledList<CCookie>
{
public:
    // Appends a copy unless a cookie of the same key is there; true when added.
    bool AddIfAbsent(const CCookie& inCookie);
    // Removes the first cookie of the same key; true when one was removed.
    bool RemoveSameKey(const CCookie& inCookie);
    // Removes the first cookie named inName; true when one was removed.
    bool RemoveNamed(const char* inName);
};

// Reads one Set-Cookie header value (see CCookie::ParseAttributes) and appends
// its cookie to ioList; false when the value holds none the host may set.
bool ParseSetCookie(const CTextBuffer& inValue, const char* inSettingHost, const char* inDefaultPath,
                    bool inSecureOrigin, CCookieList& ioList);

// RFC 6265 domain matching: inDomain, without a ":port" and one leading '.',
// equals inHost (its port and any "user@" ignored) ignoring case, or inHost ends
// with '.' and that domain and is not a dotted IPv4 address.
bool DomainMatches(const char* inHost, const char* inDomain);

// The domain as the jar groups cookies: without a ":port" and one leading '.',
// in lower case ("w.site.com" for ".W.Site.com:8080").
std::string CookieDomainKey(const char* inDomain);

// The host of a URL's host part without any "user:password@" and ":port".
void HostWithoutPort(const char* inHost, CFixedString256& outHost);
