#include "CTermExtractorPool.h"

#include <algorithm>
#include <cstdio>
#include <thread>

CTermExtractorPool::CTermExtractorPool(std::string inProgram, std::size_t inProcesses, std::size_t inDepth,
                                       std::chrono::milliseconds inTimeLimit, CTermCache* inCache)
    : mProgram(std::move(inProgram)), mDepth(std::max<std::size_t>(inDepth, 1)), mTimeLimit(inTimeLimit),
      mCache(inCache), mWorkers(std::max<std::size_t>(inProcesses, 1))
{
}

CTermExtractorPool::~CTermExtractorPool()
{
    Stop();
}

void CTermExtractorPool::NoteIndexing(const std::string& inPath)
{
    // The console line of each file, written a few kilobytes at a time rather
    // than a write per file.
    mIndexingLines += "Indexing ";
    mIndexingLines += inPath;
    mIndexingLines += '\n';
    if (mIndexingLines.size() >= 8192)
        FlushIndexing();
}

void CTermExtractorPool::FlushIndexing()
{
    if (mIndexingLines.empty())
        return;
    std::fwrite(mIndexingLines.data(), 1, mIndexingLines.size(), stderr);
    mIndexingLines.clear();
}

std::size_t CTermExtractorPool::DefaultProcessCount()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
}

bool CTermExtractorPool::SendTo(std::size_t inWorker, Pending* inPending)
{
    Worker& worker = mWorkers[inWorker];
    if (worker.mUnusable)
        return false;
    if (!worker.mExtractor)
        worker.mExtractor = std::make_unique<CTermExtractor>(mProgram);
    if (!worker.mExtractor->IsRunning() && !worker.mExtractor->Start())
    {
        // Once a run is enough to say so: a missing extractor fails every file.
        static bool sReported = false;
        if (!sReported)
            std::fprintf(stderr, "Quillfin: cannot start the term extractor %s\n", mProgram.c_str());
        sReported = true;
        worker.mUnusable = true;
        return false;
    }
    if (!worker.mExtractor->Send(inPending->mPath))
        return false;
    inPending->mWorker = inWorker;
    worker.mSent.push_back(inPending);
    return true;
}

bool CTermExtractorPool::Submit(const std::string& inPath)
{
    if (mPending.size() >= GetCapacity())
        return false;
    auto pending = std::make_unique<Pending>();
    pending->mPath = inPath;
    pending->mIdentity = CTermCache::IdentityOf(inPath);
    if (mCache && pending->mIdentity)
        pending->mTerms = mCache->Find(inPath, *pending->mIdentity);
    if (pending->mTerms)
        pending->mDone = true;
    else
    {
        NoteIndexing(inPath);
        // The process with the fewest files in hand.
        std::size_t best = 0;
        for (std::size_t i = 1; i < mWorkers.size(); ++i)
            if (mWorkers[i].mSent.size() < mWorkers[best].mSent.size())
                best = i;
        if (!SendTo(best, pending.get()))
            pending->mDone = true; // no terms
    }
    mPending.push_back(std::move(pending));
    return true;
}

void CTermExtractorPool::Restart(std::size_t inWorker)
{
    Worker& worker = mWorkers[inWorker];
    std::deque<Pending*> rest(worker.mSent.begin(), worker.mSent.end());
    worker.mSent.clear();
    if (worker.mExtractor)
        worker.mExtractor->Kill();
    for (Pending* pending : rest)
        if (!SendTo(inWorker, pending))
            pending->mDone = true;
}

std::shared_ptr<const SFileTerms> CTermExtractorPool::Take(const std::function<bool()>& inShouldStop)
{
    if (mPending.empty())
        return nullptr;
    std::unique_ptr<Pending> front = std::move(mPending.front());
    mPending.pop_front();
    if (front->mDone)
        return front->mTerms;

    Worker& worker = mWorkers[front->mWorker];
    // Answers come in the order sent, and files are taken in the order handed in,
    // so this file is the first its process owes.
    worker.mSent.pop_front();
    SFileTerms terms;
    const CTermExtractor::EAnswer answer =
        worker.mExtractor->Receive(terms, MonotonicClock::now() + mTimeLimit, inShouldStop);
    switch (answer)
    {
    case CTermExtractor::EAnswer::kTerms:
    {
        auto shared = std::make_shared<const SFileTerms>(std::move(terms));
        if (mCache && front->mIdentity)
            mCache->Store(front->mPath, *front->mIdentity, shared);
        return shared;
    }
    case CTermExtractor::EAnswer::kFailed:
        return nullptr;
    case CTermExtractor::EAnswer::kStopped:
        Stop();
        return nullptr;
    case CTermExtractor::EAnswer::kTimedOut:
        std::fprintf(stderr, "Quillfin: the term extractor took too long over %s and was stopped\n",
                     front->mPath.c_str());
        Restart(front->mWorker);
        return nullptr;
    case CTermExtractor::EAnswer::kGone:
        Restart(front->mWorker);
        return nullptr;
    }
    return nullptr;
}

void CTermExtractorPool::Stop()
{
    FlushIndexing();
    for (Worker& worker : mWorkers)
    {
        worker.mSent.clear();
        if (worker.mExtractor)
            worker.mExtractor->Kill();
    }
    for (auto& pending : mPending)
        pending->mDone = true; // and no terms
}
