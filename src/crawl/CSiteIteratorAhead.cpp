// Fetching a level's next URLs while the crawl processes the one before them:
// which URLs are planned (those whose turn would fetch them, as their turn would),
// and the turn that takes a fetch made ahead only when its request is the one the
// crawl would make now.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CHTTPFetcher.h"
#include "Preferences.h"

#include <algorithm>

bool CSiteIterator::CanFetchAhead() const
{
    // A pause between URLs spaces the requests out; the date check asks HEAD
    // first; a local disk file or a filter script decides at the turn itself.
    const CConfiguration& configuration = *mConfiguration;
    return mFetchAheadAllowed && mInLevelLoop && !mStopRequested && !IsClassicGrabber() &&
           configuration.pauseSeconds <= 0 && !configuration.checkFileModificationDates &&
           configuration.grabFilters.pathToScript.IsEmpty() && !GetUseURLDiskFile() && IsNetworkReachable();
}

bool CSiteIterator::PlanFor(SInt64 inIndex, CFetchAhead::Plan& outPlan)
{
    // The URL as the level loop builds it for its turn, then the tests of its turn
    // that keep it from being fetched (the site filter, the site tree, GrabURL's).
    const CLevelQueue::Entry& record = *(mLevelURLs.begin() + (inIndex - 1));
    CURL url;
    url.Assign(record.mURL.c_str());
    const std::string_view parent = mLevelURLs.ParentOf(record);
    url.mParentURL.AssignBytes(parent.data(), parent.size());
    if (!WouldBeOnSite(url))
        return false;
    if (mSiteTree.IsGrabbed(url.mPathComponents, CCrawlRecord(url)))
        return false;
    if (mRequest.mStayInFolder && !IsInStartFolder(url))
        return false;
    const bool start = url.EqualsIgnoringArguments(mStartURL);
    if (!start && !mConfiguration->grabFilters.Accepts(url))
        return false;
    if (SInt64(url.mPathComponents.Count()) > mConfiguration->directoryDepth)
        return false;

    outPlan.mIndex = inIndex;
    outPlan.mURL.assign(url.mURLText.View());
    outPlan.mUserAgent = FetchUserAgent();
    // The login goes only to the start origin, as the crawl's session rules.
    CURLString decoded(url.mURLText);
    decoded.DecodeEntities();
    outPlan.mUser.clear();
    outPlan.mPassword.clear();
    if (!mSession.mSiteUser.IsEmpty() && !mSession.mSitePassword.IsEmpty() &&
        mSession.IsStartOrigin(decoded.View()))
    {
        outPlan.mUser.assign(mSession.mSiteUser.View());
        outPlan.mPassword.assign(mSession.mSitePassword.View());
    }
    outPlan.mTimeout = mConfiguration->timeout;
    const SInt64 sizeLimit = mConfiguration->grabFilters.DecisiveSizeLimit();
    outPlan.mMaxBodyBytes = start || sizeLimit < 0 ? 0 : (sizeLimit > 0 ? sizeLimit : 1);
    PrepareDownload(url);
    outPlan.mSpillFolder = url.mData.GetSpillFolder();
    outPlan.mUseCookies = mSession.mUseCookies;
    return true;
}

void CSiteIterator::PlanFetchAhead(bool inPlain, SInt64 inFrom)
{
    if (!inPlain || !CanFetchAhead())
    {
        // What is planned was planned before this URL's turn; the run itself ends
        // at a response that leads elsewhere, so only the new plans stop here.
        return;
    }
    if (!mFetchAhead)
        mFetchAhead = std::make_unique<CFetchAhead>(mStopRequested, mSession.AheadConnections());
    if (mFetchAhead->IsHalted() || mFetchAhead->Count() > CFetchAhead::kRefillAt)
        return;
    mAheadNext = std::max(mAheadNext, inFrom);
    while (mAheadNext <= mLevelCount && mFetchAhead->Count() < CFetchAhead::kMaxPlanned && !mStopRequested)
    {
        CFetchAhead::Plan plan;
        if (PlanFor(mAheadNext, plan))
            mFetchAhead->Add(std::move(plan), mSession.mCookies);
        ++mAheadNext;
    }
}

bool CSiteIterator::TakeFetchedAhead(CURL& ioURL, bool& outNetworkError, bool& outTaken)
{
    outTaken = false;
    if (!mFetchAhead || !mInLevelLoop)
        return false;
    std::unique_ptr<CHTTPFetcher> fetcher = mFetchAhead->Take(mLevelIndex);
    if (!fetcher)
        return false;
    // The request made ahead must be the one the crawl's own GET would make now.
    CURLString decoded(ioURL.mURLText);
    decoded.DecodeEntities();
    bool same = fetcher->mURL.View() == decoded.View() && fetcher->mUserAgent.View() == FetchUserAgent() &&
                fetcher->mTimeout == (mConfiguration->timeout > 0 ? mConfiguration->timeout : 30);
    bool sameJar = false;
    if (same && mSession.mUseCookies)
    {
        // The jar it chose from is the crawl's own (nothing changed it since); or
        // one request went, with the Cookie header the crawl's jar gives now.
        sameJar = mSession.mCookies.SharesCookiesWith(fetcher->CookiesBefore());
        if (!sameJar)
        {
            FetchURLParts parts;
            CTextBuffer header("", 256);
            if (fetcher->RequestCount() <= 1 && SplitFetchURL(decoded.View(), parts))
                mSession.mCookies.BuildCookieHeader(parts.mHost.c_str(), parts.mCookiePath.c_str(),
                                                    parts.mSecure, header);
            else
                same = false;
            same = same && header.View() == fetcher->mCookieHeader.View();
        }
    }
    if (!same)
    {
        // Nothing planned after it was planned for what the crawl does now.
        mFetchAhead->Drop();
        return false;
    }
    outTaken = true;
    ++mFetchesTakenAhead;
    const bool fetched = ioURL.TakeFetched(*fetcher, mWindow, &outNetworkError);
    if (fetched && mSession.mUseCookies)
    {
        if (sameJar)
            mSession.mCookies = fetcher->CookiesAfter();
        else
            mSession.mCookies.Merge(fetcher->ReceivedCookies());
    }
    return fetched;
}
