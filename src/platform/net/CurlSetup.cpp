#include "CurlSetup.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace
{
char LowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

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
        if (!letter && !(other && !scheme.empty()))
            return {};
        scheme.push_back(LowerASCII(c));
    }
    return {};
}
} // namespace

bool CurlGlobalInit()
{
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return initialised;
}

URLCheck CheckFetchURL(std::string_view inURL, bool inAllowFTP, std::string* outReason)
{
    const std::string scheme = SchemeOf(inURL);
    if (scheme.empty())
    {
        if (outReason)
            *outReason = "The URL does not begin with http:// or https://.";
        return URLCheck::kMalformed;
    }
    if (scheme != "http" && scheme != "https" && !(inAllowFTP && scheme == "ftp"))
    {
        if (outReason)
            *outReason = "Refused a " + scheme + ": URL: only http and https URLs are fetched.";
        return URLCheck::kOtherScheme;
    }
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed)
    {
        if (outReason)
            *outReason = "Out of memory.";
        return URLCheck::kMalformed;
    }
    const std::string text(inURL);
    const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0);
    if (code != CURLUE_OK)
    {
        if (outReason)
            *outReason = std::string("The URL is not valid (") + curl_url_strerror(code) + ").";
        return URLCheck::kMalformed;
    }
    return URLCheck::kFetchable;
}

CurlConnectFailure ConnectFailureOf(int inCurlCode)
{
    switch (inCurlCode)
    {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return CurlConnectFailure::kUnreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return CurlConnectFailure::kUnverified;
    default:
        return CurlConnectFailure::kNone;
    }
}
