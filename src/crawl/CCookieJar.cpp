/*
 * Keeps cookies in a list ordered by age, with hash tables leading from a cookie's key and from
 * its domain to the list entries, and turns them into request headers and cookie files. Put is the
 * way in both for cookies from responses (Merge) and for those from a file (LoadArray): it adds
 * the cookie, then drops the oldest beyond the limits. Copied jars share one store, so a change
 * first goes through Writable, which gives this jar a store of its own. The list and its tables
 * must change together, which the store's Add and Remove see to.
 */
#include "CCookieJar.h"

#include "AsciiText.h"
#include "CURL.h"
#include "FileSystem.h"
#include "URLSyntax.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
// The '\0' between the parts keeps different cookies apart: name "ab" with domain "c" would
// otherwise give the same key as name "a" with domain "bc". Name and path go in as they are, the
// domain in its normalised form.
std::string CookieKey(const CCookie& inCookie, const std::string& inDomainKey)
{
    std::string key(inCookie.mName.View());
    key.push_back('\0');
    key.append(inDomainKey);
    key.push_back('\0');
    key.append(inCookie.mPath.View());
    return key;
}
} // namespace

// ---- the store

CCookieJar::Store::Store(const Store& inOther)
    : mPaths(inOther.mPaths), mNextOrder(inOther.mNextOrder), mNextPathOrder(inOther.mNextPathOrder)
{
    // The other store's iterators lead into its own list, so both tables are rebuilt here. Walking
    // the list oldest first also leaves the domain lists oldest first.
    for (const Stored& stored : inOther.mCookies)
    {
        mCookies.push_back(stored);
        const Iterator it = std::prev(mCookies.end());
        mByKey.emplace(it->mKey, it);
        mByDomain[it->mDomainKey].push_back(it);
    }
}

void CCookieJar::Store::Add(const CCookie& inCookie, std::string inKey, std::string inDomainKey)
{
    // A path gets its order number at first use and later cookies of that path share it: with
    // paths "/", "/a", "/" the numbers are 0, 1, 0.
    const auto [path, added] = mPaths.try_emplace(std::string(inCookie.mPath.View()));
    if (added)
        path->second.mOrder = mNextPathOrder++;
    ++path->second.mCount;
    mCookies.push_back(
        Stored{inCookie, std::move(inKey), std::move(inDomainKey), mNextOrder++, path->second.mOrder});
    // List iterators stay valid while other entries come and go, so the tables can hold them.
    const Iterator it = std::prev(mCookies.end());
    mByKey.emplace(it->mKey, it);
    mByDomain[it->mDomainKey].push_back(it);
}

// inCookie must belong to this store. The tables are cleared before the list entry, because the
// key, domain and path used to look them up live in that entry.
void CCookieJar::Store::Remove(Iterator inCookie)
{
    mByKey.erase(inCookie->mKey);
    if (const auto domain = mByDomain.find(inCookie->mDomainKey); domain != mByDomain.end())
    {
        // At most kMaxCookiesPerDomain entries to look through.
        std::vector<Iterator>& list = domain->second;
        list.erase(std::find(list.begin(), list.end(), inCookie));
        if (list.empty())
            mByDomain.erase(domain);
    }
    // A path keeps its place in the order when its last cookie goes (a cookie
    // replaced comes back to it); unused paths are forgotten only when there are
    // many of them.
    if (const auto path = mPaths.find(std::string(inCookie->mCookie.mPath.View())); path != mPaths.end())
        --path->second.mCount;
    mCookies.erase(inCookie);
    // Above 6000 known paths, those without cookies are dropped; one used again later gets a new
    // number and so sorts last.
    if (mPaths.size() > 2 * std::size_t(kMaxCookies))
        std::erase_if(mPaths, [](const auto& inPath) { return inPath.second.mCount <= 0; });
}

// ---- the jar

CCookieJar::CCookieJar() : mStore(std::make_shared<Store>()) {}

// A call may replace the store, so iterators taken from mStore before it must not be used on the
// result.
CCookieJar::Store& CCookieJar::Writable()
{
    // A fetch's copy may share the store: this jar takes one of its own first.
    if (mStore.use_count() > 1)
        mStore = std::make_shared<Store>(*mStore);
    return *mStore;
}

SInt32 CCookieJar::Count() const
{
    return SInt32(mStore->mCookies.size());
}

SInt32 CCookieJar::CountForDomain(const char* inDomain) const
{
    const auto domain = mStore->mByDomain.find(CookieDomainKey(inDomain));
    return domain == mStore->mByDomain.end() ? 0 : SInt32(domain->second.size());
}

void CCookieJar::Put(const CCookie& inCookie, bool inReplace)
{
    std::string domainKey = CookieDomainKey(inCookie.mDomain.c_str());
    std::string key = CookieKey(inCookie, domainKey);
    // Looked up before Writable, so that a cookie that is not going to be stored doesn't cost a
    // copy of a shared store.
    const bool present = mStore->mByKey.count(key) != 0;
    if (present && !inReplace)
        return;
    Store& store = Writable();
    if (present)
        store.Remove(store.mByKey.at(key));
    // A replaced cookie comes in again as the youngest entry. domainKey is copied, not moved,
    // because the lookup below still needs it.
    store.Add(inCookie, std::move(key), domainKey);
    // The limits: the domain's oldest cookie first, then the jar's oldest.
    const auto domain = store.mByDomain.find(domainKey);
    // The loop stops at 50 cookies, so Remove never empties this domain's list and the iterator
    // stays valid throughout.
    while (domain->second.size() > std::size_t(kMaxCookiesPerDomain))
        store.Remove(domain->second.front());
    while (store.mCookies.size() > std::size_t(kMaxCookies))
        store.Remove(store.mCookies.begin());
}

void CCookieJar::Merge(const CCookie& inCookie)
{
    if (inCookie.IsExpiredAt(CurrentMacTime()))
    {
        const std::string key = CookieKey(inCookie, CookieDomainKey(inCookie.mDomain.c_str()));
        // An expired cookie that matches nothing leaves a shared store shared.
        if (mStore->mByKey.count(key) != 0)
        {
            Store& store = Writable();
            store.Remove(store.mByKey.at(key));
        }
        return;
    }
    // A total of exactly 4096 bytes still passes. A refused cookie leaves an earlier one of the
    // same key in place.
    if (inCookie.mName.Length() + std::size_t(inCookie.mValue.Length()) > kMaxCookieBytes)
        return;
    Put(inCookie, true);
}

void CCookieJar::Merge(const CCookieList& inCookies)
{
    // Taken in list order, so of two cookies with the same key the later one decides, even if it
    // is expired and only removes the first.
    for (const CCookie& cookie : inCookies)
        Merge(cookie);
}

// The pointers lead into the store and hold only until it changes.
std::vector<const CCookieJar::Stored*> CCookieJar::InJarOrder() const
{
    std::vector<const Stored*> cookies;
    cookies.reserve(mStore->mCookies.size());
    for (const Stored& stored : mStore->mCookies)
        cookies.push_back(&stored);
    std::sort(cookies.begin(), cookies.end(),
              [](const Stored* inA, const Stored* inB)
              {
                  return inA->mPathOrder != inB->mPathOrder ? inA->mPathOrder < inB->mPathOrder
                                                            : inA->mOrder < inB->mOrder;
              });
    return cookies;
}

void CCookieJar::BuildCookieHeader(const char* inHost, const char* inRequestPath, bool inSecure,
                                   CTextBuffer& outHeader) const
{
    outHeader.Clear();
    CFixedString256 bare;
    HostWithoutPort(inHost, bare);
    const std::string host = CookieDomainKey(bare.c_str());
    if (host.empty())
        return;
    // The domains the host belongs to: itself and, for a name, each parent.
    std::vector<std::string_view> domains{host};
    // "a.b.com" gives "a.b.com", "b.com" and "com"; an IP address has no parent domains and stands
    // alone. The views point into host, which must outlive them. A trailing '.' adds no empty
    // domain.
    if (host.front() != '[' && !IsDottedIPv4(host.c_str()))
        for (std::size_t dot = host.find('.'); dot != std::string::npos; dot = host.find('.', dot + 1))
            if (dot + 1 < host.size())
                domains.push_back(std::string_view(host).substr(dot + 1));
    std::vector<const Stored*> chosen;
    const MacTime now = CurrentMacTime();
    for (const std::string_view domain : domains)
    {
        const auto found = mStore->mByDomain.find(std::string(domain));
        if (found == mStore->mByDomain.end())
            continue;
        // The domain only narrows the candidates; IsSentTo decides with path and scheme. The
        // domains differ and a cookie is listed under one, so none is chosen twice.
        for (const Iterator& it : found->second)
            if (!it->mCookie.IsExpiredAt(now) && it->mCookie.IsSentTo(inHost, inRequestPath, inSecure))
                chosen.push_back(&*it);
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const Stored* inA, const Stored* inB)
              {
                  return inA->mPathOrder != inB->mPathOrder ? inA->mPathOrder < inB->mPathOrder
                                                            : inA->mOrder < inB->mOrder;
              });
    for (const Stored* stored : chosen)
    {
        // The '=' written for each cookie makes the header non-empty after the first, even if name
        // and value are empty, so the separator comes out right: "a=1; b=2".
        if (!outHeader.IsEmpty())
            outHeader.Append("; ");
        outHeader.Append(stored->mCookie.mName.c_str());
        outHeader.AppendChar('=');
        outHeader.Append(stored->mCookie.mValue);
    }
}

CFMutableArrayRef CCookieJar::ToArray() const
{
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // Loading this order into an empty jar gives the same header order again, but age across
    // different paths is not kept: cookies then count as older the earlier they stand in the
    // array.
    for (const Stored* stored : InJarOrder())
        stored->mCookie.AppendToArray(array);
    return array;
}

void CCookieJar::LoadArray(CFArrayRef inArray)
{
    if (!inArray || CFGetTypeID(inArray) != CFArrayGetTypeID())
        return;
    const MacTime now = CurrentMacTime();
    for (CFTypeRef element : inArray->Values())
    {
        CCookie cookie;
        // The expiry is compared directly instead of through IsExpiredAt, which passes over
        // session cookies: theirs is the time of parsing, so they end here and don't outlive their
        // crawl.
        if (!cookie.TakeFromElement(element) || now >= cookie.mExpiry ||
            cookie.mName.Length() + std::size_t(cookie.mValue.Length()) > kMaxCookieBytes)
            continue;
        // Without replacing, cookies already in the jar also win over those in the array.
        Put(cookie, false);
    }
}

OSErr WriteCookieFile(CFPropertyListRef inList, const std::string& inPath)
{
    std::vector<char> bytes;
    // A null list, or one that can't be turned into XML, returns before the file is touched.
    if (!inList || !WritePropertyListBytes(inList, kCFPropertyListXMLFormat_v1_0, bytes))
        return paramErr;
    // Cookies hold logins: only the owner may read them, whatever was at the name
    // before (a link planted there is replaced, never written through).
    return WriteFileBeside(inPath, bytes.data(), bytes.size(), 0600, true);
}

OSErr WriteCookieFile(CFPropertyListRef inList, const FSRef& inFile)
{
    return WriteCookieFile(inList, inFile.mPath);
}

CFPropertyListRef ReadCookieFile(const std::string& inPath)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    // Only a regular file, never through a link, never waiting on a FIFO.
    if (inPath.empty() || ReadRegularFileBeside(inPath, bytes, count, kMaxCookieFileBytes) != noErr)
        return nullptr;
    return CreatePropertyListFromBytes(bytes.get(), std::size_t(count), kCFPropertyListImmutable);
}

CFPropertyListRef ReadCookieFile(const FSRef& inFile)
{
    return ReadCookieFile(inFile.mPath);
}

// "/logs" and "site.com:8080" give "/logs/site.com-8080.cookies.plist". A null or empty folder
// becomes "/", the root folder.
std::string CookieFilePath(const char* inLogFolder, const char* inStartHost)
{
    std::string path(inLogFolder ? inLogFolder : "");
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    for (char c : HostOfAuthority(inStartHost ? inStartHost : ""))
        path.push_back(c == ':' ? '-' : c);
    path.append(".cookies.plist");
    return path;
}
