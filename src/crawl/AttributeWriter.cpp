/*
 * Stores a saved file's URL, type and creator as extended attributes, either at once on an open
 * descriptor or through a queue served by one background thread. Add queues a job and Serve takes
 * the whole queue at a time, while Drain waits until nothing is queued or in hand. One mutex
 * guards the queue and its flags. Writer thread, adders and drainers all sleep on the same
 * condition variable, so wake-ups use notify_all: a single wake-up could reach the wrong sleeper.
 */
#include "AttributeWriter.h"

#include "ExtendedAttributes.h"
#include "ThreadManager.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace mirror
{
namespace
{
thread_local CAttributeWriter* tWriter = nullptr;
} // namespace

void SetSavedFileAttributes(int inFile, std::string_view inURL, OSType inCreator, OSType inType)
{
    if (!inURL.empty())
    {
        ::fsetxattr(inFile, kCommentAttribute, inURL.data(), inURL.size(), 0);
        ::fsetxattr(inFile, kOriginURLAttribute, inURL.data(), inURL.size(), 0);
    }
    const auto setCode = [inFile](const char* inName, OSType inCode)
    {
        if (inCode == 0)
            return;
        // High byte first whatever the machine's byte order: 0x54455854 is stored as the bytes 54
        // 45 58 54, which read "TEXT".
        const char code[4] = {char(inCode >> 24), char(inCode >> 16), char(inCode >> 8), char(inCode)};
        ::fsetxattr(inFile, inName, code, sizeof code, 0);
    };
    setCode(kFileTypeAttribute, inType);
    setCode(kFileCreatorAttribute, inCreator);
}

CAttributeWriter::~CAttributeWriter()
{
    // Empties the queue before asking the thread to quit; the join must come before the mutex and
    // queue are destroyed, as Serve uses both.
    Drain();
    if (mThread.joinable())
    {
        {
            std::lock_guard lock(mMutex);
            mQuit = true;
        }
        mChanged.notify_all();
        mThread.join();
    }
}

bool CAttributeWriter::Add(int inFile, std::string_view inURL, OSType inCreator, OSType inType)
{
    std::unique_lock lock(mMutex);
    if (!mThread.joinable())
    {
        try
        {
            // Started by the first job, so a scope that saves nothing costs no thread. Serve
            // blocks on mMutex until this call lets it go.
            mThread = std::thread(&CAttributeWriter::Serve, this);
        }
        catch (const std::system_error&)
        {
            return false;
        }
    }
    if (mJobs.size() >= kMaxWaiting)
    {
        // The wait below locks mMutex itself and the writer needs it to empty the queue, so it
        // must be free here.
        lock.unlock();
        RunWithoutToken(
            [this]
            {
                std::unique_lock wait(mMutex);
                mChanged.wait(wait, [this] { return mJobs.size() < kMaxWaiting; });
            });
        lock.lock();
    }
    // The caller may close its own descriptor as soon as this returns; Serve closes the duplicate.
    const int file = ::fcntl(inFile, F_DUPFD_CLOEXEC, 0);
    if (file < 0)
        return false;
    mJobs.push_back(Job{file, std::string(inURL), inCreator, inType});
    // Only the job that makes the count 16 wakes the thread. Jobs added while it writes need no
    // signal, since it tests the queue again before it sleeps.
    const bool wake = mJobs.size() == kBatch;
    lock.unlock();
    if (wake)
        mChanged.notify_all();
    return true;
}

void CAttributeWriter::Drain()
{
    std::unique_lock lock(mMutex);
    if (mJobs.empty() && !mBusy)
        return;
    mDraining = true;
    lock.unlock();
    mChanged.notify_all();
    RunWithoutToken(
        [this]
        {
            std::unique_lock wait(mMutex);
            mChanged.wait(wait, [this] { return mJobs.empty() && !mBusy; });
            mDraining = false;
        });
}

void CAttributeWriter::Serve()
{
    std::unique_lock lock(mMutex);
    for (;;)
    {
        // A batch at a time; all that is left when a drain or the end asks.
        mChanged.wait(lock,
                      [this] { return mQuit || mJobs.size() >= kBatch || (mDraining && !mJobs.empty()); });
        if (mJobs.empty())
            return; // only when asked to quit
        // Swapping the queue out lets the slow calls run unlocked; mBusy tells Drain that these
        // jobs are not finished yet.
        std::deque<Job> batch;
        batch.swap(mJobs);
        mBusy = true;
        lock.unlock();
        mChanged.notify_all(); // room for more
        for (const Job& job : batch)
        {
            SetSavedFileAttributes(job.mFile, job.mURL, job.mCreator, job.mType);
            ::close(job.mFile);
        }
        lock.lock();
        mBusy = false;
        if (mJobs.empty())
            mChanged.notify_all(); // a drain may wait
    }
}

CAttributeWriter* CAttributeWriter::Current()
{
    return tWriter;
}

CScopedAttributeWriter::CScopedAttributeWriter() : mOuter(tWriter)
{
    tWriter = &mWriter;
}

CScopedAttributeWriter::~CScopedAttributeWriter()
{
    mWriter.Drain();
    tWriter = mOuter;
}
} // namespace mirror
