#pragma once
// One libcurl transfer with the program's defaults (see CurlSetup.h): owns the
// easy handle, its error text, its request header lines and the response head
// it collects. Used on one thread at a time; one object per request.

#include "CurlSetup.h"
#include "HTTPHeaders.h"

#include <cstdint>
#include <string>

class CCurlShare;

class CCurlEasy
{
public:
    CCurlEasy();
    // Cleans the handle up, then gives a borrowed share back.
    ~CCurlEasy();
    CCurlEasy(const CCurlEasy&) = delete;
    CCurlEasy& operator=(const CCurlEasy&) = delete;

    bool IsValid() const { return mHandle != nullptr; }

    // Sets the URL and the shared defaults: the schemes allowed for the URL and
    // for redirects, TLS verification, time-outs, the announced-size limit,
    // redirects, user agent, credentials, cancellation, header collection and no
    // signals. False with a reason when the URL is refused or a setting fails.
    bool Prepare(const std::string& inURL, const CurlOptions& inOptions, std::string& outError);
    // Uses the share's connections for this transfer when no other transfer holds
    // the share; true when it does. Before Perform.
    bool UseShare(CCurlShare& inShare);
    // A request header line "Name: value"; "Name:" keeps libcurl from sending its own.
    void AddRequestHeader(const std::string& inLine);

    // libcurl's CURL*, for the caller's own settings (method, body, write callback).
    void* Handle() const { return mHandle; }

    // Runs the transfer on the calling thread; libcurl's CURLcode.
    int Perform();

    const HTTPResponseHead& Head() const { return mHead; }
    long StatusCode() const;
    std::string EffectiveURL() const;
    // Where a redirect that was not followed points, resolved; empty when none.
    std::string RedirectURL() const;
    // libcurl's own words for a failed transfer.
    std::string ErrorText(int inCode) const;

private:
    void* mHandle = nullptr;
    void* mRequestHeaders = nullptr; // curl_slist
    CCurlShare* mShare = nullptr;    // borrowed for this transfer
    HTTPResponseHead mHead;
    char mErrorBuffer[256] = {};
};
