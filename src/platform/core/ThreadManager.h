#pragma once
// The Thread Manager: cooperative threads on OS threads that hold one run token.
//
// The main thread and every LThread are participants. Only the participant that
// holds the token runs; it keeps the token until it yields, suspends itself, waits
// for an event or ends. YieldToAnyThread hands the token to the longest-waiting
// ready participant (round robin). A participant that waits for work done
// elsewhere (a fetch on a POSIX thread, a timer, a paused thread) gives the token
// up and blocks, so the others run meanwhile; it is ready again the moment its
// event is signalled, and runs at once when the token is free.
//
// Other OS threads (a fetch's POSIX thread) are not participants: they may signal
// events and post work to the main thread, and must not touch cooperative state.

#include "MacTypes.h"
#include "TickClock.h"

#include <chrono>
#include <cstddef> // size_t
#include <functional>
#include <optional>
#include <vector>

class LThread;

// Thread Manager error codes (the platform's values).
enum : OSErr
{
    threadTooManyReqsErr = -617,
    threadNotFoundErr = -618,
    threadProtocolErr = -619,
};

// Lets the next ready participant run and returns when the caller's turn comes
// again; returns at once when no other participant is ready. threadProtocolErr
// when called from an OS thread that is not a participant.
OSErr YieldToAnyThread();

// True when some participant other than the caller waits for the token.
bool AnyThreadReady();

// True on the program's main thread.
bool InMainThread();

// Gives the token up until inUntil has passed, then takes its turn again.
void SleepWithoutToken(MonotonicClock::time_point inUntil);

// Gives the token up while inBlockingCall runs (the event loop's poll of the
// toolkit's descriptors, a read, a wait for a child process), so the other
// participants run meanwhile, then takes the caller's turn again. inBlockingCall
// must not touch cooperative state. On an OS thread that is not a participant,
// or one not holding the token, it just runs.
void RunWithoutToken(const std::function<void()>& inBlockingCall);

// Gives the other participants their turns until inDone() holds or inTimeout has
// passed; true when it held. While no participant is ready the caller sleeps
// without the token in short steps, so a wait on blocked threads burns no CPU.
bool YieldUntil(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout);

namespace thread_manager
{
struct Participant;

// What an event shares with the scheduler: guarded by the scheduler's lock.
struct EventState
{
    bool mSignalled = false;
    std::vector<Participant*> mWaiters;
};

// The calling OS thread's participant; null when it is not one.
Participant* Current();

// Starts an OS thread with a stack of inStackSize bytes for inThread; once the
// thread holds the token it calls inBody(inThread), then leaves the scheduler and
// ends. The new participant is ready at once. Throws LException on failure.
Participant* Spawn(LThread* inThread, std::size_t inStackSize, void (*inBody)(LThread*));

// Suspending the caller gives the token up and returns once it has been resumed
// and its turn has come. Suspending another participant takes it off the ready
// queue (a waiting one is not made ready when its event comes).
void Suspend(Participant* inParticipant);
// Makes a suspended participant ready again; nothing for one that is not suspended.
void Resume(Participant* inParticipant);
bool IsSuspended(const Participant* inParticipant);

// Blocks the caller without the token until the event is signalled or the
// deadline passes (no deadline: no time-out; null event: a plain sleep), then
// takes its turn again. True when the event was signalled. Non-participants
// block too, without touching the token.
bool Wait(EventState* inEvent, std::optional<MonotonicClock::time_point> inDeadline);
void Signal(EventState& inEvent);
void Reset(EventState& inEvent);
bool IsSignalled(const EventState& inEvent);
} // namespace thread_manager
