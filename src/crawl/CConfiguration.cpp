/*
 * Builds the default crawl configuration, compares two configurations section by section, and
 * converts the offsite hosts between the record's vector and a string list. The constructor takes
 * folder, user agent and date checking from the program's settings, then seeds the crawl filters.
 * The host count is stored beside the vector and must equal its size, because comparing and
 * listing both index the vector by that count.
 */
#include "CConfiguration.h"

#include "CAppGlobals.h"
#include "ListEquality.h"
#include "Preferences.h"
#include "SupportFolders.h"

CConfiguration::CConfiguration() : indexFilename("Index.html"), extension(".html")
{
    checkFileModificationDates = GetCheckFileModificationDates();
    // Without a settings object (tools and tests) the folder has nowhere to be kept.
    if (gAppGlobals && FindOrCreateGrabbedFilesFolder() == noErr)
    {
        localPath = gAppGlobals->mGrabbedFilesPath;
        // Logs go to the download folder by default.
        misc.logFolder = gAppGlobals->mGrabbedFilesPath;
    }
    if (gAppGlobals)
        misc.userAgent = gAppGlobals->mUserAgent;
    delimiterList.MakeDefault();

    // Pages worth crawling for links: text, but never the big binary formats that
    // servers like to label as text, and always style sheets, scripts and feeds.
    crawlFilters.mimeContains.Append("text");
    // Both spellings are listed as separate type codes, which differ as numbers.
    crawlFilters.fileTypes.Append(FOUR_CHAR_CODE("text"));
    crawlFilters.fileTypes.Append(FOUR_CHAR_CODE("TEXT"));
    for (const char* suffix : {".psd", ".dmg", ".swf", ".flv", ".wmv"})
        crawlFilters.suffixIsNot.Append(suffix);
    for (const char* suffix : {".css", ".js", ".rss", ".xml"})
        crawlFilters.suffixIs.Append(suffix);
    // Built last, once the crawl lists above are complete. The grab and save sets get no entries
    // of their own here.
    grabFilters.BuildPredicates();
    crawlFilters.BuildPredicates();
    saveFilters.BuildPredicates();
}

CConfiguration::~CConfiguration() = default;

bool CConfiguration::Equals(const CConfiguration& inOther) const
{
    // The general section goes first; the chain stops at the first section that differs.
    return GeneralEquals(inOther) && delimiterList.Equals(inOther.delimiterList) &&
           siteLogin.Equals(inOther.siteLogin) && form.Equals(inOther.form) &&
           grabFilters.Equals(inOther.grabFilters) && crawlFilters.Equals(inOther.crawlFilters) &&
           saveFilters.Equals(inOther.saveFilters) && misc.Equals(inOther.misc);
}

// Compares the general fields one by one, so a new general field must be added here as well, or a
// change to it goes unnoticed by Equals. The password counts as a difference too, although it is
// never written to the file.
bool CConfiguration::GeneralEquals(const CConfiguration& inOther) const
{
    // Equal counts are needed before the loop, which indexes both vectors with one counter. Hosts
    // are compared by position: the same names in another order are unequal.
    if (offsiteHostCount != inOther.offsiteHostCount)
        return false;
    for (SInt32 i = 0; i < offsiteHostCount; ++i)
        if (!(offsiteHosts[i] == inOther.offsiteHosts[i]))
            return false;
    return directoryDepth == inOther.directoryDepth && linkDepth == inOther.linkDepth &&
           saveAction == inOther.saveAction && useRobotsTxt == inOther.useRobotsTxt &&
           allowSecondaryDomains == inOther.allowSecondaryDomains &&
           removeJavaScript == inOther.removeJavaScript && useCookies == inOther.useCookies &&
           checkFileModificationDates == inOther.checkFileModificationDates &&
           useServerContentType == inOther.useServerContentType &&
           ignoreDynamicURLs == inOther.ignoreDynamicURLs && grabOffsiteURLs == inOther.grabOffsiteURLs &&
           remapURLs == inOther.remapURLs && remapAllPHP == inOther.remapAllPHP &&
           relinkURLs == inOther.relinkURLs && checkForRedirection == inOther.checkForRedirection &&
           remapSecondaryDomains == inOther.remapSecondaryDomains &&
           crawlSecondaryDomains == inOther.crawlSecondaryDomains &&
           setExtensionFromContentType == inOther.setExtensionFromContentType &&
           alwaysUseExtension == inOther.alwaysUseExtension && pauseSeconds == inOther.pauseSeconds &&
           yieldQuantum == inOther.yieldQuantum && timeout == inOther.timeout &&
           indexFilename == inOther.indexFilename && extension == inOther.extension &&
           localPath == inOther.localPath && host == inOther.host && remotePath == inOther.remotePath &&
           name == inOther.name && password == inOther.password;
}

void CConfiguration::GetOffsiteHosts(CFixedStringList& outHosts) const
{
    // What the list held before is dropped, so the result holds just this record's hosts.
    outHosts.Clear();
    for (SInt32 i = 0; i < offsiteHostCount; ++i)
        outHosts.Append(offsiteHosts[i]);
}

void CConfiguration::SetOffsiteHosts(const CFixedStringList& inHosts)
{
    offsiteHosts.clear();
    for (const CFixedString256& host : inHosts)
        offsiteHosts.push_back(host);
    // Set along with the vector; code that fills offsiteHosts directly must do the same.
    offsiteHostCount = SInt32(offsiteHosts.size());
}
