#pragma once
// A view's peer: a GtkLayout in which its subpanes' widgets sit at their places.

#include "LPanePeer.h"

class LView;

class CGtkViewPeer : public LPanePeer
{
public:
    explicit CGtkViewPeer(LView* inView);

    GtkLayout* GetChildContainer() override { return GTK_LAYOUT(mWidget); }
};
