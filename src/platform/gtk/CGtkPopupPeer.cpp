/*
 * Shows a popup button as a title label beside a combo box and carries the choice both ways.
 * UpdateSelf takes title and value from the pane to the widgets, calling Rebuild first when the
 * menu's revision has moved. The combo's "changed" signal brings the user's pick to Changed, which
 * hands it to the control and then asks for a value update. Rows count from 0 and menu items from
 * 1, so each crossing shifts by one.
 */
#include "CGtkPopupPeer.h"

#include "LPopupButton.h"
#include "TextEncoding.h"

#include <cstring>

CGtkPopupPeer::CGtkPopupPeer(LPopupButton* inPopup) : LPanePeer(inPopup)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    mLabel = gtk_label_new(nullptr);
    mCombo = gtk_combo_box_text_new();
    gtk_combo_box_set_row_separator_func(GTK_COMBO_BOX(mCombo), &CGtkPopupPeer::IsSeparator, nullptr,
                                         nullptr);
    gtk_widget_set_hexpand(mCombo, TRUE);
    gtk_box_pack_start(GTK_BOX(box), mLabel, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), mCombo, TRUE, TRUE, 0);
    gtk_widget_show_all(box);
    g_signal_connect(mCombo, "changed", G_CALLBACK(&CGtkPopupPeer::Changed), this);
    SetWidget(box);
    TagWidget(mCombo);
}

void CGtkPopupPeer::UpdateAccessibleSelf(AtkObject* inAccessible)
{
    // The title beside the menu labels it.
    AtkObject* label = gtk_widget_get_accessible(mLabel);
    // Runs on repeated updates, so mTitleLabelled remembers whether the pair of relations stands;
    // they are added or removed only when the label's visibility differs from it.
    if (gtk_widget_get_visible(mLabel) && !mTitleLabelled)
    {
        atk_object_add_relationship(inAccessible, ATK_RELATION_LABELLED_BY, label);
        atk_object_add_relationship(label, ATK_RELATION_LABEL_FOR, inAccessible);
        mTitleLabelled = true;
    }
    else if (!gtk_widget_get_visible(mLabel) && mTitleLabelled)
    {
        atk_object_remove_relationship(inAccessible, ATK_RELATION_LABELLED_BY, label);
        atk_object_remove_relationship(label, ATK_RELATION_LABEL_FOR, inAccessible);
        mTitleLabelled = false;
    }
}

gboolean CGtkPopupPeer::IsSeparator(GtkTreeModel* inModel, GtkTreeIter* inIter, gpointer)
{
    gchar* text = nullptr;
    // The model hands out a copy of the string, freed below; g_free accepts null.
    gtk_tree_model_get(inModel, inIter, 0, &text, -1);
    const bool separator = text && std::strcmp(text, "-") == 0;
    g_free(text);
    return separator;
}

void CGtkPopupPeer::Rebuild()
{
    LMenu* menu = static_cast<LPopupButton*>(mPane)->GetMenu();
    mMenuRevision = menu->GetRevision();
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(mCombo));
    // Separators get a row too, which keeps row n matched to item n + 1.
    for (const LMenu::SItem& item : menu->GetItems())
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(mCombo), ProgramTextToUTF8(item.text).c_str());
}

void CGtkPopupPeer::UpdateSelf(UInt32 inChanges)
{
    auto* popup = static_cast<LPopupButton*>(mPane);
    if (inChanges & kPaneTextChanged)
    {
        const std::string title = ProgramTextToUTF8(popup->GetDescriptorText());
        gtk_label_set_text(GTK_LABEL(mLabel), title.c_str());
        gtk_widget_set_visible(mLabel, !title.empty());
    }
    if (!(inChanges & kPaneValueChanged))
        return;
    if (popup->GetMenu()->GetRevision() != mMenuRevision)
        Rebuild();
    // Value 3 selects row 2; value 0 gives -1, which leaves no row selected.
    gtk_combo_box_set_active(GTK_COMBO_BOX(mCombo), popup->GetValue() - 1);
}

void CGtkPopupPeer::Changed(GtkComboBox* inCombo, gpointer inPeer)
{
    auto* peer = static_cast<CGtkPopupPeer*>(inPeer);
    if (peer->IsUpdating() || !peer->mPane)
        return;
    auto* popup = static_cast<LPopupButton*>(peer->mPane);
    // Row 2 is passed as item 3. The pane and its peer are tested again after this call, since a
    // choice can have effects that reach the pane itself.
    popup->ChooseItem(SInt16(gtk_combo_box_get_active(inCombo) + 1));
    // A refused choice goes back to the control's item.
    if (peer->mPane && peer->mPane->GetPeer() == peer)
        peer->mPane->Changed(kPaneValueChanged);
}
