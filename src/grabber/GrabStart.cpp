/*
 * Turns what the user typed into a checked start URL and prepares the folder and log path around
 * it. FollowRedirections repeats ProbeRedirect, which sends a HEAD and then a GET and rewrites the
 * URL in place, so each probe starts from the target of the one before. A META refresh in the page
 * takes precedence over a Location header. The functions keep no state between calls; the shared
 * input is gAppGlobals, read for the fallback agent and the redirect preference.
 */
#include "GrabStart.h"

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CURL.h"
#include "ConfigurationFiles.h"
#include "DesktopOpen.h"
#include "HTTPFetch.h"
#include "MirrorPath.h"
#include "ThreadManager.h"
#include "URLResolve.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include <sys/stat.h>

namespace grab_start
{
namespace
{
bool HasFetchScheme(std::string_view inURL)
{
    return BeginsWithNoCase(inURL, "http://") || BeginsWithNoCase(inURL, "https://") ||
           BeginsWithNoCase(inURL, "ftp://");
}

// "scheme://host[:port]" of a URL, in lower case; empty when it has none.
std::string OriginOf(std::string_view inURL)
{
    const std::size_t scheme = inURL.find("://");
    if (scheme == std::string_view::npos)
        return {};
    // The search starts behind "://" so that its slashes do not end the origin. Cutting here first
    // also keeps an '@' in a path or query from being taken for a login.
    std::size_t end = inURL.find_first_of("/?#", scheme + 3);
    if (end == std::string_view::npos)
        end = inURL.size();
    std::string origin(inURL.substr(0, end));
    // A login in the URL is not part of its origin.
    if (const std::size_t at = origin.rfind('@'); at != std::string::npos && at > scheme)
        origin.erase(scheme + 3, at - scheme - 2);
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return origin;
}

// A request of the probe: the configuration's agent and time-out, the site login
// only for the origin the user asked for, redirects followed only when the
// preference asks the fetcher to.
HTTPFetchRequest ProbeRequest(const CConfiguration& inConfiguration, const std::string& inURL,
                              const char* inMethod, std::string_view inLoginOrigin)
{
    HTTPFetchRequest request;
    request.mURL = inURL;
    request.mMethod = inMethod;
    // The configuration's own agent wins; the application's fills in only when that one is empty.
    request.mUserAgent = inConfiguration.misc.userAgent.c_str();
    if (request.mUserAgent.empty() && gAppGlobals)
        request.mUserAgent = gAppGlobals->mUserAgent.c_str();
    // Scheme, host and port are compared as written, so a redirect from http to https on the same
    // host already counts as another origin and gets no login.
    if (!inLoginOrigin.empty() && OriginOf(inURL) == OriginOf(inLoginOrigin))
    {
        request.mUser = inConfiguration.siteLogin.siteUsername.c_str();
        request.mPassword = inConfiguration.siteLogin.sitePassword.c_str();
    }
    request.mFollowRedirects = gAppGlobals && gAppGlobals->mAutoRedirect;
    // Widened to 64 bits before the multiplication, so a large setting cannot overflow. Zero or a
    // negative value counts as 1 and gives 1000 ms.
    const std::int64_t timeout = std::int64_t(std::max<SInt32>(inConfiguration.timeout, 1)) * 1000;
    request.mConnectTimeoutMs = timeout;
    request.mTotalTimeoutMs = timeout;
    request.mMaxBytes = kMaxProbeBytes;
    return request;
}

HTTPFetchResult FetchWithoutToken(const HTTPFetchRequest& inRequest)
{
    HTTPFetchResult result;
    // The lambda writes into this frame's result by reference, so this relies on the fetch having
    // ended when RunWithoutToken returns.
    RunWithoutToken([&] { result = FetchHTTP(inRequest); });
    return result;
}

bool IsRedirectOrPage(long inStatus)
{
    // 200 belongs here because a META refresh arrives in an ordinary page; a status such as 404
    // ends the probing.
    return inStatus == 301 || inStatus == 302 || inStatus == 200;
}

// The Location without the bytes that are neither letters, digits nor
// punctuation (spaces, controls, bytes above 127), as the crawl reads it.
std::string GraphicOnly(std::string_view inText)
{
    std::string graphic;
    for (const unsigned char c : inText)
        if (c > 32 && c < 127)
            graphic += char(c);
    return graphic;
}
} // namespace

void LoadWindowConfiguration(CConfiguration& outConfiguration, const char* inName)
{
    // Reset first, so a record used before keeps none of its old settings when no file is loaded.
    outConfiguration.Assign(CConfiguration());
    if (inName && *inName && !IsDefaultConfigurationName(inName))
        (void)LoadNamedConfiguration(outConfiguration, inName);
}

bool EnsureDownloadFolder(const CConfiguration& inConfiguration)
{
    // Paths of the configuration are the disk's bytes, as the crawl's saver uses them.
    std::string path(inConfiguration.localPath.View());
    // Trailing slashes would leave an empty last component: "/a/b//" becomes "/a/b", while a lone
    // "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path.front() != '/')
        return false;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Only the last component is made: its parent must be there already.
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // EEXIST means something appeared at the path after the first stat; that is accepted as long
    // as it is a folder.
    return ::mkdir(path.c_str(), 0777) == 0 ||
           (errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

std::string StartURLText(const CConfiguration& inConfiguration, std::string_view inTyped)
{
    const CFormSettings& form = inConfiguration.form;
    if (!form.formActionURL.IsEmpty() && !form.inputItemList.IsEmpty())
        return std::string(form.formActionURL.View());
    if (HasFetchScheme(inTyped))
        return std::string(inTyped);
    return "http://" + std::string(inTyped);
}

std::string FindMetaRefresh(std::string_view inPage, std::string_view inPageURL)
{
    std::size_t marker = FindNoCaseIn(inPage, "<META HTTP-EQUIV=REFRESH");
    if (marker == std::string_view::npos)
        marker = FindNoCaseIn(inPage, "<META HTTP-EQUIV=\"REFRESH\"");
    if (marker == std::string_view::npos)
        return {};
    // The tag's end bounds the searches below, so a "URL=" or a quote further down the page is not
    // picked up. A tag that is never closed runs to the end of the text.
    std::size_t tagEnd = inPage.find('>', marker);
    if (tagEnd == std::string_view::npos)
        tagEnd = inPage.size();
    const std::string_view tag = inPage.substr(marker, tagEnd - marker);
    const std::size_t url = FindNoCaseIn(tag, "URL=");
    if (url == std::string_view::npos)
        return {};
    // In content="5;URL=next.html" this is the quote that closes the content attribute, and the 9
    // characters between "URL=" and it are the target. A quote directly after "URL=" gives an
    // empty target, which is refused.
    const std::size_t quote = tag.find('"', url + 4);
    if (quote == std::string_view::npos)
        return {};
    const std::string_view written = tag.substr(url + 4, quote - url - 4);
    if (written.empty())
        return {};
    // A relative target is resolved against the page, which the browser would do.
    std::string target = ResolveRelativeURL(inPageURL, written);
    // A page that refreshes itself is no redirection; following it would spend the remaining
    // probes on the same URL.
    if (!HasFetchScheme(target) || target == inPageURL)
        return {};
    return target;
}

bool ProbeRedirect(const CConfiguration& inConfiguration, std::string& ioURL, std::string_view inLoginOrigin)
{
    CURL record(ioURL.c_str());
    if (record.mURLText.IsEmpty() || record.mHost.IsEmpty())
        return false;
    // The record's text, not ioURL, is what gets fetched, resolved against and compared with the
    // target.
    const std::string url(record.mURLText.View());
    // The HEAD acts as a filter: when it fails or has another status, no page body is requested
    // and ioURL stays unchanged.
    const HTTPFetchResult head = FetchWithoutToken(ProbeRequest(inConfiguration, url, "HEAD", inLoginOrigin));
    if (!head.Succeeded() || !IsRedirectOrPage(head.mStatusCode))
        return false;

    // Kept in case the GET fails. A GET that succeeds replaces it below, even with an empty value
    // when its answer has no Location.
    std::string location = head.FindHeader("location") ? *head.FindHeader("location") : "";
    const HTTPFetchResult page = FetchWithoutToken(ProbeRequest(inConfiguration, url, "GET", inLoginOrigin));
    if (page.Succeeded())
    {
        std::string target = FindMetaRefresh(page.mBody, url);
        if (!target.empty())
        {
            ioURL = std::move(target);
            return true;
        }
        location = page.FindHeader("location") ? *page.FindHeader("location") : "";
    }
    location = GraphicOnly(location);
    if (location.empty())
        return false;
    std::string target = ResolveRelativeURL(url, location);
    // A target with another scheme, or the same URL again, ends the chain here.
    if (!HasFetchScheme(target) || target == url)
        return false;
    ioURL = std::move(target);
    return true;
}

int FollowRedirections(const CConfiguration& inConfiguration, std::string& ioURL)
{
    // Copied before the first probe changes ioURL, so the site login stays tied to the origin
    // first asked for through the whole chain.
    const std::string asked = ioURL;
    int followed = 0;
    // The count is tested before the probe, so the limit sends no extra request. Two pages that
    // redirect to each other stop after 11 steps, with ioURL left at the second page.
    for (int probe = 0; probe < kMaxProbes && ProbeRedirect(inConfiguration, ioURL, asked); ++probe)
        ++followed;
    return followed;
}

std::string GrabLogPath(const CConfiguration& inConfiguration, const CURL& inStartURL, const char* inSuffix)
{
    std::string path(inConfiguration.misc.logFolder.View());
    if (path.empty() || path.back() != '/')
        path += '/';
    path += inStartURL.mHost.View();
    path += inSuffix;
    return path;
}

std::string SiteDownloadFolder(std::string_view inURL, const char* inConfigurationName)
{
    CConfiguration configuration;
    LoadWindowConfiguration(configuration, inConfigurationName);
    std::string folder(configuration.localPath.View());
    if (inURL.empty())
        return folder;
    const std::string text = HasFetchScheme(inURL) ? std::string(inURL) : "http://" + std::string(inURL);
    CURL url(text.c_str());
    // Without a host there is no site folder to name, so the result is the download folder, as for
    // an empty URL.
    if (url.mHost.IsEmpty())
        return folder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + mirror::FolderDiskPath(mirror::FolderNames(url, true));
}

void OpenDownloadDirectory(std::string_view inURL, const char* inConfigurationName)
{
    const std::string folder = SiteDownloadFolder(inURL, inConfigurationName);
    struct stat info;
    // The folder exists only once something has been saved there, so it is checked before the
    // desktop is asked.
    if (!folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        (void)OpenFileWithDesktop(folder);
}
} // namespace grab_start
