#pragma once
// The terms of files read in this process, on a few threads of their own that
// work ahead of a search: the same reading and counting the term extractor
// program runs (its glossmill_text library), without starting a process or
// passing the terms through a socket. PDFs are left to the extractor program,
// which opens poppler for them; a reading says so.
//
// Readings are handed in (Read) and waited for (Wait) by one cooperative thread;
// its waits give the run token up and look at its stop flags ten times a second.
// The reading threads touch nothing but the file and the reading's own record,
// and end by themselves once Stop has been called (never waited for: a stop
// does not wait for a large file).

#include "CTermCache.h"
#include "TickClock.h"

#include <cstddef> // size_t
#include <functional>
#include <memory>
#include <string>

class CTermReaders
{
public:
    enum class EState
    {
        kQueued,  // not read yet, or being read
        kTerms,   // the file's terms (possibly none: a binary file)
        kFailed,  // the file could not be read
        kPDF,     // a PDF: for the extractor program
        kStopped, // the wait was stopped (Wait only)
        kTimedOut // not read by the deadline (Wait only)
    };
    struct SReading;
    using Reading = std::shared_ptr<SReading>;

    // inThreads reading threads (at least one).
    explicit CTermReaders(std::size_t inThreads);
    ~CTermReaders();
    CTermReaders(const CTermReaders&) = delete;
    CTermReaders& operator=(const CTermReaders&) = delete;

    // The number of threads a search runs: the processors the program may run
    // on, 1 to 4 (the search's own thread mostly waits for them).
    static std::size_t DefaultThreadCount();

    // Queues the file; the readings are made in the order handed in.
    Reading Read(const std::string& inPath);
    // The reading's state now, without waiting.
    EState Peek(const Reading& inReading) const;
    // Waits without the run token until the file has been read, inDeadline has
    // passed (a thread is then started in place of the one held by the file) or
    // inShouldStop (asked with the token, about ten times a second) says stop.
    // With kTerms, outTerms holds them. With inThen (a reading handed in later),
    // a wait that has to be made lasts until that one is read too (or the next
    // look at the stop flags), so the caller wakes once for a run of files
    // rather than once for each.
    EState Wait(const Reading& inReading, MonotonicClock::time_point inDeadline,
                const std::function<bool()>& inShouldStop, SFileTerms& outTerms,
                const Reading& inThen = nullptr);
    // How many readings have turned out to be PDFs so far.
    std::size_t GetPDFCount() const;

    // Drops the readings still queued (later ones are failed at once) and lets
    // the threads end once they are done with the file in hand.
    void Stop();

private:
    struct SShared;
    void StartThread();

    std::shared_ptr<SShared> mShared;
};
