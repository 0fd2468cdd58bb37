#include "CCrawlWindow.h"

#include "CSiteIterator.h"

CCrawlSession* CCrawlWindow::GetCrawlSession()
{
    return mCrawl ? &mCrawl->mSession : nullptr;
}
