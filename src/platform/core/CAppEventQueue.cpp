/*
 * A mutex-guarded first-in, first-out queue that hands events from posting threads to the thread
 * that takes them. A post wakes waiters through the condition variable and then calls the wake
 * hook, for a loop that sleeps elsewhere.
 */
#include "CAppEventQueue.h"

#include <chrono>
#include <utility>

CAppEventQueue& CAppEventQueue::Instance()
{
    static CAppEventQueue sQueue;
    return sQueue;
}

OSErr CAppEventQueue::Post(AppEventRecord inEvent)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mClosed)
            return procNotFound;
        mEvents.push_back(std::move(inEvent));
        // Copied under the lock so that SetWakeHook may replace it meanwhile; the old hook can
        // therefore still be called once after its replacement.
        hook = mWakeHook;
    }
    mPosted.notify_all();
    // Outside the lock: the hook may post to other queues or take this one's lock.
    if (hook)
        hook();
    return noErr;
}

bool CAppEventQueue::TakeNext(AppEventRecord& outEvent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mEvents.empty())
        return false;
    outEvent = std::move(mEvents.front());
    mEvents.pop_front();
    return true;
}

bool CAppEventQueue::WaitNext(AppEventRecord& outEvent, SInt64 inTimeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The predicate is checked before sleeping, so an event already queued is taken at once. A
    // negative timeout counts as 0 and only polls.
    if (!mPosted.wait_for(lock, std::chrono::milliseconds(inTimeoutMs < 0 ? 0 : inTimeoutMs),
                          [this] { return !mEvents.empty(); }))
        return false;
    outEvent = std::move(mEvents.front());
    mEvents.pop_front();
    return true;
}

std::size_t CAppEventQueue::Count() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents.size();
}

void CAppEventQueue::SetWakeHook(std::function<void()> inHook)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mWakeHook = std::move(inHook);
}

void CAppEventQueue::Close()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The wake hook stays set, so it works again after Reopen.
    mClosed = true;
    mEvents.clear();
}

void CAppEventQueue::Reopen()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mClosed = false;
    mEvents.clear();
}
