/*
 * Runs the main loop in place until a condition holds or the time is up, while the user's input is
 * kept from the program's windows. For that time HoldInput replaces GDK's event handler: it passes
 * other events on and collects copies of input in a vector local to the wait. At the end the usual
 * handling returns and the copies are queued again.
 */
#include "NestedWait.h"

#include <algorithm>
#include <vector>

#include <gtk/gtk.h>

namespace
{
bool gWaiting = false;

bool IsUserInput(GdkEventType inType)
{
    switch (inType)
    {
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_SCROLL:
    // A request to close a window is held too, so the window is not closed by it in the middle of
    // the wait.
    case GDK_DELETE:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
    case GDK_PAD_BUTTON_PRESS:
    case GDK_PAD_BUTTON_RELEASE:
    case GDK_PAD_RING:
    case GDK_PAD_STRIP:
    case GDK_DRAG_ENTER:
    case GDK_DRAG_LEAVE:
    case GDK_DRAG_MOTION:
    case GDK_DROP_START:
        return true;
    default:
        return false;
    }
}

void HoldInput(GdkEvent* inEvent, gpointer inHeld)
{
    if (!IsUserInput(inEvent->type))
    {
        gtk_main_do_event(inEvent);
        return;
    }
    // Motion is only where the pointer is: the next motion tells it again.
    if (inEvent->type != GDK_MOTION_NOTIFY)
        static_cast<std::vector<GdkEvent*>*>(inHeld)->push_back(gdk_event_copy(inEvent));
}
} // namespace

bool IsWaitingHoldingInput()
{
    return gWaiting;
}

bool WaitHoldingInput(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout)
{
    // A wait inside a wait is refused without asking inDone, as it would take over the handler and
    // end the outer wait's holding early.
    if (gWaiting)
        return false;
    gWaiting = true;
    std::vector<GdkEvent*> held;
    gdk_event_handler_set(&HoldInput, &held, nullptr);

    // The monotonic clock counts microseconds: a time-out of 250 ms adds 250000.
    const gint64 deadline = g_get_monotonic_time() + gint64(inTimeout.count()) * 1000;
    // Wakes the blocking iteration at the deadline when nothing else does.
    bool timerPending = true;
    const guint timer = g_timeout_add(
        guint(std::max<std::chrono::milliseconds::rep>(inTimeout.count(), 1)),
        [](gpointer inPending) -> gboolean
        {
            *static_cast<bool*>(inPending) = false;
            return G_SOURCE_REMOVE;
        },
        &timerPending);
    // Asked once before the loop, so a condition that already holds succeeds even with a time-out
    // of zero.
    bool done = inDone();
    while (!done && g_get_monotonic_time() < deadline)
    {
        g_main_context_iteration(nullptr, TRUE);
        done = inDone();
    }
    // A timer that fired has removed its own source, and its id must not be removed again.
    if (timerPending)
        g_source_remove(timer);

    // The program's windows get their events as before, the held ones first.
    gdk_event_handler_set([](GdkEvent* inEvent, gpointer) { gtk_main_do_event(inEvent); }, nullptr, nullptr);
    for (GdkEvent* event : held)
    {
        // GDK queues a copy of its own, so the held one is freed here; the windows get it in a
        // later turn of the main loop.
        gdk_event_put(event);
        gdk_event_free(event);
    }
    gWaiting = false;
    return done;
}
