/*
 * Decides which URLs may be fetched, reduces a URL to its origin, and maps libcurl's result codes
 * to fetch errors. CheckFetchURL reads the scheme by hand before libcurl parses the text, so that
 * a refused scheme is reported apart from bad syntax. ClassifyCurlCode needs the caller's
 * CurlOutcome because some codes have several causes. The one state kept between calls is the
 * result of the global initialisation.
 */
#include "CurlSetup.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "AsciiText.h"

namespace
{
// The scheme as written before the first ":", lower-cased; empty when the text
// does not begin with a scheme.
std::string SchemeOf(std::string_view inURL)
{
    std::string scheme;
    for (char c : inURL)
    {
        if (c == ':')
            return scheme;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // Digits, plus, minus and dot count only after a first letter: "a1:" gives "a1", while
        // "1a:" or a leading blank gives an empty scheme. Text such as "localhost:80/x" yields
        // "localhost", which CheckFetchURL then refuses as a scheme.
        if (!letter && !(other && !scheme.empty()))
            return {};
        scheme.push_back(AsciiToLower(c));
    }
    return {};
}

using ParsedURL = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// libcurl allocates the text, so it is copied and then released with curl_free. A part that is
// absent and a failed call both come back as an empty string.
std::string URLPart(CURLU* inURL, CURLUPart inPart, unsigned inFlags)
{
    char* text = nullptr;
    if (curl_url_get(inURL, inPart, &text, inFlags) != CURLUE_OK || !text)
        return {};
    std::string part(text);
    curl_free(text);
    return part;
}
} // namespace

bool CurlGlobalInit()
{
    static std::once_flag once;
    static bool initialised = false;
    // Threads that arrive during the first call wait for it to end, so the read below never races
    // with the write. A failure is remembered and not tried again.
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return initialised;
}

FetchStatus CheckFetchURL(std::string_view inURL, bool inAllowFTP)
{
    const std::string scheme = SchemeOf(inURL);
    if (scheme.empty())
        return FetchFailure(EFetchError::kBadRequest, "the URL does not begin with http:// or https://");
    if (scheme != "http" && scheme != "https" && !(inAllowFTP && scheme == "ftp"))
        return FetchFailure(EFetchError::kRefusedScheme, "refused a " + scheme + ": URL");
    const ParsedURL parsed(curl_url(), curl_url_cleanup);
    if (!parsed)
        return FetchFailure(EFetchError::kSetUp);
    // A string_view need not end in a null character, and libcurl reads a C string.
    const std::string text(inURL);
    const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0);
    if (code != CURLUE_OK)
        return FetchFailure(EFetchError::kBadRequest,
                            std::string("the URL is not valid: ") + curl_url_strerror(code));
    return {};
}

std::string OriginOfURL(std::string_view inURL)
{
    const ParsedURL parsed(curl_url(), curl_url_cleanup);
    const std::string text(inURL);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return {};
    // Without a host there is nothing to compare, so the result is empty rather than a partial
    // origin.
    std::string host = URLPart(parsed.get(), CURLUPART_HOST, 0);
    if (host.empty())
        return {};
    std::string origin = URLPart(parsed.get(), CURLUPART_SCHEME, 0) + "://";
    for (char c : host)
        origin.push_back(AsciiToLower(c));
    return origin + ":" + URLPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

bool CurlSchemeAllowed(std::string_view inURL, bool inAllowFTP)
{
    const std::string scheme = SchemeOf(inURL);
    return scheme == "http" || scheme == "https" || (inAllowFTP && scheme == "ftp");
}

EFetchError ClassifyCurlCode(int inCurlCode, const CurlOutcome& inOutcome)
{
    switch (inCurlCode)
    {
    case CURLE_OK:
        return EFetchError::kNone;
    case CURLE_URL_MALFORMAT:
        return EFetchError::kBadRequest;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // With a scheme the transfer may use (redirects are followed one by
        // one, never by libcurl), the server's answer was not HTTP at all.
        return inOutcome.mSchemeAllowed ? EFetchError::kTransfer : EFetchError::kRefusedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return EFetchError::kConnect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return EFetchError::kTLS;
    case CURLE_OPERATION_TIMEDOUT:
        return EFetchError::kTimeout;
    case CURLE_FILESIZE_EXCEEDED:
        return EFetchError::kTooLarge;
    case CURLE_TOO_MANY_REDIRECTS:
        return EFetchError::kTooManyRedirects;
    case CURLE_ABORTED_BY_CALLBACK:
        return EFetchError::kCancelled;
    // libcurl gives this code when the write callback does not accept a block, whatever the
    // reason, so the flags decide. Their order matters: with both mCancelled and mOverflow set the
    // result is kCancelled, and mSinkRefused counts only when neither is set.
    case CURLE_WRITE_ERROR:
        if (inOutcome.mCancelled)
            return EFetchError::kCancelled;
        if (inOutcome.mOverflow)
            return EFetchError::kTooLarge;
        return inOutcome.mSinkRefused ? EFetchError::kWrite : EFetchError::kTransfer;
    case CURLE_OUT_OF_MEMORY:
        // libcurl keeps a response header in a buffer of bounded size and says
        // "out of memory" when a header line passes it: before the head has ended,
        // that is what happened.
        return inOutcome.mHeadComplete ? EFetchError::kTransfer : EFetchError::kHeaderTooLarge;
#if LIBCURL_VERSION_NUM >= 0x080600
    // Older libcurl headers lack this enumerator, hence the version test around the case.
    case CURLE_TOO_LARGE:
        return inOutcome.mHeadComplete ? EFetchError::kTransfer : EFetchError::kHeaderTooLarge;
#endif
    default:
        // A cancel can surface under a code not listed above, so the flag is checked before the
        // failure is put down to the transfer.
        return inOutcome.mCancelled ? EFetchError::kCancelled : EFetchError::kTransfer;
    }
}
