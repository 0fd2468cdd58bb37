#pragma once
// CURL: the record of one URL as the crawl, the grabber windows, the bookmarks
// and the batch window pass it around: the URL text and its parsed parts, what a
// request needs beyond the URL (a POST body, the window that owns the fetch) and
// what the response brought back (status, selected header values, the raw header
// text and the body).
//
// The record is a broadcaster: the thread that fetches it listens to it, and the
// crawl stops a running fetch by broadcasting 'SKIP' from it.
//
// URL texts and their parts hold up to kMaxURLLength bytes and are never cut: a
// longer text is refused (SetText returns false, the record holds no URL and
// WasRefused() tells why). The parts follow RFC 3986: the query starts at the
// first '?', the fragment at the first '#', and the "$" path arguments are what
// follows the last '$' of the path.
//
// Never include this header together with libcurl's header, which declares a type
// of the same name; the network layer keeps libcurl behind its own .cpp files.

#include "CFixedString.h"
#include "CFixedStringList.h"
#include "CLDynamicBuffer.h"
#include "CTextBuffer.h"
#include "LBroadcaster.h"
#include "MacTypes.h"

#include <string>

// ---- used by the fetch front-ends (CURLFetch.cpp, CURLHeaders.cpp)
class CCrawlSession;
class CCrawlWindow;
class CFetchObserver;
class CGrabThread;
class CHTTPFetcher;
class LThreadEvent;
struct FSRef;
struct HTTPResponseHead;

// The error of a URL text longer than kMaxURLLength.
inline constexpr OSErr kURLTooLongErr = -30790;

class CURL : public LBroadcaster
{
public:
    enum : SInt32
    {
        kSchemeHTTP = 1,
        kSchemeFTP = 2,
        kSchemeHTTPS = 3,
    };

    // Empty record: every text, list and the data empty, mScheme 0, flags false,
    // pointers null, numbers 0.
    CURL();
    // The empty record, then SetText.
    explicit CURL(const char* inURLText);
    // Copies every field but mLocation, mRealm and mLastModified, which start empty.
    // The listeners are not copied. Throws LException when the data cannot be copied.
    CURL(const CURL& inOriginal);
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): Assign() leaves itself alone.
    CURL& operator=(const CURL& inOther) { return Assign(inOther); }
    ~CURL() override;

    // A record built from the text, copied in by the record assignment below: the
    // parts and response fields are replaced, mLocation, mRealm and mLastModified kept.
    CURL& Assign(const char* inURLText);
    // Copies every field but mLocation, mRealm and mLastModified, which keep this
    // record's values; the data is replaced by the other's. Listeners stay as they are.
    CURL& Assign(const CURL& inOther);

    // Stores the text without its '#' fragment and parses it; clears mObserver.
    // An empty text stores and parses nothing. A text longer than
    // kMaxURLLength (fragment not counted) is refused: the URL text and every
    // part are emptied and false returned.
    bool SetText(const char* inURLText);
    // Fills the parsed fields from the text (the old parts are emptied first).
    // False, with every part empty, for a text longer than kMaxURLLength.
    bool Parse(const char* inURLText);

    // True and the part when the text has "$" path arguments (resp. a '?' query);
    // false with the output unchanged otherwise.
    static bool GetPathArguments(const char* inURLText, CURLString& outArguments);
    static bool GetQuery(const char* inURLText, CURLString& outQuery);

    // The URL text (resp. its path) built from the parts: the scheme's "http://",
    // "ftp://" or "https://", mHost, the path, '#' and mFragment when there is one.
    // The path is "/", mFolderPath and "/" when it is not empty, mFileName, '$' and
    // mPathArgs, '?' and mQuery (each pair only when the part is not empty). False,
    // with the output empty, when the result would be longer than kMaxURLLength.
    bool Compose(CURLString& outURLText) const;
    bool ComposePath(CURLString& outPath) const;

    // mFolderPath, '/' when it is not empty, mFileName; then every '/' becomes ':'
    // and the "%" escapes are decoded.
    void GetLocalRelativePath(CTextBuffer& outPath) const;

    // The URL texts without their arguments (see StripURLArguments) are equal,
    // compared exactly. Nothing else of the records counts.
    bool EqualsIgnoringArguments(const CURL& inOther) const;

    // The site's domain: the whole host for a dotted IPv4 address (port included);
    // otherwise its last two labels, a port staying on the last ("w.site.com:8080"
    // gives "site.com:8080"). The output is unchanged for a host of one label.
    void GetDomain(CURLString& outDomain) const;

    // A '$' or '?' in the URL text.
    bool IsDynamic() const;
    // The suffix is ".php", ".php3" or ".phtml" (the pages "remap all PHP" names).
    bool HasPHPSuffix() const;
    // mContentType begins with "image", "video" or "application/pdf" (any case), or
    // mSuffix is one of the kind's extensions (exact case).
    bool IsImage() const;
    bool IsVideo() const;
    bool IsPDF() const;

    // The data holds the text, ignoring the case of ASCII letters.
    bool DataContains(const char* inText) const;

    // Appends the path components one by one to another list.
    template <std::size_t N> void AppendPathComponentsTo(CFixedStringListOf<N>& ioList) const
    {
        mPathComponents.ForEach([&](const CURLString& inComponent) { ioList.Append(inComponent); });
    }

    // The last SetText refused an over-long text; GetRefusedLength gives its length.
    bool WasRefused() const { return mRefusedLength > 0; }
    SInt64 GetRefusedLength() const { return mRefusedLength; }
    // An error line for an over-long URL text: its length, the limit and the
    // beginning of the URL (without any user name and password).
    static void DescribeTooLong(const char* inURLText, CFixedString256& outLine);

    // ---- fields (the texts start small: a crawl makes records by the thousand)
    bool mSucceeded = false;        // the last fetch succeeded
    bool mDone = false;             // the URL Access grab thread of this record has ended
    CURLString mURLText;            // without any '#' fragment
    CTextBuffer mPostBody{"", 256}; // a fetch POSTs when it is not empty
    SInt32 mScheme = 0;             // kSchemeHTTP (also for unknown schemes), kSchemeFTP, kSchemeHTTPS
    CURLString mHost;               // host with its ":port" when the URL has one
    CURLString mFolderPath;         // no leading or trailing '/'
    CURLStringList mPathComponents;
    CURLString mFileNameWithArgs; // last path segment with its '$' arguments and '?' query
    CURLString mFileName;         // last path segment without arguments, query or fragment
    CURLString mSuffix;           // mFileName from its last '.' on, dot included
    CURLString mQuery;            // after the first '?'
    CURLString mPathArgs;         // after the last '$' of the path
    CURLString mFragment;         // after the first '#'
    OSType mFileType = 0;         // the extension map's file type for mSuffix, else 0
    OSType mCreator = 0;          // the extension map's creator for mSuffix, else 0
    CTextBuffer mStatusLine{"", 256};
    SInt32 mStatusCode = 0;
    bool mFromDiskFile = false;          // the response was read from a local file
    CLDynamicBuffer mData;               // the response body
    CTextBuffer mHeaderText{"", 1024};   // raw response header text
    CFetchObserver* mObserver = nullptr; // borrowed: the window of its last observed fetch
    CCrawlWindow* mGrabber = nullptr;    // borrowed: the window of its last transport fetch
    CFixedString256 mDate;
    CFixedString256 mLastModifiedText; // empty when absent
    SInt64 mLastModified = 0;          // Mac seconds; the time of parsing when absent
    CFixedString256 mContentType;
    CFixedString256 mContentLength; // decimal
    CURLString mLocation;
    CFixedString256 mRealm;
    CFixedString256 mPageTitle;
    CURLString mParentURL;   // the page on which this URL was found
    std::string mFetchError; // why the last fetch did not succeed, a sentence; empty when it did

    // ==== Fetching the record and reading its response (CURLFetch.cpp, CURLHeaders.cpp)
    // Each fetch front-end runs one CHTTPFetcher with inTimeout as its idle time-out
    // in seconds, waits for it without the run token, clears mSucceeded first and
    // returns its new value. On success the response fields and the body are
    // filled (an empty body is a success with empty data); on failure they are
    // left as they were. A GET POSTs mPostBody when it is not empty.
    // With inCrawl (the window of a running crawl) a HEAD goes through that crawl's
    // session as its GETs do: the login only to the start origin, the crawl's
    // cookies, its open connections, and its stop ends the HEAD; nothing of it is
    // shown in the window.
    bool Head(const char* inUserAgent, const char* inUser, const char* inPassword, SInt32 inTimeout,
              CFetchObserver* inCrawl = nullptr);
    // A HEAD that takes only the Content-Type into mContentType.
    bool HeadContentType(const char* inUserAgent, SInt32 inTimeout, CFetchObserver* inCrawl = nullptr);
    bool Get(const char* inUserAgent, const char* inUser, const char* inPassword, SInt32 inTimeout);
    bool Get(SInt32 inTimeout); // the program's user agent, no login
    bool GetWithAgent(const char* inUserAgent, SInt32 inTimeout);
    // A GET whose progress goes to the observer (a quick grabber window), which also
    // lends the crawl it runs: its cookies go with the request and the response's
    // cookies go into its jar, and a login goes only to the crawl's start origin.
    // outNetworkError (may be null) tells whether the connection failed or broke.
    bool GetObserved(CFetchObserver* inObserver, const char* inUserAgent, const char* inUser,
                     const char* inPassword, SInt32 inTimeout, bool* outNetworkError);
    // GetObserved with the program's user agent (or the given one) and the site
    // login of the observer's crawl.
    bool GetForQuickGrabber(CFetchObserver* inObserver, SInt32 inTimeout, bool* outNetworkError);
    bool GetForQuickGrabberWithAgent(CFetchObserver* inObserver, const char* inUserAgent, SInt32 inTimeout,
                                     bool* outNetworkError);
    // The record filled from a GET that ended before it was asked for (one fetched
    // ahead of its turn), as GetObserved would fill it, its body moved in: the
    // observer is told what the transfer's progress would have told it (the
    // announced length, the bytes, the response head when it wants it, the end).
    // The response's cookies are the caller's to take.
    bool TakeFetched(CHTTPFetcher& ioFetcher, CFetchObserver* inObserver, bool* outNetworkError);
    // A POST of the form body with a 10-second time-out.
    bool PostForm(const char* inUserAgent, const char* inUser, const char* inPassword,
                  const CTextBuffer& inBody);
    // A HEAD; then, for a URL whose last segment has a name but no extension, the
    // URL text followed by the extension its Content-Type maps to (".html" when
    // none does). False, without output, otherwise.
    // With inCrawl, the HEAD goes through that crawl's session and its stop ends it (as Head).
    bool HeadWithTypeExtension(const char* inUserAgent, const char* inUser, const char* inPassword,
                               SInt32 inTimeout, CURLString& outURLWithExtension,
                               CFetchObserver* inCrawl = nullptr);
    // Fills the record from a local file as if it had been fetched: status 200, the
    // file's modification date, the MIME type of its extension, its bytes. False
    // (mSucceeded) when it cannot be read or is empty.
    bool LoadFromDiskFile(const FSRef& inFile);
    // The response fields from a response head: status code and line, Date,
    // Last-Modified (mLastModified the time of parsing without it), Content-Length,
    // Content-Type, Location, the realm of WWW-Authenticate; absent headers leave
    // their fields. Its Set-Cookie headers go into the crawl's jar when inCrawl is
    // given and has cookies on.
    void ParseResponse(const HTTPResponseHead& inResponse, CCrawlSession* inCrawl = nullptr);
    // The same from the raw header text in mHeaderText (the status is not touched).
    void ParseHeaderText(CCrawlSession* inCrawl = nullptr);
    // ==== the second grabber window's transport (CURLAccess.cpp): a grab thread
    // and its download thread fetch the record while the caller waits without the
    // run token; each returns mSucceeded. A skip or a failed transfer is a failure.
    // Resumes the grab thread and waits for its end (inDone is the event it was
    // made with); parses the header text when it succeeded. False for a null thread.
    bool WaitForGrabThread(CGrabThread* inThread, LThreadEvent& inDone);
    // A GET through a grab thread for the window (may be null); a record with a
    // POST body goes through the fetcher instead, with a 60-second time-out.
    bool GetViaURLAccess(CCrawlWindow* inWindow, const char* inUserAgent, const char* inUser,
                         const char* inPassword);
    // The same with the site login of the window's crawl.
    bool GetForGrabberWithAgent(CCrawlWindow* inWindow, const char* inUserAgent);
    bool GetForGrabber(CCrawlWindow* inWindow);
    // A HEAD through a grab thread, without agent or login.
    bool HeadViaURLAccess(CCrawlWindow* inWindow);
    // ==== end of the fetch front-ends

    // ==== Saving the record into a download folder (CURLSave.cpp, MirrorPath.h)
    // Saves (inCreate) or only finds the record's file in the mirror under
    // inBasePath: the folders of its host, port and (unless inFlatten) path, the
    // file named after its last segment (inFallbackName for a folder, and for a
    // remapped dynamic or PHP URL). inSaveAddress, when it differs from mURLText,
    // re-addresses the record first. The file is written to a temporary file
    // and renamed into place, with its dates from mLastModified and the URL as its
    // comment and origin. Without inOverwrite an existing file stays (dupFNErr).
    // noErr with outFile set, or the error (also fnfErr when only finding).
    OSErr Save(bool inCreate, bool inOverwrite, const char* inBasePath, OSType inCreator, OSType inType,
               const char* inFallbackName, const char* inSaveAddress, bool inRemap, bool inRemapPHP,
               FSRef& outFile, bool inFlatten, bool inImportPhoto);
    // An empty file at the mirror path, carrying the URL as its comment and origin.
    OSErr SaveBookmarkFile(const char* inBasePath, OSType inCreator, OSType inType,
                           const char* inFallbackName);
    // Replaces the data of an existing file (atomically) and sets its date,
    // comment and origin from the record.
    OSErr SaveDataToFile(const FSRef& inFile) const;

private:
    void CopyFieldsFrom(const CURL& inOther);
    void ClearParts();

    SInt64 mRefusedLength = 0;
};

// A dotted IPv4 address: without its port, exactly four labels between dots
// (empty labels skipped), each of decimal digits only; no range check.
bool IsDottedIPv4(const char* inHost);
// Every character a decimal digit; true for the empty text.
bool IsAllDigits(const char* inText);

// Cuts a URL text (a fixed string, in place) where its arguments begin: the
// first '?' or '#', or the last '$' of the path when that comes first.
void StripURLArguments(char* ioURLText);
