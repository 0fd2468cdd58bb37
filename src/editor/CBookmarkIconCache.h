#pragma once
// The site icons of the bookmark rows, kept for the whole run: each URL is asked
// once (its answer, an icon or none, stays), off the main thread, so drawing a row
// never waits on the network. A row asks Lookup while it draws; until the answer
// is in, the row shows the generic icon, and when it comes the changed-handler
// runs on the main thread so the table redraws.
#include "CBitmapContext.h"
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CBookmarkIconCache
{
public:
    // What fetches one URL's icon (FetchFavicon, made into an icon, by default).
    // inCancel is set when the cache goes.
    using Fetcher = std::function<std::unique_ptr<CBitmapContext>(const std::string& inURL,
                                                                  const std::atomic<bool>* inCancel)>;

    explicit CBookmarkIconCache(Fetcher inFetcher = {});
    // Stops the fetch under way (it ends at its time-out at the latest) and waits for it.
    ~CBookmarkIconCache();
    CBookmarkIconCache(const CBookmarkIconCache&) = delete;
    CBookmarkIconCache& operator=(const CBookmarkIconCache&) = delete;

    // The program's cache.
    static CBookmarkIconCache& Shared();

    // The icon of the URL when its answer is in and is an icon; null otherwise (the
    // first call for a URL queues its fetch). Main thread.
    const CBitmapContext* Lookup(const std::string& inURL);
    // Records the URL's answer without asking the network (an icon known already;
    // null: none). Main thread.
    void Store(const std::string& inURL, std::unique_ptr<CBitmapContext> inIcon);
    // Run on the main thread after an answer came in (null: none). Main thread.
    void SetChangedHandler(std::function<void()> inHandler);
    // How many fetches were started (each URL at most once).
    int GetFetchCount() const;
    // True when no fetch is queued or under way.
    bool IsIdle() const;

private:
    void Run();

    Fetcher mFetcher;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::map<std::string, std::unique_ptr<CBitmapContext>> mIcons; // null: no icon, or not yet asked
    std::map<std::string, bool> mAnswered;
    std::deque<std::string> mQueue;
    std::function<void()> mChanged;
    std::shared_ptr<std::function<void()>> mChangedSlot = std::make_shared<std::function<void()>>();
    std::atomic<bool> mCancel{false};
    int mFetches = 0;
    bool mBusy = false;
    bool mStop = false;
    std::thread mThread;
};
