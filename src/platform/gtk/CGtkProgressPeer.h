#pragma once
// The peer of a progress bar (a GtkProgressBar showing the part done, or pulsing
// while it is indeterminate and shown) and of a busy indicator (a GtkSpinner,
// turning while it is started and shown). The spinner turns in steps a few times
// a second rather than with the theme's animation, which would draw it, and wake
// the loop, at every frame.

#include "LPanePeer.h"

class CGtkProgressPeer : public LPanePeer
{
public:
    explicit CGtkProgressPeer(LPane* inPane);
    ~CGtkProgressPeer() override;

protected:
    void UpdateSelf(UInt32 inChanges) override;

private:
    static gboolean Pulse(gpointer inPeer);
    static gboolean Step(gpointer inPeer);
    static gboolean DrawStep(GtkWidget* inWidget, cairo_t* inContext, gpointer inPeer);
    static void MappedChanged(GtkWidget* inWidget, gpointer inPeer);
    // The spinner's steps run while it is started and on screen.
    void UpdateTurning();

    guint mPulseSource = 0;
    guint mStepSource = 0;
    unsigned mStep = 0;
};
