/*
 * Builds a GtkMenu from a list of items and hands the chosen item's command to a callback kept on
 * the menu itself. ItemActivated finds that callback through the menu and the command through the
 * item, so no state is held outside the widgets. Closing the menu only schedules its destruction,
 * which leaves time for the activate signal that follows. RequestContextMenu is the way in from
 * input: it looks up the pane hierarchy for a host that answers.
 */
#include "GtkContextMenu.h"

#include "LPane.h"
#include "LPanePeer.h"
#include "LView.h"
#include "LWindow.h"

namespace
{
constexpr const char* kChosenKey = "quillfin-context-chosen";
constexpr const char* kCommandKey = "quillfin-context-command";

void ItemActivated(GtkMenuItem* inItem, gpointer inMenu)
{
    auto* chosen = static_cast<ContextMenuChosen*>(g_object_get_data(G_OBJECT(inMenu), kChosenKey));
    const auto command = MessageT(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(inItem), kCommandKey)));
    if (chosen && *chosen)
    {
        // The callback may close the window and the menu's widget with it.
        const ContextMenuChosen call = *chosen;
        call(command);
    }
}

// Destroying takes the menu down; the unref then gives back the reference MenuDeactivated took,
// and DeleteChosen frees the callback when the last reference goes.
gboolean DestroyMenu(gpointer inMenu)
{
    gtk_widget_destroy(GTK_WIDGET(inMenu));
    g_object_unref(inMenu);
    return G_SOURCE_REMOVE;
}

// An item's "activate" comes after the menu's "deactivate": the menu stays until
// the loop's next pass.
void MenuDeactivated(GtkMenuShell* inMenu, gpointer)
{
    // Disconnected first, so a second deactivate cannot queue a second destruction.
    g_signal_handlers_disconnect_by_func(inMenu, reinterpret_cast<gpointer>(&MenuDeactivated), nullptr);
    g_idle_add(&DestroyMenu, g_object_ref(inMenu));
}

void DeleteChosen(gpointer inChosen)
{
    delete static_cast<ContextMenuChosen*>(inChosen);
}
} // namespace

bool ShowGtkContextMenu(LPane& inPane, std::optional<Point> inWherePort,
                        const std::vector<SContextMenuItem>& inItems, ContextMenuChosen inChosen)
{
    LPanePeer* peer = inPane.GetPeer();
    GtkWidget* widget = peer ? peer->GetWidget() : nullptr;
    if (!widget || !gtk_widget_get_realized(widget))
        return false;
    // GTK shows a menu only from the event that asked for it.
    GdkEvent* trigger = gtk_get_current_event();
    if (!trigger)
        return false;
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_attach_to_widget(GTK_MENU(menu), widget, nullptr);
    g_object_set_data_full(G_OBJECT(menu), kChosenKey, new ContextMenuChosen(std::move(inChosen)),
                           &DeleteChosen);
    for (const SContextMenuItem& item : inItems)
    {
        GtkWidget* entry = gtk_menu_item_new_with_label(item.title.c_str());
        gtk_widget_set_sensitive(entry, item.enabled);
        g_object_set_data(G_OBJECT(entry), kCommandKey, GUINT_TO_POINTER(guint(item.command)));
        g_signal_connect(entry, "activate", G_CALLBACK(&ItemActivated), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    gtk_widget_show_all(menu);
    g_signal_connect(menu, "deactivate", G_CALLBACK(&MenuDeactivated), nullptr);
    // The point's value is not used, only whether there is one: GTK takes the pointer's place from
    // the trigger.
    if (inWherePort)
        gtk_menu_popup_at_pointer(GTK_MENU(menu), trigger);
    else
        gtk_menu_popup_at_widget(GTK_MENU(menu), widget, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                                 trigger);
    // gtk_get_current_event gave a copy, which the caller must free.
    gdk_event_free(trigger);
    return true;
}

bool RequestContextMenu(LPane* inPane, std::optional<Point> inWherePort)
{
    // A host that returns false passes the request on to its superview.
    for (LPane* pane = inPane; pane; pane = pane->GetSuperView())
        if (auto* host = dynamic_cast<CContextMenuHost*>(pane);
            host && host->ContextMenuRequested(inWherePort))
            return true;
    return false;
}
