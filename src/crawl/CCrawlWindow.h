#pragma once
// CCrawlWindow: what a crawl calls of the window that runs it. The grabber
// windows implement it (and a terminal, and the tests' recording window), so the
// crawl engine never depends on them. It is the crawl's fetch observer too: its
// fetches report their progress to it. What the crawl is to do (its mode, media
// kind and levels, flatten, stay-in-folder, and which window class it serves)
// comes in its request (CCrawlRequest.h), not from here.
//
// Everything here is called on the crawl's cooperative thread while it holds the
// run token (as the window's own code runs), except the CFetchObserver Post
// operations, which come from the fetch's POSIX thread.
//
// The second grabber window class ('GRAB') shows a log and a set of counters
// where the quick grabber shows status lines: a crawl of that kind
// (ECrawlKind::kGrabber) makes the calls of the last group; the others keep
// their empty defaults.

#include "CFetchObserver.h"
#include "MacTypes.h"

class CCrawlSession;
class CSiteIterator;
struct FSRef;

class CCrawlWindow : public CFetchObserver
{
public:
    // The user stopped the crawl (the window's Stop).
    virtual bool WasAbortedByUser() const = 0;
    // A log view that shows the servers' responses: CFetchObserver::WantsServerResponse.

    // ---- texts
    // The status line ('Mess'); also written to the program log and the window's log.
    virtual void SetStatus(const char* inText) = 0;
    // The activity line ('Task'): the crawl's steps and its counting texts.
    virtual void SetActivity(const char* inText) = 0;
    // The level caption ('Crnt'): "i of n (k URLs on next level)".
    virtual void SetLevelCaption(const char* inText) = 0;
    virtual void HideByteCaption() = 0;
    // Hides the activity line and the level caption.
    virtual void HideActivityCaptions() = 0;

    // ---- progress
    // The level bar and, outside download-one-page mode, the level caption.
    virtual void ShowLevelProgress() = 0;
    virtual void HideLevelProgress() = 0;
    virtual void SetProgressRange(SInt64 inMinimum, SInt64 inMaximum) = 0;
    // The bar's value and, outside download-one-page mode, "Level: " and the level.
    virtual void SetLevelProgress(SInt32 inLevel, SInt64 inValue) = 0;
    // The progress picture of the URL being processed: its index among the level's count.
    virtual void UpdateProgressImage(SInt32 inLevel, SInt64 inIndex, SInt64 inCount) = 0;
    // The busy indicator ('SPIN'): started and shown, stopped and hidden.
    virtual void StartBusyIndicator() = 0;
    virtual void StopBusyIndicator() = 0;

    // ---- saving
    // A saved file of the media kind, for the preview pane (when previews are on).
    virtual void ShowMediaPreview(const FSRef& inFile) = 0;
    // The crawl's first save: the start page's file (the window's proxy and the
    // target of its open-folder button), the start host (appended to the title)
    // and whether a site map will be written (its button enabled). Sets the
    // window's file-saved flag.
    virtual void StartPageSaved(const FSRef& inFile, const char* inStartHost, bool inSiteMapAvailable) = 0;
    // The file-saved flag: some file of this crawl was saved.
    virtual bool HasSavedFile() const = 0;

    // ---- the crawl's course
    // The crawl has ended: the window takes its done state (its buttons after a
    // save). A window of the second class is told after the crawl thread has set
    // its panes (see CSiteIteratorThread).
    virtual void ShowCrawlEnded() = 0;
    // The window's own Stop (after a stop raised in the crawl thread): the crawl is
    // stopped, with its error flag when asked, and the window marked stopped by the user.
    virtual void Stop(bool inError) = 0;
    // Pauses the crawl after a network error, as the window's pause button does;
    // returns when the user resumes (or stops).
    virtual void PauseForNetworkError() = 0;

    // ---- the crawl the window runs: the crawl object sets itself when it is
    // built and clears itself (null) when it is destroyed. Its fetches use its
    // session's cookies, logins and connections.
    virtual void SetCrawl(CSiteIterator* inCrawl) { mCrawl = inCrawl; }
    CSiteIterator* GetCrawl() const { return mCrawl; }
    CCrawlSession* GetCrawlSession() override;
    // A stopped crawl wants none of its fetches.
    bool IsFetchCancelled() override;

    // ---- the second window class ('GRAB')
    // One line of the window's log (program log, log view, log file).
    virtual void Log(const char* inText) { (void)inText; }
    // A start or finish notice by e-mail, as the configuration asks.
    virtual void SendNotice(const char* inText) { (void)inText; }
    // A caption by pane ID: the status caption 'TASK', the counters, the finish
    // time 'FTIM' and the titles of the buttons 'CNCL' and 'Star'.
    virtual void SetCaption(OSType inPane, const char* inText) { (void)inPane, (void)inText; }
    // A pane's enabled state and visibility by pane ID (the buttons 'CNCL', 'Star',
    // 'Bwse' and 'SMAP').
    virtual void SetPaneEnabled(OSType inPane, bool inEnabled) { (void)inPane, (void)inEnabled; }
    virtual void SetPaneVisible(OSType inPane, bool inVisible) { (void)inPane, (void)inVisible; }
    // The window's crawl state: 1 running, 2 done (3, paused, is the window's own).
    virtual void SetCrawlState(SInt32 inState) { (void)inState; }
    // A progress bar's value ('HPRO', 'LPRO') and its bounds.
    virtual void SetBarValue(OSType inPane, SInt64 inValue) { (void)inPane, (void)inValue; }
    virtual void GetBarRange(OSType inPane, SInt64& outMinimum, SInt64& outMaximum) const
    {
        (void)inPane;
        outMinimum = outMaximum = 0;
    }

private:
    CSiteIterator* mCrawl = nullptr;
};
