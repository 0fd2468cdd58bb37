/*
 * Lets one participant at a time run by passing a token between OS threads. A free token goes to
 * the front of a ready queue, and its new holder is woken through its own condition variable;
 * everybody else blocks in AwaitToken or Wait. One mutex guards the holder, the queue, the
 * participants' flags and the events' states. Giving the token up follows one pattern throughout:
 * change the flags, release, block, become ready again, then await the token. The helpers in the
 * unnamed namespace expect the mutex to be held, apart from ThreadEntry, which takes it itself.
 */
#include "ThreadManager.h"

#include "LException.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <pthread.h>
#include <unistd.h>

namespace thread_manager
{
// A spawned participant is deleted by its own thread at the end of ThreadEntry, the main one lives
// in the scheduler, and a foreign one lives on the stack of Wait. The flags are independent: one
// that is both suspended and waiting needs both cleared before it can be queued.
struct Participant
{
    // Woken when the participant is handed the token or its wait ends.
    std::condition_variable mWake;
    LThread* mThread = nullptr;
    void (*mBody)(LThread*) = nullptr;
    bool mSuspended = false;
    bool mWaiting = false; // blocked without the token
    bool mQueued = false;  // in the ready queue
    bool mForeign = false; // an OS thread outside the scheduler, waiting on an event
};

namespace
{
struct Scheduler
{
    std::mutex mMutex;
    Participant mMain;
    // Null while nobody runs with the token, as when all participants are blocked.
    Participant* mHolder = &mMain; // the main thread runs first
    std::deque<Participant*> mReady;
};

// Never destroyed: threads still blocked when the process exits keep using it.
Scheduler& Sched()
{
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

thread_local Participant* tCurrent = nullptr;

using Lock = std::unique_lock<std::mutex>;

// Hands a free token to the first ready participant.
void Dispatch(Scheduler& s)
{
    if (s.mHolder || s.mReady.empty())
        return;
    Participant* next = s.mReady.front();
    s.mReady.pop_front();
    next->mQueued = false;
    s.mHolder = next;
    next->mWake.notify_all();
}

// Does nothing while any reason to stay off the queue remains, so whoever clears the last reason
// must call this again. The queued and holder tests keep a participant from being entered twice.
void MakeReady(Scheduler& s, Participant* p)
{
    if (p->mForeign || p->mQueued || p->mSuspended || p->mWaiting || s.mHolder == p)
        return;
    s.mReady.push_back(p);
    p->mQueued = true;
    Dispatch(s);
}

void Unqueue(Scheduler& s, Participant* p)
{
    if (!p->mQueued)
        return;
    s.mReady.erase(std::find(s.mReady.begin(), s.mReady.end(), p));
    p->mQueued = false;
}

void Release(Scheduler& s, Participant* p)
{
    if (s.mHolder != p)
        return;
    s.mHolder = nullptr;
    Dispatch(s);
}

void AwaitToken(Scheduler& s, Participant* p, Lock& lock)
{
    // The predicate matters because Signal wakes the same condition variable before the
    // participant has the token. It also covers a token handed over before the wait began.
    p->mWake.wait(lock, [&] { return s.mHolder == p; });
}

void* ThreadEntry(void* inParticipant)
{
    auto* p = static_cast<Participant*>(inParticipant);
    tCurrent = p;
    Scheduler& s = Sched();
    {
        Lock lock(s.mMutex);
        AwaitToken(s, p, lock);
    }
    p->mBody(p->mThread); // runs the body and deletes the thread object
    {
        Lock lock(s.mMutex);
        // The token must be passed on before the participant is deleted, or the scheduler would
        // keep a pointer to freed memory as its holder.
        Unqueue(s, p);
        Release(s, p);
    }
    tCurrent = nullptr;
    delete p;
    return nullptr;
}
} // namespace

Participant* Current()
{
    // A thread is asked once whether it is the process's first: the answer
    // never changes, and the fetch workers ask at every transfer.
    thread_local bool tAsked = false;
    if (!tCurrent && !tAsked)
    {
        tAsked = true;
        // On Linux the first thread's id equals the process id. Spawned threads have tCurrent set
        // by ThreadEntry before they ask.
        if (::gettid() == ::getpid())
            tCurrent = &Sched().mMain;
    }
    return tCurrent;
}

Participant* Spawn(LThread* inThread, std::size_t inStackSize, void (*inBody)(LThread*))
{
    auto* p = new Participant;
    p->mThread = inThread;
    p->mBody = inBody;

    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // pthread_attr_setstacksize rejects sizes below this minimum; a smaller request gets the
    // default stack.
    if (inStackSize >= std::size_t(PTHREAD_STACK_MIN))
        ::pthread_attr_setstacksize(&attributes, inStackSize);
    pthread_t thread;
    const int error = ::pthread_create(&thread, &attributes, ThreadEntry, p);
    ::pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        // ThreadEntry never ran, so nobody else will delete the participant.
        delete p;
        throw LException(threadTooManyReqsErr, __func__, __FILE__, __LINE__, "cannot create a thread");
    }
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    // The new thread may or may not have reached AwaitToken yet; both orders work, since it tests
    // the holder under the mutex. While the caller holds the token this only queues the
    // participant, so its body starts after the caller gives the token up.
    MakeReady(s, p);
    return p;
}

void Suspend(Participant* inParticipant)
{
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    inParticipant->mSuspended = true;
    if (inParticipant == Current() && s.mHolder == inParticipant)
    {
        Release(s, inParticipant);
        AwaitToken(s, inParticipant, lock);
    }
    else
    {
        // A waiting participant is not in the queue, so for it only the flag counts: MakeReady
        // refuses it until Resume.
        Unqueue(s, inParticipant);
    }
}

void Resume(Participant* inParticipant)
{
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    if (!inParticipant->mSuspended)
        return;
    inParticipant->mSuspended = false;
    MakeReady(s, inParticipant);
}

bool IsSuspended(const Participant* inParticipant)
{
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    return inParticipant->mSuspended;
}

// An event already signalled returns at once, with the token kept. Otherwise the caller joins the
// event's waiters before it releases the token, all under one lock, so a signal cannot slip in
// between.
bool Wait(EventState* inEvent, std::optional<MonotonicClock::time_point> inDeadline)
{
    Participant foreign;
    Participant* self = Current();
    if (!self)
    {
        foreign.mForeign = true;
        self = &foreign;
    }
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    if (inEvent && inEvent->mSignalled)
        return true;
    self->mWaiting = true;
    if (inEvent)
        inEvent->mWaiters.push_back(self);
    Release(s, self);
    while (self->mWaiting)
    {
        if (!inDeadline)
            self->mWake.wait(lock);
        else if (self->mWake.wait_until(lock, *inDeadline) == std::cv_status::timeout)
            break;
    }
    // The flag decides, not the time-out: if Signal got the mutex just as the deadline passed, the
    // wait still counts as signalled.
    const bool signalled = !self->mWaiting;
    if (!signalled)
    {
        self->mWaiting = false;
        // After a time-out the event still lists this waiter. It must go, above all a foreign one,
        // whose storage ends with this call.
        if (inEvent)
            std::erase(inEvent->mWaiters, self);
    }
    if (!self->mForeign)
    {
        // Needed after a time-out; after a signal the participant is usually queued or already the
        // holder, and the call does nothing. One suspended meanwhile stays blocked below until it
        // is resumed.
        MakeReady(s, self);
        AwaitToken(s, self, lock);
    }
    return signalled;
}

void Signal(EventState& inEvent)
{
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    inEvent.mSignalled = true;
    for (Participant* waiter : inEvent.mWaiters)
    {
        // Cleared before MakeReady, which refuses a waiting participant. A foreign waiter needs
        // only the wake-up, as it never takes the token.
        waiter->mWaiting = false;
        waiter->mWake.notify_all();
        MakeReady(s, waiter);
    }
    inEvent.mWaiters.clear();
}

void Reset(EventState& inEvent)
{
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    inEvent.mSignalled = false;
}

bool IsSignalled(const EventState& inEvent)
{
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    return inEvent.mSignalled;
}
} // namespace thread_manager

using namespace thread_manager;

OSErr YieldToAnyThread()
{
    Participant* self = Current();
    if (!self)
        return threadProtocolErr;
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    if (s.mReady.empty())
        return noErr;
    // Entered directly because MakeReady refuses the holder. The queue already has somebody in
    // front, so the release hands the token to that one and the caller goes to the back.
    s.mReady.push_back(self);
    self->mQueued = true;
    Release(s, self);
    AwaitToken(s, self, lock);
    return noErr;
}

bool AnyThreadReady()
{
    Scheduler& s = Sched();
    Lock lock(s.mMutex);
    return !s.mReady.empty();
}

bool InMainThread()
{
    return Current() == &Sched().mMain;
}

void SleepWithoutToken(MonotonicClock::time_point inUntil)
{
    thread_manager::Wait(nullptr, inUntil);
}

void RunWithoutToken(const std::function<void()>& inBlockingCall)
{
    Scheduler& s = Sched();
    Participant* self = Current();
    {
        Lock lock(s.mMutex);
        if (!self || s.mHolder != self)
            self = nullptr;
        else
        {
            // Waiting, so that a Resume meanwhile does not queue a thread that is busy.
            self->mWaiting = true;
            Release(s, self);
        }
    }
    struct TakeTurnAgain
    {
        Scheduler& mScheduler;
        Participant* mSelf;
        // A destructor, so the turn is taken again even when the blocking call throws. The waiting
        // flag goes first, or MakeReady would refuse and the wait for the token could not end.
        ~TakeTurnAgain()
        {
            if (!mSelf)
                return;
            Lock lock(mScheduler.mMutex);
            mSelf->mWaiting = false;
            MakeReady(mScheduler, mSelf);
            AwaitToken(mScheduler, mSelf, lock);
        }
    } again{s, self};
    inBlockingCall();
}

bool YieldUntil(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout)
{
    // Short enough that a waiter notices a thread's end promptly, long enough not to spin.
    constexpr auto kStep = std::chrono::milliseconds(1);
    const auto deadline = MonotonicClock::now() + inTimeout;
    // The condition is tested before the deadline, so a time-out of zero still asks once, and a
    // last sleep up to the deadline is followed by one more test.
    while (!inDone())
    {
        const auto now = MonotonicClock::now();
        if (now >= deadline)
            return false;
        if (AnyThreadReady())
            YieldToAnyThread();
        else
            SleepWithoutToken(std::min(deadline, now + kStep));
    }
    return true;
}
