/*
 * Carries drags between the program's drag model and GTK, as sender and as receiver.
 * StartGtkDragBridge installs TrackGtkDrag as the drag tracker and turns realized program windows
 * into drop sites. A drag the program sends is shared through gActive: TrackGtkDrag runs the main
 * loop while the source handlers and the drop site handlers record there how it went. A drag from
 * elsewhere is kept per window in an SForeignDrag: the first motion or drop asks for its data,
 * SiteDataReceived builds a DragReference from that, and only then are the drop areas consulted.
 */
#include "DragBridge.h"

#include "CGtkWindowPeer.h"
#include "DragManager.h"
#include "GtkEvents.h"
#include "LDragAndDrop.h"
#include "LWindow.h"
#include "TextEncoding.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace
{
// What a target of the program's drags is (the info GTK passes back).
enum : guint
{
    kTargetOwn = 1, // the program's own drag: never asked for data
    kTargetText = 2,
    kTargetURIs = 3,
};
// Offered with each drag the program sends, so that one holding neither text nor files still has a
// target its own windows can match.
constexpr const char* kOwnTarget = "application/x-quillfin-drag";
// A drag the user has not ended after this long is cancelled, so the program
// never waits for ever on a drag that lost its end.
constexpr auto kDragLimit = std::chrono::minutes(10);
constexpr const char* kDropSiteKey = "quillfin-drop-site";

// The program's drag that is running, while TrackDrag waits for it.
struct SActiveDrag
{
    DragReference drag = nullptr;
    GtkWidget* source = nullptr;
    // Ends the wait in TrackGtkDrag; set by the drag-end handler or by GiveUp.
    bool ended = false;
    bool failed = false;
    bool deleteAsked = false;
    // Set by SiteDrop when one of the program's windows took the drop; insideResult then holds the
    // outcome, whatever GTK reports of the drag.
    bool droppedInside = false;
    bool timedOut = false;
    OSErr insideResult = noErr;
};
// Points at a local of TrackGtkDrag, so it is valid only while that function waits; null means
// that no drag of the program is running.
SActiveDrag* gActive = nullptr;

// A drag from another program over one of the program's windows.
struct SForeignDrag
{
    GdkDragContext* context = nullptr;
    DragReference drag = nullptr; // made once its data arrived
    // The data was asked for and is not asked for again, though motions keep coming until it
    // arrives.
    bool requested = false;
    // The user let go before the data came; SiteDataReceived then carries out the drop.
    bool dropPending = false;
    gint x = 0;
    gint y = 0;
    guint time = 0;
    // The idle source that will handle a leave, 0 when none is waiting.
    guint leaveSource = 0;
};

bool gStarted = false;
gulong gRealizeHook = 0;

// The caller owns the returned list and must unref it. The info numbers given here come back in
// SourceDataGet and SiteDataReceived, where they decide how the data is written or read.
GtkTargetList* MakeTargets(bool inText, bool inURIs)
{
    static const GtkTargetEntry own[] = {{const_cast<gchar*>(kOwnTarget), GTK_TARGET_SAME_APP, kTargetOwn}};
    GtkTargetList* targets = gtk_target_list_new(own, 1);
    if (inText)
        gtk_target_list_add_text_targets(targets, kTargetText);
    if (inURIs)
        gtk_target_list_add_uri_targets(targets, kTargetURIs);
    return targets;
}

// Null for a widget that is not the top widget of a program window, which is how the handlers and
// the realize hook pass over other GTK windows.
LWindow* WindowOfWidget(GtkWidget* inWidget)
{
    for (LWindow* window : LWindow::GetWindowList())
        if (window->GetPeer() && window->GetPeer()->GetWidget() == inWidget)
            return window;
    return nullptr;
}

// The global point of a drag position given in the GtkWindow's coordinates.
Point GlobalPoint(GtkWidget* inWindowWidget, LWindow* inWindow, gint inX, gint inY)
{
    // The raw position stands when there is no CGtkWindowPeer or the translation fails, since GTK
    // then stores nothing.
    gint x = inX;
    gint y = inY;
    if (auto* peer = dynamic_cast<CGtkWindowPeer*>(inWindow->GetPeer()))
        gtk_widget_translate_coordinates(inWindowWidget, peer->GetContent(), inX, inY, &x, &y);
    // Point takes the vertical coordinate first. With content that starts 30 below the window's
    // top, a position of x 100, y 80 becomes x 100, y 50, so Point{50, 100}, before it is made
    // global.
    Point point{SInt16(y), SInt16(x)};
    inWindow->PortToGlobalPoint(point);
    return point;
}

// Reads the keyboard as it is now, because GTK's drag signals carry no modifier state.
UInt16 CurrentModifiers(GtkWidget* inWidget)
{
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(inWidget));
    return TranslateModifiers(keymap ? gdk_keymap_get_modifier_state(keymap) : 0);
}

bool DragHas(DragReference inDrag, FlavorType inType)
{
    UInt16 count = 0;
    CountDragItems(inDrag, &count);
    // Drag items are numbered from 1, so the loop runs up to and including the count.
    for (UInt16 index = 1; index <= count; ++index)
    {
        ItemReference item = 0;
        FlavorFlags flags = 0;
        if (GetDragItemReferenceNumber(inDrag, index, &item) == noErr &&
            GetFlavorFlags(inDrag, item, inType, &flags) == noErr)
            return true;
    }
    return false;
}

// Gives one string for each item that has the flavor, in item order; items without it, or whose
// data cannot be had, are left out.
std::vector<std::string> FlavorData(DragReference inDrag, FlavorType inType)
{
    std::vector<std::string> data;
    UInt16 count = 0;
    CountDragItems(inDrag, &count);
    for (UInt16 index = 1; index <= count; ++index)
    {
        ItemReference item = 0;
        SInt64 size = 0;
        if (GetDragItemReferenceNumber(inDrag, index, &item) != noErr ||
            GetFlavorDataSize(inDrag, item, inType, &size) != noErr)
            continue;
        std::string bytes(std::size_t(size), '\0');
        // size goes in as the room available and comes back as the length delivered, so the string
        // is cut to that.
        if (GetFlavorData(inDrag, item, inType, bytes.data(), &size, 0) == noErr)
            data.push_back(bytes.substr(0, std::size_t(size)));
    }
    return data;
}

// Whether an area of the window takes the drag where it is now.
bool Accepted(DragReference inDrag)
{
    LDragAndDrop* area = GetDragCurrentDropArea(inDrag);
    return area && area->DragIsAcceptable(inDrag);
}

// ---- the sender's side

void SourceDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* inData, guint inInfo, guint, gpointer)
{
    if (!gActive)
        return;
    if (inInfo == kTargetText)
    {
        std::string text;
        // A line break goes in only once there is text before it: "a" and "b" give "a\nb", while
        // an empty first part and "b" give just "b".
        for (const std::string& part : FlavorData(gActive->drag, kDragFlavorTypeText))
            text += (text.empty() ? "" : "\n") + ProgramTextToUTF8(part);
        gtk_selection_data_set_text(inData, text.c_str(), gint(text.size()));
    }
    else if (inInfo == kTargetURIs)
    {
        std::vector<gchar*> uris;
        for (const std::string& path : FlavorData(gActive->drag, kDragFlavorTypeHFS))
            if (gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr))
                uris.push_back(uri);
        // GTK reads the list up to a null entry, so it is needed even when no path could be turned
        // into a URI. Freeing it in the loop below does nothing.
        uris.push_back(nullptr);
        gtk_selection_data_set_uris(inData, uris.data());
        for (gchar* uri : uris)
            g_free(uri);
    }
}

void SourceDataDelete(GtkWidget*, GdkDragContext*, gpointer)
{
    // GTK asks this when the receiver finished the drag as a move; TrackGtkDrag later passes it on
    // to DropOutside as a drop on the trash.
    if (gActive)
        gActive->deleteAsked = true;
}

gboolean SourceFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer)
{
    if (gActive)
        gActive->failed = true;
    // FALSE leaves GTK to show its usual sign of a failed drag; drag-end still follows and ends
    // the wait.
    return FALSE;
}

void SourceEnd(GtkWidget*, GdkDragContext*, gpointer)
{
    if (gActive)
        gActive->ended = true;
}

gboolean GiveUp(gpointer inContext)
{
    if (gActive && !gActive->ended)
    {
        // Set before the cancel, which may run the other source handlers at once. The two flags
        // after it end the wait even if no drag-end comes.
        gActive->timedOut = true;
        gtk_drag_cancel(static_cast<GdkDragContext*>(inContext));
        gActive->failed = gActive->ended = true;
    }
    return G_SOURCE_REMOVE;
}

// Does not return until the drag is over, yet keeps the program alive by running the main loop, so
// any handler, timer or redraw may run meanwhile. A second drag started in that time is refused
// with userCanceledErr, as is one whose sender has no realized window.
OSErr TrackGtkDrag(DragReference inDrag)
{
    LWindow* sender = GetDragSenderWindow(inDrag);
    GtkWidget* source = sender && sender->GetPeer() ? sender->GetPeer()->GetWidget() : nullptr;
    if (!source || !gtk_widget_get_realized(source) || gActive)
        return userCanceledErr;
    GtkTargetList* targets =
        MakeTargets(DragHas(inDrag, kDragFlavorTypeText), DragHas(inDrag, kDragFlavorTypeHFS));
    SActiveDrag active;
    active.drag = inDrag;
    active.source = source;
    // Must be set before the drag begins, as the handlers do nothing without it.
    gActive = &active;
    const gulong handlers[] = {
        g_signal_connect(source, "drag-data-get", G_CALLBACK(&SourceDataGet), nullptr),
        g_signal_connect(source, "drag-data-delete", G_CALLBACK(&SourceDataDelete), nullptr),
        g_signal_connect(source, "drag-failed", G_CALLBACK(&SourceFailed), nullptr),
        g_signal_connect(source, "drag-end", G_CALLBACK(&SourceEnd), nullptr),
    };
    // The press that started the drag is GTK's current event.
    GdkDragContext* context = gtk_drag_begin_with_coordinates(
        source, targets, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE), 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    if (context)
    {
        // Keeps the context alive for GiveUp, which may get it as late as ten minutes (600
        // seconds) from now.
        g_object_ref(context);
        const guint limit = g_timeout_add_seconds(
            guint(std::chrono::duration_cast<std::chrono::seconds>(kDragLimit).count()), &GiveUp, context);
        while (!active.ended)
            g_main_context_iteration(nullptr, TRUE);
        // After a timeout the source has already removed itself through GiveUp's return value, and
        // removing it again would make GLib complain.
        if (!active.timedOut)
            g_source_remove(limit);
        g_object_unref(context);
    }
    for (gulong handler : handlers)
        g_signal_handler_disconnect(source, handler);
    // Cleared before active goes out of scope; from here on a late leave finds no running drag.
    gActive = nullptr;
    if (!context)
        return userCanceledErr;

    // Asked before failed: a window of the program that refused the drop finishes it as
    // unsuccessful, which GTK may also report as a failure, and the drop's own result must win.
    if (active.droppedInside)
        return active.insideResult;
    if (active.failed)
    {
        // Dropped nowhere: the areas it was over are told it left.
        LDragAndDrop::DragMovedTo(inDrag, nullptr, Point{});
        return userCanceledErr;
    }
    LDragAndDrop::DropOutside(inDrag, active.deleteAsked ? "trash:///" : "");
    return noErr;
}

// ---- the drop sites (every window of the program)

SForeignDrag& Foreign(GtkWidget* inWidget)
{
    auto* foreign = static_cast<SForeignDrag*>(g_object_get_data(G_OBJECT(inWidget), kDropSiteKey));
    return *foreign;
}

// Releases what the state holds and resets it for the next drag. It also takes back a waiting
// leave, which would otherwise act on the next drag's state.
void ForgetForeign(SForeignDrag& ioForeign)
{
    if (ioForeign.leaveSource)
        g_source_remove(ioForeign.leaveSource);
    if (ioForeign.drag)
        DisposeDrag(ioForeign.drag);
    if (ioForeign.context)
        g_object_unref(ioForeign.context);
    ioForeign = SForeignDrag{};
}

// GTK's object data calls this when the window widget goes. Removing the idle source matters here,
// since that source holds a bare pointer to the widget.
void DropSiteGone(gpointer inForeign)
{
    auto* foreign = static_cast<SForeignDrag*>(inForeign);
    ForgetForeign(*foreign);
    delete foreign;
}

// GTK knows a source widget only for drags begun in this program. One begun by a GTK widget itself
// while TrackGtkDrag is not waiting counts as foreign and is read through its data.
bool IsOwnDrag(GdkDragContext* inContext)
{
    return gActive && gtk_drag_get_source_widget(inContext) != nullptr;
}

// Keeps a suggested copy or move. For another suggestion, such as ask or link, it picks copy if
// the sender allows it, and otherwise leaves the suggestion as it is.
GdkDragAction ForeignAction(GdkDragContext* inContext)
{
    const GdkDragAction suggested = gdk_drag_context_get_suggested_action(inContext);
    if (suggested == GDK_ACTION_COPY || suggested == GDK_ACTION_MOVE)
        return suggested;
    return (gdk_drag_context_get_actions(inContext) & GDK_ACTION_COPY) ? GDK_ACTION_COPY : suggested;
}

// A drag that left a window: GTK also says so just before a drop, so the leave is
// looked at only once the loop is idle again (a drop in between takes it back).
gboolean LeaveLater(gpointer inWidget)
{
    auto* widget = static_cast<GtkWidget*>(inWidget);
    SForeignDrag& foreign = Foreign(widget);
    // This source is running and ends with the return value, so its id is dropped first; otherwise
    // ForgetForeign would remove it as well.
    foreign.leaveSource = 0;
    // The program's drag leaves the areas of this window only: it may be over another by now.
    LWindow* window = WindowOfWidget(widget);
    if (LDragAndDrop* area = gActive ? GetDragCurrentDropArea(gActive->drag) : nullptr;
        area && area->GetDropWindow() == window)
        LDragAndDrop::DragMovedTo(gActive->drag, nullptr, Point{});
    // The areas hear of the leave while the drag still exists; ForgetForeign disposes of it next.
    if (foreign.drag)
        LDragAndDrop::DragMovedTo(foreign.drag, nullptr, Point{});
    if (foreign.context)
        ForgetForeign(foreign);
    return G_SOURCE_REMOVE;
}

// Called by motion and drop before they touch the state, so that data already fetched survives
// GTK's leave before a drop.
void CancelLeave(GtkWidget* inWidget)
{
    SForeignDrag& foreign = Foreign(inWidget);
    if (foreign.leaveSource)
    {
        g_source_remove(foreign.leaveSource);
        foreign.leaveSource = 0;
    }
}

// Needs ioForeign.drag to be set. It uses the position and time stored at the last motion or drop,
// because it may run later, when the data arrives.
void DropForeign(GtkWidget* inWidget, LWindow* inWindow, SForeignDrag& ioForeign)
{
    const UInt16 modifiers = CurrentModifiers(inWidget);
    SetDragModifiers(ioForeign.drag, SInt16(modifiers), SInt16(modifiers), SInt16(modifiers));
    const OSErr result = LDragAndDrop::DropAt(ioForeign.drag, inWindow,
                                              GlobalPoint(inWidget, inWindow, ioForeign.x, ioForeign.y));
    // The sender never deletes what the program took: it keeps its own copy.
    gtk_drag_finish(ioForeign.context, result == noErr, FALSE, ioForeign.time);
    // Comes last, as finishing the drag still needs the context and time held in the state.
    ForgetForeign(ioForeign);
}

// FALSE tells GTK that this is no drop zone; TRUE promises that gdk_drag_status answers the
// motion, now or later.
gboolean SiteMotion(GtkWidget* inWidget, GdkDragContext* inContext, gint inX, gint inY, guint inTime,
                    gpointer)
{
    LWindow* window = WindowOfWidget(inWidget);
    if (!window)
        return FALSE;
    CancelLeave(inWidget);
    const Point global = GlobalPoint(inWidget, window, inX, inY);
    if (IsOwnDrag(inContext))
    {
        LDragAndDrop::DragMovedTo(gActive->drag, window, global);
        // A copy on the wire whatever the model makes of it.
        gdk_drag_status(inContext, Accepted(gActive->drag) ? GDK_ACTION_COPY : GdkDragAction(0), inTime);
        return TRUE;
    }
    SForeignDrag& foreign = Foreign(inWidget);
    // Another context means another drag: what is left of the earlier one goes, and a reference is
    // taken that ForgetForeign gives back.
    if (foreign.context != inContext)
    {
        ForgetForeign(foreign);
        foreign.context = GDK_DRAG_CONTEXT(g_object_ref(inContext));
    }
    foreign.x = inX;
    foreign.y = inY;
    foreign.time = inTime;
    if (!foreign.drag)
    {
        if (!foreign.requested)
        {
            // With a null list GTK matches the sender's offers against the targets that
            // MakeDropSite set on the widget.
            const GdkAtom target = gtk_drag_dest_find_target(inWidget, inContext, nullptr);
            if (target == GDK_NONE)
            {
                gdk_drag_status(inContext, GdkDragAction(0), inTime);
                return TRUE;
            }
            foreign.requested = true;
            gtk_drag_get_data(inWidget, inContext, target, inTime);
        }
        gdk_drag_status(inContext, GdkDragAction(0), inTime); // answered when the data is here
        return TRUE;
    }
    LDragAndDrop::DragMovedTo(foreign.drag, window, global);
    gdk_drag_status(inContext, Accepted(foreign.drag) ? ForeignAction(inContext) : GdkDragAction(0), inTime);
    return TRUE;
}

void SiteLeave(GtkWidget* inWidget, GdkDragContext*, guint, gpointer)
{
    SForeignDrag& foreign = Foreign(inWidget);
    // At most one leave waits for each window, so leaveSource never loses track of a source.
    if (!foreign.leaveSource)
        foreign.leaveSource = g_idle_add(&LeaveLater, inWidget);
}

gboolean SiteDrop(GtkWidget* inWidget, GdkDragContext* inContext, gint inX, gint inY, guint inTime, gpointer)
{
    LWindow* window = WindowOfWidget(inWidget);
    if (!window)
        return FALSE;
    CancelLeave(inWidget);
    if (IsOwnDrag(inContext))
    {
        DragReference drag = gActive->drag;
        SInt16 down = 0;
        // The modifiers from the start of the drag are read and put back unchanged; only the
        // current ones and those at the release are new.
        GetDragModifiers(drag, nullptr, &down, nullptr);
        const UInt16 modifiers = CurrentModifiers(inWidget);
        SetDragModifiers(drag, SInt16(modifiers), down, SInt16(modifiers));
        const OSErr result = LDragAndDrop::DropAt(drag, window, GlobalPoint(inWidget, window, inX, inY));
        // Recorded before gtk_drag_finish, which may let the drag end, so that TrackGtkDrag finds
        // the result.
        gActive->droppedInside = true;
        gActive->insideResult = result;
        gtk_drag_finish(inContext, result == noErr, FALSE, inTime);
        return TRUE;
    }
    SForeignDrag& foreign = Foreign(inWidget);
    if (foreign.context != inContext)
    {
        ForgetForeign(foreign);
        foreign.context = GDK_DRAG_CONTEXT(g_object_ref(inContext));
    }
    foreign.x = inX;
    foreign.y = inY;
    foreign.time = inTime;
    if (foreign.drag)
    {
        DropForeign(inWidget, window, foreign);
        return TRUE;
    }
    // No data yet: the sender is kept waiting and SiteDataReceived finishes the drop. If a motion
    // already asked, its request serves.
    foreign.dropPending = true;
    if (!foreign.requested)
    {
        const GdkAtom target = gtk_drag_dest_find_target(inWidget, inContext, nullptr);
        if (target == GDK_NONE)
        {
            // With nothing usable on offer the drag is still finished, as unsuccessful, so that
            // the sender is not left waiting.
            gtk_drag_finish(inContext, FALSE, FALSE, inTime);
            ForgetForeign(foreign);
            return TRUE;
        }
        foreign.requested = true;
        gtk_drag_get_data(inWidget, inContext, target, inTime);
    }
    return TRUE;
}

void SiteDataReceived(GtkWidget* inWidget, GdkDragContext* inContext, gint, gint, GtkSelectionData* inData,
                      guint inInfo, guint, gpointer)
{
    LWindow* window = WindowOfWidget(inWidget);
    SForeignDrag& foreign = Foreign(inWidget);
    // Passes over data that comes after its drag was forgotten or replaced, and a second delivery
    // for the same drag.
    if (!window || foreign.context != inContext || foreign.drag)
        return;
    DragReference drag = nullptr;
    NewDrag(&drag);
    ItemReference item = 1;
    if (inInfo == kTargetURIs)
    {
        if (gchar** uris = gtk_selection_data_get_uris(inData))
        {
            // Each URI becomes an item of its own, counted from 1. A file URI for /tmp/a followed
            // by a web address gives item 1 with a path and item 2 with text, as GLib makes a
            // filename only of file URIs.
            for (gchar** uri = uris; *uri; ++uri, ++item)
            {
                if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr))
                {
                    AddDragItemFlavor(drag, item, kDragFlavorTypeHFS, path, SInt64(std::strlen(path)), 0);
                    g_free(path);
                }
                else
                {
                    const std::string text = UTF8ToProgramText(*uri);
                    AddDragItemFlavor(drag, item, kDragFlavorTypeText, text.data(), SInt64(text.size()), 0);
                }
            }
            g_strfreev(uris);
        }
    }
    else if (guchar* utf8 = gtk_selection_data_get_text(inData))
    {
        const std::string text = UTF8ToProgramText(reinterpret_cast<const char*>(utf8));
        AddDragItemFlavor(drag, item, kDragFlavorTypeText, text.data(), SInt64(text.size()), 0);
        g_free(utf8);
    }
    // Stored even when nothing could be read: the drag then has no items, but motions and the drop
    // are answered through the areas instead of waiting.
    foreign.drag = drag;
    const UInt16 modifiers = CurrentModifiers(inWidget);
    // The last value, the modifiers at the release, stays 0 while the button is down; DropForeign
    // fills it in.
    SetDragModifiers(drag, SInt16(modifiers), SInt16(modifiers), 0);
    if (foreign.dropPending)
    {
        DropForeign(inWidget, window, foreign);
        return;
    }
    // The motion that asked for the data is answered now.
    LDragAndDrop::DragMovedTo(drag, window, GlobalPoint(inWidget, window, foreign.x, foreign.y));
    gdk_drag_status(inContext, Accepted(drag) ? ForeignAction(inContext) : GdkDragAction(0), foreign.time);
}

void MakeDropSite(GtkWidget* inWindowWidget)
{
    // A window can be realized more than once; a second round would connect the handlers twice and
    // replace the state.
    if (g_object_get_data(G_OBJECT(inWindowWidget), kDropSiteKey))
        return;
    g_object_set_data_full(G_OBJECT(inWindowWidget), kDropSiteKey, new SForeignDrag, &DropSiteGone);
    // No default behaviour is asked of GTK, so the handlers themselves must answer motions,
    // request the data and finish drops.
    gtk_drag_dest_set(inWindowWidget, GtkDestDefaults(0), nullptr, 0,
                      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_ASK));
    GtkTargetList* targets = MakeTargets(true, true);
    gtk_drag_dest_set_target_list(inWindowWidget, targets);
    gtk_target_list_unref(targets);
    g_signal_connect(inWindowWidget, "drag-motion", G_CALLBACK(&SiteMotion), nullptr);
    g_signal_connect(inWindowWidget, "drag-leave", G_CALLBACK(&SiteLeave), nullptr);
    g_signal_connect(inWindowWidget, "drag-drop", G_CALLBACK(&SiteDrop), nullptr);
    g_signal_connect(inWindowWidget, "drag-data-received", G_CALLBACK(&SiteDataReceived), nullptr);
}

// Every program window that GTK realizes becomes a drop site.
gboolean Realized(GSignalInvocationHint*, guint inCount, const GValue* inParams, gpointer)
{
    // The hook runs for each widget that is realized, hence the checks. TRUE keeps it installed,
    // so it works again after a stop and a new start.
    if (!gStarted || inCount < 1)
        return TRUE;
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&inParams[0]));
    if (GTK_IS_WINDOW(widget) && WindowOfWidget(widget))
        MakeDropSite(widget);
    return TRUE;
}
} // namespace

void StartGtkDragBridge()
{
    if (gStarted)
        return;
    gStarted = true;
    SetDragTracker(&TrackGtkDrag);
    // Installed once and kept through StopGtkDragBridge; a second hook would only repeat the work.
    if (!gRealizeHook)
    {
        // The class must exist before its signal can be looked up.
        g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
        gRealizeHook = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, &Realized,
                                                  nullptr, nullptr);
    }
    // Catches windows realized before the hook was there or while the bridge was stopped.
    for (LWindow* window : LWindow::GetWindowList())
        if (window->GetPeer() && gtk_widget_get_realized(window->GetPeer()->GetWidget()))
            MakeDropSite(window->GetPeer()->GetWidget());
}

// Drags are no longer tracked and newly realized windows do not become drop sites, but existing
// sites keep their handlers.
void StopGtkDragBridge()
{
    if (!gStarted)
        return;
    gStarted = false;
    SetDragTracker(nullptr);
}
