#pragma once
// CSiteIterator: the state of one crawl. The crawl thread builds it for one
// window from the window's request (its own copy of the configuration, the start
// URL, the window's kind and modes) and runs it; every step of the crawl (the
// level loop, the per-URL pipeline, link naming, saving, the output files) works
// on this object.
//
// Construction runs the common set-up: the start URL's HEAD (a start page without
// a suffix is saved and linked under its name plus the extension of its type),
// the MIME type to extension table, the type and creator codes for saved files
// and the reachability of the start host. Nothing in the set-up fails the
// construction. The constructor tells the window which crawl it runs (its fetches
// then use the crawl's session: cookies, logins, connections); the destructor
// takes that back.
//
// Lookups that grow with the crawl (queued and grabbed URLs, remapped names,
// hosts, off-site URLs) are hashed, so a crawl of 100,000 URLs costs the same per
// page at its end as at its start.
//
// Everything here runs on the crawl's cooperative thread, except Stop, which the
// window calls from the main thread, and the progress mail's timer action, which
// reads the level counters and the start URL from the main thread between the
// crawl thread's yields.

#include "CCrawlRecordList.h"
#include "CCrawlRecordSet.h"
#include "CCrawlRequest.h"
#include "CCrawlSession.h"
#include "CDelimiterList.h"
#include "CFixedString.h"
#include "CFixedStringList.h"
#include "CLevelQueue.h"
#include "CLinkDictionary.h"
#include "CRemapTable.h"
#include "CSiteTreeNode.h"
#include "CTextArena.h"
#include "CTextBuffer.h"
#include "CTextSet.h"
#include "CURL.h"
#include "DateTime.h"
#include "FetchAhead.h"
#include "LThreadEvent.h"
#include "LinkFacts.h"
#include "MacTypes.h"
#include "MirrorClaims.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CCrawlWindow;
class CInternetConfig;
class CNetworkReachability;
struct FSRef;

// Broadcast from the URL being fetched when the crawl stops: its transfer ends.
inline constexpr MessageT msg_SkipURL = MessageT(FOUR_CHAR_CODE("SKIP"));

class CSiteIterator
{
public:
    // The texts of the offline question.
    static constexpr const char* kOfflineMessage =
        "This computer does not seem to be connected to the Internet.";
    static constexpr const char* kOfflineExplanation = "Do you want to continue iterating?";

    // A crawl for the window, as the request asks. The request's configuration
    // is the crawl's own (the one-page and media modes change it there). A crawl
    // for the second window class ('GRAB') never runs in one-page or media mode.
    CSiteIterator(CCrawlWindow& inWindow, CCrawlRequest inRequest);
    // Ends the mail timer and tells the window that its crawl is gone. Runs on
    // the crawl thread, after the crawl, so no fetch of the crawl is running.
    ~CSiteIterator();
    CSiteIterator(const CSiteIterator&) = delete;
    CSiteIterator& operator=(const CSiteIterator&) = delete;

    // The crawl is to stop before its next URL; inError marks it stopped by a
    // network error. The URL being fetched, if any, is sent 'SKIP'.
    void Stop(bool inError);
    // The start host can be reached without first making a connection (always for
    // a loopback host); true when reachability cannot be told.
    bool IsNetworkReachable() const;
    // Before each URL: when the network cannot be reached, asks the user whether
    // to go on offline. False when the user said no: the crawl is then stopped
    // with its error flag.
    bool ConfirmNetwork();
    // A step of the crawl for the window: the status caption, after one blank, of
    // a window of the second class; the activity line of a quick grabber.
    void ShowStep(const char* inText);

    // The extension (with its dot) that the MIME type maps to, or null.
    const std::string* FindTypeExtension(std::string_view inMIMEType) const;

    // ---- the crawl's course
    // The whole crawl: the request's modes applied to the configuration, the
    // cookies and site links of an earlier crawl restored, the levels run, the
    // summary. Runs once, on the crawl thread.
    void Crawl();
    // The cookie file (resp. site-links file) of the start host in the folder,
    // when there is one.
    void LoadCookies(const char* inLogFolder);
    void LoadSiteLinks(const char* inLogFolder);
    // The start URL, then every level of found links, breadth first, until the
    // levels run out, the link depth is reached or the crawl is stopped.
    void CrawlLevels(CURL& ioStartURL);
    // The site filter: whether a found URL belongs to the site being grabbed.
    // Notes the host in mHostsSeen; may lower-case the URL's host.
    bool IsOnSite(CURL& ioURL);
    bool DomainDiffers(const CURL& inURL) const;
    bool IsStartHost(const CURL& inURL) const;
    // One URL: the offline question, the date check, the fetch (or the form of
    // the start URL), link extraction and rewriting, saving, the site tree.
    // Level and index are 0 for the start URL.
    void ProcessURL(CURL& ioURL, SInt32 inLevel, SInt64 inIndex);
    // False when the local copy of the URL is as new as the server's and the URL
    // is to be skipped; sends a HEAD.
    bool NeedsUpdate(CURL& ioURL);
    // Reads robots.txt exclusions into mDisallowedPrefixes (nothing consults them).
    void ProcessRobotsTxt(CTextBuffer& ioRobotsText);
    // The local copy is not older than the URL: its bytes are read into the record.
    bool IsLocalCopyCurrent(CURL& ioURL);
    // The grab tests (folder, grab filter, directory depth), the fetch with its
    // retries and the response handling; true for a final status 200, 301 or 302.
    bool GrabURL(CURL& ioURL);
    // Follows a redirect or a META refresh (at most three for one grab) and
    // answers 401 and 407 with a realm's login.
    void HandleResponse(CURL& ioURL, bool& ioFetched);
    // The crawl would scan the URL for links: the crawl filter accepts it, its
    // domain is the start domain, and its host is the start host unless secondary
    // domains are crawled.
    bool WouldScan(const CURL& inURL);
    // The URL is of the media window's kind (any URL for another kind value).
    bool IsOfMediaKind(const CURL& inURL, bool inOtherKindMatches) const;
    // The URL lies in the start URL's folder (whole path components, any case).
    bool IsInStartFolder(const CURL& inURL) const;
    // ---- progress, pauses and notice mails (built with the output files)
    // Waits inSeconds (ended at once by a stop) without the run token, then
    // refreshes the progress.
    void PauseBetweenURLs(SInt32 inSeconds);
    void UpdateProgress();
    void ClearProgress();
    // The progress mail's timer action (main thread): the picture and the level's share done.
    void SendProgressMail();
    // The mail timer, when the preferences name a mail recipient; ended by
    // StopMailTimer (and by the destructor).
    void StartMailTimer();
    void StopMailTimer();
    // The completion notice, when the preferences name a mail recipient.
    void SendCompletionMail();
    // ---- names for links (CSiteIteratorNames.cpp)
    // A folder link (or, after asking the server, a link that redirects to a
    // folder) gets its index file as relink target in mRelinkTargets.
    void AddRelinkTarget(const CURL& inPage, const CURL& inLink, const CCrawlRecord& inRecord);
    // A repeated link that changes nothing (ExtractLinks, from mLinkFacts).
    bool IsSettledRepeat(CTextArena::Id inURL, std::string_view inText) const;
    static bool HasNameOrIsDynamic(const CURL& inURL);
    // Asks the server (HEAD, with checkForRedirection) about a link without a
    // suffix: a redirect to the link's own folder (the link with a final slash)
    // sets both flags; otherwise the type's extension names it in mRemapTable.
    void LocalNameForLink(const CURL& inPage, const CURL& inLink, const CCrawlRecord& inRecord,
                          bool& outIndex, bool& outSlash);
    // The link (absolute to the start host, or root-relative) as a path relative
    // to the page's folder (inPageFolder, its path in the mirror); false when it
    // is neither. inResolved is the link resolved against the page's URL.
    bool RelativeToStartHost(const CURL& inPage, std::string_view inPageFolder, std::string_view inLinkText,
                             std::string_view inResolved, std::string& outRelative) const;
    bool IsJavaScriptURL(const CURL& inURL) const;
    // ---- queueing found links and rewriting pages (CSiteIteratorRewrite.cpp)
    void ExtractLinks(const CURL& inPage, const CCrawlRecordList& inFoundLinks);
    // Claims the queued URL's place in the mirror (see CMirrorClaims); a URL whose
    // place clashes with an earlier one's is given another, which the saver and
    // the rewriting use (mClashNames, mRemapTable).
    void ClaimPlace(const CURL& inURL, std::string_view inParentURL);
    void RemoveJavaScript(CURL& ioPage);
    void RelinkPage(CURL& ioPage, const CTextSet& inLinkTexts);
    void RemapPage(CURL& ioPage, const CCrawlRecordList& inFoundLinks);
    void RemapSecondaryHosts(CURL& ioPage, const CTextSet& inHosts);
    // Each replaces, in ioText, the links of the page inPage; true when anything was replaced.
    bool ReplaceRelinkTargets(const CURL& inPage, CTextBuffer& ioText, const CTextSet& inLinkTexts);
    bool ReplaceRemapTableLinks(const CURL& inPage, CTextBuffer& ioText, const CTextSet& inLinkTexts);
    // inCandidateNames: the file names (with their arguments) of the page's links
    // that may have remapped names.
    bool ReplaceRemappedNames(CTextBuffer& ioText, const std::vector<std::string>& inCandidateNames,
                              const CLinkDictionary& inNames);
    // ---- saving (CSiteIteratorSave.cpp)
    // Before a URL is fetched: a body too large for memory is to spill into the
    // download folder, so that saving renames it into place instead of copying it.
    void PrepareDownload(CURL& ioURL) const;
    bool SaveURL(CURL& ioURL, FSRef& outFile);
    bool FindURLDiskFile(const CURL& inURL, FSRef& outFile);
    OSErr MakeSiteAlias();
    // ---- output files (built with the output files). Each lies in inFolder and
    // is named after the start host (see OutputFilePath); write errors are not
    // passed on: a file that cannot be written is missing.
    // The site map of the site tree; inFormat 1 titles, 2 URLs, 3 both; inSuffixMode
    // 1 lists only files whose suffix is in inSuffixes, any other mode only those
    // whose suffix is not (every file when the configuration's includeAll is set).
    void WriteSiteMap(const CFixedStringList& inSuffixes, const char* inFolder, SInt32 inFormat,
                      SInt32 inSuffixMode, bool inOpen);
    // One folder of the site map, one level deeper than ioDepth on entry.
    void WriteSiteMapFolder(const CSiteTreeNode& inFolder, SInt32& ioDepth,
                            const CFixedStringList& inSuffixes, SInt32 inFormat, SInt32 inSuffixMode);
    OSErr SaveCookies(const char* inFolder);
    void WriteEmailFile(const char* inFolder);
    void WriteErrorsFile(const char* inFolder);
    void WriteOffsiteFile(const char* inFolder);
    void LogResponse(const CURL& inURL);

    // The crawl serves a window of the second class ('GRAB').
    bool IsClassicGrabber() const { return mRequest.mKind == ECrawlKind::kGrabber; }

    // ---- the crawl's state. The window the crawl serves, its request (the
    // configuration in it is the crawl's own) and its modes.
    CCrawlWindow* mWindow;
    CCrawlRequest mRequest;
    CConfiguration* const mConfiguration = &mRequest.mConfiguration;
    bool mOnePage = false; // download-one-page mode
    bool mMedia = false;   // media mode

    // The URL texts of the crawl, kept once for its site tree and level queues.
    std::shared_ptr<CTextArena> mURLTexts = std::make_shared<CTextArena>();

    std::unique_ptr<CNetworkReachability> mReachability; // target: the start host
    CTextSet mDelimiterEnds;                             // end text of each delimiter pair, once each
    CSiteTreeNode mSiteTree{mURLTexts};                  // every URL processed, by path
    std::optional<std::vector<std::string>> mSiteLinks;  // URLs grabbed, kept when site links are restored
    CCrawlSession mSession;                              // cookies (mSession.mCookies), logins, connections
    CTextSet mHostsSeen;                                 // every host the site filter met
    CTextBuffer mSiteMapText;                            // the site map, built before it is written
    CLinkDictionary mEmailAddresses;                     // address to anchor text (extractEmailAddresses)
    CLevelQueue mLevelURLs{mURLTexts};                   // the level being crawled
    CLevelQueue mNextLevelURLs{mURLTexts};               // queued by link extraction for the next level
    // MIME type to extension (with its dot); the first mapping of a type wins.
    std::unordered_map<std::string, std::string> mTypeExtensions;
    CFixedString256 mUserAgent; // the program's, for the HEADs of set-up, date checks and link naming
    CTextSet mOffsiteHosts;     // the configuration's off-site hosts, lower case
    CRemapTable mRemapTable;    // URL text to the record whose mLocalURL it is saved under
    // A folder link's URL text to its index file's path inside the download
    // folder ("host/port/a/Index.html"); made relative for each page rewritten.
    CLinkDictionary mRelinkTargets;
    // A dynamic URL's file name with arguments to its generated name (UUID + extension).
    CLinkDictionary mRemappedNames;
    std::string mStartPagePath; // the start page's saved file, once saved
    CMirrorClaims mClaims;      // the places of the URLs queued
    // A URL whose place clashed with another's, to the URL of the place it is saved under.
    std::unordered_map<std::string, std::string> mClashNames;
    CDelimiterList mRelinkDelimiters;                 // ("\"", "\""), ("'", "'"), ("(", ")")
    std::unique_ptr<CInternetConfig> mInternetConfig; // started at set-up
    OSType mDefaultCreator = 0;                       // for saved files
    OSType mDefaultType = 0;
    bool mStartPagePending = true; // nothing saved yet; the date check waits for the first save
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mStoppedOnError{false};     // a network error, or the user declined to go on offline
    LThreadEvent mStopEvent;                      // signalled by Stop: ends a pause at once
    std::vector<std::string> mDisallowedPrefixes; // robots.txt exclusions
    // The URL whose turn it is and what its grab found out: set at its turn,
    // cleared after it (the fetches planned ahead keep records of their own).
    struct Job
    {
        CURL* mURL = nullptr;                // the URL being processed; null between URLs
        SInt32 mRedirectCount = 0;           // redirects followed for it
        bool mRedirectTargetCurrent = false; // the date check found its redirect target up to date
    };
    Job mJob;
    CURL mStartURL;
    std::string mStartHost;   // with ":port"
    std::string mStartDomain; // the start URL's domain with secondary domains allowed, else the start host
    SInt32 mLevel = 1;        // the level being crawled, from 1 (already 1 for the start URL)
    SInt64 mLevelIndex = 1;   // 1-based position of the URL being processed on its level
    SInt64 mLevelCount = 1;   // URLs on the level
    std::vector<std::string> mErrorURLs;    // grabs that failed (with errorLinks)
    std::vector<std::string> mErrorParents; // the parent of each, same order
    CTextSet mOffsiteURLs;                  // rejected by the site filter (with offsiteLinks)
    // Link extraction's facts of the URLs it met, and the start host and domain
    // they were learnt for (the site filter's answers hold for those alone).
    CLinkFacts mLinkFacts;
    std::string mLinkFactsSite;
    CTextSet mUnauthorizedURLs; // answered 401 or 407 (with errorLinks)
    UInt64 mMailTimer = 0;      // the progress-mail timer's ID; 0 when none runs
    MacTime mStartTime = 0;
    MacTime mNow = 0;
    SInt64 mTotalSeconds = 0;
    SInt64 mUnauthorizedCount = 0;
    SInt64 mErrorCount = 0;
    SInt64 mFilesGrabbed = 0;
    SInt64 mBytesGrabbed = 0;
    SInt64 mFilesSaved = 0;    // files written into the download folder (kept local copies count too)
    std::string mLastFailure;  // the line that reported the last URL that failed
    std::string mStartFailure; // the line of the start URL's failure; empty when it was fetched and saved
    // The level's next URLs may be fetched while a URL is processed (see
    // CFetchAhead); off, every URL is fetched at its turn. What is fetched, saved
    // and named is the same either way.
    bool mFetchAheadAllowed = true;
    SInt64 mFetchesTakenAhead = 0; // URLs whose fetch made ahead was taken at their turn

private:
    // The agent of the crawl's fetches: the configuration's, else the program's.
    const char* FetchUserAgent() const;
    // A HEAD of the URL for the crawl's own questions (a link's local name, a
    // file's date), with the site login only when the URL is at the start origin.
    bool HeadForCrawl(CURL& ioURL);
    // One attempt: the local disk file when there is one, else the window's transport.
    bool FetchOnce(CURL& ioURL, bool& outNetworkError);
    // Counts a URL whose grab failed, lists it (errorLinks) and says why on its
    // own status line (inFetched: the server answered, with an error status).
    void ReportFetchFailure(const CURL& inURL, bool inFetched);
    // The attempts the retry settings allow, with their texts between them.
    bool FetchWithRetries(CURL& ioURL, bool inNumberAttempts);
    // Waits the seconds without the run token, ending at once when the crawl stops.
    void WaitUntilStopped(SInt32 inSeconds);
    void FollowRedirect(CURL& ioURL, bool& ioFetched);
    void AnswerUnauthorized(CURL& ioURL, bool& ioFetched);
    // The saving steps of a fetched page.
    void SaveFetched(CURL& ioURL, SInt32 inLevel, SInt64 inIndex);
    // A redirected URL's page saved under the redirecting URL's own name too.
    // inScanned: the page was read for links (and rewritten), so its links are moved.
    void SaveUnderAskedName(const CURL& inAsked, const CCrawlRecord& inGrabbed, const CURL& inSaved,
                            bool inScanned, SInt32 inLevel, SInt64 inIndex);
    // Whether the URL asked for is a folder's address without its final slash, which
    // links lead to as the folder: the fetch was redirected to the folder
    // (inRedirected), or answered with that redirect, not followed.
    bool IsFolderAddress(const CURL& inAsked, const CURL& inFetched, bool inRedirected) const;
    // The URL asked for enters the site tree beside the one grabbed, when they differ.
    void AddAskedToSiteTree(const CURL& inAsked, const CCrawlRecord& inGrabbed);
    // The local file the saver would write for the URL; false when there is none to tell.
    bool FindLocalCopy(const CURL& inURL, FSRef& outFile);
    // The file becomes the crawl's start page: the window is told, the alias made.
    void TakeStartPage(const FSRef& inFile);

    // What SaveURL and FindURLDiskFile (and the date check) work out before CURL::Save.
    struct SaveSettings
    {
        OSType mType = 0;
        OSType mCreator = 0;
        std::string mFallbackName;
        std::string mSaveAddress;
        bool mFlatten = false;
        bool mImportPhoto = false;
    };
    // Type, creator, fallback name, save address, flatten and photo import of a save.
    SaveSettings PrepareSave(const CURL& inURL, bool inLookUpSaveAddress);
    OSType HTTPHelperCreator();
    void ReportSaveError(const CURL& inURL, OSErr inError);
    // The links of a page saved for inSaved, made to work from the copy's own
    // folder (the name a redirect or refresh was asked by): each relative link
    // names the same file from there.
    void RebasePage(CURL& ioCopy, const CURL& inSaved);
    // The remapped name of the URL's file name with arguments, made (UUID and
    // extension) when it has none; inAskServer allows the HEAD for its type.
    std::string RemappedNameFor(const CURL& inURL, bool inAskServer);

    // ---- fetching ahead (CSiteIteratorAhead.cpp)
    // Whether the crawl's settings let the level's next URLs be fetched ahead.
    bool CanFetchAhead() const;
    // At a level's start, or after the grab of the URL at mLevelIndex: plans the
    // fetches of the URLs from inFrom on that their turn would fetch, up to
    // CFetchAhead::kMaxPlanned waiting, once no more than CFetchAhead::kRefillAt wait. inPlain: the grab
    // followed no redirect, so processing the URL adds none to the site tree.
    void PlanFetchAhead(bool inPlain, SInt64 inFrom);
    // The URL at inIndex of the level as its turn would fetch it, filled into
    // outPlan; false when its turn would not fetch it. Changes no crawl state.
    bool PlanFor(SInt64 inIndex, CFetchAhead::Plan& outPlan);
    // The level loop's turn of the URL at mLevelIndex: the fetch made ahead for it,
    // when there is one and its request is the one the crawl would make now
    // (outTaken, with the result); otherwise nothing was taken and the fetches
    // planned are dropped.
    bool TakeFetchedAhead(CURL& ioURL, bool& outNetworkError, bool& outTaken);
    // The site filter without its notes (IsOnSite's answer, nothing recorded).
    bool WouldBeOnSite(CURL& ioURL) const;

    std::unique_ptr<CFetchAhead> mFetchAhead; // made at the first plan; goes before mSession
    bool mInLevelLoop = false;                // a level's URLs are being crawled
    SInt64 mAheadNext = 1;                    // the next level position the planner looks at

    // The default browser's (0: none), looked up once: the lookup reads every
    // mimeapps.list of the desktop.
    std::optional<OSType> mHTTPHelperCreator;
    void SetUpStartURL(const CURL& inStartURL);
    void SetUpTypeExtensions();
    void SetUpTypeAndCreator();
};

// The link as a path relative to the page's folder when it is on the page's own
// host (an absolute or protocol-relative link, the host matched whole) or
// root-relative; false otherwise.
bool RelativeToPageHost(const CURL& inPage, std::string_view inLink, std::string& outRelative);

// Whether a redirect from inURL to inLocation (as the server wrote it, resolved
// against inURL) only adds the final slash: the same scheme, host, port and
// query, the path with "/" after it. Such a URL is its folder's address.
bool RedirectsToOwnFolder(std::string_view inURL, std::string_view inLocation);
