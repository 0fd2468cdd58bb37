// The fetch front-ends of the URL record: HEAD, GET and POST through
// CHTTPFetcher, a record read from a local file, and a HEAD that finds the
// extension a URL's content type calls for.

#include "CURL.h"

#include "CAppGlobals.h"
#include "CCrawlSession.h"
#include "CFetchObserver.h"
#include "CHTTPFetcher.h"
#include "CInternetConfig.h"
#include "DateTime.h"
#include "LaunchServices.h"
#include "PosixIO.h"
#include "TextConversions.h"
#include "URLLogin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace
{
enum class EFrontEnd
{
    kHead,            // fields and cookies from the response
    kHeadContentType, // only the Content-Type
    kGet,             // GET, or POST of the record's body
    kPost,            // POST of a given body
};

const char* ProgramUserAgent()
{
    return gAppGlobals ? gAppGlobals->mUserAgent.c_str() : "";
}

struct FetchRequest
{
    EFrontEnd mKind;
    const char* mUserAgent;
    const char* mUser;
    const char* mPassword;
    SInt32 mTimeout;
    CFetchObserver* mObserver = nullptr;
    const CTextBuffer* mBody = nullptr; // kPost
    bool* mNetworkError = nullptr;
};

// Lends a HEAD the session and the stop of a crawl's window, and shows nothing of
// it there: the window's byte counts and log belong to the crawl's GETs.
class CSessionOnlyObserver final : public CFetchObserver
{
public:
    explicit CSessionOnlyObserver(CFetchObserver* inOwner) : mOwner(inOwner) {}
    CCrawlSession* GetCrawlSession() override { return mOwner ? mOwner->GetCrawlSession() : nullptr; }
    bool IsFetchCancelled() override { return mOwner && mOwner->IsFetchCancelled(); }

private:
    CFetchObserver* mOwner;
};

// Fills the record from the finished fetch: its error, or its body (moved) and
// response fields. The crawl's jar is left to the caller.
bool TakeResponse(CURL& ioURL, CHTTPFetcher& ioFetcher, EFrontEnd inKind, bool* outNetworkError)
{
    ioURL.mSucceeded = false;
    if (outNetworkError)
        *outNetworkError = ioFetcher.mFailed;
    if (!ioFetcher.mSucceeded)
    {
        ioURL.mFetchError = ioFetcher.mErrorText.empty() ? "The fetch failed." : ioFetcher.mErrorText;
        return false;
    }
    ioURL.mFetchError.clear();
    if (inKind == EFrontEnd::kHeadContentType)
    {
        if (const std::string* type = FindHTTPHeader(ioFetcher.mResponse.mHeaders, "content-type"))
            ioURL.mContentType.AssignBytes(type->data(), type->size());
    }
    else
    {
        if (inKind != EFrontEnd::kHead)
            ioFetcher.TakeData(ioURL.mData);
        ioURL.ParseResponse(ioFetcher.mResponse, nullptr);
    }
    ioURL.mSucceeded = true;
    return true;
}

bool Fetch(CURL& ioURL, const FetchRequest& inRequest)
{
    const bool head = inRequest.mKind == EFrontEnd::kHead || inRequest.mKind == EFrontEnd::kHeadContentType;
    CSessionOnlyObserver sessionOnly(inRequest.mObserver);
    CFetchObserver* observer = head && inRequest.mObserver ? &sessionOnly : inRequest.mObserver;
    CHTTPFetcher fetcher(inRequest.mTimeout, false, observer);
    // A body too large for memory spills where the record's own buffer would.
    fetcher.mData.SetSpillFolder(ioURL.mData.GetSpillFolder());
    fetcher.RunOnCallingThread();
    ioURL.mSucceeded = false;
    const char* url = ioURL.mURLText.c_str();
    switch (inRequest.mKind)
    {
    case EFrontEnd::kHead:
    case EFrontEnd::kHeadContentType:
        fetcher.Head(url, inRequest.mUserAgent, inRequest.mUser, inRequest.mPassword);
        break;
    case EFrontEnd::kGet:
        if (ioURL.mPostBody.IsEmpty())
            fetcher.Get(url, inRequest.mUserAgent, inRequest.mUser, inRequest.mPassword);
        else
            fetcher.Post(url, inRequest.mUserAgent, inRequest.mUser, inRequest.mPassword, ioURL.mPostBody);
        break;
    case EFrontEnd::kPost:
        fetcher.Post(url, inRequest.mUserAgent, inRequest.mUser, inRequest.mPassword, *inRequest.mBody);
        break;
    }
    // The fetch thread never touches the record: it is filled here, after the end.
    fetcher.WaitUntilFinished();
    if (!TakeResponse(ioURL, fetcher, inRequest.mKind, inRequest.mNetworkError))
        return false;
    CCrawlSession* crawl = observer ? observer->GetCrawlSession() : nullptr;
    // The cookies of every response of the fetch (redirects included) were
    // read by the fetcher with the URL that set each.
    if (inRequest.mKind != EFrontEnd::kHeadContentType && crawl && crawl->mUseCookies)
        crawl->mCookies.Merge(fetcher.ReceivedCookies());
    return true;
}

bool LoginOf(CFetchObserver* inObserver, const char*& outUser, const char*& outPassword)
{
    CCrawlSession* crawl = inObserver ? inObserver->GetCrawlSession() : nullptr;
    outUser = crawl ? crawl->mSiteUser.c_str() : "";
    outPassword = crawl ? crawl->mSitePassword.c_str() : "";
    return crawl != nullptr;
}
} // namespace

bool CURL::Head(const char* inUserAgent, const char* inUser, const char* inPassword, SInt32 inTimeout,
                CFetchObserver* inCrawl)
{
    return Fetch(*this, {EFrontEnd::kHead, inUserAgent, inUser, inPassword, inTimeout, inCrawl});
}

bool CURL::HeadContentType(const char* inUserAgent, SInt32 inTimeout, CFetchObserver* inCrawl)
{
    return Fetch(*this, {EFrontEnd::kHeadContentType, inUserAgent, "", "", inTimeout, inCrawl});
}

bool CURL::Get(const char* inUserAgent, const char* inUser, const char* inPassword, SInt32 inTimeout)
{
    mObserver = nullptr;
    return Fetch(*this, {EFrontEnd::kGet, inUserAgent, inUser, inPassword, inTimeout});
}

bool CURL::Get(SInt32 inTimeout)
{
    return Get(ProgramUserAgent(), "", "", inTimeout);
}

bool CURL::GetWithAgent(const char* inUserAgent, SInt32 inTimeout)
{
    return Get(inUserAgent, "", "", inTimeout);
}

bool CURL::GetObserved(CFetchObserver* inObserver, const char* inUserAgent, const char* inUser,
                       const char* inPassword, SInt32 inTimeout, bool* outNetworkError)
{
    mObserver = inObserver;
    FetchRequest request{EFrontEnd::kGet, inUserAgent, inUser, inPassword, inTimeout, inObserver};
    request.mNetworkError = outNetworkError;
    return Fetch(*this, request);
}

bool CURL::TakeFetched(CHTTPFetcher& ioFetcher, CFetchObserver* inObserver, bool* outNetworkError)
{
    mObserver = inObserver;
    if (inObserver)
    {
        // What the transfer would have posted to the window had it run now: the
        // announced length, the bytes read, the response head, the end.
        if (ioFetcher.mContentLength > 0)
            inObserver->PostExpectedLength(ioFetcher.mContentLength);
        if (ioFetcher.mTotalBytes > 0)
            inObserver->PostBytesRead(ioFetcher.mTotalBytes);
        if (ioFetcher.mSucceeded && inObserver->WantsServerResponse())
            inObserver->PostServerResponse(URLWithoutLogin(ioFetcher.mFinalURL.View()).c_str(),
                                           ServerResponseText(ioFetcher.mResponse).c_str());
        inObserver->PostBytesRead(-1);
    }
    return TakeResponse(*this, ioFetcher, EFrontEnd::kGet, outNetworkError);
}

bool CURL::GetForQuickGrabber(CFetchObserver* inObserver, SInt32 inTimeout, bool* outNetworkError)
{
    return GetForQuickGrabberWithAgent(inObserver, ProgramUserAgent(), inTimeout, outNetworkError);
}

bool CURL::GetForQuickGrabberWithAgent(CFetchObserver* inObserver, const char* inUserAgent, SInt32 inTimeout,
                                       bool* outNetworkError)
{
    const char* user = "";
    const char* password = "";
    LoginOf(inObserver, user, password);
    return GetObserved(inObserver, inUserAgent, user, password, inTimeout, outNetworkError);
}

bool CURL::PostForm(const char* inUserAgent, const char* inUser, const char* inPassword,
                    const CTextBuffer& inBody)
{
    mObserver = nullptr;
    FetchRequest request{EFrontEnd::kPost, inUserAgent, inUser, inPassword, CHTTPFetcher::kShortTimeout};
    request.mBody = &inBody;
    return Fetch(*this, request);
}

bool CURL::HeadWithTypeExtension(const char* inUserAgent, const char* inUser, const char* inPassword,
                                 SInt32 inTimeout, CURLString& outURLWithExtension, CFetchObserver* inCrawl)
{
    if (!Head(inUserAgent, inUser, inPassword, inTimeout, inCrawl))
        return false;
    if (!mSuffix.IsEmpty() || mFileName.IsEmpty())
        return false;
    CFixedString256 extension(".html");
    CInternetConfig config(kQuillfinCreator);
    if (config.Start() == noErr && config.BeginMappings() == noErr)
    {
        ICMapEntry entry;
        while (config.NextMapping(entry))
        {
            const std::size_t length = entry.MIMEType[0];
            if (length == 0 || length > mContentType.Length() ||
                CompareNoCase(reinterpret_cast<const char*>(entry.MIMEType + 1), mContentType.c_str(),
                              length) != 0)
                continue;
            extension.AssignBytes(reinterpret_cast<const char*>(entry.extension + 1), entry.extension[0]);
            break;
        }
        config.EndMappings();
    }
    config.Stop();
    if (mURLText.Length() + extension.Length() > kMaxURLLength)
        return false;
    outURLWithExtension.Assign(mURLText);
    outURLWithExtension.Append(extension);
    return true;
}

bool CURL::LoadFromDiskFile(const FSRef& inFile)
{
    mSucceeded = false;
    mStatusCode = 200;
    // A link or FIFO planted at the name is never followed or waited on.
    const int file = ::open(inFile.mPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info = {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(file);
        return false;
    }
    mLastModified = MacTimeFromUnixTime(info.st_mtim.tv_sec);
    FormatHTTPDate(mLastModified, mLastModifiedText);
    mDate = mLastModifiedText;
    CFixedString256 type;
    if (GetMIMETypeForFile(inFile, type))
        mContentType = type;

    // Read block by block: a large file goes on into the buffer's backing file
    // instead of memory.
    mData.Clear();
    std::unique_ptr<char[]> block(new char[1024 * 1024]);
    for (;;)
    {
        const long count = PlatformRead(file, block.get(), 1024 * 1024);
        if (count == 0)
            break;
        if (count < 0 || mData.ConcatenateBuffer(block.get(), count) != noErr)
        {
            ::close(file);
            mData.Clear();
            return false;
        }
    }
    ::close(file);
    if (mData.IsEmpty())
        return false;
    mContentLength.Assign(std::to_string(mData.GetBufferLength()).c_str());
    mSucceeded = true;
    mFromDiskFile = true;
    return true;
}
