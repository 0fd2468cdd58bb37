/*
 * Answers icon requests from memory and fetches missing icons one at a time on a single worker
 * thread. Lookup queues an unknown URL and wakes Run, which fetches it, records the answer and
 * posts the changed handler to the main thread. The queue, the answers and the flags are shared by
 * both threads and guarded by mMutex.
 */
#include "CBookmarkIconCache.h"

#include "BookmarkIcons.h"
#include "LApplication.h"

CBookmarkIconCache::CBookmarkIconCache(Fetcher inFetcher) : mFetcher(std::move(inFetcher))
{
    if (!mFetcher)
        mFetcher = [](const std::string& inURL,
                      const std::atomic<bool>* inCancel) -> std::unique_ptr<CBitmapContext>
        {
            const auto picture = FetchFavicon(inURL, inCancel);
            return picture ? MakeIconFromImage(*picture) : nullptr;
        };
}

CBookmarkIconCache::~CBookmarkIconCache()
{
    {
        // Emptying the slot disarms handler calls already posted: they share ownership of the
        // slot, so they can still look into it after the cache is gone, and find nothing to run.
        std::lock_guard lock(mMutex);
        mStop = true;
        mQueue.clear();
        *mChangedSlot = nullptr;
    }
    mCancel.store(true);
    mWake.notify_all();
    // Joined after the lock is released, because Run needs mMutex to see mStop and return.
    if (mThread.joinable())
        mThread.join();
}

CBookmarkIconCache& CBookmarkIconCache::Shared()
{
    static CBookmarkIconCache cache;
    return cache;
}

const CBitmapContext* CBookmarkIconCache::Lookup(const std::string& inURL)
{
    std::lock_guard lock(mMutex);
    // A URL has three states in mAnswered: absent means never asked, false means queued or being
    // fetched, true means answered, with or without an icon.
    if (const auto found = mAnswered.find(inURL); found != mAnswered.end())
    {
        if (!found->second)
            return nullptr;
        const auto icon = mIcons.find(inURL);
        return icon == mIcons.end() ? nullptr : icon->second.get();
    }
    // Only URLs that can have an icon go to the network; the rest are answered now.
    if (!FaviconLocation(inURL))
    {
        mAnswered[inURL] = true;
        return nullptr;
    }
    // Entered before the fetch starts, so the next redraw of the row does not queue the URL again.
    mAnswered[inURL] = false;
    mQueue.push_back(inURL);
    if (!mThread.joinable())
        mThread = std::thread([this] { Run(); });
    mWake.notify_one();
    return nullptr;
}

// Replaces an earlier icon and destroys it, so a pointer Lookup gave for this URL must not be kept
// across this call. The changed handler is not run.
void CBookmarkIconCache::Store(const std::string& inURL, std::unique_ptr<CBitmapContext> inIcon)
{
    std::lock_guard lock(mMutex);
    mIcons[inURL] = std::move(inIcon);
    mAnswered[inURL] = true;
}

void CBookmarkIconCache::SetChangedHandler(std::function<void()> inHandler)
{
    std::lock_guard lock(mMutex);
    *mChangedSlot = std::move(inHandler);
}

int CBookmarkIconCache::GetFetchCount() const
{
    std::lock_guard lock(mMutex);
    return mFetches;
}

bool CBookmarkIconCache::IsIdle() const
{
    std::lock_guard lock(mMutex);
    return mQueue.empty() && !mBusy;
}

void CBookmarkIconCache::Run()
{
    for (;;)
    {
        std::string url;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
            if (mStop)
                return;
            url = std::move(mQueue.front());
            mQueue.pop_front();
            // Set under the same lock as the pop, so IsIdle never sees the URL as neither queued
            // nor under way.
            mBusy = true;
            ++mFetches;
        }
        // Runs without the lock, so Lookup on the main thread does not wait for the network.
        std::unique_ptr<CBitmapContext> icon = mFetcher(url, &mCancel);
        std::shared_ptr<std::function<void()>> slot;
        {
            std::lock_guard lock(mMutex);
            mBusy = false;
            if (mStop)
                return;
            mIcons[url] = std::move(icon);
            mAnswered[url] = true;
            slot = mChangedSlot;
        }
        // The handler is read on the main thread: a table gone by then has cleared it.
        LApplication::PostToMainThread(
            [slot]
            {
                if (slot && *slot)
                    (*slot)();
            });
    }
}
