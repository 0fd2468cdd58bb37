#pragma once
// The peer of a control that draws itself outside a drawn view (the link
// button): a GtkDrawingArea painted from the model on a CGtkCanvas, which takes
// its own clicks as the platform's control tracking did. A press is the
// control's click (which may start its hot-spot tracking, or a drag); while the
// control tracks, moving in and out of the area and the release inside or
// outside reach it (LControl::TrackHotSpot, EndHotSpotTracking). The pointer is
// the pointing hand where the control asks for it (GetCursorAt).

#include "LPanePeer.h"
#include "PaneTypes.h"

class LControl;
class LDrawable;

class CGtkDrawnControlPeer : public LPanePeer
{
public:
    explicit CGtkDrawnControlPeer(LControl* inControl);

protected:
    void UpdateSelf(UInt32 inChanges) override;
    void UpdateAccessibleSelf(AtkObject* inAccessible) override;

private:
    LControl* Control() const;
    LDrawable* Drawable() const;
    bool Inside(double inX, double inY) const;
    Point ToPort(double inX, double inY) const;

    static gboolean Draw(GtkWidget* inWidget, cairo_t* inCairo, gpointer inPeer);
    static gboolean ButtonPress(GtkWidget* inWidget, GdkEventButton* inEvent, gpointer inPeer);
    static gboolean Motion(GtkWidget* inWidget, GdkEventMotion* inEvent, gpointer inPeer);
    static gboolean ButtonRelease(GtkWidget* inWidget, GdkEventButton* inEvent, gpointer inPeer);

    bool mPressed = false;
    SInt16 mCursorID = 0;
};
