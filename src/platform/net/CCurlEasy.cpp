#include "CCurlEasy.h"

#include "CCurlShare.h"

#include <curl/curl.h>

namespace
{
std::size_t CollectHeader(char* inBytes, std::size_t inSize, std::size_t inCount, void* inHead)
{
    const std::size_t length = inSize * inCount;
    static_cast<HTTPResponseHead*>(inHead)->AddLine(std::string_view(inBytes, length));
    return length;
}

// Until the caller sets its own, a body is dropped rather than written to stdout
// (libcurl's default).
std::size_t DiscardBody(char*, std::size_t inSize, std::size_t inCount, void*)
{
    return inSize * inCount;
}

// libcurl calls this about once a second even while no data arrives, so a
// cancelled transfer ends soon without waiting for its next block.
int CheckCancel(void* inCancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(inCancel)->load(std::memory_order_relaxed) ? 1 : 0;
}

CURL* Easy(void* inHandle)
{
    return static_cast<CURL*>(inHandle);
}
} // namespace

CCurlEasy::CCurlEasy()
{
    if (CurlGlobalInit())
        mHandle = curl_easy_init();
}

CCurlEasy::~CCurlEasy()
{
    if (mHandle)
        curl_easy_cleanup(Easy(mHandle));
    curl_slist_free_all(static_cast<curl_slist*>(mRequestHeaders));
    if (mShare)
        mShare->GiveBack();
}

bool CCurlEasy::Prepare(const std::string& inURL, const CurlOptions& inOptions, std::string& outError)
{
    if (!mHandle)
    {
        outError = "The network library could not be initialised.";
        return false;
    }
    if (CheckFetchURL(inURL, inOptions.mAllowFTP, &outError) != URLCheck::kFetchable)
        return false;

    CURL* h = Easy(mHandle);
    const char* protocols = inOptions.mAllowFTP ? "http,https,ftp" : "http,https";
    bool ok = curl_easy_setopt(h, CURLOPT_ERRORBUFFER, mErrorBuffer) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_URL, inURL.c_str()) == CURLE_OK &&
              // Fetch threads must not receive signals (name look-ups time out without them).
              curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
              // A redirect never leads to file:, ftp: or any scheme but these two.
              curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(inOptions.mConnectTimeoutMs)) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(inOptions.mTotalTimeoutMs)) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, inOptions.mFollowRedirects ? 1L : 0L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_MAXREDIRS, inOptions.mMaxRedirects) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CollectHeader) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HEADERDATA, &mHead) == CURLE_OK;
    if (ok && inOptions.mIdleTimeoutSeconds > 0)
        ok = curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(inOptions.mIdleTimeoutSeconds)) == CURLE_OK;
    if (ok && inOptions.mMaxBytes > 0)
        ok = curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(inOptions.mMaxBytes)) == CURLE_OK;
    if (ok && !inOptions.mUserAgent.empty())
        ok = curl_easy_setopt(h, CURLOPT_USERAGENT, inOptions.mUserAgent.c_str()) == CURLE_OK;
    if (ok && (!inOptions.mUser.empty() || !inOptions.mPassword.empty()))
        ok = curl_easy_setopt(h, CURLOPT_USERNAME, inOptions.mUser.c_str()) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_PASSWORD, inOptions.mPassword.c_str()) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC)) == CURLE_OK &&
             // The credentials stay with the URL's own origin when a redirect leads elsewhere.
             curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L) == CURLE_OK;
    if (ok && inOptions.mCancel)
        ok = curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CheckCancel) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_XFERINFODATA, inOptions.mCancel) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    if (!ok)
        outError = "The network library refused a setting of the transfer.";
    return ok;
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

void CCurlEasy::AddRequestHeader(const std::string& inLine)
{
    if (curl_slist* list = curl_slist_append(static_cast<curl_slist*>(mRequestHeaders), inLine.c_str()))
        mRequestHeaders = list;
}

int CCurlEasy::Perform()
{
    if (!mHandle)
        return CURLE_FAILED_INIT;
    mHead.Clear();
    mErrorBuffer[0] = '\0';
    if (mRequestHeaders)
        curl_easy_setopt(Easy(mHandle), CURLOPT_HTTPHEADER, mRequestHeaders);
    return curl_easy_perform(Easy(mHandle));
}

long CCurlEasy::StatusCode() const
{
    long code = 0;
    if (mHandle)
        curl_easy_getinfo(Easy(mHandle), CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::string CCurlEasy::EffectiveURL() const
{
    char* url = nullptr;
    if (mHandle && curl_easy_getinfo(Easy(mHandle), CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        return url;
    return {};
}

std::string CCurlEasy::RedirectURL() const
{
    char* url = nullptr;
    if (mHandle && curl_easy_getinfo(Easy(mHandle), CURLINFO_REDIRECT_URL, &url) == CURLE_OK && url)
        return url;
    return {};
}

std::string CCurlEasy::ErrorText(int inCode) const
{
    if (mErrorBuffer[0])
        return mErrorBuffer;
    return curl_easy_strerror(CURLcode(inCode));
}
