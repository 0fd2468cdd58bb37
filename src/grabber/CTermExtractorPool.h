#pragma once
// A few term extractor processes working side by side for one search. Files are
// handed in (Submit) in the order the search meets them and their terms taken
// back (Take) in that same order, so the search's results come out as they
// would one file at a time; meanwhile the next files are already being read.
// The terms of a file are the same as the one-file exchange gives: a file the
// extractor cannot read, that takes longer than the time limit, or on which the
// extractor ends, has none, and the files after it are handed to a new process.
// Terms already in the cache (CTermCache) are taken from there, and new ones
// stored there.
//
// With reading threads (CTermReaders), files are read in this process by the
// same code the extractor runs, and only PDFs go to the processes, which start
// when the first is met.
//
// Used by one cooperative thread; its waits give the run token up.

#include "CTermCache.h"
#include "CTermExtractor.h"
#include "CTermReaders.h"

#include <chrono>
#include <cstddef> // size_t
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTermExtractorPool
{
public:
    // inProcesses extractors of inProgram; each keeps up to inDepth files in hand.
    // With inReaderThreads, files are read in this process on that many threads
    // and only PDFs go to the extractors.
    CTermExtractorPool(std::string inProgram, std::size_t inProcesses, std::size_t inDepth,
                       std::chrono::milliseconds inTimeLimit, CTermCache* inCache,
                       std::size_t inReaderThreads = 0);
    ~CTermExtractorPool();
    CTermExtractorPool(const CTermExtractorPool&) = delete;
    CTermExtractorPool& operator=(const CTermExtractorPool&) = delete;

    // The number of processes a search runs: half the processors, 1 to 4.
    static std::size_t DefaultProcessCount();

    // How many files may be handed in before the first must be taken back.
    std::size_t GetCapacity() const { return mWorkers.size() * mDepth; }
    std::size_t GetPendingCount() const { return mPending.size(); }

    // Hands a file in (its terms looked up in the cache first; inIdentity, when
    // the caller has it, saves looking the file up again). Returns false, taking
    // nothing, when GetCapacity files are already pending.
    bool Submit(const std::string& inPath,
                const std::optional<CTermCache::SIdentity>& inIdentity = std::nullopt);

    // The terms of the earliest file handed in and not yet taken: null when it has
    // none (the extractor failed on it, or the wait was stopped). inShouldStop is
    // asked now and then while waiting; when it says stop, the file has no terms
    // and the processes are ended (the files still pending then have none either).
    std::shared_ptr<const SFileTerms> Take(const std::function<bool()>& inShouldStop = {});

    // Ends every process; pending files are dropped.
    void Stop();

private:
    struct Pending
    {
        std::string mPath;
        std::optional<CTermCache::SIdentity> mIdentity;
        std::shared_ptr<const SFileTerms> mTerms; // when known already
        bool mDone = false;
        std::size_t mWorker = 0;
        CTermReaders::Reading mReading; // when read in this process
        bool mAssigned = false;         // handed to an extractor process
    };
    struct Worker
    {
        std::unique_ptr<CTermExtractor> mExtractor;
        std::deque<Pending*> mSent;  // written to the process, in order: answers owed
        std::vector<Pending*> mHeld; // given to it, not written yet
        bool mUnusable = false;      // could not be started: its files get no terms
    };
    // Paths are written this many at a time, unless the process has fewer than
    // kKeepBusy in hand.
    static constexpr std::size_t kSendBatch = 8;
    static constexpr std::size_t kKeepBusy = 4;
    // A wait for a file read in this process lasts until this many files after
    // it are read too.
    static constexpr std::size_t kWaitAhead = 8;

    void Assign(std::size_t inWorker, Pending* inPending);
    // Hands the file to the process with the fewest files in hand.
    void AssignToExtractor(Pending* inPending);
    // Hands the PDFs the reading threads have met to the processes, in the order
    // the files were handed in (the order the processes answer in).
    void AssignPDFs();
    std::shared_ptr<const SFileTerms> Keep(const Pending& inPending, SFileTerms&& inTerms);
    // Writes the held paths; false (and those files without terms) when the
    // process cannot be started or has gone.
    bool Flush(std::size_t inWorker);
    // After a process ended on the file at its front: the file has no terms and
    // the rest of its files go to a new process.
    void Restart(std::size_t inWorker);
    void NoteIndexing(const std::string& inPath);
    void FlushIndexing();

    std::string mProgram;
    std::size_t mDepth;
    std::chrono::milliseconds mTimeLimit;
    CTermCache* mCache;
    std::vector<Worker> mWorkers;
    std::unique_ptr<CTermReaders> mReaders;
    std::size_t mPDFsAssigned = 0;                 // of the readers' PDFs
    std::deque<std::unique_ptr<Pending>> mPending; // in the order handed in
    std::string mIndexingLines;                    // not written yet
};
