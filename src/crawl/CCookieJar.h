#pragma once
// The cookies of one crawl, and the cookie file that keeps them between crawls.
//
// The jar is a pooled tree keyed by cookie path whose entries (in insertion
// order) hold the cookies of that path; within a path a cookie is known by its
// name and domain, so a later Set-Cookie replaces the earlier cookie of the same
// name, domain and path. The crawl thread changes the jar only between fetches;
// a fetch reads a copy (see CHTTPFetcher), so the jar needs no lock.
//
// The cookie file is an XML property list: an array with one element per
// cookie, in the jar's order, each an array of name, value, domain, path and
// expires text (strings) and the expiry in seconds since 1904 (a 64-bit
// integer); a Secure cookie has a seventh item, true. Written atomically, mode 0600.

#include "CCookie.h"
#include "CFixedString.h"
#include "CTreeMap.h"
#include "FSRef.h"
#include "PropertyList.h"

#include <string>

class CCookieJar : public CTreeMap<CFixedString256, CCookieList>
{
public:
    using Entry = Node;

    Entry* FindOrAdd(const char* inPath);
    // Every cookie of every entry.
    SInt32 Count() const;
    SInt32 EntryCount() const { return CTreeMap::Count(); }

    // Takes a cookie a response set: it replaces the cookie of the same name,
    // domain and path; one whose end has passed only removes that cookie.
    void Merge(const CCookie& inCookie);
    void Merge(const CCookieList& inCookies);

    // The value of a request's Cookie header: "name=value" of every cookie that
    // goes to inHost (port ignored) for a page in inRequestPath ("/" plus the
    // folder path) over https (inSecure) or not, entries in insertion order and
    // cookies in list order, joined by "; ". Cookies whose end has passed are left
    // out. Empty when none goes.
    void BuildCookieHeader(const char* inHost, const char* inRequestPath, bool inSecure,
                           CTextBuffer& outHeader) const;

    // A new mutable array of every cookie (the cookie file's layout); the caller releases it.
    CFMutableArrayRef ToArray() const;
    // Adds the array's cookies whose end has not passed; within one path and
    // domain, the first cookie of a name wins. Malformed elements are skipped.
    void LoadArray(CFArrayRef inArray);
};

// Writes the property list's XML form to the file atomically (mode 0600 for the
// new file and for one that was there); noErr or the file system's error.
OSErr WriteCookieFile(CFPropertyListRef inList, const std::string& inPath);
OSErr WriteCookieFile(CFPropertyListRef inList, const FSRef& inFile);
// The file read as an immutable property list (the caller releases it); null when
// it cannot be read or is no property list.
CFPropertyListRef ReadCookieFile(const std::string& inPath);
CFPropertyListRef ReadCookieFile(const FSRef& inFile);

// Where a crawl keeps its cookies: the log folder ("/" added when missing), the
// start host and port with every ':' made '-' (any "user:password@" left out),
// then ".cookies.plist".
std::string CookieFilePath(const char* inLogFolder, const char* inStartHost);
