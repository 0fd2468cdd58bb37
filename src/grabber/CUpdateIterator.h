#pragma once
// The walk behind an update window: a cooperative thread that visits every item
// below the window's folder and re-grabs each saved file from the URL in its
// comment. Only regular files are re-grabbed: folders are walked (each gets its
// line in the log) and symbolic links are left alone. Only http and https URLs
// are fetched, and a file is replaced only by a 200 answer with a body, written
// to a temporary file and renamed over it, so a failed fetch never harms it. The
// URL is logged without any login.
//
// The walk ends at its end or, once the window's Stop sets the walk's stop flag,
// after the item being handled; it yields after every item and waits for each
// fetch without the run token. The object deletes itself when its body returns.

#include "CDirectoryIterator.h"
#include "CThread.h"

#include <string>

class CUpdateIteratorWindow;

class CUpdateIterator : public CThread, public CDirectoryIterator
{
public:
    static constexpr const char* kDoneText = "Done.";
    static constexpr const char* kNoCommentText = "No comment could be extracted.\r";
    static constexpr const char* kNotGrabbedText = "The url could not be grabbed.\r";
    static constexpr const char* kGrabbingText = "grabbing...";
    static constexpr const char* kSavingText = "saving...\r";
    static constexpr SInt32 kFetchTimeout = 60;

    CUpdateIterator(const FSRef& inFolder, CUpdateIteratorWindow* inWindow);
    ~CUpdateIterator() override;

    void HandleItem(const FSRef& inItem) override;

    // The window is going without waiting for the walk's end: from now on the
    // walk touches no pane.
    void DetachWindow() { mWindow = nullptr; }

protected:
    void* Run() override;

private:
    void Log(const std::string& inText);
    // Fetches the URL and writes the answer over the file; false when nothing
    // was written.
    bool Regrab(const FSRef& inItem, const std::string& inURL);

    CUpdateIteratorWindow* mWindow;
};
