#pragma once
// The POSIX threads that run fetch transfers, kept from one fetch to the next: a
// crawl makes thousands of fetches, and starting a thread for each costs as much
// as a small page's transfer on this machine. A worker that has had nothing to do
// for a while ends.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace fetch_workers
{
// Told when a job has returned: after Wait, its worker no longer touches
// anything the job used.
class CJobDone
{
public:
    void Wait();
    void Signal();

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mDone = false;
};

// Runs inJob on a waiting worker, or on a new one when none waits. Null when no
// thread could be started (the job has not run).
std::shared_ptr<CJobDone> Run(std::function<void()> inJob);
} // namespace fetch_workers
