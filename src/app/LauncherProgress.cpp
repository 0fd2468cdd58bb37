/*
 * Broadcasts progress over D-Bus from one shared state that holds the connection and what was last
 * shown. Showing and hiding compare with that state under its mutex, so unchanged progress sends
 * nothing, and without a connection both return at once.
 */
#include "LauncherProgress.h"

#include <gio/gio.h>

#include <algorithm>
#include <mutex>

namespace
{
struct LauncherState
{
    std::mutex mMutex;
    GDBusConnection* mConnection = nullptr;
    bool mVisible = false;
    // The last percentage sent, 0 to 100; -1 matches none of them.
    int mPercent = -1;
};

LauncherState& State()
{
    static LauncherState* state = new LauncherState; // used until the process ends
    return *state;
}

// Sends the update; called with the state's mutex held (emitting only queues the message).
void Send(GDBusConnection* inConnection, double inProgress, bool inVisible)
{
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(inProgress));
    g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(inVisible));
    // The null destination makes it a broadcast. g_variant_new empties the builder and the emit
    // call takes the floating value, so nothing is left to free.
    g_dbus_connection_emit_signal(inConnection, nullptr, kLauncherObjectPath,
                                  "com.canonical.Unity.LauncherEntry", "Update",
                                  g_variant_new("(sa{sv})", kLauncherAppURI, &properties), nullptr);
}
} // namespace

void EnableLauncherProgress(GDBusConnection* inConnection)
{
    LauncherState& state = State();
    std::lock_guard lock(state.mMutex);
    // The new reference is taken before the old one is dropped, so passing the connection already
    // held cannot destroy it in between.
    if (inConnection)
        g_object_ref(inConnection);
    if (state.mConnection)
        g_object_unref(state.mConnection);
    state.mConnection = inConnection;
    // Forgetting what was shown makes the next update go out on the new connection, even at the
    // same percentage.
    state.mVisible = false;
    state.mPercent = -1;
}

void ShowLauncherProgress(SInt64 inDone, SInt64 inTotal)
{
    LauncherState& state = State();
    std::lock_guard lock(state.mMutex);
    if (!state.mConnection)
        return;
    const double fraction = inTotal > 0 ? std::clamp(double(inDone) / double(inTotal), 0.0, 1.0) : 0.0;
    // Truncated, not rounded: 199 of 200 gives 99, so 100 appears only when the work is complete.
    const int percent = int(fraction * 100.0);
    if (state.mVisible && percent == state.mPercent)
        return;
    state.mVisible = true;
    state.mPercent = percent;
    Send(state.mConnection, fraction, true);
}

void HideLauncherProgress()
{
    LauncherState& state = State();
    std::lock_guard lock(state.mMutex);
    if (!state.mConnection || !state.mVisible)
        return;
    state.mVisible = false;
    state.mPercent = -1;
    Send(state.mConnection, 0.0, false);
}
