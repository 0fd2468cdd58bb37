#include "CGtkToggleButtonPeer.h"

#include "LBevelButton.h"
#include "LCheckBox.h"
#include "LRadioButton.h"
#include "LView.h"
#include "TextEncoding.h"

namespace
{
// A radio button already shown in the same view, whose group a new one joins.
GtkRadioButton* SiblingRadio(LControl* inRadio)
{
    LView* super = inRadio->GetSuperView();
    if (!super)
        return nullptr;
    for (LPane* sub : super->GetSubPanes())
        if (sub != inRadio && dynamic_cast<LRadioButton*>(sub) && sub->GetPeer() &&
            sub->GetPeer()->GetWidget())
            return GTK_RADIO_BUTTON(sub->GetPeer()->GetWidget());
    return nullptr;
}
} // namespace

CGtkToggleButtonPeer::CGtkToggleButtonPeer(LControl* inControl) : LPanePeer(inControl)
{
    GtkWidget* button = nullptr;
    if (dynamic_cast<LRadioButton*>(inControl))
        button = gtk_radio_button_new_from_widget(SiblingRadio(inControl));
    else if (dynamic_cast<LCheckBox*>(inControl))
        button = gtk_check_button_new();
    else
        button = gtk_toggle_button_new();
    // As the platform's: never focused by a click, so Return stays the dialog's.
    gtk_widget_set_can_focus(button, FALSE);
    g_signal_connect(button, "toggled", G_CALLBACK(&CGtkToggleButtonPeer::Toggled), this);
    SetWidget(button);
}

void CGtkToggleButtonPeer::UpdateSelf(UInt32 inChanges)
{
    if (inChanges & kPaneTextChanged)
        gtk_button_set_label(GTK_BUTTON(mWidget), ProgramTextToUTF8(mPane->GetDescriptorText()).c_str());
    if (inChanges & kPaneValueChanged)
        ShowValue();
}

void CGtkToggleButtonPeer::ShowValue()
{
    const SInt32 value = mPane->GetValue();
    gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(mWidget), value == 2);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mWidget), value == 1);
}

void CGtkToggleButtonPeer::Toggled(GtkToggleButton* inButton, gpointer inPeer)
{
    auto* peer = static_cast<CGtkToggleButtonPeer*>(inPeer);
    if (peer->IsUpdating() || !peer->mPane)
        return;
    // A radio going off because another came on is the model's business.
    if (GTK_IS_RADIO_BUTTON(inButton) && !gtk_toggle_button_get_active(inButton))
        return;
    auto* control = static_cast<LControl*>(peer->mPane);
    control->SimulateHotSpotClick(kControlButtonPart);
    // The control may refuse (a sticky bevel button stays on): show what it holds.
    if (peer->mPane && peer->mPane->GetPeer() == peer)
    {
        peer->mPane->Changed(kPaneValueChanged);
    }
}
