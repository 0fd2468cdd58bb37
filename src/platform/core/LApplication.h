#pragma once
// The application object and its event loop, on the main thread.
//
// Each pass of the loop: the application's attachments run with msg_Event (the
// idle pump among them gives the cooperative threads their turn), then the work
// posted to the main thread, the due event-loop timers, the repeaters and the
// idlers. Then the loop waits for the next pass without the run token: while a
// cooperative thread is ready for at most the thread slice (none by default),
// otherwise for at most the sleep time; never past the next timer, and at once
// again when work is posted. With a window toolkit the wait is the toolkit's
// (LEventLoopWaiter), which also ends at once for its events.
//
// The application is the top of the commander chain: commands and keys that no
// window takes end here.

#include "LCommander.h"
#include "MacTypes.h"
#include "TickClock.h"

#include <chrono>
#include <functional>

class LEventLoopWaiter;

class LApplication : public LCommander
{
public:
    enum class EState
    {
        kStarting,
        kRunning,
        kQuitting,
    };

    LApplication();
    ~LApplication() override;

    // Runs StartUp once, then passes of the loop until the application quits.
    void Run();
    // One pass of the loop, including its wait for the next pass.
    void ProcessNextEvent();

    // Quits when AttemptQuitSelf agrees: the loop ends after the current pass.
    void AttemptQuit();
    EState GetState() const { return mState; }

    // Ticks the loop may sleep when it has nothing to do (the class library's default is 6).
    void SetSleepTime(UInt32 inTicks) { mSleepTicks = inTicks; }
    UInt32 GetSleepTime() const { return mSleepTicks; }
    // How long the wait between passes gives a ready cooperative thread: it runs
    // through its yields meanwhile instead of handing the token back to the main
    // thread at each, and the toolkit's events, posted work and due timers still
    // end the wait at once. Zero (the default): no wait while a thread is ready.
    void SetThreadSlice(std::chrono::milliseconds inSlice) { mThreadSlice = inSlice; }
    std::chrono::milliseconds GetThreadSlice() const { return mThreadSlice; }

    // The running application object; null when there is none.
    static LApplication* GetApplication() { return sApplication; }

    // Safe from any OS thread: runs inWork on the main thread at the loop's next
    // pass, waking a sleeping loop at once.
    static void PostToMainThread(std::function<void()> inWork);
    // Safe from any OS thread: ends the loop's current sleep.
    static void WakeEventLoop();

    // One pass of a nested loop (a modal dialog's, an alert's): posted work, due
    // timers, repeaters and idlers and the toolkit's events, then a wait of at most
    // inMaxWait for more, all with the run token kept, so the cooperative threads
    // wait until the nested loop ends. Main thread; needs no application object.
    static void ProcessModalPass(std::chrono::milliseconds inMaxWait = std::chrono::milliseconds(17));

    // Installs the toolkit's wait (not owned; null restores the loop's own). Main
    // thread, before the loop runs.
    static void SetEventLoopWaiter(LEventLoopWaiter* inWaiter);
    static LEventLoopWaiter* GetEventLoopWaiter();

protected:
    // Called once by Run before the first pass.
    virtual void StartUp() {}
    // Asked before quitting; false keeps the application running.
    virtual Boolean AttemptQuitSelf() { return true; }

private:
    static void RunPostedWork();
    static void WaitUntil(MonotonicClock::time_point inDeadline, bool inLetThreadsRun);
    void WaitForNextPass();

    EState mState = EState::kStarting;
    UInt32 mSleepTicks = 6;
    std::chrono::milliseconds mThreadSlice{0};
    static LApplication* sApplication;
};
