#include "FetchAhead.h"

#include "CFetchObserver.h"
#include "CHTTPFetcher.h"
#include "FetchWorkers.h"
#include "LThread.h"

#include <chrono>

namespace
{
// How long Take sleeps at most between looks at its fetch.
constexpr std::chrono::milliseconds kTakeWait(500);
} // namespace

struct CFetchAhead::Entry
{
    enum class EState
    {
        kPlanned,
        kRunning,
        kDone,
        kNotMade, // the run ended before it
    };
    Plan mPlan;
    EState mState = EState::kPlanned;
    // Set when the fetch starts; the worker fills it until the state is kDone.
    std::unique_ptr<CHTTPFetcher> mFetcher;
};

// Lends the fetches the crawl's stop: a stop, or a drop, cancels the one in flight.
// Nothing is posted anywhere: the crawl tells its window when it takes the fetch.
class CFetchAhead::CCancelObserver final : public CFetchObserver
{
public:
    explicit CCancelObserver(const CFetchAhead& inOwner) : mOwner(inOwner) {}
    bool IsFetchCancelled() override { return mOwner.mStop.load() || mOwner.mDropping.load(); }

private:
    const CFetchAhead& mOwner;
};

CFetchAhead::CFetchAhead(const std::atomic<bool>& inStop, CCurlShare& inConnections)
    : mStop(inStop), mConnections(inConnections), mCrawlThread(LThread::GetCurrentThread()),
      mCancelObserver(std::make_unique<CCancelObserver>(*this))
{
}

CFetchAhead::~CFetchAhead()
{
    Drop();
}

void CFetchAhead::Add(Plan inPlan, const CCookieJar& inCookies)
{
    auto entry = std::make_shared<Entry>();
    entry->mPlan = std::move(inPlan);
    {
        std::lock_guard lock(mMutex);
        if (mEntries.empty())
        {
            // A new run: nothing planned before is left to take, and none is in flight
            // (a fetch in flight stays planned until it is taken or dropped).
            mRunCookies = inCookies;
            mHalted = false;
        }
        mEntries.push_back(std::move(entry));
        if (mRunning || mHalted)
            return;
        mRunning = true;
    }
    // Started outside the lock, which the run takes first thing.
    if (!fetch_workers::Run([this] { Run(); }))
    {
        // No worker: the crawl fetches everything itself.
        std::lock_guard lock(mMutex);
        mRunning = false;
        mHalted = true;
    }
}

std::size_t CFetchAhead::Count() const
{
    std::lock_guard lock(mMutex);
    return mEntries.size();
}

SInt64 CFetchAhead::LastIndex() const
{
    std::lock_guard lock(mMutex);
    return mEntries.empty() ? -1 : mEntries.back()->mPlan.mIndex;
}

bool CFetchAhead::IsHalted() const
{
    std::lock_guard lock(mMutex);
    // A run that ended with nothing left to take is over: the next plan begins another.
    return mHalted && (mRunning || !mEntries.empty());
}

void CFetchAhead::Run()
{
    for (;;)
    {
        std::shared_ptr<Entry> entry;
        CHTTPFetcher* fetcher = nullptr;
        {
            std::lock_guard lock(mMutex);
            if (mStop.load() || mDropping.load() || (mCrawlThread && mCrawlThread->IsSuspended()))
                mHalted = true;
            for (const std::shared_ptr<Entry>& planned : mEntries)
                if (planned->mState == Entry::EState::kPlanned)
                {
                    entry = planned;
                    break;
                }
            if (!entry || mHalted)
            {
                for (const std::shared_ptr<Entry>& planned : mEntries)
                    if (planned->mState == Entry::EState::kPlanned)
                        planned->mState = Entry::EState::kNotMade;
                mRunning = false;
                // Signalled under the lock: once it is released, the object may go.
                mChanged.Signal();
                return;
            }
            const Plan& plan = entry->mPlan;
            entry->mFetcher = std::make_unique<CHTTPFetcher>(plan.mTimeout, false, mCancelObserver.get());
            fetcher = entry->mFetcher.get();
            fetcher->mShare = &mConnections;
            fetcher->RunOnCallingThread();
            fetcher->mData.SetSpillFolder(plan.mSpillFolder);
            fetcher->SetMaxBytes(plan.mMaxBodyBytes);
            if (plan.mUseCookies)
                fetcher->UseCookies(mRunCookies);
            entry->mState = Entry::EState::kRunning;
        }
        const Plan& plan = entry->mPlan;
        fetcher->Get(plan.mURL.c_str(), plan.mUserAgent.c_str(), plan.mUser.c_str(), plan.mPassword.c_str());
        fetcher->WaitUntilFinished();
        const bool ends = EndsRun(*fetcher);
        std::lock_guard lock(mMutex);
        if (plan.mUseCookies)
            mRunCookies = fetcher->CookiesAfter();
        entry->mState = Entry::EState::kDone;
        if (ends)
            mHalted = true;
        mChanged.Signal();
    }
}

bool CFetchAhead::EndsRun(const CHTTPFetcher& inFetcher)
{
    // A failure the crawl may retry, a redirect it may follow, a login it may
    // answer: after them it may go elsewhere, or take a cookie the next fetch lacks.
    if (!inFetcher.mSucceeded)
        return true;
    const long status = inFetcher.mResponse.mStatusCode;
    if (status < 200 || (status >= 300 && status < 400) || status == 401 || status == 407)
        return true;
    // A page that may hold a META refresh (a body in a file is never read for one).
    return !inFetcher.mData.HasBackingFile() && inFetcher.mData.ContainsNoCase("http-equiv");
}

std::unique_ptr<CHTTPFetcher> CFetchAhead::Take(SInt64 inIndex)
{
    std::unique_lock lock(mMutex);
    for (;;)
    {
        if (mEntries.empty() || mEntries.front()->mPlan.mIndex > inIndex)
            return nullptr;
        const std::shared_ptr<Entry> entry = mEntries.front();
        const bool wanted = entry->mPlan.mIndex == inIndex;
        switch (entry->mState)
        {
        case Entry::EState::kDone:
            mEntries.pop_front();
            if (wanted)
                return std::move(entry->mFetcher);
            continue; // one planned before: its turn passed without it
        case Entry::EState::kNotMade:
            mEntries.pop_front();
            if (wanted)
                return nullptr;
            continue;
        case Entry::EState::kPlanned:
            if (!mRunning || mHalted)
            {
                entry->mState = Entry::EState::kNotMade;
                continue;
            }
            break;
        case Entry::EState::kRunning:
            if (!wanted)
                entry->mFetcher->Cancel();
            break;
        }
        mChanged.Reset();
        lock.unlock();
        mChanged.Wait(kTakeWait);
        lock.lock();
    }
}

void CFetchAhead::WaitForRun(std::unique_lock<std::mutex>& ioLock)
{
    while (mRunning)
    {
        for (const std::shared_ptr<Entry>& entry : mEntries)
            if (entry->mState == Entry::EState::kRunning)
                entry->mFetcher->Cancel();
        mChanged.Reset();
        ioLock.unlock();
        mChanged.Wait(kTakeWait);
        ioLock.lock();
    }
}

void CFetchAhead::Drop()
{
    std::unique_lock lock(mMutex);
    mDropping = true;
    WaitForRun(lock);
    mEntries.clear();
    mHalted = false;
    mDropping = false;
}
