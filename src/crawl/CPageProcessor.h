#pragma once
// CPageProcessor: the link collector of one grabbed page. The per-URL pipeline
// builds one for every page the crawl examines for links; the constructor does
// the whole job: it normalises the fetched page's data in place (a meta
// Content-Type element, the base element), takes a working copy of the page
// text, collects the page's links into found-link records with resolved URLs,
// remembers the raw link texts for relinking, hands "mailto:" addresses to the
// crawl's e-mail dictionary and writes the page title into the fetched record.
// The pipeline then reads mFoundLinks and mLinkTexts and destroys it.
//
// Links are found in this order, which becomes the order of the queue and so of
// the requests: the plain-text tokens first, then the values of each delimiter
// pair in the configuration's order. A page is read whole (NUL bytes and all)
// and costs time in proportion to its length (see LinkScanning.h); a page kept
// in a file because it is larger than the memory limit is not scanned.
//
// Runs on the crawl thread. It yields every 50 links (and, while rewriting base
// links, every yieldQuantum replacements) and reads the crawl's stop flag there.

#include "CCrawlRecordList.h"
#include "CDelimiterList.h"
#include "CFixedString.h"
#include "CTextBuffer.h"
#include "CTextSet.h"
#include "CURL.h"
#include "LinkScanning.h"
#include "MacTypes.h"
#include "URLResolve.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class CLinkDictionary;
class CSiteIterator;

class CPageProcessor : public CURL
{
public:
    // Processes ioPage (its data and title change) for the crawl: inDelimiters is
    // the configuration's delimiter list, inOnePage the crawl's one-page mode, and
    // ioEmailAddresses the crawl's e-mail dictionary (address to anchor text). The
    // processor's own URL record is a copy of the page's without its data.
    CPageProcessor(const CDelimiterList& inDelimiters, CURL& ioPage, bool inOnePage, CSiteIterator& inCrawl,
                   CLinkDictionary& ioEmailAddresses);
    ~CPageProcessor() override;
    CPageProcessor(const CPageProcessor&) = delete;
    CPageProcessor& operator=(const CPageProcessor&) = delete;

    // With a Content-Type, writes it into the head as a meta element, replacing
    // the one there: <meta http-equiv="Content-Type" content="TYPE">. Only a head
    // opened by a bare "<head>" (any case) is changed.
    void InsertContentTypeMeta(CURL& ioPage);
    // With a base element in the head (<base href="URL">), the base's URL is taken
    // out (the element becomes <bc href="">, so the saved page has no working base)
    // and every relative link of the page, quoted or in parentheses, is written
    // out in full against it. A relative base URL counts from the page's URL.
    void ResolveBaseHref(CURL& ioPage);
    // Replaces each delimited (crawl's relink pairs) link of the dictionary by
    // its value, unless in media mode; true when anything was replaced.
    bool ReplaceBaseRelinkedURLs(CTextBuffer& ioText, const CLinkDictionary& inLinks);
    // The plain-text tokens of the page, then CollectDelimitedLinks, then the URLs
    // of srcset lists and of CSS url() references. In one-page mode anchors' links are left out, so only
    // embedded resources remain.
    void CollectLinks(bool inOnePage);
    // The values of each delimiter pair in the list's order. In one-page mode the
    // anchors' links are left out unless the preference "GrabAllHyperlinks" is on.
    void CollectDelimitedLinks(bool inOnePage);
    // One found link (escaped in place): addresses of "mailto:" links go to the
    // e-mail dictionary when the configuration asks; "#" and "mailto:" links end
    // there; any other is escaped, kept in mLinkTexts and, when it is not dropped
    // (dynamic URLs when the configuration ignores them; in one-page mode links
    // without a file name), appended to mFoundLinks resolved against the page
    // (with inUnique only when no record has its URL).
    void HandleLink(CTextBuffer& ioLink, bool inOnePage, bool inUnique);
    // The text between <TITLE> and </TITLE>, else the page's file name; at most 255 chars.
    void TakeTitle(CFixedString256& outTitle) const;

    CDelimiterList mDelimiters;       // the configuration's pairs
    CTextBuffer mPageText;            // the page's text, non-printable bytes as single blanks
    CCrawlRecordList mFoundLinks;     // one record per accepted link, in the order found
    CTextSet mLinkTexts;              // every distinct escaped link text, first-found order
    CSiteIterator* mSiteIterator;     // the crawl; borrowed
    CLinkDictionary* mEmailAddresses; // the crawl's; borrowed

private:
    // HandleLink on a link's bytes; inFollowing, when given, is what follows the
    // link in the text it was cut from (for the anchor text of an address).
    void HandleLinkText(std::string_view inLink, bool inOnePage, bool inUnique,
                        const link_scan::CFollowingText* inFollowing);
    void TakeAddress(std::string_view inLink, const link_scan::CFollowingText* inFollowing);
    // The status texts that count: the activity line, or the status caption of
    // a window of the second class.
    void ShowCount(const std::string& inText) const;
    bool StopRequested() const;

    // Each distinct escaped link's URL record text, or empty when it is dropped:
    // a page names most links more than once.
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view inText) const
        {
            return std::hash<std::string_view>()(inText);
        }
    };
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> mResolved;
    bool mResolvedOnePage = false; // the mode mResolved was filled in
    CLinkResolver mLinkResolver;   // for mURLText (set again when it changes)
    CURL mLinkURL;                 // parses each resolved link
    SInt64 mRefusedLinks = 0;      // links whose URL would be longer than a URL may be
    std::string mFirstRefused;

public:
    // The links taken from one page: a page of a million links would hold the
    // crawl in its memory before its first fetch. Past it the page's other links
    // are left out (mLinksLeftOut counts where they stood) and a status line says so.
    static constexpr SInt64 kMaxLinksPerPage = 100000;
    SInt64 mLinksLeftOut = 0;
};
