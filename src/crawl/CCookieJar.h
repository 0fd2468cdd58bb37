#pragma once
// The cookies of one crawl, and the cookie file that keeps them between crawls.
//
// A cookie is known by its name, domain and path, so a later Set-Cookie replaces
// the earlier cookie of the same name, domain and path. The jar keeps the limits
// browsers keep (RFC 6265 section 6.1): at most kMaxCookiesPerDomain cookies of
// one domain and kMaxCookies in all, the oldest going first when a new one comes,
// and no cookie whose name and value together pass kMaxCookieBytes. Storing a
// cookie and choosing those of a request cost the same at the 3,000th cookie as
// at the first: cookies are found by their key and by their domain through hash
// tables, and a request looks only at the domains its host belongs to.
//
// A request's cookies go in the jar's order: by the order in which their paths
// were first used, then in the order they were stored.
//
// Copies share their cookies until one of them changes (a fetch takes a copy in
// no time, whatever the jar holds). The crawl thread changes the jar only
// between fetches; a fetch reads its own copy (see CHTTPFetcher), so the jar
// needs no lock.
//
// The cookie file is an XML property list: an array with one element per
// cookie, in the jar's order, each an array of name, value, domain, path and
// expires text (strings) and the expiry in seconds since 1904 (a 64-bit
// integer); a Secure cookie has a seventh item, true. Written atomically, mode 0600.

#include "CCookie.h"
#include "FSRef.h"
#include "PropertyList.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CCookieJar
{
public:
    static constexpr SInt32 kMaxCookies = 3000;
    static constexpr SInt32 kMaxCookiesPerDomain = 50;
    static constexpr std::size_t kMaxCookieBytes = 4096;

    CCookieJar();

    // Every cookie.
    SInt32 Count() const;
    // The cookies of one domain (see CookieDomainKey: port, leading '.' and case ignored).
    SInt32 CountForDomain(const char* inDomain) const;

    // Takes a cookie a response set: it replaces the cookie of the same name,
    // domain and path; one whose end has passed only removes that cookie; one
    // larger than kMaxCookieBytes is refused. Past a limit the oldest cookie of
    // the domain, or of the jar, is dropped.
    void Merge(const CCookie& inCookie);
    void Merge(const CCookieList& inCookies);

    // The value of a request's Cookie header: "name=value" of every cookie that
    // goes to inHost (port ignored) for a page in inRequestPath ("/" plus the
    // folder path) over https (inSecure) or not, in the jar's order, joined by
    // "; ". Cookies whose end has passed are left out. Empty when none goes.
    void BuildCookieHeader(const char* inHost, const char* inRequestPath, bool inSecure,
                           CTextBuffer& outHeader) const;

    // A new mutable array of every cookie (the cookie file's layout); the caller releases it.
    CFMutableArrayRef ToArray() const;
    // Adds the array's cookies whose end has not passed; of cookies of the same
    // name, domain and path the first one wins. Malformed elements are skipped.
    void LoadArray(CFArrayRef inArray);

    // This jar and the other are copies that neither changed since (the same
    // cookies, told in no time).
    bool SharesCookiesWith(const CCookieJar& inOther) const { return mStore == inOther.mStore; }

private:
    struct Stored
    {
        CCookie mCookie;
        std::string mKey;       // name, domain key and path
        std::string mDomainKey; // see CookieDomainKey
        std::uint64_t mOrder = 0;
        std::uint64_t mPathOrder = 0;
    };
    using Iterator = std::list<Stored>::iterator;
    struct PathUse
    {
        std::uint64_t mOrder = 0;
        SInt32 mCount = 0;
    };
    struct Store
    {
        Store() = default;
        // A copy whose tables lead into its own list.
        Store(const Store& inOther);
        Store& operator=(const Store&) = delete;

        void Add(const CCookie& inCookie, std::string inKey, std::string inDomainKey);
        void Remove(Iterator inCookie);

        std::list<Stored> mCookies; // oldest first
        std::unordered_map<std::string, Iterator> mByKey;
        std::unordered_map<std::string, std::vector<Iterator>> mByDomain; // oldest first
        std::unordered_map<std::string, PathUse> mPaths;
        std::uint64_t mNextOrder = 0;
        std::uint64_t mNextPathOrder = 0;
    };

    // The store, made this jar's own first when a copy shares it.
    Store& Writable();
    // Adds the cookie unless its key is there (inReplace: replaces it instead),
    // then keeps the limits.
    void Put(const CCookie& inCookie, bool inReplace);
    // Every cookie of the store in the jar's order.
    std::vector<const Stored*> InJarOrder() const;

    std::shared_ptr<Store> mStore;
};

// The largest cookie file read (the jar keeps at most kMaxCookies of 4 KB each).
inline constexpr SInt64 kMaxCookieFileBytes = SInt64(64) * 1024 * 1024;
// Writes the property list's XML form to the file atomically, mode 0600, in
// place of whatever was at its name (see WriteFileBeside: a planted link is
// replaced, never followed); noErr or the file system's error.
OSErr WriteCookieFile(CFPropertyListRef inList, const std::string& inPath);
OSErr WriteCookieFile(CFPropertyListRef inList, const FSRef& inFile);
// The file read as an immutable property list (the caller releases it); null when
// it is no regular file (a link, a FIFO: never followed, never waited on), cannot
// be read, is larger than kMaxCookieFileBytes or is no property list.
CFPropertyListRef ReadCookieFile(const std::string& inPath);
CFPropertyListRef ReadCookieFile(const FSRef& inFile);

// Where a crawl keeps its cookies: the log folder ("/" added when missing), the
// start host and port with every ':' made '-' (any "user:password@" left out),
// then ".cookies.plist".
std::string CookieFilePath(const char* inLogFolder, const char* inStartHost);
