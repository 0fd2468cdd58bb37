#pragma once
// What the bookmarks window asks of the rest of the program: the grabber windows,
// the search window, the help page and the configuration chooser live above the
// editor, so the application fills these in when it starts (tests fill in their
// own). An action left empty does nothing.
#include "MacTypes.h"
#include <functional>
#include <string>

struct SBookmarkActions
{
    // Opens the grabber window of the command (10003 standard, 10004 quick, 10005
    // quick downloading one page, 10010 media) filled with the URL and the
    // configuration name, shown and not started.
    std::function<void(SInt32 inCommand, const std::string& inURL, const std::string& inConfiguration)>
        mOpenGrabber;
    // Opens the search window on the site of the URL.
    std::function<void(const std::string& inURL, const std::string& inConfiguration)> mOpenSearch;
    // Opens the configuration editor on the named configuration.
    std::function<void(const std::string& inConfiguration)> mEditConfiguration;
    // Lets the user pick a configuration: true and the name (empty: none) when one
    // was chosen, false when the user cancelled.
    std::function<bool(std::string& ioConfiguration)> mChooseConfiguration;
    // Opens the window's help page.
    std::function<void()> mOpenHelp;
    // Opens the URL in the user's web browser (the desktop opener by default).
    std::function<void(const std::string& inURL)> mOpenInBrowser;
    // Says that an item of that name is already there (a caution alert by default).
    std::function<void()> mDuplicateAlert;
};

SBookmarkActions& BookmarkActions();

// The actions above, with their defaults for the two that have one.
void OpenBookmarkInBrowser(const std::string& inURL);
void ShowDuplicateBookmarkAlert();

// Only http, https and ftp URLs go to the browser.
bool IsBrowsableURL(const std::string& inURL);

// The order of rows at one level: case and accents (of ASCII letters and the
// Latin-1 letters) count only between texts that are otherwise equal; equal texts
// are the same bytes.
int CompareRowTexts(const std::string& inA, const std::string& inB);
