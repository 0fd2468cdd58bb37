#pragma once
// The peer of a pane that draws itself beyond its frame (the picture view's well):
// a GtkDrawingArea placed that far outside the frame on every side and painted
// from the model. It holds no subpanes and takes no clicks of its own (they reach
// the window's content as any click outside a widget does).

#include "LPanePeer.h"

class LDrawable;

class CGtkDrawnPanePeer : public LPanePeer
{
public:
    explicit CGtkDrawnPanePeer(LPane* inPane);

protected:
    void UpdatePlacement() override;
    void UpdateSelf(UInt32 inChanges) override;
    void UpdateAccessibleSelf(AtkObject* inAccessible) override;

private:
    LDrawable* Drawable() const;
    static gboolean Draw(GtkWidget* inWidget, cairo_t* inCairo, gpointer inPeer);
};
