// The crawl driver: the window's modes applied to the configuration, the
// cookies and site links of an earlier crawl, the level loop and the summary.

#include "CSiteIterator.h"

#include "AttributeWriter.h"
#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CCookieJar.h"
#include "CCrawlWindow.h"
#include "CThread.h"
#include "CoreFoundation.h"
#include "DateTime.h"
#include "Preferences.h"

#include <string>

namespace
{
// inFolder, one "/", the start host with ':' as '-', then the suffix.
std::string HostFilePath(const char* inFolder, const std::string& inHost, const char* inSuffix)
{
    // With "/logs", "example.com:8080" and ".sitelinks.plist" the result is
    // "/logs/example.com-8080.sitelinks.plist". A null or empty folder still gets its "/", so the
    // path then starts at the root.
    std::string path(inFolder ? inFolder : "");
    if (path.empty() || path.back() != '/')
        path += '/';
    for (char c : inHost)
        path += c == ':' ? '-' : c;
    return path + inSuffix;
}

// Removes the mail timer when the crawl leaves, also by a stop exception.
struct MailTimerGuard
{
    CSiteIterator& mCrawl;
    ~MailTimerGuard() { mCrawl.StopMailTimer(); }
};
} // namespace

// The modes write into the crawl's own configuration, not a copy, because the other methods read
// it through mConfiguration. The order matters: modes first, then the session's settings, then the
// earlier crawl's cookies and links, and only then the level loop.
void CSiteIterator::Crawl()
{
    CConfiguration& configuration = *mConfiguration;
    const bool classic = IsClassicGrabber();
    if (gAppGlobals)
        gAppGlobals->ReloadMailSettings();
    StartMailTimer();
    MailTimerGuard timerGuard{*this};

    // The loop variable is a copy, so lowering its case leaves the configured list as it was
    // written.
    if (configuration.grabOffsiteURLs)
        for (CFixedString256 host : configuration.offsiteHosts)
            mOffsiteHosts.AddIfAbsent(host.ToLower().View());
    if (GetGenerateSitemap())
        configuration.misc.generateSiteMap = true;
    if (mOnePage)
    {
        configuration.allowSecondaryDomains = true;
        configuration.remapSecondaryDomains = true;
        configuration.linkDepth = 2;
        configuration.remapURLs = configuration.remapAllPHP = true;
        configuration.relinkURLs = configuration.checkForRedirection = true;
    }
    // This block runs after the one-page block, so where both modes are set its values win, as
    // with remapSecondaryDomains.
    if (mMedia)
    {
        configuration.grabOffsiteURLs = true;
        configuration.allowSecondaryDomains = true;
        configuration.remapSecondaryDomains = false;
        configuration.checkForRedirection = true;
        configuration.setExtensionFromContentType = true;
        // The date check also makes CanFetchAhead refuse, so a media crawl plans no fetches ahead.
        configuration.checkFileModificationDates = true;
        const bool rewrite = GetMediaGrabberRelinkAndRemap();
        configuration.relinkURLs = configuration.remapURLs = configuration.remapAllPHP = rewrite;
        // Levels 1 and 2 become a link depth one higher, so 2 gives 3. Any value outside 1 to 3
        // keeps the depth set before.
        switch (mRequest.mMediaLevels)
        {
        case 1:
            configuration.linkDepth = 2;
            break;
        case 2:
            configuration.linkDepth = 3;
            break;
        case 3:
            configuration.linkDepth = 99;
            break;
        default:
            break;
        }
    }

    mUnauthorizedCount = mTotalSeconds = mFilesGrabbed = mErrorCount = mBytesGrabbed = 0;
    mLevel = 1;
    // Positions within a level count from 1; PlanFor subtracts 1 to reach the entry.
    mLevelIndex = mLevelCount = 1;
    mStartTime = CurrentMacTime();
    if (classic)
        mWindow->Log(("Crawling: " + std::string(mStartURL.mURLText.View())).c_str());

    // Must be set before LoadSiteLinks, which builds its file name from this host.
    mStartHost.assign(mStartURL.mHost.View());
    if (configuration.allowSecondaryDomains)
    {
        CURLString domain;
        mStartURL.GetDomain(domain);
        // A host that yields no domain stands as its own domain.
        mStartDomain = domain.IsEmpty() ? mStartHost : std::string(domain.View());
    }
    else
        mStartDomain = mStartHost;
    // The session follows the configuration as the modes left it.
    mSession.TakeSettings(configuration);
    if (configuration.useCookies)
        LoadCookies(configuration.misc.logFolder.c_str());
    if (GetSaveAndRestoreSiteLinks())
        LoadSiteLinks(configuration.misc.logFolder.c_str());

    {
        // Saved files' attributes are written beside the crawl, every one of them
        // before the crawl goes on to report its end.
        mirror::CScopedAttributeWriter attributes;
        CrawlLevels(mStartURL);
    }

    // Stopped before the completion mail rather than left to the guard, which acts only on return.
    // On this path StopMailTimer therefore runs twice.
    StopMailTimer();
    SendCompletionMail();
    if (classic)
    {
        if (!mStopRequested)
            ClearProgress();
        mWindow->Log("Done");
        // Taken after the attribute writer's scope and the completion mail, so their time counts
        // too. Outside the classic grabber the total stays 0.
        mTotalSeconds = CurrentMacTime() - mStartTime;
        const std::string summary = "Total files grabbed: " + std::to_string(mFilesGrabbed) +
                                    "\rTotal errors: " + std::to_string(mErrorCount) +
                                    "\rTotal bytes grabbed: " + std::to_string(mBytesGrabbed) +
                                    "\rTotal time: " + std::to_string(mTotalSeconds) + "\r";
        mWindow->Log(summary.c_str());
        // The same setting decides whether ReportFetchFailure collects failed URLs and their
        // parents, so switching it on late would lose the earlier ones.
        if (configuration.misc.errorLinks)
            WriteErrorsFile(configuration.misc.logFolder.c_str());
        if (configuration.misc.offsiteLinks)
            WriteOffsiteFile(configuration.misc.logFolder.c_str());
        mWindow->StopBusyIndicator();
        mWindow->SetCaption(FOUR_CHAR_CODE("TASK"), " ");
    }
    else
        mWindow->HideActivityCaptions();
}

void CSiteIterator::LoadCookies(const char* inLogFolder)
{
    ShowStep("Loading cookies from last session");
    // The file of the start host, when there is one; a damaged one adds nothing.
    mSession.LoadCookies(inLogFolder);
}

void CSiteIterator::LoadSiteLinks(const char* inLogFolder)
{
    const bool classic = IsClassicGrabber();
    if (classic)
        ShowStep("Loading site links");
    else
        mWindow->SetActivity("Loading site links from last session");
    const std::string path = HostFilePath(inLogFolder, mStartHost, ".sitelinks.plist");
    // Made before the file is read: even without a usable file the list exists, and GrabURL adds
    // URLs only when it does.
    mSiteLinks.emplace();
    // Read as the cookie file is: a regular file only, never through a link.
    {
        CFPropertyListRef list = ReadCookieFile(path);
        // The cast below relies on this test, since a property list may have another type at its
        // top. Such a list adds nothing but is still released.
        if (list && CFGetTypeID(list) == CFArrayGetTypeID())
        {
            for (CFTypeRef value : static_cast<CFArrayRef>(list)->Values())
                if (value && CFGetTypeID(value) == CFStringGetTypeID())
                    mSiteLinks->push_back(static_cast<CFStringRef>(value)->UTF8());
        }
        if (list)
            CFRelease(list);
    }
    if (classic)
        ShowStep("Restoring site map");
    else
        mWindow->SetActivity("Loading site map from last session");
    for (const std::string& text : *mSiteLinks)
    {
        CURL url(text.c_str());
        if (url.mURLText.IsEmpty())
            continue;
        // The same pair of path components and record is what PlanFor and FollowRedirect look up,
        // so a restored URL counts as grabbed and is neither planned ahead nor followed as a
        // redirect target.
        mSiteTree.AddGrabbed(url.mPathComponents, CCrawlRecord(url));
    }
}
