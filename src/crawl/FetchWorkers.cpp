#include "FetchWorkers.h"

#include <chrono>
#include <deque>
#include <system_error>
#include <thread>
#include <utility>

namespace fetch_workers
{
namespace
{
// How long a worker waits for its next job before it ends.
constexpr std::chrono::seconds kIdleLife(10);

struct Job
{
    std::function<void()> mWork;
    std::shared_ptr<CJobDone> mDone;
};

class CPool
{
public:
    std::shared_ptr<CJobDone> Run(std::function<void()> inJob)
    {
        auto done = std::make_shared<CJobDone>();
        std::unique_lock lock(mMutex);
        mJobs.push_back(Job{std::move(inJob), done});
        // Every queued job needs a worker of its own that waits, or a new one.
        if (mIdle >= mJobs.size())
        {
            // Woken outside the lock, which the worker takes first thing.
            lock.unlock();
            mWork.notify_one();
            return done;
        }
        try
        {
            std::thread(&CPool::Serve, this).detach();
        }
        catch (const std::system_error&)
        {
            mJobs.pop_back();
            return nullptr;
        }
        return done;
    }

private:
    void Serve()
    {
        std::unique_lock lock(mMutex);
        for (;;)
        {
            if (mJobs.empty())
            {
                ++mIdle;
                const bool woken = mWork.wait_for(lock, kIdleLife, [this] { return !mJobs.empty(); });
                --mIdle;
                if (!woken)
                    return;
            }
            Job job = std::move(mJobs.front());
            mJobs.pop_front();
            lock.unlock();
            job.mWork();
            job.mWork = nullptr; // what the job holds goes before it is told done
            job.mDone->Signal();
            job.mDone.reset();
            lock.lock();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWork;
    std::deque<Job> mJobs;
    std::size_t mIdle = 0; // workers waiting for a job
};

CPool& Pool()
{
    // Never destroyed: workers may still wait in it while the program ends.
    static auto* pool = new CPool;
    return *pool;
}
} // namespace

void CJobDone::Wait()
{
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mDone; });
}

void CJobDone::Signal()
{
    std::lock_guard lock(mMutex);
    mDone = true;
    mChanged.notify_all();
}

std::shared_ptr<CJobDone> Run(std::function<void()> inJob)
{
    return Pool().Run(std::move(inJob));
}
} // namespace fetch_workers
