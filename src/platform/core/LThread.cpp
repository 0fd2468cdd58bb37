/*
 * Ties each thread object to a Thread Manager participant, which the first Resume creates and
 * which runs Body. A thread-local pointer, set by Body, tells code which object it runs in.
 */
#include "LThread.h"

#include "ThreadManager.h"

namespace
{
thread_local LThread* tCurrentThread = nullptr;
}

LThread::LThread(std::size_t inStackSize) : mStackSize(inStackSize) {}

LThread::~LThread() = default;

void LThread::Resume()
{
    if (!mParticipant)
    {
        // If Spawn throws, mParticipant stays null and a later Resume tries again.
        mParticipant = thread_manager::Spawn(this, mStackSize, &LThread::Body);
        mSuspended = false;
        return;
    }
    thread_manager::Resume(mParticipant);
}

void LThread::Suspend()
{
    if (mParticipant)
        thread_manager::Suspend(mParticipant);
}

bool LThread::IsSuspended() const
{
    return mParticipant ? thread_manager::IsSuspended(mParticipant) : mSuspended;
}

bool LThread::IsCurrent() const
{
    return tCurrentThread == this;
}

LThread* LThread::GetCurrentThread()
{
    return tCurrentThread;
}

void LThread::Body(LThread* inThread)
{
    tCurrentThread = inThread;
    try
    {
        inThread->Run();
    }
    catch (...)
    {
        // An exception that leaves the body ends the thread like a return.
    }
    // Deleted before the pointer is cleared, so destructors still see this thread as current.
    delete inThread;
    tCurrentThread = nullptr;
}
