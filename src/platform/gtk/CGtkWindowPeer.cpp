/*
 * Carries state both ways between a window model and a GtkWindow. Updates go out through
 * UpdateSelf, which sets title, attributes and size limits and then calls UpdateSheet and
 * UpdatePlacement; signals come in through static handlers that get the peer as their data pointer
 * and check mPane before using the model. The menu bar's height is added to sizes sent to GTK and
 * taken off sizes it reports. IsUpdating, the comparison in BoundsReported and mWasFront keep a
 * change from bouncing back to the side it came from.
 */
#include "CGtkWindowPeer.h"

#include "GtkContextMenu.h"

#include "CGtkMenuBar.h"
#include "CGtkPeerHost.h"
#include "GtkEvents.h"
#include "LCommander.h"
#include "LMenuBar.h"
#include "LTableView.h"
#include "LWindow.h"
#include "PaneLayout.h"
#include "TextEncoding.h"

#include <algorithm>
#include <chrono>

namespace
{
// A resize without live resizing reaches the panes once the size has stayed put this long.
constexpr guint kSettleMilliseconds = 150;
} // namespace

CGtkWindowPeer::CGtkWindowPeer(LWindow* inWindow) : LPanePeer(inWindow)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_STATIC);
    mContent = GTK_LAYOUT(PaneLayoutNew());
    // The mask makes GTK deliver presses on the content, and the tooltip flag makes it ask
    // QueryTooltip.
    gtk_widget_add_events(GTK_WIDGET(mContent), GDK_BUTTON_PRESS_MASK);
    gtk_widget_set_has_tooltip(GTK_WIDGET(mContent), TRUE);
    // The menu bar (regular windows only) above the content.
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (!inWindow->HasAttribute(windAttr_Modal) && !inWindow->HasAttribute(windAttr_Floating))
    {
        mMenuBar = std::make_unique<CGtkMenuBar>();
        gtk_box_pack_start(GTK_BOX(column), mMenuBar->GetWidget(), FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(mContent), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    gtk_widget_show(column);
    gtk_widget_show(GTK_WIDGET(mContent));

    g_signal_connect(window, "delete-event", G_CALLBACK(&CGtkWindowPeer::DeleteEvent), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(&CGtkWindowPeer::ConfigureEvent), this);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(&CGtkWindowPeer::FocusIn), this);
    // After GTK's own handling: the focused widget has had the key first.
    g_signal_connect(window, "key-press-event", G_CALLBACK(&CGtkWindowPeer::KeyPressFirst), this);
    // GTK runs this one after the window's default handler, and not at all if an earlier handler
    // returned TRUE.
    g_signal_connect_after(window, "key-press-event", G_CALLBACK(&CGtkWindowPeer::KeyPress), this);
    g_signal_connect(mContent, "button-press-event", G_CALLBACK(&CGtkWindowPeer::ButtonPress), this);
    g_signal_connect(mContent, "query-tooltip", G_CALLBACK(&CGtkWindowPeer::QueryTooltip), this);
    SetWidget(window);
}

CGtkWindowPeer::~CGtkWindowPeer()
{
    g_clear_object(&mSheetGroup);
    // Both timers carry this peer as a raw pointer, so they must not outlive it.
    if (mSettleSource)
        g_source_remove(mSettleSource);
    if (mTooltipSource)
        g_source_remove(mTooltipSource);
}

LWindow* CGtkWindowPeer::Window() const
{
    return static_cast<LWindow*>(mPane);
}

gint CGtkWindowPeer::MenuBarHeight() const
{
    if (!mMenuBar || !gtk_widget_get_visible(mMenuBar->GetWidget()))
        return 0;
    // The natural height is asked for, not the allocated one, so the answer also holds before GTK
    // has laid the window out.
    gint natural = 0;
    gtk_widget_get_preferred_height(mMenuBar->GetWidget(), nullptr, &natural);
    return natural;
}

void CGtkWindowPeer::UpdatePlacement()
{
    Rect bounds;
    Window()->GetGlobalBounds(bounds);
    // GTK refuses a size below 1, so empty bounds still give a window. A content 300 high under a
    // 25 high bar asks for 325.
    const gint width = std::max<gint>(1, RectWidth(bounds));
    const gint height = std::max<gint>(1, RectHeight(bounds)) + MenuBarHeight();
    // A window the user cannot resize takes its size from its content's request:
    // GTK gives it no other size (a dialog would get GTK's fallback height).
    if (!Window()->HasAttribute(windAttr_Resizable))
        gtk_widget_set_size_request(GTK_WIDGET(mContent), width, std::max<gint>(1, RectHeight(bounds)));
    gtk_window_set_default_size(GTK_WINDOW(mWidget), width, height);
    gtk_window_resize(GTK_WINDOW(mWidget), width, height);
    gtk_window_move(GTK_WINDOW(mWidget), bounds.left, bounds.top);
}

void CGtkWindowPeer::UpdateSelf(UInt32 inChanges)
{
    LWindow* window = Window();
    GtkWindow* gtkWindow = GTK_WINDOW(mWidget);
    if (mMenuBar && (inChanges & kPaneMenuChanged))
    {
        // A bar that appears or goes changes the height above the content. The window is then
        // sized again, so the content keeps its own height.
        const gint before = MenuBarHeight();
        mMenuBar->Update();
        if (MenuBarHeight() != before)
            UpdatePlacement();
    }
    if (inChanges & kPaneTextChanged)
        gtk_window_set_title(gtkWindow, ProgramTextToUTF8(window->GetDescriptorText()).c_str());
    if (inChanges & kPaneWindowChanged)
    {
        gtk_window_set_resizable(gtkWindow, window->HasAttribute(windAttr_Resizable));
        gtk_window_set_modal(gtkWindow, window->HasAttribute(windAttr_Modal));
        gtk_window_set_decorated(gtkWindow, window->HasAttribute(windAttr_TitleBar));
        gtk_window_set_deletable(gtkWindow, window->HasAttribute(windAttr_CloseBox));
        SDimension16 minSize;
        SDimension16 maxSize;
        window->GetMinMaxSize(minSize, maxSize);
        GdkGeometry geometry{};
        geometry.min_width = minSize.width;
        // GTK's limits are for the whole window, the model's for the content: a least height of
        // 100 and a bar of 25 give 125.
        geometry.min_height = minSize.height + MenuBarHeight();
        geometry.max_width = maxSize.width;
        // Adding the bar can pass the largest 16-bit size: 32767 plus 25 is held at 32767.
        geometry.max_height = std::min<gint>(32767, maxSize.height + MenuBarHeight());
        gtk_window_set_geometry_hints(gtkWindow, nullptr, &geometry,
                                      GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
        UpdateSheet();
        UpdatePlacement();
    }
    // The model's front window is brought to the front when it becomes so.
    const bool front = LWindow::GetActiveWindow() == window;
    // Presented just on the step from behind to front; otherwise each update of the front window
    // would raise it again.
    if (front && !mWasFront && gtk_widget_get_visible(mWidget))
        gtk_window_present(gtkWindow);
    mWasFront = front;
}

void CGtkWindowPeer::UpdateSheet()
{
    GtkWindow* gtkWindow = GTK_WINDOW(mWidget);
    LWindow* parent = Window()->GetSheetParent();
    LPanePeer* parentPeer = parent ? CGtkPeerHost::Get().EnsurePeer(parent) : nullptr;
    GtkWidget* parentWidget = parentPeer ? parentPeer->GetWidget() : nullptr;
    if (!parentWidget)
    {
        // A group is held just while the window is a sheet, so here it shows that there is sheet
        // state to undo.
        if (mSheetGroup)
        {
            gtk_window_set_transient_for(gtkWindow, nullptr);
            gtk_window_set_modal(gtkWindow, Window()->HasAttribute(windAttr_Modal));
            gtk_window_group_remove_window(mSheetGroup, gtkWindow);
            g_clear_object(&mSheetGroup);
        }
        return;
    }
    // A sheet is modal for its own window only: the two share a window group of
    // their own, within which the sheet's grab keeps the input.
    if (!mSheetGroup)
        mSheetGroup = gtk_window_group_new();
    gtk_window_group_add_window(mSheetGroup, GTK_WINDOW(parentWidget));
    gtk_window_group_add_window(mSheetGroup, gtkWindow);
    gtk_window_set_transient_for(gtkWindow, GTK_WINDOW(parentWidget));
    // The sheet's widget belongs to its own peer, so GTK must not destroy it along with the
    // parent's.
    gtk_window_set_destroy_with_parent(gtkWindow, FALSE);
    gtk_window_set_type_hint(gtkWindow, GDK_WINDOW_TYPE_HINT_DIALOG);
    // Overrides the modal flag UpdateSelf set from the attribute, so UpdateSheet has to run after
    // it.
    gtk_window_set_modal(gtkWindow, TRUE);
}

void CGtkWindowPeer::BoundsReported()
{
    if (!mPane)
        return;
    gint x = 0;
    gint y = 0;
    gint width = 0;
    gint height = 0;
    gtk_window_get_position(GTK_WINDOW(mWidget), &x, &y);
    gtk_window_get_size(GTK_WINDOW(mWidget), &width, &height);
    height = std::max(1, height - MenuBarHeight());
    Rect current;
    Window()->GetGlobalBounds(current);
    // The user cannot resize such a window: a size GTK reports is its own layout
    // on the way (a menu bar that just appeared), never the user's; the model's stays.
    if (!Window()->HasAttribute(windAttr_Resizable))
    {
        width = RectWidth(current);
        height = RectHeight(current);
    }
    const Rect reported = MakeRect(x, y, x + width, y + height);
    // Equal bounds are GTK confirming a placement the model already has, and passing them on could
    // start a loop.
    if (reported == current)
        return;
    // While a resize waits, the model keeps its old size, so a move that follows still counts as
    // sized and waits with it.
    const bool sized =
        RectWidth(reported) != RectWidth(current) || RectHeight(reported) != RectHeight(current);
    if (sized && !Window()->HasAttribute(windAttr_LiveResize))
    {
        mPendingBounds = reported;
        // A new report restarts the wait. With reports at 0, 100 and 200 ms, the last bounds reach
        // the model once, at about 350 ms.
        if (mSettleSource)
            g_source_remove(mSettleSource);
        mSettleSource = g_timeout_add(kSettleMilliseconds, &CGtkWindowPeer::SizeSettled, this);
        return;
    }
    Window()->PlatformBoundsChanged(reported,
                                    sized ? kWindowBoundsChangeUserResize : kWindowBoundsChangeUserDrag);
}

gboolean CGtkWindowPeer::SizeSettled(gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    // Cleared first: the source ends with this call, and a later g_source_remove must not be given
    // its id.
    peer->mSettleSource = 0;
    if (peer->mPane)
        peer->Window()->PlatformBoundsChanged(peer->mPendingBounds, kWindowBoundsChangeUserResize);
    return G_SOURCE_REMOVE;
}

gboolean CGtkWindowPeer::DeleteEvent(GtkWidget*, GdkEvent*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    if (peer->mPane)
        peer->Window()->AttemptClose(); // may delete the window; its widget goes at the next update
    return TRUE;                        // the model decides; GTK never destroys the window itself
}

gboolean CGtkWindowPeer::ConfigureEvent(GtkWidget*, GdkEventConfigure*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    if (!peer->IsUpdating())
        peer->BoundsReported();
    return FALSE;
}

gboolean CGtkWindowPeer::FocusIn(GtkWidget*, GdkEventFocus*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    if (peer->mPane && !peer->IsUpdating() && peer->Window()->IsVisible())
    {
        // Has to be set before Select, or the next update would present a window the user has just
        // activated.
        peer->mWasFront = true; // already in front on the screen
        peer->Window()->Select();
    }
    return FALSE;
}

gboolean CGtkWindowPeer::KeyPressFirst(GtkWidget*, GdkEventKey* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    if (!peer->mPane)
        return FALSE;
    // A target that is not a pane goes to RequestContextMenu as null; if that call declines, the
    // key falls through to the tests below.
    LCommander* target = LCommander::GetTarget();
    // The keyboard's menu key and Shift+F10: the target pane's context menu.
    if ((inEvent->keyval == GDK_KEY_Menu ||
         (inEvent->keyval == GDK_KEY_F10 && (inEvent->state & GDK_SHIFT_MASK) &&
          !(inEvent->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)))) &&
        RequestContextMenu(dynamic_cast<LPane*>(target), std::nullopt))
        return TRUE;
    if (inEvent->keyval != GDK_KEY_Return && inEvent->keyval != GDK_KEY_KP_Enter)
        return FALSE;
    EventRecord event;
    // The cast also rules out a null target, so the call below needs no check of its own.
    if (!dynamic_cast<LTableView*>(target) || !TranslateKeyEvent(inEvent, event))
        return FALSE;
    // Delivered along the commander chain once, handled or not.
    target->ProcessKeyPress(event);
    // TRUE even when unhandled, or KeyPress would hand the same key to the target again.
    return TRUE;
}

gboolean CGtkWindowPeer::KeyPress(GtkWidget*, GdkEventKey* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    EventRecord event;
    if (!peer->mPane || !TranslateKeyEvent(inEvent, event))
        return FALSE;
    // A command key of a menu item is the item's command.
    if (LMenuBar* bar = LMenuBar::GetCurrentMenuBar(); bar && (event.modifiers & cmdKey))
        if (const CommandT command = bar->FindKeyCommand(char(event.message & charCodeMask)))
        {
            LMenu* menu = nullptr;
            SInt16 item = 0;
            // A key whose command has no menu item falls through to the target, like an ordinary
            // key.
            if (bar->FindMenuItem(command, menu, item))
                return bar->ChooseItem(menu, item);
        }
    LCommander* target = LCommander::GetTarget();
    return target && target->ProcessKeyPress(event);
}

gboolean CGtkWindowPeer::ButtonPress(GtkWidget*, GdkEventButton* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    if (!peer->mPane || inEvent->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    // GDK sends plain presses before the double one, so a double click arrives as 1, 1, 2.
    UInt16 clicks = 1;
    if (inEvent->type == GDK_2BUTTON_PRESS)
        clicks = 2;
    else if (inEvent->type == GDK_3BUTTON_PRESS)
        clicks = 3;
    // The content's coordinates are the port's.
    const Point where{SInt16(inEvent->y), SInt16(inEvent->x)};
    peer->Window()->ClickInContent(where, TranslateModifiers(inEvent->state), clicks);
    return TRUE;
}

gboolean CGtkWindowPeer::QueryTooltip(GtkWidget*, gint inX, gint inY, gboolean inKeyboard,
                                      GtkTooltip* inTooltip, gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    if (!peer->mPane || inKeyboard)
        return FALSE;
    LWindow* window = peer->Window();
    const Point origin = window->GetPortGlobalOrigin();
    const Point global{SInt16(origin.v + inY), SInt16(origin.h + inX)};
    SHelpContent content;
    if (!window->FindHelpTag(global, content))
    {
        // Forgetting the rectangle makes the delay start over when the pointer comes back to the
        // same tag.
        peer->mTagRect = Rect{};
        return FALSE;
    }
    // GTK's own hover delay has passed; ours counts from when the pointer came
    // into this tag's rectangle.
    const auto now = MonotonicClock::now();
    if (content.hotRect != peer->mTagRect)
    {
        peer->mTagRect = content.hotRect;
        peer->mTagSince = now;
    }
    // With a delay of 1000 ms and 400 waited, the timer asks GTK again in 600. One left from an
    // earlier tag may fire sooner; the query then returns here and sets another for the rest.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - peer->mTagSince).count();
    if (waited < HMGetTagDelay())
    {
        if (!peer->mTooltipSource)
            peer->mTooltipSource =
                g_timeout_add(guint(HMGetTagDelay() - waited), &CGtkWindowPeer::RetriggerTooltip, peer);
        return FALSE;
    }
    gtk_tooltip_set_text(inTooltip, ProgramTextToUTF8(content.text).c_str());
    // The tag's rectangle is global and GTK wants the content's coordinates: left 150 with an
    // origin at 100 becomes 50.
    const GdkRectangle area{content.hotRect.left - origin.h, content.hotRect.top - origin.v,
                            RectWidth(content.hotRect), RectHeight(content.hotRect)};
    gtk_tooltip_set_tip_area(inTooltip, &area);
    return TRUE;
}

gboolean CGtkWindowPeer::RetriggerTooltip(gpointer inPeer)
{
    auto* peer = static_cast<CGtkWindowPeer*>(inPeer);
    // Zeroed before the query, which may need to start a new timer.
    peer->mTooltipSource = 0;
    if (peer->mWidget)
        gtk_tooltip_trigger_tooltip_query(gtk_widget_get_display(peer->mWidget));
    return G_SOURCE_REMOVE;
}
