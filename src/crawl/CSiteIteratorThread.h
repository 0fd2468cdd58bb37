#pragma once
// CSiteIteratorThread: the cooperative thread that runs one crawl for one
// window. The window makes it (suspended) with its own configuration, which the
// crawl reads and may change in place, and the start URL, and resumes it. Its
// body builds the crawl object, crawls, writes the output files the
// configuration asks for and puts the window into its done state; the thread
// then deletes itself. The window and the configuration must outlive it: a
// window waits for the end it is told of (SetEndEvent, or its crawl's end).
//
// Exactly one of the two window classes is served: the second class ('GRAB',
// IsClassicGrabber) or a quick grabber window.

#include "CThread.h"
#include "CURL.h"
#include "DateTime.h"
#include "MacTypes.h"

class CConfiguration;
class CCrawlWindow;
class CSiteIterator;
class LThreadEvent;

class CSiteIteratorThread : public CThread
{
public:
    // For a window of the second class.
    CSiteIteratorThread(CCrawlWindow& inGrabber, CConfiguration* inConfiguration, const CURL& inStartURL);
    // For a quick grabber window: its busy indicator starts.
    CSiteIteratorThread(CConfiguration* inConfiguration, const CURL& inStartURL,
                        CCrawlWindow& inQuickGrabber);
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

    CConfiguration* mConfiguration;
    CURL mStartURL;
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
