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
//
// Assistive technology: the widget's accessible carries the pane's name
// (AccessibleNames.h) and, for a pane a caption labels, the relation to the
// caption's accessible; a caption whose text changes renames what it labels.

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

    // The widget assistive technology reads for the pane (the entry of a popup's
    // box, the text view in its scroller); the pane's widget by default.
    virtual GtkWidget* GetAccessibleWidget() const { return mWidget; }
    // The peer whose widget (or accessible widget) this is; null for none.
    static LPanePeer* FromWidget(GtkWidget* inWidget);
    // Gives the accessible the pane's name and labelling again.
    void UpdateAccessible();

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
    // The kind-specific part of UpdateAccessible (a role, names of parts); the
    // base gave the accessible its name.
    virtual void UpdateAccessibleSelf(AtkObject* /*inAccessible*/) {}
    // Marks a widget as showing this pane (FromWidget finds the peer by it).
    void TagWidget(GtkWidget* inWidget);

    LPane* mPane;
    GtkWidget* mWidget = nullptr;

private:
    void UpdateLabelRelation(AtkObject* inAccessible);

    bool mUpdating = false;
    UInt64 mUpdateCount = 0;
    bool mNamed = false;         // the accessible got a name from us
    AtkObject* mLabel = nullptr; // the caption's accessible it is labelled by (weak)
};
