#pragma once
// The steps both grabber windows take when a grab starts, and the shortcuts to a
// site's download folder: the configuration read into the window's record, the
// download folder made, the start URL settled (a form's action URL, or "http://"
// put in front) and its redirections followed by a probe before the crawl
// begins, and the grab log's name. Main thread; the probe's requests run without
// the run token, so crawls in other windows go on meanwhile.

#include "MacTypes.h"

#include <string>
#include <string_view>

class CConfiguration;
class CURL;

namespace grab_start
{
// At most this many probes for one start URL.
inline constexpr int kMaxProbes = 11;
// The largest page the probe reads for a META refresh.
inline constexpr SInt64 kMaxProbeBytes = 4 << 20;

// The configuration of that name: the built-in defaults, then its file when it
// has one (nothing is reported when it has none or cannot be read: the grab
// takes the defaults).
void LoadWindowConfiguration(CConfiguration& outConfiguration, const char* inName);

// The download folder exists, or its last component was made in a parent that
// exists ("/name" has "/" as its parent). False for a relative or empty path, a
// missing parent, or an item there that is not a folder.
bool EnsureDownloadFolder(const CConfiguration& inConfiguration);

// The URL the crawl starts from: the form's action URL when the configuration
// has one and at least one input item, else the typed text with "http://" in
// front unless it begins (in any case) with "http://", "https://" or "ftp://".
std::string StartURLText(const CConfiguration& inConfiguration, std::string_view inTyped);

// One probe of ioURL: true when it redirects (a 301 or 302 with a Location, or a
// page answering 301, 302 or 200 with a META refresh to another URL), and ioURL
// is then the target, resolved against it. The site login goes only to the
// origin of inLoginOrigin (the URL the user asked for).
bool ProbeRedirect(const CConfiguration& inConfiguration, std::string& ioURL, std::string_view inLoginOrigin);
// The probe loop: at most kMaxProbes probes; the number of redirections followed.
int FollowRedirections(const CConfiguration& inConfiguration, std::string& ioURL);

// The target of the first META refresh of an HTML text (its "URL=" up to the next
// double quote inside the tag), resolved against inPageURL; empty when there is
// none, when it is the page itself, or when it is not an http, https or ftp URL.
std::string FindMetaRefresh(std::string_view inPage, std::string_view inPageURL);

// The grab log's path: the log folder, the start host as the record holds it
// (with ":port") and the suffix (".log.html" or ".log").
std::string GrabLogPath(const CConfiguration& inConfiguration, const CURL& inStartURL, const char* inSuffix);

// The folder of the site of inURL inside the download folder of the named
// configuration (the download folder itself for an empty URL), as the saver
// names it (host, then port).
std::string SiteDownloadFolder(std::string_view inURL, const char* inConfigurationName);
// Opens that folder in the file manager; nothing when it does not exist.
void OpenDownloadDirectory(std::string_view inURL, const char* inConfigurationName);
} // namespace grab_start
