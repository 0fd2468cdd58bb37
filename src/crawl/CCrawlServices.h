#pragma once
// CCrawlServices: what the crawl needs of the application, which lives above the
// crawl engine: the list of pages to preview in the web window, alerts, timers
// on the main event loop, the progress picture and notice e-mails. The
// application installs its own (SetCrawlServices); until it does, the defaults
// below stand in: nothing is previewed, drawn or sent, no timer runs, and a
// question is answered as an alert that cannot be shown is: go on.
//
// The crawl calls these on its cooperative thread with the run token held; a
// service that belongs to the main thread is carried there by its implementation.
// Timer actions run on the main thread.

#include "MacTypes.h"

#include <functional>
#include <string>
#include <vector>

// One notice e-mail as the crawl composes it (sent as "text/html").
struct CCrawlNotice
{
    std::string mTo;
    std::string mFrom;
    std::string mSubject;
    std::string mBody;
    std::vector<unsigned char> mProgressJPEG; // attached as "Progress.jpg" when not empty
};

class CCrawlServices
{
public:
    using TimerID = UInt64;

    virtual ~CCrawlServices() = default;

    // Queues a grabbed page's URL for the web window. False when it was dropped
    // (the list's lock could not be taken, or no web window can show it).
    virtual bool QueuePreviewURL(const char* inURL)
    {
        (void)inURL;
        return false;
    }
    // The two-button alert (OK, Cancel): true for OK, and when no alert can be shown.
    virtual bool AskOKCancel(const char* inMessage, const char* inExplanation)
    {
        (void)inMessage, (void)inExplanation;
        return true;
    }
    // A timer on the main event loop: inAction runs first after inFirstDelay
    // seconds, then every inInterval seconds (once only when 0). Returns its ID,
    // or 0 when no timer could be made.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): a sink; implementations keep it
    virtual TimerID InstallTimer(double inFirstDelay, double inInterval, std::function<void()> inAction)
    {
        (void)inFirstDelay, (void)inInterval, (void)inAction;
        return 0;
    }
    // Stops and forgets the timer; its action never runs again once this returns.
    virtual void RemoveTimer(TimerID inTimer) { (void)inTimer; }
    // The progress picture (level, URLs done, URLs on the level) as JPEG data;
    // empty when it cannot be drawn.
    virtual std::vector<unsigned char> RenderProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal)
    {
        (void)inLevel, (void)inDone, (void)inTotal;
        return {};
    }
    // Sends the notice and returns at once: the crawl never waits for the outcome.
    virtual void SendNotice(const CCrawlNotice& inNotice) { (void)inNotice; }
};

// The services of this run: the installed ones, else the defaults.
CCrawlServices& GetCrawlServices();
// Installs the application's services (null: the defaults again); returns the
// ones it replaces. Installed before any crawl starts.
CCrawlServices* SetCrawlServices(CCrawlServices* inServices);
