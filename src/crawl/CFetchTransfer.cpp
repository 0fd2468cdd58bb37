/*
 * Sends one request at a time over a libcurl handle that is set up again for each hop, and passes
 * the body block by block to the receiver in the settings. Perform clears the last result, applies
 * the options, runs the request and gives libcurl's result code to Classify, which turns it into
 * an error kind and a text. ReceiveBody is called from inside that request and leaves a flag when
 * the receiver refused a block, which Classify reads afterwards. The request's header list and
 * form body are only borrowed by libcurl, so both must stay alive until the request has ended.
 */
#include "CFetchTransfer.h"

#include "CCurlShare.h"
#include "CurlSetup.h"

#include <curl/curl.h>

CFetchTransfer::CFetchTransfer(const Settings& inSettings) : mSettings(inSettings) {}

CFetchTransfer::~CFetchTransfer()
{
    // The list belongs to this object, not to the handle. It is null unless the last hop was a
    // POST, and freeing a null list does nothing.
    curl_slist_free_all(static_cast<curl_slist*>(mRequestHeaders));
}

std::size_t CFetchTransfer::ReceiveBody(char* inBytes, std::size_t inSize, std::size_t inCount,
                                        void* inTransfer)
{
    CFetchTransfer& transfer = *static_cast<CFetchTransfer*>(inTransfer);
    const std::size_t length = inSize * inCount;
    // Without a receiver the body is dropped, but reported as taken so that the transfer goes on
    // to its end.
    if (!transfer.mSettings.mReceiver)
        return length;
    // libcurl also gives -1 for an unannounced length, so the receiver sees the same value when
    // the query itself fails.
    curl_off_t expected = -1;
    curl_easy_getinfo(static_cast<CURL*>(transfer.mEasy.Handle()), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                      &expected);
    if (!transfer.mSettings.mReceiver(transfer.mSettings.mReceiverContext, inBytes, SInt64(length),
                                      SInt64(expected)))
    {
        // Returning less than was given ends the transfer at this block.
        transfer.mReceiverRefused = true;
        return 0;
    }
    return length;
}

bool CFetchTransfer::Perform(const FetchHop& inHop)
{
    // One object serves several hops. A refusal left from an earlier hop would make Classify
    // report a later write error as kWrite.
    mError = EFetchError::kNone;
    mErrorText.clear();
    mReceiverRefused = false;

    CurlOptions options;
    options.mUserAgent = mSettings.mUserAgent;
    // Redirects are followed by the fetcher, one hop at a time, so that each hop
    // gets its own cookies and the login only where it belongs.
    options.mFollowRedirects = false;
    options.mIdleTimeoutSeconds = mSettings.mIdleTimeoutSeconds;
    // The idle time-out also limits connecting, here in milliseconds: 30 seconds become 30000.
    options.mConnectTimeoutMs = mSettings.mIdleTimeoutSeconds * 1000;
    options.mCancel = mSettings.mCancel;
    std::string reason;
    if (!mEasy.Prepare(inHop.mURL, options, reason))
    {
        mError = EFetchError::kRefused;
        mErrorText = reason;
        return false;
    }
    // A share that could not be attached does not stop the request: mShared stays false and the
    // next hop tries again.
    if (mSettings.mShare && !mShared)
        mShared = mEasy.UseShare(*mSettings.mShare);

    CURL* h = static_cast<CURL*>(mEasy.Handle());
    // The handle may still point to the old list, so no request may run between here and the
    // CURLOPT_HTTPHEADER call below.
    curl_slist_free_all(static_cast<curl_slist*>(mRequestHeaders));
    mRequestHeaders = nullptr;
    curl_slist* headers = nullptr;
    bool ok =
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CFetchTransfer::ReceiveBody) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this) == CURLE_OK &&
        // Only the header this hop carries; libcurl's own cookie engine stays off.
        curl_easy_setopt(h, CURLOPT_COOKIE,
                         inHop.mCookieHeader.empty() ? nullptr : inHop.mCookieHeader.c_str()) == CURLE_OK;
    if (ok && inHop.mSendLogin)
        ok = curl_easy_setopt(h, CURLOPT_USERNAME, mSettings.mUser.c_str()) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_PASSWORD, mSettings.mPassword.c_str()) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC)) == CURLE_OK;
    else if (ok)
        ok = curl_easy_setopt(h, CURLOPT_USERNAME, nullptr) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_PASSWORD, nullptr) == CURLE_OK;
    switch (inHop.mMethod)
    {
    case EFetchMethod::kHead:
        ok = ok && curl_easy_setopt(h, CURLOPT_NOBODY, 1L) == CURLE_OK;
        break;
    case EFetchMethod::kGet:
        ok = ok && curl_easy_setopt(h, CURLOPT_HTTPGET, 1L) == CURLE_OK;
        break;
    case EFetchMethod::kPost:
    {
        // libcurl does not copy POSTFIELDS, so a missing body needs a string that outlives this
        // block. The size is given separately because libcurl would otherwise measure the body up
        // to its first zero byte.
        static const std::string kNoBody;
        const std::string& body = inHop.mBody ? *inHop.mBody : kNoBody;
        ok = ok && curl_easy_setopt(h, CURLOPT_NOBODY, 0L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size())) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        // Servers that ignore "Expect: 100-continue" would stall every POST for a second.
        if (curl_slist* more = curl_slist_append(headers, "Expect:"))
            headers = more;
        break;
    }
    }
    // Stored before the result is looked at, so that the list is freed later even when an option
    // was refused. For GET and HEAD it is null, which takes any earlier custom headers off the
    // handle.
    mRequestHeaders = headers;
    ok = ok && curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
    if (!ok)
    {
        mError = EFetchError::kRefused;
        mErrorText = "The network library refused a setting of the transfer.";
        return false;
    }
    Classify(mEasy.Perform());
    return mError == EFetchError::kNone;
}

void CFetchTransfer::Classify(int inCode)
{
    switch (inCode)
    {
    case CURLE_OK:
        mError = EFetchError::kNone;
        return;
    case CURLE_OPERATION_TIMEDOUT:
        mError = EFetchError::kTimeout;
        mErrorText = "The server sent nothing for too long";
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        mError = EFetchError::kCancelled;
        mErrorText = "The fetch was cancelled";
        break;
    case CURLE_WRITE_ERROR:
        // libcurl reports a write error when ReceiveBody took less than it was given. The cancel
        // flag is read first, so a block refused during a cancellation counts as kCancelled and
        // not as kWrite.
        if (mSettings.mCancel && mSettings.mCancel->load())
        {
            mError = EFetchError::kCancelled;
            mErrorText = "The fetch was cancelled";
        }
        else
        {
            mError = mReceiverRefused ? EFetchError::kWrite : EFetchError::kTransfer;
            mErrorText = "The received data could not be kept";
        }
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        mError = EFetchError::kRefused;
        mErrorText = "The URL cannot be fetched";
        break;
    default:
        switch (ConnectFailureOf(inCode))
        {
        case CurlConnectFailure::kUnreachable:
            mError = EFetchError::kConnect;
            mErrorText = "Could not connect to the server";
            break;
        case CurlConnectFailure::kUnverified:
            mError = EFetchError::kConnect;
            mErrorText = "The secure connection could not be verified";
            break;
        case CurlConnectFailure::kNone:
            mError = EFetchError::kTransfer;
            mErrorText = "The transfer failed";
            break;
        }
        break;
    }
    // Reached by each failure, since only CURLE_OK returns early. The library's own words follow
    // in brackets, as in "The transfer failed (...).".
    mErrorText += " (" + mEasy.ErrorText(inCode) + ").";
}
