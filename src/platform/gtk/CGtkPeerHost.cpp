#include "CGtkPeerHost.h"

#include "LPane.h"
#include "LPanePeer.h"
#include "LView.h"
#include "ThreadManager.h"

#include <algorithm>

CGtkPeerHost& CGtkPeerHost::Get()
{
    static CGtkPeerHost* host = new CGtkPeerHost; // never destroyed: widgets may outlive main
    return *host;
}

void CGtkPeerHost::RegisterPeer(Creator inCreator)
{
    mCreators.push_back(std::move(inCreator));
}

void CGtkPeerHost::UnregisterAll()
{
    mCreators.clear();
}

void CGtkPeerHost::PaneChanged(LPane* inPane)
{
    {
        std::lock_guard lock(mMutex);
        if (std::find(mDirty.begin(), mDirty.end(), inPane) == mDirty.end())
            mDirty.push_back(inPane);
    }
    ScheduleFlush();
}

void CGtkPeerHost::PaneDeleted(LPane* inPane)
{
    LPanePeer* peer = inPane->GetPeer();
    inPane->SetPeer(nullptr);
    {
        std::lock_guard lock(mMutex);
        std::erase(mDirty, inPane);
        if (!peer)
            return;
        peer->PaneGone();
        // Widgets go on the main thread; the pane may be deleted on another.
        mDoomed.push_back(peer);
    }
    ScheduleFlush();
}

void CGtkPeerHost::UpdateNow()
{
    if (InMainThread())
        Flush();
}

void CGtkPeerHost::ScheduleFlush()
{
    {
        std::lock_guard lock(mMutex);
        if (mScheduled)
            return;
        mScheduled = true;
    }
    // Before GTK's own redraw (G_PRIORITY_HIGH_IDLE + 20), so the frame shows the update.
    g_idle_add_full(G_PRIORITY_HIGH_IDLE + 10, &CGtkPeerHost::FlushSource, this, nullptr);
}

gboolean CGtkPeerHost::FlushSource(gpointer inHost)
{
    auto* host = static_cast<CGtkPeerHost*>(inHost);
    {
        std::lock_guard lock(host->mMutex);
        host->mScheduled = false;
    }
    host->Flush();
    return G_SOURCE_REMOVE;
}

LPanePeer* CGtkPeerHost::EnsurePeer(LPane* inPane)
{
    if (LPanePeer* peer = inPane->GetPeer())
        return peer;
    if (LView* super = inPane->GetSuperView())
        EnsurePeer(super);
    for (auto it = mCreators.rbegin(); it != mCreators.rend(); ++it)
    {
        if (LPanePeer* peer = (*it)(inPane))
        {
            inPane->SetPeer(peer);
            // A new peer shows everything; the pane's pending changes go with it.
            inPane->TakePendingChanges();
            peer->Update(kPaneAllChanged);
            return peer;
        }
    }
    return nullptr;
}

void CGtkPeerHost::Flush()
{
    std::vector<LPane*> dirty;
    std::vector<LPanePeer*> doomed;
    {
        std::lock_guard lock(mMutex);
        dirty.swap(mDirty);
        doomed.swap(mDoomed);
    }
    // In the order the panes went: the subpanes' widgets before their container's.
    for (LPanePeer* peer : doomed)
        delete peer;
    for (LPane* pane : dirty)
    {
        if (!pane->GetPendingChanges())
            continue; // made a peer (and shown whole) with its subpane
        if (LPanePeer* peer = pane->GetPeer())
            peer->Update(pane->TakePendingChanges());
        else
            EnsurePeer(pane);
    }
}
