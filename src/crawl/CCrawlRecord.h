#pragma once
// CCrawlRecord: one URL met by the crawl, as the level queues, the site tree and
// the remap table keep it. A plain value; every container holds its own copy.
//
// The texts are std::strings sized to what they hold: a crawl keeps several
// records per URL it meets, and URL texts may be up to kMaxURLLength bytes, so
// fixed buffers of that size would cost megabytes per thousand URLs.

#include <string>

class CURL;

class CCrawlRecord
{
public:
    CCrawlRecord() = default;
    // mURL, mTitle and mParentURL from the URL record (FromURL).
    explicit CCrawlRecord(const CURL& inURL) { FromURL(inURL); }

    CCrawlRecord& Assign(const CCrawlRecord& inOther) { return *this = inOther; }
    // Empties all five texts, then takes mURL from the record's URL text, mTitle
    // from its page title and mParentURL from its parent URL.
    CCrawlRecord& FromURL(const CURL& inURL);

    bool operator==(const CCrawlRecord&) const = default;

    std::string mLinkText;  // the link as written in the page, before resolution
    std::string mURL;       // the absolute URL text: the key of every container
    std::string mLocalURL;  // the URL it is saved and linked under (remap table)
    std::string mTitle;     // the page title; empty until the page was processed
    std::string mParentURL; // the page the link was found on; empty for the start URL
};
