#pragma once
// Registers the peers of the panes that draw themselves (CGtkDrawnViewPeer,
// CGtkDrawnPanePeer) with the peer host; StartGtkToolkit calls it after the other
// kinds, so that a drawn pane gets these whatever its class library base.

class CGtkPeerHost;

void RegisterDrawnPanePeers(CGtkPeerHost& inHost);
