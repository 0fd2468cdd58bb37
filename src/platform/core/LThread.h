#pragma once
// The class library's thread: a cooperative thread of the Thread Manager
// (see ThreadManager.h). A new thread is suspended; its creator starts it with
// Resume. When Run returns (or throws: an exception that leaves Run ends the body
// like a return) the thread deletes its own object and its OS thread ends, so a
// thread object is always made with new and never deleted by anyone else.

#include "MacTypes.h"

#include <cstddef> // size_t

namespace thread_manager
{
struct Participant;
}

class LThread
{
public:
    static constexpr std::size_t kDefaultStackSize = 1024000;

    explicit LThread(std::size_t inStackSize = kDefaultStackSize);
    virtual ~LThread();
    LThread(const LThread&) = delete;
    LThread& operator=(const LThread&) = delete;

    // Starts a new thread or makes a suspended one ready; it runs at the next yield.
    // Throws LException when the OS thread cannot be made.
    void Resume();
    // Suspends the thread. Called by the thread itself it returns once another
    // thread has resumed it; called on another thread it keeps that one from
    // running (a waiting one stays suspended after its wait ends) until Resume.
    void Suspend();
    bool IsSuspended() const;
    // True when the calling OS thread is this thread.
    bool IsCurrent() const;

    // The thread object of the caller; null on the main thread and on POSIX threads.
    static LThread* GetCurrentThread();

protected:
    // The thread's body.
    virtual void* Run() = 0;

private:
    static void Body(LThread* inThread);

    std::size_t mStackSize;
    bool mSuspended = true; // until the first Resume starts the OS thread
    thread_manager::Participant* mParticipant = nullptr;
};
