/*
 * Makes the pane layout that GetChildContainer later hands out as a GtkLayout.
 */
#include "CGtkViewPeer.h"

#include "LView.h"
#include "PaneLayout.h"

CGtkViewPeer::CGtkViewPeer(LView* inView) : LPanePeer(inView)
{
    SetWidget(PaneLayoutNew());
}
