#pragma once
// The peer of a progress bar (a GtkProgressBar showing the part done, or pulsing
// while it is indeterminate and shown) and of a busy indicator (a GtkSpinner,
// spinning while it is started).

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

    guint mPulseSource = 0;
};
