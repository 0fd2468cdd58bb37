#include "CCookieJar.h"

#include "FileSystem.h"
#include "URLSyntax.h"

#include <sys/stat.h>

#include <memory>
#include <string_view>
#include <vector>

CCookieJar::Entry* CCookieJar::FindOrAdd(const char* inPath)
{
    return AddIfAbsent(CFixedString256(inPath ? inPath : ""));
}

SInt32 CCookieJar::Count() const
{
    SInt32 count = 0;
    ForEach([&](const Entry* inEntry) { count += inEntry->mValue.Count(); });
    return count;
}

void CCookieJar::Merge(const CCookie& inCookie)
{
    if (inCookie.IsExpiredAt(CurrentMacTime()))
    {
        if (Entry* entry = Find(inCookie.mPath.c_str()))
            entry->mValue.RemoveSameKey(inCookie);
        return;
    }
    CCookieList& list = FindOrAdd(inCookie.mPath.c_str())->mValue;
    list.RemoveSameKey(inCookie);
    list.Append(inCookie);
}

void CCookieJar::Merge(const CCookieList& inCookies)
{
    for (const CCookie& cookie : inCookies)
        Merge(cookie);
}

void CCookieJar::BuildCookieHeader(const char* inHost, const char* inRequestPath, bool inSecure,
                                   CTextBuffer& outHeader) const
{
    outHeader.Clear();
    const MacTime now = CurrentMacTime();
    ForEach(
        [&](const Entry* inEntry)
        {
            for (const CCookie& cookie : inEntry->mValue)
            {
                if (cookie.IsExpiredAt(now) || !cookie.IsSentTo(inHost, inRequestPath, inSecure))
                    continue;
                if (!outHeader.IsEmpty())
                    outHeader.Append("; ");
                outHeader.Append(cookie.mName.c_str());
                outHeader.AppendChar('=');
                outHeader.Append(cookie.mValue);
            }
        });
}

CFMutableArrayRef CCookieJar::ToArray() const
{
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    ForEach(
        [&](const Entry* inEntry)
        {
            for (const CCookie& cookie : inEntry->mValue)
                cookie.AppendToArray(array);
        });
    return array;
}

void CCookieJar::LoadArray(CFArrayRef inArray)
{
    if (!inArray || CFGetTypeID(inArray) != CFArrayGetTypeID() || CFArrayGetCount(inArray) == 0)
        return;
    CFRef<CFMutableArrayRef> work(CFArrayCreateMutableCopy(nullptr, 0, inArray));
    const MacTime now = CurrentMacTime();
    while (CFArrayGetCount(work) > 0)
    {
        CCookie cookie;
        if (!cookie.TakeFromArray(work))
            continue;
        if (now < cookie.mExpiry)
            FindOrAdd(cookie.mPath.c_str())->mValue.AddIfAbsent(cookie);
    }
}

OSErr WriteCookieFile(CFPropertyListRef inList, const std::string& inPath)
{
    std::vector<char> bytes;
    if (!inList || !WritePropertyListBytes(inList, kCFPropertyListXMLFormat_v1_0, bytes))
        return paramErr;
    if (const OSErr err = WriteFileAtomically(inPath, bytes.data(), bytes.size(), 0600))
        return err;
    // A file that was there keeps its mode through the atomic write; cookies hold
    // logins, so only the owner may read them.
    if (::chmod(inPath.c_str(), 0600) != 0)
        return ioErr;
    return noErr;
}

OSErr WriteCookieFile(CFPropertyListRef inList, const FSRef& inFile)
{
    return WriteCookieFile(inList, inFile.mPath);
}

CFPropertyListRef ReadCookieFile(const std::string& inPath)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (inPath.empty() || ReadWholeFile(inPath, bytes, count) != noErr)
        return nullptr;
    return CreatePropertyListFromBytes(bytes.get(), std::size_t(count), kCFPropertyListImmutable);
}

CFPropertyListRef ReadCookieFile(const FSRef& inFile)
{
    return ReadCookieFile(inFile.mPath);
}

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
