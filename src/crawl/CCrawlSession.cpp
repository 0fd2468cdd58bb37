/*
 * Splits URLs into the parts that fetches compare, and keeps the crawl's cookies in a file named
 * from its start host. SetStartURL and TakeSettings have to run before LoadCookies and
 * SaveCookies: the first gives the host for the file path, the second the switch without which
 * both return at once.
 */
#include "CCrawlSession.h"

#include "CConfiguration.h"
#include "TextConversions.h"
#include "URLSyntax.h"

bool SplitFetchURL(std::string_view inURL, FetchURLParts& outParts)
{
    const URLSplit split = SplitURL(inURL);
    if (!split.mHasScheme || !split.mHasAuthority)
        return false;
    std::string scheme;
    for (char c : split.mScheme)
        scheme.push_back(AsciiToLower(c));
    const std::string_view host = HostOfAuthority(split.mAuthority);
    outParts.mHost.assign(host);
    outParts.mSecure = scheme == "https";

    // The port is what follows the host's last ':' (an IPv6 address is in brackets).
    std::string_view name = host;
    std::string_view port;
    // Only a colon after the ']' starts a port. In "[::1]:8080" the bracket is at 4 and the last
    // colon at 5, so the port is "8080"; in "[::1]" the last colon is at 2, inside the address,
    // and there is no port.
    const std::size_t close = host.rfind(']');
    const std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close))
    {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
    }
    outParts.mOrigin = scheme + "://";
    for (char c : name)
        outParts.mOrigin.push_back(AsciiToLower(c));
    outParts.mOrigin.push_back(':');
    if (!port.empty())
        outParts.mOrigin.append(port);
    else
        outParts.mOrigin.append(scheme == "https" ? "443" : scheme == "ftp" ? "21" : "80");

    const std::size_t lastSlash = split.mPath.rfind('/');
    outParts.mCookiePath = lastSlash == std::string_view::npos || lastSlash == 0
                               ? std::string("/")
                               : std::string(split.mPath.substr(0, lastSlash));
    if (outParts.mCookiePath.front() != '/')
        outParts.mCookiePath.insert(0, 1, '/');
    return true;
}

void CCrawlSession::SetStartURL(const char* inURLText)
{
    FetchURLParts parts;
    if (SplitFetchURL(inURLText ? inURLText : "", parts))
    {
        mStartOrigin = parts.mOrigin;
        mStartHost = parts.mHost;
    }
    else
    {
        // Clearing both drops the origin of an earlier start URL; with it empty, IsStartOrigin
        // refuses every URL.
        mStartOrigin.clear();
        mStartHost.clear();
    }
}

bool CCrawlSession::IsStartOrigin(std::string_view inURL) const
{
    FetchURLParts parts;
    return !mStartOrigin.empty() && SplitFetchURL(inURL, parts) && parts.mOrigin == mStartOrigin;
}

void CCrawlSession::TakeSettings(const CConfiguration& inConfiguration)
{
    mUseCookies = inConfiguration.useCookies;
    mSiteUser = inConfiguration.siteLogin.siteUsername;
    mSitePassword = inConfiguration.siteLogin.sitePassword;
}

void CCrawlSession::LoadCookies(const char* inLogFolder)
{
    if (!mUseCookies)
        return;
    CFRef<CFPropertyListRef> list(ReadCookieFile(CookieFilePath(inLogFolder, mStartHost.c_str())));
    // The file may hold a property list of another type, so the type is checked before the cast to
    // an array.
    if (list && CFGetTypeID(list.Get()) == CFArrayGetTypeID())
        mCookies.LoadArray(static_cast<CFArrayRef>(list.Get()));
}

OSErr CCrawlSession::SaveCookies(const char* inLogFolder) const
{
    if (!mUseCookies)
        return noErr;
    CFRef<CFMutableArrayRef> list(mCookies.ToArray());
    return WriteCookieFile(list.Get(), CookieFilePath(inLogFolder, mStartHost.c_str()));
}
