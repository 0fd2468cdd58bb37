// Queueing the links found on a page for the next level.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "ThreadManager.h"

#include <string>

void CSiteIterator::ExtractLinks(const CURL& inPage, const CCrawlRecordList& inFoundLinks)
{
    ShowStep("Examining extracted URLs");
    const CConfiguration& configuration = *mConfiguration;
    const SInt64 count = inFoundLinks.Count();
    const SInt32 quantum = configuration.yieldQuantum > 0 ? configuration.yieldQuantum : 1;
    SInt64 index = 0;
    for (const CCrawlRecord& record : inFoundLinks)
    {
        ++index;
        if (mStopRequested)
            break;
        if (index % quantum == 0)
            YieldToAnyThread();
        if (index % 50 == 0)
            ShowStep(("Examining extracted URLs (" + std::to_string(index) + " of " + std::to_string(count) + ")")
                         .c_str());
        CURL url(record.mURL.c_str());
        if (IsJavaScriptURL(url))
            continue;
        if (!IsOnSite(url))
        {
            if (configuration.misc.offsiteLinks)
            {
                ShowStep("Updating offsite URLs");
                mOffsiteURLs.AddIfAbsent(std::string_view(url.mURLText.c_str(), url.mURLText.Length()));
            }
            continue;
        }
        if (configuration.relinkURLs)
            AddRelinkTarget(inPage, url, record);
        // One record per URL: repeated links of the page, and links met on earlier
        // pages of the level, fall away here.
        if (!mSiteTree.IsGrabbed(url.mPathComponents, record))
            mNextLevelURLs.AddIfAbsent(record);
    }
}
