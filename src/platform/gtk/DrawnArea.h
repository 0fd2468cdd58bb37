#pragma once
// The widget of a pane that draws itself and holds no subpanes (the link button,
// a heading's buttons, the picture view's well): a GtkDrawingArea whose
// accessible has the pane's role (LDrawable::GetAccessibleRole) and, for a
// control, the action "click", which clicks the control as the mouse does (at
// the loop's next pass, as GTK's buttons do). Main thread only.

#include <gtk/gtk.h>

class LPane;

GtkWidget* DrawnAreaNew();
// Gives the widget's accessible the role of the pane that draws itself; with
// inKeepWidgetRole, a pane of the default role leaves the widget's own.
void ShowDrawnRole(GtkWidget* inWidget, const LPane& inPane, bool inKeepWidgetRole);
// Clicks the pane as a press and release in its middle do.
void ClickPaneInMiddle(LPane* inPane);
