#pragma once
// The event loop's wait when GTK is in use: one pass of GLib's default main
// context (prepare, query, poll, check, dispatch), so GTK's events, GLib sources,
// our posted work and timers and the cooperative threads share one loop. The
// poll gives the run token up (unless a modal pass keeps it), so the cooperative
// threads run while the main thread waits; dispatching GTK's events (which reach
// the panes) happens with the token held. Posting work wakes the poll through
// g_main_context_wakeup.

#include "LEventLoopWaiter.h"

#include <vector>

#include <glib.h>

class CGtkEventLoopWaiter : public LEventLoopWaiter
{
public:
    void WaitUntil(MonotonicClock::time_point inDeadline, bool inLetThreadsRun) override;
    void Wake() override;

private:
    std::vector<GPollFD> mFds;
};
