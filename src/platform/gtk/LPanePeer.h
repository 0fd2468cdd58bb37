#pragma once
// A pane's peer: the GTK widget that shows it. The peer holds no state of its
// own: Update brings the widget up to date from the pane for the kinds of change
// the pane collected (EPaneChange), and user input on the widget becomes the
// class library's calls on the pane. Main thread only; the peer host makes,
// updates and destroys peers (CGtkPeerHost).
//
// A pane's widget sits in its superview's container at the pane's place in the
// superview's frame, at the pane's size. Containers are GtkLayouts: they clip
// their subpanes to their frame, as views do, and ask for no size of their own,
// so a window can be made smaller than what it shows.

#include "MacTypes.h"

#include <gtk/gtk.h>

class LPane;

class LPanePeer
{
public:
    explicit LPanePeer(LPane* inPane) : mPane(inPane) {}
    // Destroys the widget.
    virtual ~LPanePeer();
    LPanePeer(const LPanePeer&) = delete;
    LPanePeer& operator=(const LPanePeer&) = delete;

    LPane* GetPane() const { return mPane; }
    GtkWidget* GetWidget() const { return mWidget; }
    // The container the subpanes' widgets go in; null for a pane that holds none.
    virtual GtkLayout* GetChildContainer() { return nullptr; }
    // The pane is going away: the peer answers no more input.
    void PaneGone() { mPane = nullptr; }

    // Brings the widget up to date for these kinds of change.
    void Update(UInt32 inChanges);
    // How many times Update ran (tests count redraws with it).
    UInt64 GetUpdateCount() const { return mUpdateCount; }

protected:
    // The kind-specific part of Update (text, value, ...); the base did the
    // placement, visibility and sensitivity.
    virtual void UpdateSelf(UInt32 /*inChanges*/) {}
    // Takes a reference to the widget, which the peer keeps until it is destroyed.
    void SetWidget(GtkWidget* inWidget);
    // True while Update runs: signals the widget emits then are ours, not the user's.
    bool IsUpdating() const { return mUpdating; }
    // Places the widget in its superview's container; windows override it.
    virtual void UpdatePlacement();

    LPane* mPane;
    GtkWidget* mWidget = nullptr;

private:
    bool mUpdating = false;
    UInt64 mUpdateCount = 0;
};
