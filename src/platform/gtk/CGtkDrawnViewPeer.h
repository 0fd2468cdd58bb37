#pragma once
// The peer of a view that draws itself (LDrawable: tables, outlines, headings,
// the resize tracker): a GtkLayout that holds the view's subpanes and is painted
// from the model (Draw before the subpanes, DrawOverlay after them), inside a
// GtkOverlay that adds scroll bars when the view asks for them.
//
// The scroll bars follow the model's image and scroll position and scroll it;
// GtkScrolledWindow is not used because it would make the whole image one X
// window, which cannot be larger than 32,767 pixels (a long results outline is).
//
// Mouse: a press becomes the window's click at that port point, with the click
// count worked out from the press times (GTK's own double-click events are not
// passed on: the second press already is the double click); while the click is
// handled, the model may follow the mouse (UMouseTracking): the steps come from
// this widget's motion and release events, read by running GTK's loop. The
// wheel scrolls the image; the cursor is the pane's (GetCursorAt).
//
// A view that is a table to its users (CAccessibleTable) shows as one to
// assistive technology: its rows and cells, selection and outline structure.

#include "LPanePeer.h"
#include "UMouseTracking.h"

#include <deque>
#include <memory>

class LDrawable;
class LView;

class CGtkDrawnViewPeer : public LPanePeer
{
public:
    explicit CGtkDrawnViewPeer(LView* inView);
    ~CGtkDrawnViewPeer() override;

    GtkLayout* GetChildContainer() override { return GTK_LAYOUT(mContent); }
    GtkWidget* GetContent() const { return mContent; }
    // The content: for a table, its accessible is the table's (TableAccessible.h).
    GtkWidget* GetAccessibleWidget() const override { return mContent; }
    // The widget's coordinates of a port point, and back.
    void PortToWidget(Point inPort, double& outX, double& outY) const;
    Point WidgetToPort(double inX, double inY) const;

protected:
    void UpdateSelf(UInt32 inChanges) override;
    void UpdateAccessibleSelf(AtkObject* inAccessible) override;

private:
    class CMouseSource;
    LView* View() const;
    LDrawable* Drawable() const;
    void UpdateScrollBars();

    static gboolean DrawContents(GtkWidget* inWidget, cairo_t* inCairo, gpointer inPeer);
    static gboolean DrawOverlay(GtkWidget* inWidget, cairo_t* inCairo, gpointer inPeer);
    static gboolean ButtonPress(GtkWidget* inWidget, GdkEventButton* inEvent, gpointer inPeer);
    static gboolean ButtonRelease(GtkWidget* inWidget, GdkEventButton* inEvent, gpointer inPeer);
    static gboolean Motion(GtkWidget* inWidget, GdkEventMotion* inEvent, gpointer inPeer);
    static gboolean Scroll(GtkWidget* inWidget, GdkEventScroll* inEvent, gpointer inPeer);
    static void ScrollBarMoved(GtkAdjustment* inAdjustment, gpointer inPeer);

    GtkWidget* mContent = nullptr;
    GtkAdjustment* mHAdjustment = nullptr;
    GtkAdjustment* mVAdjustment = nullptr;
    GtkWidget* mHScrollBar = nullptr;
    GtkWidget* mVScrollBar = nullptr;
    CMouseSource* mActiveSource = nullptr; // while a click of this view is handled
    SInt16 mCursorID = 0;
    // False once the peer is gone: a click handler checks it after the model ran.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    // For the click count.
    guint32 mLastPressTime = 0;
    double mLastPressX = -1000;
    double mLastPressY = -1000;
    UInt16 mClickCount = 0;
};
