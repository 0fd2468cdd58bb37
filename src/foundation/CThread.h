#pragma once
// The base of every cooperative thread of the program. It keeps a registry of the
// live threads, so that quitting can stop them all, and turns a stop request
// into CStopException at the thread's next Yield.

#include "CPooledList.h"
#include "LException.h"
#include "LThread.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

class CThread : public LThread
{
public:
    // A stop request, raised once per thread by Yield. Not an error: the thread's
    // Run catches it and ends.
    class CStopException : public LException
    {
    public:
        CStopException();
    };

    // A suspended thread (stack 1,024,000 bytes) entered in the registry.
    CThread();
    ~CThread() override;

    // Asks the thread to stop at its next Yield; nothing else (a suspended or
    // waiting thread is not woken). The thread may read the request while it runs
    // a blocking call without the run token (a transfer it watches).
    void Stop() { mStopRequested.store(true); }
    bool IsStopRequested() const { return mStopRequested.load(); }

    // The thread's yield point: lets the other threads run, then raises
    // CStopException when a stop was requested and has not been raised before.
    // Called by the thread itself.
    void Yield();

    // The thread's class name, for the quit log.
    std::string GetThreadName() const;

    // The live threads; the count is the number of threads not yet ended.
    static CPooledList<CThread*> sThreadList;

    // The quit sequence: asks every registered thread to stop, then gives them
    // their turns until none is left or inTimeout has passed. Returns the names of
    // the threads still registered (empty when all ended). Main thread only.
    static std::vector<std::string> StopAll(std::chrono::milliseconds inTimeout);

private:
    std::atomic<bool> mStopRequested{false};
    bool mStopThrown = false;
};
