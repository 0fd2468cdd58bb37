#pragma once
// What one crawl shares with every fetch it makes: its cookie jar and whether
// cookies are on, the site login of its configuration, the origin (scheme, host
// and port) of its start URL, and the connections kept open between fetches.
//
// Logins go only to the start URL's origin: a fetch that belongs to a crawl
// sends a user name and password (the site login or a realm's) only to that
// origin, never to another host, port or scheme the crawl reaches.
//
// The crawl object owns its session; a fetch finds it through its observer
// (CFetchObserver::GetCrawlSession). The crawl thread changes the session only
// between fetches. The connection share outlives every fetch of the crawl.

#include "CCookieJar.h"
#include "CCurlShare.h"
#include "CFixedString.h"

#include <string>
#include <string_view>

class CConfiguration;

// The parts of a URL a fetch decides by.
struct FetchURLParts
{
    std::string mOrigin;     // "scheme://host:port", lower case, with the scheme's default port
    std::string mHost;       // host and ":port" as written, without any "user:password@"
    std::string mCookiePath; // "/" and the folder path: "/a/b" for "/a/b/c.html", "/" at the root
    bool mSecure = false;    // https
};
// False when the text has no scheme and "//" host part.
bool SplitFetchURL(std::string_view inURL, FetchURLParts& outParts);

class CCrawlSession
{
public:
    CCrawlSession() = default;
    CCrawlSession(const CCrawlSession&) = delete;
    CCrawlSession& operator=(const CCrawlSession&) = delete;

    // The crawl's start URL; its origin is where logins go.
    void SetStartURL(const char* inURLText);
    const std::string& GetStartOrigin() const { return mStartOrigin; }
    // Host and port of the start URL, as written (without any user name and password).
    const std::string& GetStartHost() const { return mStartHost; }
    // True when the URL has the start URL's scheme, host and port.
    bool IsStartOrigin(std::string_view inURL) const;

    // The configuration's cookie switch and site login, taken when the crawl starts.
    void TakeSettings(const CConfiguration& inConfiguration);

    // The cookie file of the crawl in inLogFolder (see CookieFilePath), when
    // cookies are on: loading adds the file's live cookies to the jar (nothing when
    // it is missing or damaged); saving writes the jar (noErr when cookies are off).
    void LoadCookies(const char* inLogFolder);
    OSErr SaveCookies(const char* inLogFolder) const;

    // The connections kept open for the crawl thread's own requests, and those of
    // the fetches made ahead of it. libcurl lets one transfer at a time use a
    // share's connections: with one share for both, every request the crawl made
    // while a fetch ahead ran (a probe of a link's type) opened and closed a
    // connection of its own.
    CCurlShare& Connections() { return mConnections; }
    CCurlShare& AheadConnections() { return mAheadConnections; }

    bool mUseCookies = false;
    // The largest body a fetch of the crawl takes (0: no limit): a body that
    // passes it is cut off and the fetch fails. The crawl sets it for each URL
    // from the grab filter's size bound.
    SInt64 mMaxBodyBytes = 0;
    CCookieJar mCookies;
    CFixedString256 mSiteUser;
    CFixedString256 mSitePassword;

private:
    std::string mStartOrigin;
    std::string mStartHost;
    CCurlShare mConnections;
    CCurlShare mAheadConnections;
};
