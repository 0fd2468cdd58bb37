/*
 * Refills a crawl record from a URL record, clearing link text and local URL left from earlier
 * use.
 */
#include "CCrawlRecord.h"

#include "CURL.h"

CCrawlRecord& CCrawlRecord::FromURL(const CURL& inURL)
{
    mLinkText.clear();
    mLocalURL.clear();
    mURL.assign(inURL.mURLText.c_str(), inURL.mURLText.Length());
    mTitle.assign(inURL.mPageTitle.c_str(), inURL.mPageTitle.Length());
    mParentURL.assign(inURL.mParentURL.c_str(), inURL.mParentURL.Length());
    return *this;
}
