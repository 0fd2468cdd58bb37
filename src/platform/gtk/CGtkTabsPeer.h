#pragma once
// A tab control's peer: a GtkNotebook with one empty page per tab; the panels
// are panes of their own laid over it. Choosing a tab sets the control's value.

#include "LPanePeer.h"

class LTabsControl;

class CGtkTabsPeer : public LPanePeer
{
public:
    explicit CGtkTabsPeer(LTabsControl* inTabs);
    // Takes the pages out first (see RemovePages).
    ~CGtkTabsPeer() override;

protected:
    void UpdateSelf(UInt32 inChanges) override;

private:
    void RemovePages();

    bool mGoing = false;
    static void SwitchPage(GtkNotebook* inNotebook, GtkWidget* inPage, guint inIndex, gpointer inPeer);
    // Tells the control where its tabs are drawn (for their help tags).
    static void Allocated(GtkWidget* inNotebook, GdkRectangle* inAllocation, gpointer inPeer);
};
