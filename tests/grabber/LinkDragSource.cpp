// A window of another program, as a browser's is, for the drop tests: a label
// that drags a link as text/uri-list and text/plain. Usage:
// link_drag_source URL X Y. It prints "ready" once its window is on the screen
// and ends when its standard input closes.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::string gURL;

void DataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* ioData, guint inInfo, guint, gpointer)
{
    if (inInfo == 0)
    {
        gchar* uris[] = {gURL.data(), nullptr};
        gtk_selection_data_set_uris(ioData, uris);
    }
    else
        gtk_selection_data_set_text(ioData, gURL.c_str(), -1);
}

gboolean Mapped(GtkWidget*, GdkEvent*, gpointer)
{
    std::puts("ready");
    std::fflush(stdout);
    return FALSE;
}

gboolean InputClosed(GIOChannel*, GIOCondition, gpointer)
{
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || !gtk_init_check(&argc, &argv))
        return 2;
    gURL = argv[1];
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 80);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("a link"));
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    gtk_target_list_add_text_targets(targets, 1);
    gtk_drag_source_set_target_list(box, targets);
    gtk_target_list_unref(targets);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(&DataGet), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(&Mapped), nullptr);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_HUP | G_IO_IN | G_IO_ERR), &InputClosed, nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    g_io_channel_unref(input);
    return 0;
}
