/*
 * Hosts a self-drawing view: a layout widget holds its contents, and scroll bars are laid over it
 * when the view wants them. Drawing runs in two passes, before and after the child widgets. A
 * primary press runs the model's whole click, drags included, inside the press handler; the model
 * pulls mouse steps from a source on that handler's stack, which the motion and release handlers
 * fill from GTK's nested loop. The click may destroy the peer, so the shared flag mAlive tells
 * whether it can still be touched. Scrolling goes to the view, whose updates then set the bars.
 */
#include "CGtkDrawnViewPeer.h"

#include "GtkContextMenu.h"

#include "CAccessibleTable.h"
#include "CGtkCanvas.h"
#include "DrawnArea.h"
#include "GtkEvents.h"
#include "LCanvas.h"
#include "LView.h"
#include "LWindow.h"
#include "PaneLayout.h"
#include "TableAccessible.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pixels the wheel scrolls per notch.
constexpr double kWheelStep = 48;
} // namespace

// The mouse steps of one press, from this view's motion and release events.
class CGtkDrawnViewPeer::CMouseSource : public LMouseTrackingSource
{
public:
    // Shares the flag instead of keeping the peer's address, so it can be read after the peer is
    // gone.
    explicit CMouseSource(CGtkDrawnViewPeer* inPeer) : mAlive(inPeer->mAlive) {}

    // Queues steps up to and including the release. The test comes before the flag is set, so the
    // release itself gets in and anything later is dropped.
    void Add(const SMouseStep& inStep)
    {
        if (!mReleased)
            mSteps.push_back(inStep);
        if (!inStep.buttonDown)
            mReleased = true;
    }

    SMouseStep NextMouseStep() override
    {
        // GTK's loop runs until this press moves or ends; a peer that goes meanwhile
        // (its window closed) ends the press where it last was.
        while (mSteps.empty() && !mReleased && *mAlive)
            g_main_context_iteration(nullptr, TRUE);
        // Steps already queued are delivered in order, even after the release was seen or the peer
        // has gone.
        if (!mSteps.empty())
        {
            mLast = mSteps.front();
            mSteps.pop_front();
            return mLast;
        }
        // With nothing left, every further call reports the last place with the button up, so a
        // tracking loop that waits for the release ends.
        mLast.buttonDown = false;
        return mLast;
    }

    // Gives the place to report if the press ends before any motion arrives.
    void SetStart(const SMouseStep& inStep) { mLast = inStep; }

private:
    std::shared_ptr<bool> mAlive;
    std::deque<SMouseStep> mSteps;
    SMouseStep mLast;
    bool mReleased = false;
};

CGtkDrawnViewPeer::CGtkDrawnViewPeer(LView* inView) : LPanePeer(inView)
{
    GtkWidget* overlay = gtk_overlay_new();
    auto* table = dynamic_cast<CAccessibleTable*>(inView);
    // An accessible table gets a layout of its own kind, on which UpdateSelf later syncs the
    // cells.
    mContent = table && table->IsAccessibleTable() ? TableLayoutNew() : PaneLayoutNew();
    TagWidget(mContent);
    // Both stepwise and smooth scrolling are asked for; Scroll handles either form.
    gtk_widget_add_events(mContent, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                        GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    gtk_container_add(GTK_CONTAINER(overlay), mContent);
    gtk_widget_show(mContent);
    g_signal_connect(mContent, "draw", G_CALLBACK(&CGtkDrawnViewPeer::DrawContents), this);
    // Connected after the default handler, which draws the child widgets, so the overlay appears
    // on top of them.
    g_signal_connect_after(mContent, "draw", G_CALLBACK(&CGtkDrawnViewPeer::DrawOverlay), this);
    g_signal_connect(mContent, "button-press-event", G_CALLBACK(&CGtkDrawnViewPeer::ButtonPress), this);
    g_signal_connect(mContent, "button-release-event", G_CALLBACK(&CGtkDrawnViewPeer::ButtonRelease), this);
    g_signal_connect(mContent, "motion-notify-event", G_CALLBACK(&CGtkDrawnViewPeer::Motion), this);
    g_signal_connect(mContent, "scroll-event", G_CALLBACK(&CGtkDrawnViewPeer::Scroll), this);

    if (Drawable() && Drawable()->ShowsScrollBars())
    {
        // Sinking the floating reference makes the peer an owner, so the adjustments are still
        // valid in the destructor whatever has become of the scroll bars.
        mHAdjustment = GTK_ADJUSTMENT(g_object_ref_sink(gtk_adjustment_new(0, 0, 1, 1, 1, 1)));
        mVAdjustment = GTK_ADJUSTMENT(g_object_ref_sink(gtk_adjustment_new(0, 0, 1, 1, 1, 1)));
        mHScrollBar = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, mHAdjustment);
        mVScrollBar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, mVAdjustment);
        // The horizontal bar spans the bottom edge and the vertical one the right-hand end, both
        // over the contents, so they take no room from the view.
        gtk_widget_set_halign(mHScrollBar, GTK_ALIGN_FILL);
        gtk_widget_set_valign(mHScrollBar, GTK_ALIGN_END);
        gtk_widget_set_halign(mVScrollBar, GTK_ALIGN_END);
        gtk_widget_set_valign(mVScrollBar, GTK_ALIGN_FILL);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), mHScrollBar);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), mVScrollBar);
        g_signal_connect(mHAdjustment, "value-changed", G_CALLBACK(&CGtkDrawnViewPeer::ScrollBarMoved), this);
        g_signal_connect(mVAdjustment, "value-changed", G_CALLBACK(&CGtkDrawnViewPeer::ScrollBarMoved), this);
    }
    SetWidget(overlay);
}

// The flag goes false first, for a press that may still be running further up the stack with its
// own share of it.
CGtkDrawnViewPeer::~CGtkDrawnViewPeer()
{
    *mAlive = false;
    // The two adjustments are made together, so one test covers both. The handlers are removed
    // because they carry this peer's address and another owner could keep an adjustment alive.
    if (mHAdjustment)
    {
        g_signal_handlers_disconnect_by_data(mHAdjustment, this);
        g_signal_handlers_disconnect_by_data(mVAdjustment, this);
        g_object_unref(mHAdjustment);
        g_object_unref(mVAdjustment);
    }
}

LView* CGtkDrawnViewPeer::View() const
{
    return static_cast<LView*>(mPane);
}

LDrawable* CGtkDrawnViewPeer::Drawable() const
{
    return dynamic_cast<LDrawable*>(mPane);
}

// The reverse of WidgetToPort, apart from the fraction that one drops.
void CGtkDrawnViewPeer::PortToWidget(Point inPort, double& outX, double& outY) const
{
    SPoint32 frame;
    View()->GetFrameLocation(frame);
    outX = inPort.h - frame.h;
    outY = inPort.v - frame.v;
}

Point CGtkDrawnViewPeer::WidgetToPort(double inX, double inY) const
{
    SPoint32 frame;
    View()->GetFrameLocation(frame);
    // Floor keeps positions left of or above the widget on the right pixel during a drag: -0.5
    // becomes -1, where a plain cast would give 0. With the frame at v 20, y 7.9 becomes 27.
    return Point{SInt16(frame.v + std::lround(std::floor(inY))),
                 SInt16(frame.h + std::lround(std::floor(inX)))};
}

void CGtkDrawnViewPeer::UpdateSelf(UInt32 inChanges)
{
    if (inChanges & (kPaneFrameChanged | kPaneRedrawNeeded | kPaneActiveChanged))
        gtk_widget_queue_draw(mContent);
    // A new frame or a scrolled or resized image can change the bars' range; a change of activity
    // alone cannot.
    if (inChanges & (kPaneFrameChanged | kPaneRedrawNeeded))
        UpdateScrollBars();
    if (inChanges & kPaneCellsChanged)
        TableAccessibleSync(mContent);
}

void CGtkDrawnViewPeer::UpdateAccessibleSelf(AtkObject*)
{
    // A table's role is its accessible's own; another view may be a picture.
    if (!dynamic_cast<CAccessibleTable*>(mPane))
        ShowDrawnRole(mContent, *mPane, true);
}

void CGtkDrawnViewPeer::UpdateScrollBars()
{
    if (!mHAdjustment)
        return;
    SDimension32 image;
    View()->GetImageSize(image);
    SDimension16 frame;
    View()->GetFrameSize(frame);
    SPoint32 scroll;
    View()->GetScrollPosition(scroll);
    // The page is the frame, so the largest value is the image less the frame: an image of 500 in
    // a frame of 200 scrolls from 0 to 300. A smaller image is raised to the frame's size, leaving
    // nothing to scroll, and an empty frame still gets a page of 1.
    gtk_adjustment_configure(mHAdjustment, scroll.h, 0, std::max<double>(image.width, frame.width), 16,
                             std::max<double>(frame.width, 1), std::max<double>(frame.width, 1));
    gtk_adjustment_configure(mVAdjustment, scroll.v, 0, std::max<double>(image.height, frame.height), 16,
                             std::max<double>(frame.height, 1), std::max<double>(frame.height, 1));
    // Each bar shows just while the image is larger than the frame in its direction.
    gtk_widget_set_visible(mHScrollBar, image.width > frame.width);
    gtk_widget_set_visible(mVScrollBar, image.height > frame.height);
}

gboolean CGtkDrawnViewPeer::DrawContents(GtkWidget* inWidget, cairo_t* inCairo, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnViewPeer*>(inPeer);
    LDrawable* drawable = peer->mPane ? peer->Drawable() : nullptr;
    if (!drawable)
        return FALSE;
    // The widget's origin is the frame's; local coordinates are port ones less the view's shift.
    SPoint32 frame;
    peer->View()->GetFrameLocation(frame);
    const SPoint32 shift = peer->View()->GetLocalShift();
    Rect local;
    peer->View()->CalcLocalFrameRect(local);
    CGtkCanvas canvas(inCairo, inWidget, double(shift.h - frame.h), double(shift.v - frame.v));
    // Keeps the contents inside the frame; the canvas undoes the clip when it goes out of scope.
    canvas.PushClip(local);
    drawable->Draw(canvas);
    // FALSE lets the default handler go on to draw the child widgets.
    return FALSE;
}

// Repeats the translation of DrawContents on a canvas of its own, but sets no clip to the frame.
gboolean CGtkDrawnViewPeer::DrawOverlay(GtkWidget* inWidget, cairo_t* inCairo, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnViewPeer*>(inPeer);
    LDrawable* drawable = peer->mPane ? peer->Drawable() : nullptr;
    if (!drawable)
        return FALSE;
    SPoint32 frame;
    peer->View()->GetFrameLocation(frame);
    const SPoint32 shift = peer->View()->GetLocalShift();
    CGtkCanvas canvas(inCairo, inWidget, double(shift.h - frame.h), double(shift.v - frame.v));
    drawable->DrawOverlay(canvas);
    return FALSE;
}

gboolean CGtkDrawnViewPeer::ButtonPress(GtkWidget*, GdkEventButton* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnViewPeer*>(inPeer);
    if (inEvent->type != GDK_BUTTON_PRESS)
        return TRUE; // GTK's double- and triple-click events: the presses were counted already
    if (peer->mPane && gdk_event_triggers_context_menu(reinterpret_cast<GdkEvent*>(inEvent)))
    {
        // The secondary button: the view's context menu, when it has one.
        LWindow* window = peer->mPane->GetContainingWindow();
        // A window with a sheet open shows no context menu for its contents.
        if (!window || window->GetSheet())
            return FALSE;
        // An inactive window is selected before its menu is asked for.
        if (!window->IsActive())
            window->Select();
        return RequestContextMenu(peer->mPane, peer->WidgetToPort(inEvent->x, inEvent->y));
    }
    if (!peer->mPane || inEvent->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    LWindow* window = peer->mPane->GetContainingWindow();
    if (!window)
        return FALSE;

    // The platform's click count: presses close in time and place count on.
    gint doubleClickTime = 400;
    // These values stand until the desktop's settings replace them in the next call.
    gint doubleClickDistance = 5;
    g_object_get(gtk_widget_get_settings(peer->mContent), "gtk-double-click-time", &doubleClickTime,
                 "gtk-double-click-distance", &doubleClickDistance, nullptr);
    // Measured from the previous press, not the first of the series. With a limit of 400 ms,
    // presses at 1000, 1300 and 1600 in one place count 1, 2 and 3; one at 2100 starts again at 1.
    const bool follows = inEvent->time - peer->mLastPressTime <= guint32(doubleClickTime) &&
                         std::abs(inEvent->x - peer->mLastPressX) <= doubleClickDistance &&
                         std::abs(inEvent->y - peer->mLastPressY) <= doubleClickDistance;
    peer->mClickCount = follows ? UInt16(peer->mClickCount + 1) : UInt16(1);
    peer->mLastPressTime = inEvent->time;
    peer->mLastPressX = inEvent->x;
    peer->mLastPressY = inEvent->y;

    const Point where = peer->WidgetToPort(inEvent->x, inEvent->y);
    const UInt16 modifiers = TranslateModifiers(inEvent->state);
    // Lives on this handler's stack, so it must be taken out of use before the handler returns.
    CMouseSource source(peer);
    source.SetStart(SMouseStep{where, modifiers, true});
    // Our own share of the flag, because the peer and its member may be gone after the click.
    const std::shared_ptr<bool> alive = peer->mAlive;
    // Kept so that a press handled inside another one gives the outer press its source back.
    LMouseTrackingSource* previous = UMouseTracking::GetSource();
    UMouseTracking::SetSource(&source);
    UMouseTracking::BeginPress();
    peer->mActiveSource = &source;
    // May run GTK's loop until the button is released, with Motion and ButtonRelease entered
    // meanwhile, and may close the window.
    window->ClickInContent(where, modifiers, peer->mClickCount);
    UMouseTracking::SetSource(previous);
    // A peer that has been deleted must not be written to; a living one must forget the source
    // before it goes out of scope.
    if (*alive)
        peer->mActiveSource = nullptr;
    return TRUE;
}

gboolean CGtkDrawnViewPeer::ButtonRelease(GtkWidget*, GdkEventButton* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnViewPeer*>(inPeer);
    // Without a press under way there is nobody to tell, and the release is just swallowed.
    if (peer->mActiveSource && peer->mPane && inEvent->button == GDK_BUTTON_PRIMARY)
        peer->mActiveSource->Add(SMouseStep{peer->WidgetToPort(inEvent->x, inEvent->y),
                                            TranslateModifiers(inEvent->state), false});
    return TRUE;
}

gboolean CGtkDrawnViewPeer::Motion(GtkWidget* inWidget, GdkEventMotion* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnViewPeer*>(inPeer);
    if (!peer->mPane)
        return FALSE;
    const Point where = peer->WidgetToPort(inEvent->x, inEvent->y);
    // During a press the motion belongs to the tracking, and the cursor is left as it is.
    if (peer->mActiveSource)
    {
        peer->mActiveSource->Add(SMouseStep{where, TranslateModifiers(inEvent->state), true});
        return TRUE;
    }
    LDrawable* drawable = peer->Drawable();
    const SInt16 cursor = drawable ? drawable->GetCursorAt(where) : SInt16{0};
    if (cursor != peer->mCursorID)
    {
        peer->mCursorID = cursor;
        GdkWindow* window = gtk_widget_get_window(inWidget);
        GdkCursor* shape =
            cursor ? gdk_cursor_new_from_name(gtk_widget_get_display(inWidget), "col-resize") : nullptr;
        // A GtkLayout shows its contents in a separate bin window, so the cursor has to be set
        // there.
        if (GTK_IS_LAYOUT(inWidget))
            window = gtk_layout_get_bin_window(GTK_LAYOUT(inWidget));
        // There is no window until the widget is realized.
        if (window)
            gdk_window_set_cursor(window, shape);
        if (shape)
            g_object_unref(shape);
    }
    return FALSE;
}

gboolean CGtkDrawnViewPeer::Scroll(GtkWidget*, GdkEventScroll* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnViewPeer*>(inPeer);
    // A view without scroll bars leaves the event to the widgets around it.
    if (!peer->mPane || !peer->mHAdjustment)
        return FALSE;
    double dx = 0;
    double dy = 0;
    switch (inEvent->direction)
    {
    case GDK_SCROLL_UP:
        dy = -1;
        break;
    case GDK_SCROLL_DOWN:
        dy = 1;
        break;
    case GDK_SCROLL_LEFT:
        dx = -1;
        break;
    case GDK_SCROLL_RIGHT:
        dx = 1;
        break;
    case GDK_SCROLL_SMOOTH:
        // Touchpads report fractions of a notch here: a dy of 0.25 scrolls 12 pixels.
        gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(inEvent), &dx, &dy);
        break;
    }
    peer->View()->ScrollPinnedImageBy(SInt32(std::lround(dx * kWheelStep)),
                                      SInt32(std::lround(dy * kWheelStep)), true);
    return TRUE;
}

void CGtkDrawnViewPeer::ScrollBarMoved(GtkAdjustment*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnViewPeer*>(inPeer);
    // Setting the adjustments from the model also emits this signal; passing that on would scroll
    // the view from within its own update.
    if (peer->IsUpdating() || !peer->mPane)
        return;
    // Both bars share this handler, so both values are sent; the one that did not move repeats its
    // current position.
    peer->View()->ScrollImageTo(SInt32(std::lround(gtk_adjustment_get_value(peer->mHAdjustment))),
                                SInt32(std::lround(gtk_adjustment_get_value(peer->mVAdjustment))), true);
}
