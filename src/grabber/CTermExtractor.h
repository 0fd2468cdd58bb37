#pragma once
// One term extractor process in its batch form (glossmill --batch): paths go to
// it one after another and its answers come back in the same order, so a search
// starts the program once instead of once per file. The answers are the same
// terms the one-file exchange gives.
//
// Used by one cooperative thread at a time. Every wait for the process (its
// answer, its end) gives the run token up, so other threads and the windows go on.

#include "CTermCache.h"
#include "TickClock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

class CTermExtractor
{
public:
    enum class EAnswer
    {
        kTerms,    // the file's terms (possibly none)
        kFailed,   // the extractor could not read the file
        kTimedOut, // no answer by the deadline: the process was ended
        kStopped,  // the caller asked to stop waiting: the process was ended
        kGone,     // the process ended, could not be started, or answered nonsense
    };

    explicit CTermExtractor(std::string inProgram);
    // Ends the process (and whatever it started).
    ~CTermExtractor();
    CTermExtractor(const CTermExtractor&) = delete;
    CTermExtractor& operator=(const CTermExtractor&) = delete;

    // Starts the process when it is not running; false when it cannot be started.
    bool Start();
    bool IsRunning() const { return mPid > 0; }

    // Hands files' paths to the process, in one write; false when it is not
    // running or they cannot be sent (the process is then ended).
    bool Send(const std::vector<std::string>& inPaths);
    bool Send(const std::string& inPath) { return Send(std::vector<std::string>{inPath}); }

    // The next answer, in the order the paths were sent. Waits without the run
    // token until the answer is whole or inDeadline passes; inShouldStop (called
    // with the token, about ten times a second) may end the wait. Anything but
    // kTerms and kFailed ends the process: the answers still owed are lost.
    EAnswer Receive(SFileTerms& outTerms, MonotonicClock::time_point inDeadline,
                    const std::function<bool()>& inShouldStop = {});

    // Ends the process now.
    void Kill();

private:
    // Reads what the process has written until inDeadline; false at its end.
    enum class ERead
    {
        kData,
        kWaiting,
        kEnd,
    };
    ERead ReadSome(MonotonicClock::time_point inDeadline);
    // Takes one whole answer from the front of the buffer: 1 taken, 0 not whole
    // yet, -1 not an answer.
    int TakeAnswer(SFileTerms& outTerms, bool& outFailed);

    std::string mProgram;
    pid_t mPid = -1;
    int mSocket = -1;
    // Drops what an answer took from the buffer: up to inEnd, inLines lines.
    void Consume(std::size_t inEnd, std::size_t inLines);

    std::string mBuffer;            // what has been read; answers taken up to mTaken
    std::size_t mTaken = 0;         // where the next answer starts
    std::size_t mLinesInBuffer = 0; // line ends after mTaken
    std::unique_ptr<char[]> mChunk; // what one read takes
};
