#pragma once
// What the grabber windows open that lives outside this library: the
// configuration editor, the search window and the help pages. The application
// fills these in as those windows arrive; a grabber window's button for a link
// that is not set stays disabled (the configurations window is the application's
// command 'Cnfg', whose status the configuration popup asks). Main thread.

#include <functional>

class LCommander;

struct SGrabberLinks
{
    // Opens the configuration editor on the named configuration, with the grabber
    // window as its supercommander. Throws what opening throws.
    std::function<void(const char* inConfigurationName, LCommander* inWindow)> mEditConfiguration;
    // Opens the search window on the download folder of the URL's site under the
    // named configuration.
    std::function<void(const char* inURL, const char* inConfigurationName)> mSearch;
    // Opens a page of the help book ("Quillfin", "GrabQuicklyWindow.html").
    std::function<void(const char* inBook, const char* inPage)> mHelp;
};

// The links in use (empty until set).
const SGrabberLinks& GetGrabberLinks();
void SetGrabberLinks(SGrabberLinks inLinks);
