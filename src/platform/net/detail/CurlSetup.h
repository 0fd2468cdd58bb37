#pragma once
// The libcurl set-up under every transfer (CCurlEasy, CCurlShare): the global
// initialisation, the test of which URLs may be fetched at all, the origin a
// login belongs to, and the one classification of libcurl's results. Internal
// to the network layer: no other target has this folder on its include path.
// This header never includes libcurl's header: its `typedef void CURL` clashes
// with our URL record, so only the network layer's .cpp files include it.

#include "FetchError.h"

#include <string>
#include <string_view>

// libcurl's process-wide initialisation, done once whichever thread asks first;
// false when it failed (no transfer can run then).
bool CurlGlobalInit();

// Whether inURL may be fetched: http and https (and ftp when allowed), and a
// syntax libcurl accepts. kRefusedScheme or kBadRequest with the reason otherwise;
// the reason names the scheme but never repeats the URL.
FetchStatus CheckFetchURL(std::string_view inURL, bool inAllowFTP);

// "scheme://host:port" of an absolute URL, lower case, with the scheme's default
// port; empty when the URL has no host.
std::string OriginOfURL(std::string_view inURL);

// What the transfer knew when libcurl gave up, for the codes that need it.
struct CurlOutcome
{
    bool mCancelled = false;     // the cancel flag was set
    bool mOverflow = false;      // the body passed the byte cap
    bool mSinkRefused = false;   // the receiver refused a block
    bool mHeadComplete = false;  // the response head had ended
    bool mSchemeAllowed = false; // the URL's scheme is one the transfer may use
};

// Whether inURL's scheme is one a transfer's protocol list holds: http and
// https, and ftp when inAllowFTP.
bool CurlSchemeAllowed(std::string_view inURL, bool inAllowFTP);

// The one classification of a libcurl result (a CURLcode) into a fetch error.
EFetchError ClassifyCurlCode(int inCurlCode, const CurlOutcome& inOutcome);
