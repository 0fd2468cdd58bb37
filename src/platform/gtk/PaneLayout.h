#pragma once
// The container of the pane layer's widgets: a GtkLayout (it clips its children
// to its frame and asks for no size of its own) that gives each child exactly the
// place and size its pane has, even where the theme would make the widget larger
// (the descriptions' sizes are the program's, not the theme's).

#include <gtk/gtk.h>

GtkWidget* PaneLayoutNew();
// The layout's type (for kinds of layout made from it).
GType PaneLayoutType();
// Puts inChild into the layout (or moves it there) at that place and size.
void PaneLayoutPlace(GtkLayout* inLayout, GtkWidget* inChild, int inX, int inY, int inWidth, int inHeight);
