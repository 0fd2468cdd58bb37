#pragma once
// The application object: the event loop's owner, the start-up and the quit.
// It fills the idle pump's needs (the quick grabber windows' queues and the pages
// to preview), owns the list of URLs the crawl wants previewed, and is the
// crawl's services while it lives (the preview list and main-loop timers; alerts,
// the progress picture and notice mails join as they arrive).

#include "CCrawlServices.h"
#include "CFixedStringList.h"
#include "CIdlePumpClient.h"
#include "LApplication.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <pthread.h>

class CQuillfinApp : public LApplication, public CIdlePumpClient, public CCrawlServices
{
public:
    // Threads get this long to end when the program quits.
    static constexpr std::chrono::milliseconds kThreadQuitTimeout{10000};

    // Registers the classes window descriptions name and finds the descriptions.
    CQuillfinApp();
    ~CQuillfinApp() override;

    // Called by the crawl: queues a grabbed page's URL for the web window. False
    // when the lock could not be taken or the URL is longer than kMaxURLLength
    // (nothing is queued).
    bool QueuePreviewURL(const char* inURL) override;
    // Timers of the main event loop for the crawl (the progress mails).
    TimerID InstallTimer(double inFirstDelay, double inInterval, std::function<void()> inAction) override;
    void RemoveTimer(TimerID inTimer) override;
    // The crawl's notice mails (see CrawlNotices.h).
    std::vector<unsigned char> RenderProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal) override;
    void SendNotice(const CCrawlNotice& inNotice) override;

    void SetThreadQuitTimeout(std::chrono::milliseconds inTimeout) { mThreadQuitTimeout = inTimeout; }

    // Guards mPreviewURLs and nothing else.
    pthread_mutex_t mPreviewMutex;
    // URLs of grabbed pages waiting to be shown in the web window.
    CURLStringList mPreviewURLs;

protected:
    // Attaches the idle pump and the deferred deletion, and sets the loop's sleep to one tick.
    void StartUp() override;
    // Stops every thread and gives them a bounded time to end; the program log
    // names those that did not.
    Boolean AttemptQuitSelf() override;

    // The idle pump's client.
    void DrainMessageQueues() override;
    bool TakePreviewURLs(CURLStringList& outURLs) override;
    void ShowPreviewURL(const char* inURL) override;

private:
    struct CrawlTimer;
    static void FireCrawlTimer(struct OpaqueEventLoopTimerRef* inTimer, void* inUserData);

    std::chrono::milliseconds mThreadQuitTimeout = kThreadQuitTimeout;
    std::map<TimerID, std::unique_ptr<CrawlTimer>> mCrawlTimers;
    TimerID mLastTimerID = 0;
    CCrawlServices* mPreviousServices = nullptr;
};

// The one application object; null when there is none.
extern CQuillfinApp* gQuillfinApp;
