/*
 * Builds two stacked buttons and turns a click on either into a click on a part of the control.
 * Both share one handler, which tells them apart by comparing the widget with mUp. The value
 * itself stays with the control.
 */
#include "CGtkLittleArrowsPeer.h"

#include "ControlData.h"
#include "LLittleArrows.h"

namespace
{
// The theme's button padding leaves no room for the arrow in a field's height.
void FitArrowButton(GtkWidget* inButton)
{
    // Made on the first call and shared by later buttons; it is kept for the life of the program.
    static GtkCssProvider* provider = []
    {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(made, "button { padding: 0; min-height: 0; min-width: 0; }", -1,
                                        nullptr);
        return made;
    }();
    // Application priority outranks the theme's, so the zero padding wins. A provider added to one
    // widget's style context does not reach other widgets, so ordinary buttons keep their padding.
    gtk_style_context_add_provider(gtk_widget_get_style_context(inButton), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkWidget* ArrowButton(const char* inIcon)
{
    GtkWidget* button = gtk_button_new_from_icon_name(inIcon, GTK_ICON_SIZE_MENU);
    FitArrowButton(button);
    // Without this a click on an arrow would take the keyboard focus away from wherever the user
    // is typing.
    gtk_widget_set_can_focus(button, FALSE);
    gtk_widget_set_vexpand(button, TRUE);
    // Small enough for the arrows' frame, whatever the theme pads a button with.
    gtk_widget_set_size_request(button, 1, 1);
    return button;
}
} // namespace

CGtkLittleArrowsPeer::CGtkLittleArrowsPeer(LLittleArrows* inArrows) : LPanePeer(inArrows)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // Equal shares: in a frame 22 pixels high each button gets 11.
    gtk_box_set_homogeneous(GTK_BOX(box), TRUE);
    mUp = ArrowButton("pan-up-symbolic");
    mDown = ArrowButton("pan-down-symbolic");
    gtk_box_pack_start(GTK_BOX(box), mUp, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), mDown, TRUE, TRUE, 0);
    gtk_widget_show_all(box);
    g_signal_connect(mUp, "clicked", G_CALLBACK(&CGtkLittleArrowsPeer::Clicked), this);
    g_signal_connect(mDown, "clicked", G_CALLBACK(&CGtkLittleArrowsPeer::Clicked), this);
    // Icon-only buttons: their names say which way they step.
    atk_object_set_name(gtk_widget_get_accessible(mUp), "Up");
    atk_object_set_name(gtk_widget_get_accessible(mDown), "Down");
    SetWidget(box);
}

void CGtkLittleArrowsPeer::Clicked(GtkButton* inButton, gpointer inPeer)
{
    auto* peer = static_cast<CGtkLittleArrowsPeer*>(inPeer);
    if (peer->IsUpdating() || !peer->mPane)
        return;
    const SInt16 part = GTK_WIDGET(inButton) == peer->mUp ? kControlUpButtonPart : kControlDownButtonPart;
    static_cast<LLittleArrows*>(peer->mPane)->SimulateHotSpotClick(part);
}
