/*
 * Runs one blocking fetch: it copies the request onto a fresh transfer, performs it and gathers
 * the answer in one result. An unsupported method is turned away before a transfer exists; later
 * failures come from the status that Perform returns. The body is collected by a callback during
 * Perform, while the head and the URLs are read afterwards, so that order must be kept.
 */
#include "HTTPFetch.h"

#include "CCurlEasy.h"

namespace
{
HTTPFetchResult Failure(const FetchStatus& inStatus)
{
    HTTPFetchResult result;
    result.mError = inStatus.mError;
    result.mErrorText = inStatus.mText;
    return result;
}
} // namespace

HTTPFetchResult FetchHTTP(const HTTPFetchRequest& inRequest)
{
    EHTTPMethod method = EHTTPMethod::kGet;
    // The comparison is case-sensitive, so "get" is refused as unsupported.
    if (inRequest.mMethod == "HEAD")
        method = EHTTPMethod::kHead;
    else if (inRequest.mMethod == "POST")
        method = EHTTPMethod::kPost;
    else if (inRequest.mMethod != "GET")
        return Failure(FetchFailure(EFetchError::kBadRequest, "unsupported request method"));

    CCurlEasy transfer;
    transfer.SetURL(inRequest.mURL);
    transfer.SetMethod(method);
    // A body set on a GET or HEAD request is ignored.
    if (method == EHTTPMethod::kPost)
        transfer.SetPostBody(inRequest.mBody, inRequest.mContentType);
    transfer.SetHeaders(inRequest.mHeaders);
    transfer.SetUserAgent(inRequest.mUserAgent);
    transfer.SetCredentials(inRequest.mUser, inRequest.mPassword);
    FetchTimeouts timeouts;
    timeouts.mConnectMs = inRequest.mConnectTimeoutMs;
    timeouts.mTotalMs = inRequest.mTotalTimeoutMs;
    transfer.SetTimeouts(timeouts);
    transfer.SetRedirects(inRequest.mFollowRedirects, int(inRequest.mMaxRedirects));
    transfer.SetMaxBytes(inRequest.mMaxBytes);
    transfer.SetCancel(inRequest.mCancel);
    transfer.SetCAFile(inRequest.mCAFile);
    if (inRequest.mShare)
        transfer.UseShare(*inRequest.mShare);

    HTTPFetchResult result;
    // The sink appends to result by reference, so result has to stay alive until Perform is done.
    // Blocks are joined in the order they come.
    transfer.SetBodySink(
        [&result](const char* inBytes, std::size_t inCount)
        {
            result.mBody.append(inBytes, inCount);
            return true;
        });
    const FetchStatus status = transfer.Perform();
    const HTTPResponseHead& head = transfer.Head();
    result.mError = status.mError;
    result.mErrorText = status.mText;
    // Head and URLs are copied on failure too, so a caller can see a status code next to an error;
    // only the body is withheld.
    result.mStatusCode = head.mStatusCode;
    result.mStatusLine = head.mStatusLine;
    result.mHeaders = head.mHeaders;
    result.mRawHeaders = head.mRawText;
    result.mFinalURL = transfer.EffectiveURL();
    result.mRedirectURL = transfer.RedirectURL();
    // Part of a body is never handed on as if it were the whole.
    if (!status.Ok())
        result.mBody.clear();
    return result;
}
