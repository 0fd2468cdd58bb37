#include "LPanePeer.h"

#include "LPane.h"
#include "LView.h"
#include "PaneLayout.h"

#include <algorithm>

LPanePeer::~LPanePeer()
{
    if (mWidget)
    {
        gtk_widget_destroy(mWidget);
        g_object_unref(mWidget);
    }
}

void LPanePeer::SetWidget(GtkWidget* inWidget)
{
    mWidget = GTK_WIDGET(g_object_ref_sink(inWidget));
}

void LPanePeer::Update(UInt32 inChanges)
{
    if (!mPane || !mWidget)
        return;
    ++mUpdateCount;
    mUpdating = true;
    if (inChanges & kPaneFrameChanged)
        UpdatePlacement();
    if (inChanges & kPaneVisibleChanged)
        gtk_widget_set_visible(mWidget, mPane->GetVisibleState() != ETriState::Off);
    if (inChanges & (kPaneEnabledChanged | kPaneActiveChanged))
        gtk_widget_set_sensitive(mWidget, mPane->GetEnabledState() != ETriState::Off);
    UpdateSelf(inChanges);
    if (inChanges & kPaneRedrawNeeded)
        gtk_widget_queue_draw(mWidget);
    mUpdating = false;
}

void LPanePeer::UpdatePlacement()
{
    LView* super = mPane->GetSuperView();
    LPanePeer* superPeer = super ? super->GetPeer() : nullptr;
    GtkLayout* container = superPeer ? superPeer->GetChildContainer() : nullptr;

    // Where the pane lies in its superview's frame.
    const SPoint32 location = mPane->GetLocationInSuperImage();
    SPoint32 scroll;
    if (super)
        super->GetScrollPosition(scroll);
    const gint x = gint(location.h - scroll.h);
    const gint y = gint(location.v - scroll.v);

    GtkWidget* parent = gtk_widget_get_parent(mWidget);
    if (parent && parent != GTK_WIDGET(container))
        gtk_container_remove(GTK_CONTAINER(parent), mWidget); // our reference keeps it alive
    if (!container)
        return;
    SDimension16 size;
    mPane->GetFrameSize(size);
    PaneLayoutPlace(container, mWidget, x, y, std::max<gint>(0, size.width), std::max<gint>(0, size.height));
}
