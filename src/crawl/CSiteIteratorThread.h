#pragma once
// CSiteIteratorThread: the cooperative thread that runs one crawl for one
// window. The window makes it (suspended) with its request (CCrawlRequest: the
// crawl's own copy of the configuration, the start URL, the window's kind and
// modes) and resumes it. Its body builds the crawl object, crawls, writes the
// output files the configuration asks for and puts the window into its done
// state; the thread then deletes itself. The window must outlive it: a window
// waits for the end it is told of (SetEndEvent, or its crawl's end).
//
// The request's kind names the window class served: a quick grabber window
// (ECrawlKind::kQuickerGrabber) or the second class (ECrawlKind::kGrabber).

#include "CCrawlRequest.h"
#include "CThread.h"
#include "DateTime.h"
#include "MacTypes.h"

#include <optional>

class CCrawlWindow;
class CSiteIterator;
class LThreadEvent;

class CSiteIteratorThread : public CThread
{
public:
    // A crawl of the request for the window; a quick grabber window's busy
    // indicator starts.
    CSiteIteratorThread(CCrawlWindow& inWindow, CCrawlRequest inRequest);
    // The final texts of a quick grabber window, then the crawl object goes and
    // the end event (when set) is signalled.
    ~CSiteIteratorThread() override;

    // Stops the crawl before its next URL (inError: stopped by a network error),
    // cancelling the fetch in flight. A stop at any time ends the crawl: one made
    // while the crawl object is being built ends its start URL's HEAD, and one
    // made before that is kept for it.
    void StopCrawl(bool inError);
    // Signalled by the destructor, once the crawl and the thread are done.
    void SetEndEvent(LThreadEvent* inEvent) { mEndEvent = inEvent; }
    // The crawl stopped because of a network error (valid until the destructor).
    bool StoppedOnError() const;

    CSiteIterator* GetSiteIterator() const { return mSiteIterator; }

protected:
    void* Run() override;

private:
    void WriteOutputs();
    void ShowFinished();

    std::optional<CCrawlRequest> mRequest; // handed to the crawl object when it is built
    MacTime mStartTime;
    MacTime mEndTime = 0;
    SInt64 mElapsed = 0;
    CCrawlWindow* mWindow;
    bool mClassic;
    CSiteIterator* mSiteIterator = nullptr;
    LThreadEvent* mEndEvent = nullptr;
    bool mStopPending = false; // a stop came before the crawl object
    bool mStopPendingError = false;
};
