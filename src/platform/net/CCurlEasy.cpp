#include "CCurlEasy.h"

#include "CCurlShare.h"
#include "CurlSetup.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <strings.h> // strcasecmp
#include <vector>

namespace
{
CURL* Easy(void* inHandle)
{
    return static_cast<CURL*>(inHandle);
}

// A few handles kept between transfers, their settings reset: a new handle sets
// up its own transfer machinery (and a wake-up socket pair) every time, which a
// crawl of thousands of small pages feels.
constexpr std::size_t kIdleHandles = 4;

struct IdleHandles
{
    std::mutex mMutex;
    std::vector<CURL*> mHandles;
};

IdleHandles& Idle()
{
    // Never destroyed: a transfer may end while the program ends.
    static auto* idle = new IdleHandles;
    return *idle;
}

CURL* TakeHandle()
{
    IdleHandles& idle = Idle();
    {
        std::lock_guard lock(idle.mMutex);
        if (!idle.mHandles.empty())
        {
            CURL* handle = idle.mHandles.back();
            idle.mHandles.pop_back();
            curl_easy_reset(handle);
            return handle;
        }
    }
    return curl_easy_init();
}

void GiveHandle(CURL* inHandle, bool inShared)
{
    // Only a handle whose connections lived in a share is kept: one of its own
    // would keep them (libcurl frees them only with the handle).
    if (!inShared)
    {
        curl_easy_cleanup(inHandle);
        return;
    }
    // A reset keeps the share: the handle leaves it here, before the share's
    // owner may end it.
    curl_easy_setopt(inHandle, CURLOPT_SHARE, nullptr);
    IdleHandles& idle = Idle();
    {
        std::lock_guard lock(idle.mMutex);
        if (idle.mHandles.size() < kIdleHandles)
        {
            idle.mHandles.push_back(inHandle);
            return;
        }
    }
    curl_easy_cleanup(inHandle);
}

bool HasBreak(std::string_view inText)
{
    return inText.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsFieldName(std::string_view inName)
{
    return !inName.empty() && !HasBreak(inName) && inName.find_first_of(": \t") == std::string_view::npos;
}

// "Name: value"; "Name;" sends a field with an empty value ("Name:" would only
// keep libcurl from sending its own).
std::string HeaderLine(const HTTPHeader& inHeader)
{
    return inHeader.mValue.empty() ? inHeader.mName + ";" : inHeader.mName + ": " + inHeader.mValue;
}

// Whether a 3xx answer is one a client follows (304 Not Modified is not).
bool IsRedirectStatus(long inStatus)
{
    return inStatus >= 300 && inStatus <= 399 && inStatus != 304;
}

// libcurl's words are kept as the detail of an error only where they say more
// than the sentence; where our own callback ended the transfer they would not.
bool KeepsLibraryDetail(EFetchError inError)
{
    switch (inError)
    {
    case EFetchError::kCancelled:
    case EFetchError::kTooLarge:
    case EFetchError::kHeaderTooLarge:
    case EFetchError::kWrite:
        return false;
    default:
        return true;
    }
}
} // namespace

struct CCurlEasy::Callbacks
{
    static std::size_t Header(char* inBytes, std::size_t inSize, std::size_t inCount, void* inEasy)
    {
        CCurlEasy& easy = *static_cast<CCurlEasy*>(inEasy);
        const std::size_t length = inSize * inCount;
        const std::string_view line(inBytes, length);
        easy.mHead.AddLine(line);
        if (line.starts_with("HTTP/"))
            easy.mHeadComplete = false;
        else if (line == "\r\n" || line == "\n")
        {
            // The head has ended (an interim 100 Continue ends too; its successor
            // starts again with a status line).
            easy.mHeadComplete = true;
            easy.mDiscardBody = easy.IsFollowedRedirect();
        }
        return length;
    }

    static std::size_t Body(char* inBytes, std::size_t inSize, std::size_t inCount, void* inEasy)
    {
        CCurlEasy& easy = *static_cast<CCurlEasy*>(inEasy);
        const std::size_t length = inSize * inCount;
        // Returning less than was given ends the transfer at this block.
        if (easy.mCancel && easy.mCancel->load(std::memory_order_relaxed))
            return 0;
        if (easy.mDiscardBody)
            return length;
        if (easy.mMaxBytes > 0 && easy.mReceived + std::int64_t(length) > easy.mMaxBytes)
        {
            easy.mOverflow = true;
            return 0;
        }
        easy.mReceived += std::int64_t(length);
        if (easy.mSink && !easy.mSink(inBytes, length))
        {
            easy.mSinkRefused = true;
            return 0;
        }
        return length;
    }

    // libcurl calls this about once a second even while no data arrives, so a
    // cancelled transfer ends soon without waiting for its next block.
    static int Progress(void* inEasy, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        CCurlEasy& easy = *static_cast<CCurlEasy*>(inEasy);
        if (easy.mWatch)
            easy.mWatch();
        if (easy.mCancel && easy.mCancel->load(std::memory_order_relaxed))
            return 1;
        if (easy.mProgress && easy.mHeadComplete && !easy.mDiscardBody)
            easy.mProgress(easy.mReceived, easy.ExpectedLength());
        return 0;
    }
};

CCurlEasy::CCurlEasy()
{
    if (CurlGlobalInit())
        mHandle = TakeHandle();
    if (!mHandle)
    {
        Refuse(FetchFailure(EFetchError::kSetUp, "the network library could not be initialised"));
        return;
    }
    CURL* h = Easy(mHandle);
    const bool ok = curl_easy_setopt(h, CURLOPT_ERRORBUFFER, mErrorBuffer) == CURLE_OK &&
                    // Fetch threads must not receive signals (name look-ups time out without them).
                    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                    // Redirects are followed here, one request at a time, so that each
                    // request gets the fields and the login that belong to its URL.
                    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
                    // Compressed bodies are asked for with every encoding libcurl was
                    // built with and decoded as they arrive: the sink, the body limit
                    // and the received count see the decoded bytes only.
                    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK &&
                    // HTTP/2 where a TLS server offers it, HTTP/1.1 otherwise.
                    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS)) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Callbacks::Header) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_HEADERDATA, this) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Callbacks::Body) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_WRITEDATA, this) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Callbacks::Progress) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this) == CURLE_OK;
    if (!ok)
        Refuse(FetchFailure(EFetchError::kSetUp, "a default setting was refused"));
}

CCurlEasy::~CCurlEasy()
{
    if (mHandle)
        GiveHandle(Easy(mHandle), mShare != nullptr);
    curl_slist_free_all(static_cast<curl_slist*>(mRequestHeaders));
    if (mShare)
        mShare->GiveBack();
}

FetchStatus CCurlEasy::CheckURL(std::string_view inURL, bool inAllowFTP)
{
    return CheckFetchURL(inURL, inAllowFTP);
}

bool CCurlEasy::Refuse(FetchStatus inStatus)
{
    if (mRefused.Ok())
        mRefused = std::move(inStatus);
    return false;
}

bool CCurlEasy::SetURL(std::string_view inURL)
{
    if (mMaxURLLength > 0 && inURL.size() > mMaxURLLength)
        return Refuse(FetchFailure(EFetchError::kBadRequest,
                                   "the URL is longer than " + std::to_string(mMaxURLLength) + " bytes"));
    FetchStatus status = CheckFetchURL(inURL, mAllowFTP);
    if (!status.Ok())
        return Refuse(std::move(status));
    mURL.assign(inURL);
    return true;
}

bool CCurlEasy::SetPostBody(std::string inBody, std::string inContentType)
{
    if (HasBreak(inContentType))
        return Refuse(FetchFailure(EFetchError::kBadRequest, "the Content-Type holds a line break"));
    mPostBody = std::move(inBody);
    mContentType = std::move(inContentType);
    return true;
}

bool CCurlEasy::SetHeaders(HTTPHeaderList inHeaders)
{
    for (const HTTPHeader& header : inHeaders)
        if (!IsFieldName(header.mName) || HasBreak(header.mValue))
            return Refuse(FetchFailure(EFetchError::kBadRequest, "a request header field is malformed"));
    mHeaders = std::move(inHeaders);
    return true;
}

bool CCurlEasy::SetUserAgent(std::string inUserAgent)
{
    if (HasBreak(inUserAgent))
        return Refuse(FetchFailure(EFetchError::kBadRequest, "the user agent holds a line break"));
    mUserAgent = std::move(inUserAgent);
    return true;
}

void CCurlEasy::SetCredentials(std::string inUser, std::string inPassword)
{
    mUser = std::move(inUser);
    mPassword = std::move(inPassword);
}

void CCurlEasy::SetRedirects(bool inFollow, int inMaxRedirects)
{
    mFollowRedirects = inFollow;
    mMaxRedirects = inMaxRedirects < 0 ? 0 : inMaxRedirects;
}

bool CCurlEasy::UseShare(CCurlShare& inShare)
{
    if (!mHandle || mShare)
        return mShare == &inShare;
    if (!inShare.Lend(mHandle))
        return false;
    mShare = &inShare;
    return true;
}

std::string CCurlEasy::RedirectURL() const
{
    char* url = nullptr;
    if (mHandle && curl_easy_getinfo(Easy(mHandle), CURLINFO_REDIRECT_URL, &url) == CURLE_OK && url)
        return url;
    return {};
}

std::int64_t CCurlEasy::ExpectedLength() const
{
    // The announced length of an encoded body is that of its compressed form,
    // not of the bytes the sink gets.
    if (const std::string* encoding = FindHTTPHeader(mHead.mHeaders, "content-encoding");
        encoding && !encoding->empty() && ::strcasecmp(encoding->c_str(), "identity") != 0)
        return -1;
    curl_off_t length = -1;
    if (!mHandle || curl_easy_getinfo(Easy(mHandle), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return length;
}

bool CCurlEasy::IsFollowedRedirect() const
{
    return mFollowRedirects && IsRedirectStatus(mHead.mStatusCode) &&
           FindHTTPHeader(mHead.mHeaders, "location") != nullptr;
}

FetchStatus CCurlEasy::Perform()
{
    if (!mRefused.Ok())
        return mRefused;
    if (mURL.empty())
        return FetchFailure(EFetchError::kBadRequest, "no URL was given");

    const auto start = std::chrono::steady_clock::now();
    const bool hasLogin = !mUser.empty() || !mPassword.empty();
    const std::string loginOrigin = hasLogin ? OriginOfURL(mURL) : std::string();
    EHTTPMethod method = mMethod;
    for (int redirects = 0;; ++redirects)
    {
        std::int64_t timeLeftMs = 0;
        if (mTimeouts.mTotalMs > 0)
        {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            timeLeftMs = mTimeouts.mTotalMs - spent.count();
            if (timeLeftMs <= 0)
                return FetchFailure(EFetchError::kTimeout);
        }
        const bool sendLogin = !loginOrigin.empty() && OriginOfURL(mURL) == loginOrigin;
        FetchStatus status = PerformOne(method, sendLogin, timeLeftMs);
        if (!status.Ok())
            return status;
        if (mResponseHook)
            mResponseHook(mURL, mHead);
        if (!IsFollowedRedirect())
            return status;
        if (redirects >= mMaxRedirects)
            return FetchFailure(EFetchError::kTooManyRedirects, {}, mMaxRedirects);

        const std::string next = RedirectURL();
        if (mMaxURLLength > 0 && next.size() > mMaxURLLength)
            return FetchFailure(EFetchError::kBadRequest, "a redirect leads to a URL longer than " +
                                                              std::to_string(mMaxURLLength) + " bytes");
        // A redirect never leads to file:, ftp: or any scheme but http and https.
        status = CheckFetchURL(next, false);
        if (!status.Ok())
            return status;
        // As browsers do: a POST answered by 301, 302 or 303 goes on as a GET.
        const long code = mHead.mStatusCode;
        if (method == EHTTPMethod::kPost && (code == 301 || code == 302 || code == 303))
            method = EHTTPMethod::kGet;
        mURL = next;
    }
}

FetchStatus CCurlEasy::PerformOne(EHTTPMethod inMethod, bool inSendLogin, std::int64_t inTimeLeftMs)
{
    CURL* h = Easy(mHandle);
    HTTPHeaderList fields = mHeaders;
    if (mRequestHook)
        mRequestHook(mURL, fields);
    curl_slist* lines = nullptr;
    bool ok = true;
    const auto addLine = [&](const std::string& inLine)
    {
        curl_slist* more = curl_slist_append(lines, inLine.c_str());
        if (!more)
            ok = false;
        else
            lines = more;
    };
    if (inMethod == EHTTPMethod::kPost)
    {
        addLine("Content-Type: " + mContentType);
        // Servers that ignore "Expect: 100-continue" would stall every POST for a second.
        addLine("Expect:");
    }
    for (const HTTPHeader& field : fields)
    {
        if (!IsFieldName(field.mName) || HasBreak(field.mValue))
        {
            curl_slist_free_all(lines);
            return FetchFailure(EFetchError::kBadRequest, "a request header field is malformed");
        }
        addLine(HeaderLine(field));
    }
    curl_slist_free_all(static_cast<curl_slist*>(mRequestHeaders));
    mRequestHeaders = lines;

    const char* protocols = mAllowFTP ? "http,https,ftp" : "http,https";
    const bool watch = mCancel || mProgress || mWatch;
    ok = ok && curl_easy_setopt(h, CURLOPT_URL, mURL.c_str()) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(mTimeouts.mConnectMs)) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(inTimeLeftMs)) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT,
                          mTimeouts.mIdleSeconds > 0
                              ? long(std::max<std::int64_t>(mTimeouts.mMinBytesPerSecond, 1))
                              : 0L) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(mTimeouts.mIdleSeconds)) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(mMaxBytes > 0 ? mMaxBytes : 0)) ==
             CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_USERAGENT, mUserAgent.empty() ? nullptr : mUserAgent.c_str()) ==
             CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_HTTPHEADER, lines) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_NOPROGRESS, watch ? 0L : 1L) == CURLE_OK;
    if (!mCAFile.empty())
        ok = ok && curl_easy_setopt(h, CURLOPT_CAINFO, mCAFile.c_str()) == CURLE_OK;
    if (ok && inSendLogin)
        ok = curl_easy_setopt(h, CURLOPT_USERNAME, mUser.c_str()) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_PASSWORD, mPassword.c_str()) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC)) == CURLE_OK;
    else if (ok)
        ok = curl_easy_setopt(h, CURLOPT_USERNAME, nullptr) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_PASSWORD, nullptr) == CURLE_OK;
    switch (inMethod)
    {
    case EHTTPMethod::kHead:
        ok = ok && curl_easy_setopt(h, CURLOPT_NOBODY, 1L) == CURLE_OK;
        break;
    case EHTTPMethod::kGet:
        ok = ok && curl_easy_setopt(h, CURLOPT_HTTPGET, 1L) == CURLE_OK;
        break;
    case EHTTPMethod::kPost:
        ok = ok && curl_easy_setopt(h, CURLOPT_NOBODY, 0L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(mPostBody.size())) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_POSTFIELDS, mPostBody.data()) == CURLE_OK;
        break;
    }
    if (!ok)
        return FetchFailure(EFetchError::kSetUp, "a setting of the transfer was refused");

    mHead.Clear();
    mHeadComplete = false;
    mDiscardBody = false;
    mOverflow = false;
    mSinkRefused = false;
    mReceived = 0;
    mErrorBuffer[0] = '\0';
    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK)
        return {};

    CurlOutcome outcome;
    outcome.mCancelled = mCancel && mCancel->load();
    outcome.mOverflow = mOverflow;
    outcome.mSinkRefused = mSinkRefused;
    outcome.mHeadComplete = mHeadComplete;
    outcome.mSchemeAllowed = CurlSchemeAllowed(mURL, mAllowFTP);
    const EFetchError error = ClassifyCurlCode(code, outcome);
    std::string detail;
    if (KeepsLibraryDetail(error))
        detail = mErrorBuffer[0] ? mErrorBuffer : curl_easy_strerror(code);
    return FetchFailure(error, detail, error == EFetchError::kTooManyRedirects ? mMaxRedirects : mMaxBytes);
}
