#include "PaneLayout.h"

#include <algorithm>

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

// The scroll range of one direction: the layout's size, the page its frame.
void SetAdjustment(GtkAdjustment* inAdjustment, int inPage, guint inSize)
{
    if (!inAdjustment)
        return;
    const double upper = std::max<double>(inPage, inSize);
    const double before = gtk_adjustment_get_value(inAdjustment);
    gtk_adjustment_configure(inAdjustment, std::clamp(before, 0.0, upper - inPage), 0.0, upper, inPage * 0.1,
                             inPage * 0.9, inPage);
}

// GtkLayout's own allocation gives each child its preferred size first; a child
// sized twice in every pass costs a relayout and a redraw each time (a text view
// lays out all its lines again at each width). Here each child is sized once,
// to its pane's frame; the rest is what GtkLayout does with its windows and
// scroll ranges.
void SizeAllocate(GtkWidget* inWidget, GtkAllocation* inAllocation)
{
    gtk_widget_set_allocation(inWidget, inAllocation);
    GList* children = gtk_container_get_children(GTK_CONTAINER(inWidget));
    for (GList* item = children; item; item = item->next)
    {
        auto* child = GTK_WIDGET(item->data);
        if (!gtk_widget_get_visible(child))
            continue;
        GtkAllocation allocation{};
        if (const auto* frame =
                static_cast<const GtkAllocation*>(g_object_get_data(G_OBJECT(child), kFrameKey)))
            allocation = *frame;
        else
        {
            // A child put there by other means: where it was put, at its preferred size.
            GValue x = G_VALUE_INIT;
            GValue y = G_VALUE_INIT;
            g_value_init(&x, G_TYPE_INT);
            g_value_init(&y, G_TYPE_INT);
            gtk_container_child_get_property(GTK_CONTAINER(inWidget), child, "x", &x);
            gtk_container_child_get_property(GTK_CONTAINER(inWidget), child, "y", &y);
            GtkRequisition natural;
            gtk_widget_get_preferred_size(child, nullptr, &natural);
            allocation =
                GtkAllocation{g_value_get_int(&x), g_value_get_int(&y), natural.width, natural.height};
        }
        gtk_widget_size_allocate(child, &allocation);
    }
    g_list_free(children);

    guint width = 0;
    guint height = 0;
    gtk_layout_get_size(GTK_LAYOUT(inWidget), &width, &height);
    if (gtk_widget_get_realized(inWidget))
    {
        gdk_window_move_resize(gtk_widget_get_window(inWidget), inAllocation->x, inAllocation->y,
                               inAllocation->width, inAllocation->height);
        gdk_window_resize(gtk_layout_get_bin_window(GTK_LAYOUT(inWidget)),
                          std::max<int>(int(width), inAllocation->width),
                          std::max<int>(int(height), inAllocation->height));
    }
    SetAdjustment(gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(inWidget)), inAllocation->width, width);
    SetAdjustment(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(inWidget)), inAllocation->height, height);
}

void ClassInit(gpointer inClass, gpointer)
{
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
    if (gtk_widget_get_parent(inChild) == GTK_WIDGET(inLayout))
        gtk_layout_move(inLayout, inChild, inX, inY);
    else
        gtk_layout_put(inLayout, inChild, inX, inY);
    gtk_widget_queue_resize(inChild);
}
