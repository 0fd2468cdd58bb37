#include "DrawnPanePeers.h"

#include "CGtkDrawnPanePeer.h"
#include "CGtkDrawnViewPeer.h"
#include "CGtkPeerHost.h"
#include "LCanvas.h"
#include "LView.h"

void RegisterDrawnPanePeers(CGtkPeerHost& inHost)
{
    inHost.RegisterPeer(
        [](LPane* inPane) -> LPanePeer*
        {
            auto* view = dynamic_cast<LView*>(inPane);
            return view && dynamic_cast<LDrawable*>(inPane) ? new CGtkDrawnViewPeer(view) : nullptr;
        });
    // Tried first (registered last): a drawn pane that holds no subpanes, or whose
    // drawing reaches outside its frame.
    inHost.RegisterPeer(
        [](LPane* inPane) -> LPanePeer*
        {
            auto* drawable = dynamic_cast<LDrawable*>(inPane);
            if (!drawable || (dynamic_cast<LView*>(inPane) && drawable->GetDrawingOutset() == 0))
                return nullptr;
            return new CGtkDrawnPanePeer(inPane);
        });
}
