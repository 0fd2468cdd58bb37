#include "CGtkPushButtonPeer.h"

#include "LControl.h"
#include "LPushButton.h"
#include "TextEncoding.h"

CGtkPushButtonPeer::CGtkPushButtonPeer(LControl* inButton) : LPanePeer(inButton)
{
    GtkWidget* button = gtk_button_new_with_label("");
    // The title is cut rather than widening the button past its frame.
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button)); GTK_IS_LABEL(label))
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    // As the platform's buttons: clicked, never focused, so Return goes to the
    // dialog's default button rather than to the first button.
    gtk_widget_set_can_focus(button, FALSE);
    g_signal_connect(button, "clicked", G_CALLBACK(&CGtkPushButtonPeer::Clicked), this);
    SetWidget(button);
}

void CGtkPushButtonPeer::UpdateSelf(UInt32 inChanges)
{
    auto* button = dynamic_cast<LPushButton*>(mPane);
    if (inChanges & kPaneTextChanged)
        gtk_button_set_label(GTK_BUTTON(mWidget), ProgramTextToUTF8(mPane->GetDescriptorText()).c_str());
    if (button && (inChanges & kPaneRedrawNeeded))
    {
        gtk_widget_set_can_default(mWidget, button->IsDefaultButton());
        if (button->IsDefaultButton())
            gtk_widget_grab_default(mWidget);
    }
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(mWidget)); GTK_IS_LABEL(label))
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
}

void CGtkPushButtonPeer::Clicked(GtkButton*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkPushButtonPeer*>(inPeer);
    if (peer->IsUpdating() || !peer->mPane)
        return;
    static_cast<LControl*>(peer->mPane)->SimulateHotSpotClick(kControlButtonPart);
}
