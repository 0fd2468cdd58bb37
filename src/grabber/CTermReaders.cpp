#include "CTermReaders.h"

#include "CTermCounter.h"
#include "DocumentText.h"
#include "ThreadManager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace
{
// How long one wait without the run token lasts before the stop flags are looked at.
constexpr std::chrono::milliseconds kStopCheckInterval{100};
} // namespace

struct CTermReaders::SReading
{
    std::string mPath;
    // Guarded by the shared lock.
    EState mState = EState::kQueued;
    SFileTerms mTerms;
};

struct CTermReaders::SShared
{
    std::mutex mLock;
    std::condition_variable mQueued; // a reading queued, or the stop
    std::condition_variable mRead;   // the awaited reading made, or the stop
    const SReading* mAwaited = nullptr;
    std::deque<Reading> mQueue;
    bool mStopped = false;
    std::size_t mPDFs = 0;
};

namespace
{
// The count of each term of one text, looked up by the text's own bytes (the
// text outlives the count): no term is copied until the terms are listed. A
// reading thread keeps one for all its files (Clear keeps its table).
class CTextTermCount
{
public:
    void Clear()
    {
        if (mUsed > 0)
            std::fill(mSlots.begin(), mSlots.end(), Slot{});
        mUsed = 0;
        mBytes = 0;
    }

    void Add(std::string_view inTerm)
    {
        if (mUsed * 2 >= mSlots.size())
            Grow();
        for (std::size_t i = Hash(inTerm) & (mSlots.size() - 1);; i = (i + 1) & (mSlots.size() - 1))
        {
            Slot& slot = mSlots[i];
            if (slot.mCount == 0)
            {
                slot = Slot{inTerm, 1};
                ++mUsed;
                mBytes += inTerm.size() + 1;
                return;
            }
            if (slot.mTerm == inTerm)
            {
                ++slot.mCount;
                return;
            }
        }
    }

    void List(SFileTerms& outTerms) const
    {
        outTerms.mList.reserve(mBytes);
        outTerms.mCounts.reserve(mUsed);
        for (const Slot& slot : mSlots)
            if (slot.mCount > 0)
                outTerms.Add(slot.mTerm, slot.mCount);
    }

private:
    struct Slot
    {
        std::string_view mTerm;
        SInt64 mCount = 0;
    };

    static std::size_t Hash(std::string_view inTerm)
    {
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a
        for (const char byte : inTerm)
            hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
        return std::size_t(hash ^ (hash >> 29));
    }

    void Grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(mSlots.size() * 2, 256));
        old.swap(mSlots);
        mUsed = 0;
        mBytes = 0;
        for (const Slot& slot : old)
            if (slot.mCount > 0)
                for (std::size_t i = Hash(slot.mTerm) & (mSlots.size() - 1);;
                     i = (i + 1) & (mSlots.size() - 1))
                    if (mSlots[i].mCount == 0)
                    {
                        mSlots[i] = slot;
                        ++mUsed;
                        mBytes += slot.mTerm.size() + 1;
                        break;
                    }
    }

    std::vector<Slot> mSlots;
    std::size_t mUsed = 0;
    std::size_t mBytes = 0; // of the term list text
};

// What the extractor program's batch form answers for the file, as the terms it
// would send: the same reading, and the same splitting into terms.
CTermReaders::EState ReadTerms(const std::string& inPath, CTextTermCount& ioCount, SFileTerms& outTerms)
{
    std::string text;
    switch (ReadDocumentTextExceptPDF(inPath, text))
    {
    case ETextReading::kUnreadable:
        return CTermReaders::EState::kFailed;
    case ETextReading::kPDF:
        return CTermReaders::EState::kPDF;
    case ETextReading::kRead:
        break;
    }
    ioCount.Clear();
    CTermCounter::SplitTerms(
        text,
        [](void* inCount, std::string_view inTerm) { static_cast<CTextTermCount*>(inCount)->Add(inTerm); },
        &ioCount);
    ioCount.List(outTerms);
    ioCount.Clear(); // it points into the text
    return CTermReaders::EState::kTerms;
}
} // namespace

CTermReaders::CTermReaders(std::size_t inThreads) : mShared(std::make_shared<SShared>())
{
    for (std::size_t i = 0; i < std::max<std::size_t>(inThreads, 1); ++i)
        StartThread();
}

CTermReaders::~CTermReaders()
{
    Stop();
}

std::size_t CTermReaders::DefaultThreadCount()
{
    std::size_t processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        processors = std::size_t(CPU_COUNT(&allowed));
    return std::clamp<std::size_t>(processors, 1, 4);
}

void CTermReaders::StartThread()
{
    const auto serve = [](std::shared_ptr<SShared> inShared)
    {
        CTextTermCount count;
        std::unique_lock lock(inShared->mLock);
        for (;;)
        {
            inShared->mQueued.wait(lock, [&] { return inShared->mStopped || !inShared->mQueue.empty(); });
            if (inShared->mStopped)
                return;
            const Reading reading = std::move(inShared->mQueue.front());
            inShared->mQueue.pop_front();
            lock.unlock();
            SFileTerms terms;
            EState state = EState::kFailed;
            try
            {
                state = ReadTerms(reading->mPath, count, terms);
            }
            catch (const std::exception&)
            {
                // No memory for a large file's text: it has no terms, as when
                // the extractor process ends on it.
                terms = SFileTerms();
                count = CTextTermCount();
            }
            lock.lock();
            // A reading given up on (its time passed, or the stop) stays so.
            if (reading->mState != EState::kQueued)
                continue;
            reading->mState = state;
            reading->mTerms = std::move(terms);
            if (state == EState::kPDF)
                ++inShared->mPDFs;
            // Only the reading waited for wakes the waiter.
            if (reading.get() == inShared->mAwaited)
                inShared->mRead.notify_all();
        }
    };
    try
    {
        // Detached: the thread keeps the shared record, so a stop never waits
        // for the file in its hands.
        std::thread(serve, mShared).detach();
    }
    catch (const std::system_error& error)
    {
        // The threads already started read on; with none, the readings wait for
        // their deadline and fail.
        std::fprintf(stderr, "Quillfin: cannot start a term reading thread (%s)\n", error.what());
    }
}

CTermReaders::Reading CTermReaders::Read(const std::string& inPath)
{
    auto reading = std::make_shared<SReading>();
    reading->mPath = inPath;
    {
        const std::lock_guard lock(mShared->mLock);
        if (mShared->mStopped)
            reading->mState = EState::kFailed;
        else
            mShared->mQueue.push_back(reading);
    }
    mShared->mQueued.notify_one();
    return reading;
}

CTermReaders::EState CTermReaders::Peek(const Reading& inReading) const
{
    const std::lock_guard lock(mShared->mLock);
    return inReading->mState;
}

std::size_t CTermReaders::GetPDFCount() const
{
    const std::lock_guard lock(mShared->mLock);
    return mShared->mPDFs;
}

CTermReaders::EState CTermReaders::Wait(const Reading& inReading, MonotonicClock::time_point inDeadline,
                                        const std::function<bool()>& inShouldStop, SFileTerms& outTerms,
                                        const Reading& inThen)
{
    SShared& shared = *mShared;
    std::unique_lock lock(shared.mLock);
    for (;;)
    {
        if (inReading->mState != EState::kQueued)
        {
            if (inReading->mState == EState::kTerms)
                outTerms = std::move(inReading->mTerms);
            return inReading->mState;
        }
        // Stopped: what a thread is reading now is no one's any more.
        if (shared.mStopped)
            return EState::kFailed;
        lock.unlock();
        if (inShouldStop && inShouldStop())
            return EState::kStopped;
        if (MonotonicClock::now() >= inDeadline)
        {
            // The thread on that file may never come back: another takes its place.
            StartThread();
            lock.lock();
            // Its reading, when it comes, is of no use any more.
            if (const auto queued = std::find(shared.mQueue.begin(), shared.mQueue.end(), inReading);
                queued != shared.mQueue.end())
                shared.mQueue.erase(queued);
            inReading->mState = EState::kTimedOut;
            return EState::kTimedOut;
        }
        RunWithoutToken(
            [&]
            {
                std::unique_lock waitLock(shared.mLock);
                const auto read = [](const Reading& inOne) { return inOne->mState != EState::kQueued; };
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(inDeadline - MonotonicClock::now());
                const auto until = std::chrono::steady_clock::now() +
                                   std::clamp(left, std::chrono::milliseconds(0), kStopCheckInterval);
                while (!(read(inReading) && (!inThen || read(inThen))) && !shared.mStopped)
                {
                    shared.mAwaited = read(inReading) ? inThen.get() : inReading.get();
                    if (shared.mRead.wait_until(waitLock, until) == std::cv_status::timeout)
                        break;
                }
                shared.mAwaited = nullptr;
            });
        lock.lock();
    }
}

void CTermReaders::Stop()
{
    {
        const std::lock_guard lock(mShared->mLock);
        mShared->mStopped = true;
        for (const Reading& reading : mShared->mQueue)
            reading->mState = EState::kFailed;
        mShared->mQueue.clear();
    }
    mShared->mQueued.notify_all();
    mShared->mRead.notify_all();
}
