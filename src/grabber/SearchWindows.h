#pragma once
// Opening search windows: from the application's command (no folder), and from
// a grabber window's or a bookmark's Search (the site's folder inside its
// configuration's download folder). Main thread.

#include "MacTypes.h"

#include <string>

class CSearcher;

// A new search window (every call opens one) with the application as its
// superior, its directory field set to inFolderPath (a program text) when one is
// given, shown. Throws the class library's exception 'nilP' naming
// "OpenSearchWindow" when the window cannot be built.
CSearcher* OpenSearchWindow(const char* inFolderPath = nullptr);

// The folder a site's files are saved in: the download folder of the named
// configuration (the default configuration's when the name is empty or has no
// file), then, for a URL that is not empty, the host's folder and its port's
// folder as the crawl names them ("http://" is put in front of a URL without
// "http://", "https://" or "ftp://"). A program text.
std::string SearchFolderForURL(const char* inURLText, ConstStr255Param inConfigurationName);

// OpenSearchWindow on SearchFolderForURL.
CSearcher* OpenSearchWindowForURL(const char* inURLText, ConstStr255Param inConfigurationName);
// The same with the configuration's name as a C string (a program text).
CSearcher* OpenSearchWindowForURL(const char* inURLText, const char* inConfigurationName);
