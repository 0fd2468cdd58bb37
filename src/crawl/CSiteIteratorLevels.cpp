// The crawl's level loop and its site filter: the start URL, then each level of
// the links found on the level before it, breadth first.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CrawlOutputText.h"

#include <string>

namespace
{
std::string DomainOf(const CURL& inURL)
{
    CURLString domain;
    inURL.GetDomain(domain);
    // A host of one label has no domain of its own: the host stands for it.
    return domain.IsEmpty() ? std::string(inURL.mHost.View()) : std::string(domain.View());
}
} // namespace

bool CSiteIterator::DomainDiffers(const CURL& inURL) const
{
    return DomainOf(inURL) != DomainOf(mStartURL);
}

bool CSiteIterator::IsStartHost(const CURL& inURL) const
{
    return inURL.mHost.View() == mStartHost;
}

bool CSiteIterator::IsOnSite(CURL& ioURL)
{
    mHostsSeen.AddIfAbsent(ioURL.mHost.c_str());
    return WouldBeOnSite(ioURL);
}

bool CSiteIterator::WouldBeOnSite(CURL& ioURL) const
{
    if (mOnePage)
        return true;
    const CConfiguration& configuration = *mConfiguration;
    if (!configuration.grabOffsiteURLs)
    {
        if (!configuration.allowSecondaryDomains)
            return IsStartHost(ioURL);
        return DomainOf(ioURL) == mStartDomain;
    }
    if (!DomainDiffers(ioURL) || mOffsiteHosts.IsEmpty())
        return true;
    // The record keeps its host in lower case, as the list holds the hosts.
    ioURL.mHost.ToLower();
    return mOffsiteHosts.Contains(ioURL.mHost.View());
}

void CSiteIterator::CrawlLevels(CURL& ioStartURL)
{
    // A stop asked for during the set-up (the start URL's HEAD) ends the crawl
    // before its first URL; otherwise the flag and the event start clear together,
    // so no stale signal cuts a later pause or retry wait short.
    if (!mStopRequested)
    {
        mStoppedOnError = false;
        mStopEvent.Reset();
    }
    const bool classic = IsClassicGrabber();
    if (!classic)
    {
        mWindow->SetLevelProgress(0, 0);
        mWindow->ShowLevelProgress();
    }

    ClaimPlace(ioStartURL, "");
    mJob.mURL = &ioStartURL;
    const SInt64 errorsBefore = mErrorCount;
    if (!mStopRequested)
        ProcessURL(ioStartURL, 0, 0);
    mJob.mURL = nullptr;
    // A start URL that could not be fetched or saved leaves nothing to crawl from.
    if (mErrorCount > errorsBefore)
        mStartFailure = mLastFailure;
    // The pages of a frame set are one level further down.
    if (mOnePage && ioStartURL.DataContains("<frameset"))
        mConfiguration->linkDepth = 3;

    mLevelURLs.TakeFrom(mNextLevelURLs);
    while (!mLevelURLs.IsEmpty() && !mStopRequested && mLevel < mConfiguration->linkDepth)
    {
        mNextLevelURLs.Clear();
        mLevelIndex = 1;
        mLevelCount = mLevelURLs.Count();
        // Each grab of the level may plan the fetches of the URLs after it.
        mInLevelLoop = true;
        mAheadNext = 1;
        if (!classic)
        {
            mWindow->SetProgressRange(0, mLevelCount);
            mWindow->SetLevelProgress(mLevel, 0);
        }
        for (const CLevelQueue::Entry& record : mLevelURLs)
        {
            if (mStopRequested)
                break;
            CURL url;
            url.Assign(record.mURL.c_str());
            mJob.mURL = &url;
            if (classic)
            {
                mWindow->Log(URLLogLine(record.mURL).c_str());
                UpdateProgress();
            }
            const std::string_view parent = mLevelURLs.ParentOf(record);
            url.mParentURL.AssignBytes(parent.data(), parent.size());
            if (IsOnSite(url))
            {
                ShowStep("Grab filter");
                CCrawlRecord candidate(url);
                if (!mSiteTree.IsGrabbed(url.mPathComponents, candidate))
                {
                    ProcessURL(url, mLevel, mLevelIndex);
                    PauseBetweenURLs(mConfiguration->pauseSeconds);
                }
                else if (classic)
                    mWindow->Log(("\r" + record.mURL + " already grabbed.\r").c_str());
            }
            else if (mConfiguration->misc.offsiteLinks)
            {
                ShowStep("Updating offsite URLs");
                mOffsiteURLs.AddIfAbsent(url.mURLText.c_str());
            }
            mJob.mURL = nullptr;
            ++mLevelIndex;
            // The URLs of the level done so far: never more than the level holds.
            if (!classic)
                mWindow->SetLevelProgress(mLevel, mLevelIndex - 1);
        }
        // A stop leaves fetches planned: none is made, the one in flight is cancelled.
        mInLevelLoop = false;
        if (mFetchAhead)
            mFetchAhead->Drop();
        ++mLevel;
        mLevelURLs.TakeFrom(mNextLevelURLs);
    }
}
