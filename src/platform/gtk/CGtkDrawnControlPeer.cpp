/*
 * Links one self-drawing control to a drawing area. Painting shifts a canvas to the control's
 * local coordinates and lets the model draw itself and then its overlay. A primary press sets
 * mPressed before it reaches the control; motion and release feed the control's tracking while
 * that flag is set and the control says it is tracking. Positions go to the model in port
 * coordinates, while the inside test uses the widget's own. The handlers check that the pane is
 * still there before using it.
 */
#include "CGtkDrawnControlPeer.h"

#include "CGtkCanvas.h"
#include "DrawnArea.h"
#include "GtkEvents.h"
#include "LCanvas.h"
#include "LControl.h"

CGtkDrawnControlPeer::CGtkDrawnControlPeer(LControl* inControl) : LPanePeer(inControl)
{
    GtkWidget* area = DrawnAreaNew();
    // A drawing area does not receive button and motion events unless they are asked for.
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(area, "draw", G_CALLBACK(&CGtkDrawnControlPeer::Draw), this);
    g_signal_connect(area, "button-press-event", G_CALLBACK(&CGtkDrawnControlPeer::ButtonPress), this);
    g_signal_connect(area, "button-release-event", G_CALLBACK(&CGtkDrawnControlPeer::ButtonRelease), this);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(&CGtkDrawnControlPeer::Motion), this);
    SetWidget(area);
}

LControl* CGtkDrawnControlPeer::Control() const
{
    return static_cast<LControl*>(mPane);
}

// Null when the pane cannot draw itself, so callers test the result.
LDrawable* CGtkDrawnControlPeer::Drawable() const
{
    return dynamic_cast<LDrawable*>(mPane);
}

// A mask with nothing but kPaneFrameChanged queues no redraw here; any other bit does.
void CGtkDrawnControlPeer::UpdateSelf(UInt32 inChanges)
{
    // Whatever changed (title, pressed look, activity) shows in the drawing.
    if (inChanges & ~UInt32(kPaneFrameChanged))
        gtk_widget_queue_draw(mWidget);
}

// The right and bottom edges are outside: at a width of 80, x 79.9 is inside and x 80 is not.
bool CGtkDrawnControlPeer::Inside(double inX, double inY) const
{
    return inX >= 0 && inY >= 0 && inX < gtk_widget_get_allocated_width(mWidget) &&
           inY < gtk_widget_get_allocated_height(mWidget);
}

// Adds the frame's port position and drops the fraction: x 12.7 in a frame at left 100 gives h
// 112.
Point CGtkDrawnControlPeer::ToPort(double inX, double inY) const
{
    Rect frame;
    mPane->CalcPortFrameRect(frame);
    return Point{SInt16(frame.top + inY), SInt16(frame.left + inX)};
}

gboolean CGtkDrawnControlPeer::Draw(GtkWidget* inWidget, cairo_t* inCairo, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnControlPeer*>(inPeer);
    LDrawable* drawable = peer->mPane ? peer->Drawable() : nullptr;
    if (!drawable)
        return FALSE;
    // The area's (0, 0) is the frame's top-left in local coordinates.
    Rect frame;
    peer->mPane->CalcLocalFrameRect(frame);
    // The shift is negated so that the frame's corner lands on the widget's: a local left of 5 is
    // moved by -5 to 0.
    CGtkCanvas canvas(inCairo, inWidget, -double(frame.left), -double(frame.top));
    drawable->Draw(canvas);
    drawable->DrawOverlay(canvas);
    return FALSE;
}

gboolean CGtkDrawnControlPeer::ButtonPress(GtkWidget*, GdkEventButton* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnControlPeer*>(inPeer);
    // GTK sends extra double- and triple-press events besides the plain presses; these are passed
    // over, so one press is one click.
    if (!peer->mPane || inEvent->button != GDK_BUTTON_PRIMARY || inEvent->type != GDK_BUTTON_PRESS)
        return FALSE;
    peer->mPressed = true;
    SMouseDownEvent mouse;
    mouse.macEvent.what = mouseDown;
    mouse.macEvent.modifiers = TranslateModifiers(inEvent->state);
    mouse.wherePort = peer->ToPort(inEvent->x, inEvent->y);
    // The click may start tracking, or a drag that runs to its end here.
    peer->mPane->Click(mouse);
    return TRUE;
}

gboolean CGtkDrawnControlPeer::Motion(GtkWidget* inWidget, GdkEventMotion* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnControlPeer*>(inPeer);
    if (!peer->mPane)
        return FALSE;
    if (peer->mPressed && peer->Control()->IsTrackingHotSpot())
        peer->Control()->TrackHotSpot(peer->Inside(inEvent->x, inEvent->y));
    LDrawable* drawable = peer->Drawable();
    const SInt16 cursor = drawable ? drawable->GetCursorAt(peer->ToPort(inEvent->x, inEvent->y)) : SInt16{0};
    // The window's cursor is touched just when the wanted one changes, not at each motion.
    if (cursor != peer->mCursorID)
    {
        peer->mCursorID = cursor;
        GdkCursor* shape = cursor == kThemePointingHandCursor
                               ? gdk_cursor_new_from_name(gtk_widget_get_display(inWidget), "pointer")
                               : nullptr;
        // A null cursor makes the window use its parent's again. The window keeps its own
        // reference to a shape, so ours is dropped below.
        gdk_window_set_cursor(gtk_widget_get_window(inWidget), shape);
        if (shape)
            g_object_unref(shape);
    }
    return FALSE;
}

gboolean CGtkDrawnControlPeer::ButtonRelease(GtkWidget*, GdkEventButton* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnControlPeer*>(inPeer);
    if (!peer->mPressed || inEvent->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    // Cleared before the tracking ends, while the peer is certain to exist.
    peer->mPressed = false;
    // The release may delete the control (a button that closes its window): the
    // peer is not used after it.
    if (peer->mPane && peer->Control()->IsTrackingHotSpot())
        peer->Control()->EndHotSpotTracking(peer->Inside(inEvent->x, inEvent->y));
    return TRUE;
}

void CGtkDrawnControlPeer::UpdateAccessibleSelf(AtkObject*)
{
    ShowDrawnRole(mWidget, *mPane, false);
}
