#pragma once
// A popup button's peer: its title beside a GtkComboBoxText of its menu's items
// ("-" a separator line). The chosen item is the control's value; the user's
// choice goes to the control (LPopupButton::ChooseItem), which refuses disabled
// items and separators. The items are read again when the menu changed.

#include "LPanePeer.h"

class LPopupButton;

class CGtkPopupPeer : public LPanePeer
{
public:
    explicit CGtkPopupPeer(LPopupButton* inPopup);
    // The combo box: its name is the popup's title (or the caption beside it).
    GtkWidget* GetAccessibleWidget() const override { return mCombo; }

    GtkComboBox* GetComboBox() const { return GTK_COMBO_BOX(mCombo); }

protected:
    void UpdateSelf(UInt32 inChanges) override;
    void UpdateAccessibleSelf(AtkObject* inAccessible) override;

private:
    void Rebuild();
    static void Changed(GtkComboBox* inCombo, gpointer inPeer);
    static gboolean IsSeparator(GtkTreeModel* inModel, GtkTreeIter* inIter, gpointer inData);

    GtkWidget* mLabel = nullptr;
    GtkWidget* mCombo = nullptr;
    bool mTitleLabelled = false;
    UInt64 mMenuRevision = 0;
};
