/*
 * Keeps submitted files in one queue, mPending, and gives their terms back from its front,
 * whatever order the work finishes in. A file gets its terms from the cache, from a reading
 * thread, or from an extractor process, where its path is first held and then sent. Workers keep
 * plain pointers to records the queue owns, so a record must be out of mSent and mHeld before it
 * is destroyed. A process's answers carry no path here: they are matched by position, so each
 * worker's files must stay in queue order. A record marked mDone needs no more waiting, and null
 * mTerms then means no terms.
 */
#include "CTermExtractorPool.h"

#include <algorithm>
#include <cstdio>
#include <thread>

// Depth and process count are raised to at least 1, so GetCapacity is never 0 and an empty pool
// can always take a file.
CTermExtractorPool::CTermExtractorPool(std::string inProgram, std::size_t inProcesses, std::size_t inDepth,
                                       std::chrono::milliseconds inTimeLimit, CTermCache* inCache,
                                       std::size_t inReaderThreads)
    : mProgram(std::move(inProgram)), mDepth(std::max<std::size_t>(inDepth, 1)), mTimeLimit(inTimeLimit),
      mCache(inCache), mWorkers(std::max<std::size_t>(inProcesses, 1))
{
    if (inReaderThreads > 0)
        mReaders = std::make_unique<CTermReaders>(inReaderThreads);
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
    // What stays below 8192 bytes is written by Stop, which the destructor also calls.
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
    // hardware_concurrency may return 0 when the count is unknown, and the clamp makes that 1; 6
    // processors give 3 and 16 give 4.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
}

void CTermExtractorPool::Assign(std::size_t inWorker, Pending* inPending)
{
    Worker& worker = mWorkers[inWorker];
    inPending->mWorker = inWorker;
    // With no answers taken yet, files one to four are each written at once, as mSent holds 0 to
    // 3. The fifth finds 4 sent and is held, and the twelfth makes 8 held, which go in one write.
    worker.mHeld.push_back(inPending);
    // Paths go a few at a time (a write and a wake-up of the process each), but
    // never while the process has little left to do.
    if (worker.mSent.size() < kKeepBusy || worker.mHeld.size() >= kSendBatch)
        Flush(inWorker);
}

bool CTermExtractorPool::Flush(std::size_t inWorker)
{
    Worker& worker = mWorkers[inWorker];
    if (worker.mHeld.empty())
        return true;
    std::vector<Pending*> held;
    // From here each held file must end up either marked done or in mSent; one left out of both
    // would make Take wait for an answer that is not owed.
    held.swap(worker.mHeld);
    const auto giveUp = [&]
    {
        for (Pending* pending : held)
            pending->mDone = true; // no terms
        return false;
    };
    if (worker.mUnusable)
        return giveUp();
    if (!worker.mExtractor)
        worker.mExtractor = std::make_unique<CTermExtractor>(mProgram);
    // Processes start here, at the first write, and again after a Kill or a failed Send.
    if (!worker.mExtractor->IsRunning() && !worker.mExtractor->Start())
    {
        // Once a run is enough to say so: a missing extractor fails every file.
        static bool sReported = false;
        if (!sReported)
            std::fprintf(stderr, "Quillfin: cannot start the term extractor %s\n", mProgram.c_str());
        sReported = true;
        worker.mUnusable = true;
        return giveUp();
    }
    std::vector<std::string> paths;
    paths.reserve(held.size());
    for (const Pending* pending : held)
        paths.push_back(pending->mPath);
    if (!worker.mExtractor->Send(paths))
    {
        // The process has gone: what it owed is lost with it.
        for (Pending* pending : worker.mSent)
            pending->mDone = true;
        worker.mSent.clear();
        return giveUp();
    }
    // Appended in the order written, since Take matches answers to the front of mSent.
    worker.mSent.insert(worker.mSent.end(), held.begin(), held.end());
    return true;
}

bool CTermExtractorPool::Submit(const std::string& inPath,
                                const std::optional<CTermCache::SIdentity>& inIdentity)
{
    if (mPending.size() >= GetCapacity())
        return false;
    auto pending = std::make_unique<Pending>();
    pending->mPath = inPath;
    pending->mIdentity = inIdentity ? inIdentity : CTermCache::IdentityOf(inPath);
    if (mCache && pending->mIdentity)
        pending->mTerms = mCache->Find(inPath, *pending->mIdentity);
    // A file found in the cache still takes its place in the queue, so its terms come back in
    // turn.
    if (pending->mTerms)
        pending->mDone = true;
    else
    {
        NoteIndexing(inPath);
        if (mReaders)
            pending->mReading = mReaders->Read(inPath);
        else
            AssignToExtractor(pending.get());
    }
    mPending.push_back(std::move(pending));
    AssignPDFs();
    return true;
}

void CTermExtractorPool::AssignToExtractor(Pending* inPending)
{
    std::size_t best = 0;
    const auto inHand = [&](std::size_t i) { return mWorkers[i].mSent.size() + mWorkers[i].mHeld.size(); };
    // The strict comparison gives ties to the lowest index: loads of 3, 2 and 2 pick worker 1.
    for (std::size_t i = 1; i < mWorkers.size(); ++i)
        if (inHand(i) < inHand(best))
            best = i;
    inPending->mAssigned = true;
    Assign(best, inPending);
}

void CTermExtractorPool::AssignPDFs()
{
    // Both counts cover PDFs since the pool began, so equal counts mean none is waiting for a
    // process and the queue need not be walked.
    if (!mReaders || mReaders->GetPDFCount() == mPDFsAssigned)
        return;
    for (const auto& pending : mPending)
    {
        if (pending->mDone || !pending->mReading || pending->mAssigned)
            continue;
        const CTermReaders::EState state = mReaders->Peek(pending->mReading);
        // A file not read yet may be a PDF: the ones after it wait for it.
        if (state == CTermReaders::EState::kQueued)
            return;
        if (state == CTermReaders::EState::kPDF)
        {
            ++mPDFsAssigned;
            AssignToExtractor(pending.get());
        }
    }
}

std::shared_ptr<const SFileTerms> CTermExtractorPool::Keep(const Pending& inPending, SFileTerms&& inTerms)
{
    auto shared = std::make_shared<const SFileTerms>(std::move(inTerms));
    // The identity was taken at Submit, before the file was read. Without one the terms are
    // returned but not cached.
    if (mCache && inPending.mIdentity)
        mCache->Store(inPending.mPath, *inPending.mIdentity, shared);
    return shared;
}

void CTermExtractorPool::Restart(std::size_t inWorker)
{
    Worker& worker = mWorkers[inWorker];
    // Sent files come before held ones, which keeps queue order. Take has already removed the file
    // that ended the process, so it is not sent again.
    std::vector<Pending*> rest(worker.mSent.begin(), worker.mSent.end());
    rest.insert(rest.end(), worker.mHeld.begin(), worker.mHeld.end());
    worker.mSent.clear();
    worker.mHeld = std::move(rest);
    // Kill must come before Flush, which starts a new process only when none is running.
    if (worker.mExtractor)
        worker.mExtractor->Kill();
    Flush(inWorker);
}

std::shared_ptr<const SFileTerms> CTermExtractorPool::Take(const std::function<bool()>& inShouldStop)
{
    if (mPending.empty())
        return nullptr;
    // Done while the front file is still queued, so that it is assigned ahead of any later PDF.
    AssignPDFs();
    std::unique_ptr<Pending> front = std::move(mPending.front());
    mPending.pop_front();
    if (front->mDone)
        return front->mTerms;

    if (front->mReading && !front->mAssigned)
    {
        // A wait lasts until a few more files are read too, not one wake-up a file.
        CTermReaders::Reading then;
        // Walks back from the eighth file after this one, or the last if there are fewer, to the
        // furthest still left to the readers; cached and assigned files are passed over.
        for (std::size_t i = std::min(kWaitAhead, mPending.size()); i > 0 && !then; --i)
            if (!mPending[i - 1]->mAssigned && !mPending[i - 1]->mDone)
                then = mPending[i - 1]->mReading;
        SFileTerms terms;
        switch (
            mReaders->Wait(front->mReading, MonotonicClock::now() + mTimeLimit, inShouldStop, terms, then))
        {
        case CTermReaders::EState::kTerms:
            return Keep(*front, std::move(terms));
        case CTermReaders::EState::kPDF:
            ++mPDFsAssigned;
            // Assigning may write the path at once and fail, which marks the file done; hence the
            // check after the switch.
            AssignToExtractor(front.get());
            break;
        case CTermReaders::EState::kStopped:
            Stop();
            return nullptr;
        case CTermReaders::EState::kTimedOut:
            std::fprintf(stderr, "Quillfin: reading the terms of %s took too long and was given up\n",
                         front->mPath.c_str());
            return nullptr;
        case CTermReaders::EState::kQueued:
        case CTermReaders::EState::kFailed:
            return nullptr;
        }
        if (front->mDone)
            return front->mTerms;
    }

    Worker& worker = mWorkers[front->mWorker];
    // Answers come in the order sent, and files are taken in the order handed in,
    // so this file is the first its process owes once its path has gone.
    if (worker.mSent.empty() || worker.mSent.front() != front.get())
        Flush(front->mWorker);
    // Flush may have failed, and then the file is no longer in mSent and there is no answer to
    // receive.
    if (front->mDone)
        return front->mTerms;
    // Removed before the wait, so that Restart resends just the files after it. The time limit
    // runs from this wait, not from Submit.
    worker.mSent.pop_front();
    SFileTerms terms;
    const CTermExtractor::EAnswer answer =
        worker.mExtractor->Receive(terms, MonotonicClock::now() + mTimeLimit, inShouldStop);
    switch (answer)
    {
    case CTermExtractor::EAnswer::kTerms:
        return Keep(*front, std::move(terms));
    // The process has answered and keeps running, so its other files stay with it.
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
    if (mReaders)
        mReaders->Stop();
    for (Worker& worker : mWorkers)
    {
        // Drops the workers' pointers along with the answers they stood for, as the processes end
        // here.
        worker.mSent.clear();
        worker.mHeld.clear();
        if (worker.mExtractor)
            worker.mExtractor->Kill();
    }
    // The records stay queued, so Take still returns one result for each file submitted, without
    // waiting.
    for (auto& pending : mPending)
        pending->mDone = true; // and no terms
}
