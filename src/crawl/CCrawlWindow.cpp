/*
 * Without an attached crawl there is no session and no cancelling.
 */
#include "CCrawlWindow.h"

#include "CSiteIterator.h"

CCrawlSession* CCrawlWindow::GetCrawlSession()
{
    return mCrawl ? &mCrawl->mSession : nullptr;
}

bool CCrawlWindow::IsFetchCancelled()
{
    return mCrawl && mCrawl->mStopRequested;
}
