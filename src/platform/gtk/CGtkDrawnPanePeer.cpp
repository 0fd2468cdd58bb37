/*
 * Paints a pane on a drawing area that can be larger than the pane's frame. The outset reported by
 * the drawable is used twice and must agree: placement grows the widget by it on each side, and
 * drawing moves the canvas in by it, so the pane's contents stay where the frame is.
 */
#include "CGtkDrawnPanePeer.h"

#include "CGtkCanvas.h"
#include "DrawnArea.h"
#include "LCanvas.h"
#include "LPane.h"
#include "LView.h"
#include "PaneLayout.h"

#include <algorithm>

CGtkDrawnPanePeer::CGtkDrawnPanePeer(LPane* inPane) : LPanePeer(inPane)
{
    GtkWidget* area = DrawnAreaNew();
    g_signal_connect(area, "draw", G_CALLBACK(&CGtkDrawnPanePeer::Draw), this);
    SetWidget(area);
}

LDrawable* CGtkDrawnPanePeer::Drawable() const
{
    return dynamic_cast<LDrawable*>(mPane);
}

void CGtkDrawnPanePeer::UpdatePlacement()
{
    // The usual placement comes first and stands when there is no outset or no container.
    LPanePeer::UpdatePlacement();
    LView* super = mPane->GetSuperView();
    LPanePeer* superPeer = super ? super->GetPeer() : nullptr;
    GtkLayout* container = superPeer ? superPeer->GetChildContainer() : nullptr;
    const SInt16 outset = Drawable() ? Drawable()->GetDrawingOutset() : SInt16{0};
    if (!container || outset == 0)
        return;
    const SPoint32 location = mPane->GetLocationInSuperImage();
    SPoint32 scroll;
    super->GetScrollPosition(scroll);
    SDimension16 size;
    mPane->GetFrameSize(size);
    // At location 40, scrolled by 10 with an outset of 3, the widget starts at 27; a width of 100
    // becomes 106. A negative size is raised to 0.
    PaneLayoutPlace(container, mWidget, gint(location.h - scroll.h - outset),
                    gint(location.v - scroll.v - outset), std::max<gint>(0, size.width + 2 * outset),
                    std::max<gint>(0, size.height + 2 * outset));
}

void CGtkDrawnPanePeer::UpdateSelf(UInt32)
{
    // Whatever changed (value, text, state) shows in the drawing.
    gtk_widget_queue_draw(mWidget);
}

gboolean CGtkDrawnPanePeer::Draw(GtkWidget* inWidget, cairo_t* inCairo, gpointer inPeer)
{
    auto* peer = static_cast<CGtkDrawnPanePeer*>(inPeer);
    LDrawable* drawable = peer->mPane ? peer->Drawable() : nullptr;
    if (!drawable)
        return FALSE;
    SPoint32 frame;
    peer->mPane->GetFrameLocation(frame);
    const SPoint32 shift = peer->mPane->GetLocalShift();
    const SInt16 outset = drawable->GetDrawingOutset();
    // Turns local into port coordinates by the shift, then into the widget's by the frame; the
    // outset puts the frame's corner that far inside the widget.
    CGtkCanvas canvas(inCairo, inWidget, double(shift.h - frame.h + outset),
                      double(shift.v - frame.v + outset));
    drawable->Draw(canvas);
    drawable->DrawOverlay(canvas);
    return FALSE;
}

void CGtkDrawnPanePeer::UpdateAccessibleSelf(AtkObject*)
{
    ShowDrawnRole(mWidget, *mPane, false);
}
