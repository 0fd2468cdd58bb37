#pragma once
// The peer of a check box, a radio button or a toggling bevel button: a
// GtkCheckButton, GtkRadioButton or GtkToggleButton showing the title and the
// value (a check box's 2 as the inconsistent state). The user's click is the
// control's click (SimulateHotSpotClick), which decides the new value; the
// widget then shows whatever value the control has. Radio buttons in the same
// view share a GTK group, as the radio group view makes them one.

#include "LPanePeer.h"

class LControl;

class CGtkToggleButtonPeer : public LPanePeer
{
public:
    explicit CGtkToggleButtonPeer(LControl* inControl);

protected:
    void UpdateSelf(UInt32 inChanges) override;

private:
    void ShowValue();
    static void Toggled(GtkToggleButton* inButton, gpointer inPeer);
};
