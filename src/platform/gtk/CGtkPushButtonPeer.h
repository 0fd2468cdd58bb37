#pragma once
// A push button's peer (and a pushing bevel button's): a GtkButton with the
// button's title. A click on it is a click released inside the button's model
// (SimulateHotSpotClick), which broadcasts the button's value message.

#include "LPanePeer.h"

class LControl;

class CGtkPushButtonPeer : public LPanePeer
{
public:
    explicit CGtkPushButtonPeer(LControl* inButton);

protected:
    void UpdateSelf(UInt32 inChanges) override;

private:
    static void Clicked(GtkButton* inButton, gpointer inPeer);
};
