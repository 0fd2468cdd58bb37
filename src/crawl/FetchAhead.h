#pragma once
// CFetchAhead: the GETs of a level's next URLs, made while the crawl thread
// processes the URL before them, each waiting (in level order) until the crawl
// takes it when that URL's turn comes.
//
// The crawl plans a URL only when its turn would fetch it: what the crawl does
// in between could change that only through a response that leads elsewhere (a
// redirect, a META refresh, a login asked for) or a failure that the crawl
// retries. So the planned fetches run one after the other on a worker of their
// own, and the first response of that kind ends the run: the fetches planned
// after it are never made, and are dropped when their turn comes (the crawl then
// decides again and fetches as it always does). A stop ends the run too (a fetch
// in flight is cancelled) and no fetch starts after it; so does a pause of the
// crawl's thread (the fetch in flight finishes), so that a paused crawl asks the
// server nothing more.
//
// Each fetch carries what the crawl's own GET would: agent, login (already
// limited to the start origin by the planner), time-out, size limit, the
// download folder for a body too large for memory, the crawl's connections and,
// with cookies on, a copy of the jar: the crawl's jar as it was when the run
// began, with the cookies of every response of the run before it. The crawl
// takes a fetch only when its request was the one its own GET would make now
// (CSiteIterator::TakeFetchedAhead).
//
// At most kMaxPlanned fetches are planned and not yet taken, so that few bodies
// wait at once, each in memory up to the buffer's limit, beyond which it spills
// into a file. The crawl plans again only once no more than kRefillAt are left,
// and then up to kMaxPlanned: a run that has caught up with the crawl ends, and
// starting it again for each URL would cost a thread's wake-up a URL.
//
// Threads: Plan, Take, Drop and the queries run on the crawl thread; the run
// works on a fetch worker. Take waits without the run token.

#include "CCookieJar.h"
#include "LThreadEvent.h"
#include "MacTypes.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class CCurlShare;
class CHTTPFetcher;
class LThread;

class CFetchAhead
{
public:
    static constexpr std::size_t kMaxPlanned = 6;
    static constexpr std::size_t kRefillAt = 3;

    // One GET as the crawl's own would make it.
    struct Plan
    {
        SInt64 mIndex = 0; // the URL's position on its level
        std::string mURL;
        std::string mUserAgent;
        std::string mUser; // empty unless the URL is at the crawl's start origin
        std::string mPassword;
        SInt32 mTimeout = 0;
        SInt64 mMaxBodyBytes = 0; // 0: no limit
        std::string mSpillFolder; // empty: the temporary folder
        bool mUseCookies = false;
    };

    // inStop: the crawl's stop flag (borrowed); inConnections: its kept
    // connections (borrowed, outlives this object). Made on the crawl's thread,
    // whose pause ends the run.
    CFetchAhead(const std::atomic<bool>& inStop, CCurlShare& inConnections);
    // Cancels what runs and waits for it.
    ~CFetchAhead();
    CFetchAhead(const CFetchAhead&) = delete;
    CFetchAhead& operator=(const CFetchAhead&) = delete;

    // Adds a fetch after those planned (inPlan.mIndex above theirs). inCookies is
    // the crawl's jar now: a run that begins with this fetch starts from it.
    void Add(Plan inPlan, const CCookieJar& inCookies);
    // Fetches planned and not yet taken or dropped.
    std::size_t Count() const;
    // The level position of the last fetch planned; -1 when none waits.
    SInt64 LastIndex() const;
    // Whether a planned fetch ended the run (no fetch planned after it will be
    // made) and fetches of that run are still to be taken.
    bool IsHalted() const;

    // The finished fetch of the URL at inIndex (waited for when it still runs),
    // or null when none was made for it: it was not planned, or the run ended
    // before it. Fetches planned before inIndex are dropped unread.
    std::unique_ptr<CHTTPFetcher> Take(SInt64 inIndex);
    // Every fetch planned is dropped: the one in flight cancelled, the others never made.
    void Drop();

private:
    struct Entry;
    class CCancelObserver;

    // The run: the planned fetches in order, until none is left or the run ends.
    void Run();
    // A response after which the crawl may do something else than save it.
    static bool EndsRun(const CHTTPFetcher& inFetcher);
    // Waits until no fetch runs (the run may start none after this).
    void WaitForRun(std::unique_lock<std::mutex>& ioLock);

    const std::atomic<bool>& mStop;
    CCurlShare& mConnections;
    LThread* const mCrawlThread; // null outside a cooperative thread
    std::unique_ptr<CCancelObserver> mCancelObserver;
    std::atomic<bool> mDropping{false};

    mutable std::mutex mMutex;
    std::deque<std::shared_ptr<Entry>> mEntries; // planned, in level order
    CCookieJar mRunCookies;                      // the jar the run's next fetch starts from
    bool mRunning = false;                       // a worker runs the planned fetches
    bool mHalted = false;                        // the run ended: none planned now is made
    LThreadEvent mChanged;                       // signalled when a fetch ends or the run stops
};
