/*
 * Carries a pane's state onto its GTK widget: Update reads the pane and sets place, visibility,
 * sensitivity, the kind-specific part and the accessible's name, in that order. A subclass hands
 * its widget over through SetWidget, which also tags it, so that FromWidget can lead from a widget
 * back to its peer. UpdateAccessible names the accessible and ties it to its caption's; for a
 * caption it then goes on to the peers the caption labels.
 */
#include "LPanePeer.h"

#include "AccessibleNames.h"
#include "CGtkPeerHost.h"
#include "LPane.h"
#include "LView.h"
#include "PaneLayout.h"
#include "TextEncoding.h"

#include <algorithm>
#include <string>

namespace
{
// Where a widget keeps the peer that shows it.
constexpr const char* kPeerKey = "quillfin-pane-peer";
} // namespace

LPanePeer::~LPanePeer()
{
    // The weak pointer writes null into mLabel when the caption's accessible dies. Left
    // registered, it would write into this peer's memory after the peer is gone.
    if (mLabel)
        g_object_remove_weak_pointer(G_OBJECT(mLabel), reinterpret_cast<gpointer*>(&mLabel));
    if (mWidget)
    {
        if (GtkWidget* accessible = GetAccessibleWidget())
            g_object_set_data(G_OBJECT(accessible), kPeerKey, nullptr);
        // The tag goes before the destroy, so a signal emitted while the widget is torn down finds
        // no peer through it. The unref then gives back the reference SetWidget took.
        g_object_set_data(G_OBJECT(mWidget), kPeerKey, nullptr);
        gtk_widget_destroy(mWidget);
        g_object_unref(mWidget);
    }
}

void LPanePeer::SetWidget(GtkWidget* inWidget)
{
    // A new widget comes with a floating reference; this makes it the peer's own, so taking the
    // widget out of a container does not destroy it. Call it once per peer, as an earlier widget
    // would not be released.
    mWidget = GTK_WIDGET(g_object_ref_sink(inWidget));
    TagWidget(mWidget);
}

void LPanePeer::TagWidget(GtkWidget* inWidget)
{
    g_object_set_data(G_OBJECT(inWidget), kPeerKey, this);
}

LPanePeer* LPanePeer::FromWidget(GtkWidget* inWidget)
{
    return inWidget ? static_cast<LPanePeer*>(g_object_get_data(G_OBJECT(inWidget), kPeerKey)) : nullptr;
}

void LPanePeer::Update(UInt32 inChanges)
{
    if (!mPane || !mWidget)
        return;
    ++mUpdateCount;
    mUpdating = true;
    if (inChanges & kPaneFrameChanged)
        UpdatePlacement();
    // Any state but Off shows the widget. A visible widget in a hidden container stays unseen
    // anyway, so GTK deals with hidden superviews.
    if (inChanges & kPaneVisibleChanged)
        gtk_widget_set_visible(mWidget, mPane->GetVisibleState() != ETriState::Off);
    if (inChanges & (kPaneEnabledChanged | kPaneActiveChanged))
        gtk_widget_set_sensitive(mWidget, mPane->GetEnabledState() != ETriState::Off);
    // Comes after the base's settings, so a subclass can adjust them, and before the accessible,
    // whose name is then compared with what the widget shows by now.
    UpdateSelf(inChanges);
    if (inChanges & (kPaneTextChanged | kPaneNameChanged))
        UpdateAccessible();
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
    // A pane 120 down in a view scrolled by 50 goes to y 70; one at 20 goes to -30, where the
    // layout clips it. Without a superview there is no container either, and x and y go unused.
    const gint x = gint(location.h - scroll.h);
    const gint y = gint(location.v - scroll.v);

    GtkWidget* parent = gtk_widget_get_parent(mWidget);
    // A GTK widget has one parent at most, so a pane that changed superviews must leave the old
    // container first. If the new one has no container, the widget stays without a parent until a
    // later frame change.
    if (parent && parent != GTK_WIDGET(container))
        gtk_container_remove(GTK_CONTAINER(parent), mWidget); // our reference keeps it alive
    if (!container)
        return;
    SDimension16 size;
    mPane->GetFrameSize(size);
    PaneLayoutPlace(container, mWidget, x, y, std::max<gint>(0, size.width), std::max<gint>(0, size.height));
}

void LPanePeer::UpdateAccessible()
{
    GtkWidget* widget = GetAccessibleWidget();
    if (!mPane || !widget)
        return;
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    const std::string name = ProgramTextToUTF8(AccessibleNameOf(*mPane));
    // Empty: the toolkit's own name stands (a label's text, a combo box's item),
    // unless ours was there before and is gone now.
    if (!name.empty() || mNamed)
    {
        // Setting only a name that differs spares readers a needless notification. When a name of
        // ours becomes empty, the empty one is set once and mNamed drops, so later calls leave the
        // accessible alone.
        const char* shown = atk_object_get_name(accessible);
        if (!shown || name != shown)
            atk_object_set_name(accessible, name.c_str());
        mNamed = !name.empty();
    }
    UpdateLabelRelation(accessible);
    UpdateAccessibleSelf(accessible);

    // A caption renames what it labels.
    if (IsCaption(*mPane))
        if (AtkRelationSet* relations = atk_object_ref_relation_set(accessible))
        {
            if (AtkRelation* labelFor =
                    atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABEL_FOR))
            {
                GPtrArray* targets = atk_relation_get_target(labelFor);
                // The call recurses into each labelled peer; leaving out this one keeps a caption
                // that labels itself from calling itself without end.
                for (guint i = 0; targets && i < targets->len; ++i)
                {
                    auto* target = ATK_OBJECT(g_ptr_array_index(targets, i));
                    if (GTK_IS_ACCESSIBLE(target))
                        if (LPanePeer* labelled =
                                FromWidget(gtk_accessible_get_widget(GTK_ACCESSIBLE(target))))
                            if (labelled != this)
                                labelled->UpdateAccessible();
                }
            }
            g_object_unref(relations);
        }
}

void LPanePeer::UpdateLabelRelation(AtkObject* inAccessible)
{
    LPane* caption = FindLabellingCaption(*mPane);
    // A caption described after the field it labels has no widget yet.
    LPanePeer* captionPeer = caption ? CGtkPeerHost::Get().EnsurePeer(caption) : nullptr;
    GtkWidget* captionWidget = captionPeer ? captionPeer->GetAccessibleWidget() : nullptr;
    AtkObject* label = captionWidget ? gtk_widget_get_accessible(captionWidget) : nullptr;
    // Also ends here when there was no caption and still is none. If the old caption's accessible
    // has died, mLabel is null by now, and the removal below is not tried on a freed object.
    if (label == mLabel)
        return;
    if (mLabel)
    {
        atk_object_remove_relationship(inAccessible, ATK_RELATION_LABELLED_BY, mLabel);
        atk_object_remove_relationship(mLabel, ATK_RELATION_LABEL_FOR, inAccessible);
        // Must come before mLabel is changed: the registration belongs to the old object together
        // with the address of this field.
        g_object_remove_weak_pointer(G_OBJECT(mLabel), reinterpret_cast<gpointer*>(&mLabel));
    }
    mLabel = label;
    if (mLabel)
    {
        g_object_add_weak_pointer(G_OBJECT(mLabel), reinterpret_cast<gpointer*>(&mLabel));
        atk_object_add_relationship(inAccessible, ATK_RELATION_LABELLED_BY, mLabel);
        atk_object_add_relationship(mLabel, ATK_RELATION_LABEL_FOR, inAccessible);
    }
}
