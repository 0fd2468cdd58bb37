/*
 * Runs one pass of GLib's default main context by hand, with the poll bounded by the caller's
 * deadline. Wake cuts that poll short, and mFds is kept between passes so its storage is reused.
 */
#include "CGtkEventLoopWaiter.h"

#include "ThreadManager.h"

#include <algorithm>
#include <chrono>

void CGtkEventLoopWaiter::WaitUntil(MonotonicClock::time_point inDeadline, bool inLetThreadsRun)
{
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return; // another thread runs the context: never here, since only the main thread does

    gint maxPriority = 0;
    g_main_context_prepare(context, &maxPriority);
    gint timeout = -1;
    if (mFds.empty())
        mFds.resize(16);
    // The query returns how many descriptors it needs. With room for 16 and 20 needed, the array
    // grows to 20 and the query runs again.
    gint count;
    while ((count = g_main_context_query(context, maxPriority, &timeout, mFds.data(), gint(mFds.size()))) >
           gint(mFds.size()))
        mFds.resize(std::size_t(count));

    const auto now = MonotonicClock::now();
    // Rounded up so the poll does not end just short of the deadline: 0.3 ms left waits 1 ms, a
    // past deadline 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::max(inDeadline, now) - now).count();
    const gint ours = gint(std::min<std::int64_t>(left, 1000 * 60));
    if (timeout < 0 || timeout > ours)
        timeout = ours;

    GPollFunc poll = g_main_context_get_poll_func(context);
    if (timeout > 0 && inLetThreadsRun)
        RunWithoutToken([&] { poll(mFds.data(), guint(count), timeout); });
    else
        poll(mFds.data(), guint(count), timeout);

    if (g_main_context_check(context, maxPriority, mFds.data(), count))
        g_main_context_dispatch(context);
    g_main_context_release(context);
}

void CGtkEventLoopWaiter::Wake()
{
    g_main_context_wakeup(g_main_context_default());
}
