#include "PaneLayout.h"

namespace
{
struct PaneLayout
{
    GtkLayout parent;
};
struct PaneLayoutClass
{
    GtkLayoutClass parentClass;
};

// Where each child goes, kept on the child.
constexpr const char* kFrameKey = "quillfin-pane-frame";

GType PaneLayoutGetType();
gpointer gParentClass = nullptr;

void SizeAllocate(GtkWidget* inWidget, GtkAllocation* inAllocation)
{
    GTK_WIDGET_CLASS(gParentClass)->size_allocate(inWidget, inAllocation);
    GList* children = gtk_container_get_children(GTK_CONTAINER(inWidget));
    for (GList* item = children; item; item = item->next)
    {
        auto* child = GTK_WIDGET(item->data);
        const auto* frame = static_cast<const GtkAllocation*>(g_object_get_data(G_OBJECT(child), kFrameKey));
        if (!frame || !gtk_widget_get_visible(child))
            continue;
        GtkAllocation allocation = *frame;
        gtk_widget_size_allocate(child, &allocation);
    }
    g_list_free(children);
}

void ClassInit(gpointer inClass, gpointer)
{
    gParentClass = g_type_class_peek_parent(inClass);
    GTK_WIDGET_CLASS(inClass)->size_allocate = SizeAllocate;
}

GType PaneLayoutGetType()
{
    static GType type = 0;
    if (type == 0)
    {
        const GTypeInfo info = {sizeof(PaneLayoutClass), nullptr, nullptr, ClassInit, nullptr, nullptr,
                                sizeof(PaneLayout),      0,       nullptr, nullptr};
        type = g_type_register_static(GTK_TYPE_LAYOUT, "QuillfinPaneLayout", &info, GTypeFlags(0));
    }
    return type;
}
} // namespace

GType PaneLayoutType()
{
    return PaneLayoutGetType();
}

GtkWidget* PaneLayoutNew()
{
    return GTK_WIDGET(g_object_new(PaneLayoutGetType(), nullptr));
}

void PaneLayoutPlace(GtkLayout* inLayout, GtkWidget* inChild, int inX, int inY, int inWidth, int inHeight)
{
    auto* frame = static_cast<GtkAllocation*>(g_object_get_data(G_OBJECT(inChild), kFrameKey));
    if (!frame)
    {
        frame = g_new0(GtkAllocation, 1);
        g_object_set_data_full(G_OBJECT(inChild), kFrameKey, frame, g_free);
    }
    *frame = GtkAllocation{inX, inY, inWidth, inHeight};
    // GtkLayout first gives each child its preferred size, then SizeAllocate its
    // frame: a child asking for its frame's size is sized once per pass, not
    // twice. A text view sized twice lays out every line of its text again at
    // each pass, at a width of a few pixels and then at its own.
    gtk_widget_set_size_request(inChild, inWidth, inHeight);
    if (gtk_widget_get_parent(inChild) == GTK_WIDGET(inLayout))
        gtk_layout_move(inLayout, inChild, inX, inY);
    else
        gtk_layout_put(inLayout, inChild, inX, inY);
    gtk_widget_queue_resize(inChild);
}
