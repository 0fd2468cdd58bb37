#include "HTTPFetch.h"

#include "CCurlEasy.h"
#include "CCurlShare.h"
#include "CurlSetup.h"

#include <curl/curl.h>

namespace
{
struct BodySink
{
    std::string* mBody;
    std::int64_t mMaxBytes;
    bool mOverflow = false;
};

std::size_t CollectBody(char* inBytes, std::size_t inSize, std::size_t inCount, void* inSink)
{
    BodySink& sink = *static_cast<BodySink*>(inSink);
    const std::size_t length = inSize * inCount;
    // A body of unknown length is cut off here; returning less than given ends the transfer.
    if (sink.mMaxBytes > 0 && std::int64_t(sink.mBody->size() + length) > sink.mMaxBytes)
    {
        sink.mOverflow = true;
        return 0;
    }
    sink.mBody->append(inBytes, length);
    return length;
}

bool HasLineBreak(const std::string& inText)
{
    return inText.find_first_of("\r\n") != std::string::npos;
}

HTTPFetchResult Failure(HTTPFetchError inError, std::string inText)
{
    HTTPFetchResult result;
    result.mError = inError;
    result.mErrorText = std::move(inText);
    return result;
}

void Classify(int inCode, const BodySink& inSink, const HTTPFetchRequest& inRequest,
              const std::string& inCurlText, HTTPFetchResult& ioResult)
{
    std::string text;
    switch (inCode)
    {
    case CURLE_OK:
        return;
    case CURLE_FILESIZE_EXCEEDED:
        ioResult.mError = HTTPFetchError::kTooLarge;
        break;
    case CURLE_WRITE_ERROR:
        ioResult.mError = inSink.mOverflow ? HTTPFetchError::kTooLarge : HTTPFetchError::kTransfer;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        ioResult.mError = HTTPFetchError::kTimeout;
        text = "The server did not answer in time";
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        ioResult.mError = HTTPFetchError::kTooManyRedirects;
        text = "Stopped after " + std::to_string(inRequest.mMaxRedirects) + " redirects";
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        ioResult.mError = HTTPFetchError::kRefusedScheme;
        text = "Refused a redirect to a URL that is not http or https";
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        ioResult.mError = HTTPFetchError::kCancelled;
        text = "The fetch was cancelled";
        break;
    default:
        switch (ConnectFailureOf(inCode))
        {
        case CurlConnectFailure::kUnreachable:
            ioResult.mError = HTTPFetchError::kConnect;
            text = "Could not connect to the server";
            break;
        case CurlConnectFailure::kUnverified:
            ioResult.mError = HTTPFetchError::kTLS;
            text = "The secure connection could not be verified";
            break;
        case CurlConnectFailure::kNone:
            ioResult.mError = HTTPFetchError::kTransfer;
            text = "The transfer failed";
            break;
        }
        break;
    }
    if (ioResult.mError == HTTPFetchError::kTooLarge)
        text = "The response is larger than " + std::to_string(inRequest.mMaxBytes) + " bytes";
    ioResult.mErrorText = text + " (" + inCurlText + ").";
    // Part of a body is never handed on as if it were the whole.
    ioResult.mBody.clear();
}
} // namespace

HTTPFetchResult FetchHTTP(const HTTPFetchRequest& inRequest)
{
    std::string reason;
    switch (CheckFetchURL(inRequest.mURL, false, &reason))
    {
    case URLCheck::kFetchable:
        break;
    case URLCheck::kOtherScheme:
        return Failure(HTTPFetchError::kRefusedScheme, reason);
    case URLCheck::kMalformed:
        return Failure(HTTPFetchError::kBadRequest, reason);
    }
    const bool head = inRequest.mMethod == "HEAD";
    const bool post = inRequest.mMethod == "POST";
    if (!head && !post && inRequest.mMethod != "GET")
        return Failure(HTTPFetchError::kBadRequest,
                       "Unsupported request method \"" + inRequest.mMethod + "\".");
    for (const HTTPHeader& header : inRequest.mHeaders)
        if (header.mName.empty() || HasLineBreak(header.mName) || HasLineBreak(header.mValue) ||
            header.mName.find(':') != std::string::npos)
            return Failure(HTTPFetchError::kBadRequest, "A request header field is malformed.");
    if (HasLineBreak(inRequest.mUserAgent) || HasLineBreak(inRequest.mContentType))
        return Failure(HTTPFetchError::kBadRequest, "A request header field is malformed.");

    CurlOptions options;
    options.mUserAgent = inRequest.mUserAgent;
    options.mUser = inRequest.mUser;
    options.mPassword = inRequest.mPassword;
    options.mConnectTimeoutMs = inRequest.mConnectTimeoutMs;
    options.mTotalTimeoutMs = inRequest.mTotalTimeoutMs;
    options.mMaxBytes = inRequest.mMaxBytes;
    options.mFollowRedirects = inRequest.mFollowRedirects;
    options.mMaxRedirects = inRequest.mMaxRedirects;
    options.mCancel = inRequest.mCancel;

    CCurlEasy easy;
    if (!easy.Prepare(inRequest.mURL, options, reason))
        return Failure(HTTPFetchError::kTransfer, reason);
    if (inRequest.mShare)
        easy.UseShare(*inRequest.mShare);

    HTTPFetchResult result;
    BodySink sink{&result.mBody, inRequest.mMaxBytes};
    CURL* h = static_cast<CURL*>(easy.Handle());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (head)
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (post)
    {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(inRequest.mBody.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, inRequest.mBody.data());
        easy.AddRequestHeader("Content-Type: " + inRequest.mContentType);
        // Servers that ignore "Expect: 100-continue" would stall every POST for a second.
        easy.AddRequestHeader("Expect:");
    }
    for (const HTTPHeader& header : inRequest.mHeaders)
        easy.AddRequestHeader(header.mName + ": " + header.mValue);

    const int code = easy.Perform();
    const HTTPResponseHead& responseHead = easy.Head();
    result.mStatusCode = easy.StatusCode();
    result.mStatusLine = responseHead.mStatusLine;
    result.mHeaders = responseHead.mHeaders;
    result.mRawHeaders = responseHead.mRawText;
    result.mFinalURL = easy.EffectiveURL();
    result.mRedirectURL = easy.RedirectURL();
    Classify(code, sink, inRequest, easy.ErrorText(code), result);
    return result;
}
