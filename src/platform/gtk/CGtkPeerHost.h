#pragma once
// Keeps the GTK widgets in step with the panes. A pane that changes tells the host
// (LPaneObserver) on its first change since the last update; the host schedules
// one update on GLib's main context, which runs on the main thread at the loop's
// next pass with the run token held: it makes the peers of new panes (the
// superview's first), brings every changed pane's widget up to date once however
// many changes it collected, and destroys the widgets of panes that went away.
// Cooperative threads may change panes; only this update touches GTK.
//
// Which peer shows a pane: the last registered kind of peer whose pane class the
// pane is (so a more specific class registered later wins).

#include "LPaneObserver.h"

#include <functional>
#include <mutex>
#include <vector>

#include <glib.h>

class LPane;
class LPanePeer;

class CGtkPeerHost : public LPaneObserver
{
public:
    using Creator = std::function<LPanePeer*(LPane* inPane)>; // null when it does not show the pane

    static CGtkPeerHost& Get();

    void RegisterPeer(Creator inCreator);
    template <class PaneT, class PeerT> void RegisterPeer()
    {
        RegisterPeer(
            [](LPane* inPane) -> LPanePeer*
            {
                auto* pane = dynamic_cast<PaneT*>(inPane);
                return pane ? new PeerT(pane) : nullptr;
            });
    }
    void UnregisterAll();

    void PaneChanged(LPane* inPane) override;
    void PaneDeleted(LPane* inPane) override;
    void UpdateNow() override;

    // Main thread: brings every pending change to the widgets now.
    void Flush();
    // Main thread: the peer of the pane, made (with its superviews') when missing.
    LPanePeer* EnsurePeer(LPane* inPane);

private:
    void ScheduleFlush();
    static gboolean FlushSource(gpointer inHost);

    std::vector<Creator> mCreators;
    std::mutex mMutex; // guards the three below: panes change on the cooperative threads
    std::vector<LPane*> mDirty;
    std::vector<LPanePeer*> mDoomed;
    bool mScheduled = false;
};
