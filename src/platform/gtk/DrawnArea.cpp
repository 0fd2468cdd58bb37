/*
 * Registers a GtkDrawingArea subclass whose accessible offers the ATK action interface, and
 * carries a click requested by assistive software back to the pane behind the widget. The class
 * init names the accessible's type, so GTK makes that accessible for the widgets of DrawnAreaNew.
 * A request goes from DoAction through an idle callback to ClickPaneInMiddle, which presses at the
 * pane's centre through its window and then ends the press. ShowDrawnRole is separate from this
 * path and sets what the accessible says the pane is.
 */
#include "DrawnArea.h"

#include "AccessibleNames.h"
#include "LCanvas.h"
#include "LControl.h"
#include "LPanePeer.h"
#include "LWindow.h"
#include "UMouseTracking.h"

#include <algorithm>

#include <gtk/gtk-a11y.h>

namespace
{
struct DrawnArea
{
    // GObject casts an instance to its parent type by address, so the parent must stay the first
    // member; the same holds for the three structs below.
    GtkDrawingArea parent;
};
struct DrawnAreaClass
{
    GtkDrawingAreaClass parentClass;
};
struct DrawnAreaAccessible
{
    GtkWidgetAccessible parent;
};
struct DrawnAreaAccessibleClass
{
    GtkWidgetAccessibleClass parentClass;
};

LPane* PaneOf(AtkAction* inAction)
{
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(inAction));
    LPanePeer* peer = LPanePeer::FromWidget(widget);
    return peer ? peer->GetPane() : nullptr;
}

// Looked up afresh on every call, so a control that is hidden or disabled after the widget was
// made stops offering its action at once: no count, no name and no click.
LControl* ClickableControl(AtkAction* inAction)
{
    auto* control = dynamic_cast<LControl*>(PaneOf(inAction));
    return control && control->IsVisible() && control->IsEnabled() ? control : nullptr;
}

gint GetNActions(AtkAction* inAction)
{
    return ClickableControl(inAction) ? 1 : 0;
}

const gchar* GetActionName(AtkAction* inAction, gint inIndex)
{
    return inIndex == 0 && ClickableControl(inAction) ? "click" : nullptr;
}

// The peer is looked up again here, because the pane may have gone while the click waited; the
// reference taken by DoAction keeps the widget itself valid until the unref.
gboolean ClickLater(gpointer inWidget)
{
    auto* widget = static_cast<GtkWidget*>(inWidget);
    if (LPanePeer* peer = LPanePeer::FromWidget(widget))
        ClickPaneInMiddle(peer->GetPane());
    g_object_unref(widget);
    return G_SOURCE_REMOVE;
}

// TRUE tells that the click is queued, not that it has happened.
gboolean DoAction(AtkAction* inAction, gint inIndex)
{
    if (inIndex != 0 || !ClickableControl(inAction))
        return FALSE;
    // Not inside the caller's request: the click may open a window or run a loop.
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(inAction));
    g_idle_add(&ClickLater, g_object_ref(widget));
    return TRUE;
}

void ActionInit(gpointer inInterface, gpointer)
{
    auto* iface = static_cast<AtkActionIface*>(inInterface);
    iface->get_n_actions = GetNActions;
    iface->get_name = GetActionName;
    iface->do_action = DoAction;
}

GType DrawnAreaAccessibleGetType()
{
    // A type name can be registered once per process, so the result is kept for later calls.
    static GType type = 0;
    if (type == 0)
    {
        const GTypeInfo info = {sizeof(DrawnAreaAccessibleClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                                sizeof(DrawnAreaAccessible),      0,       nullptr, nullptr};
        type = g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "QuillfinDrawnAreaAccessible", &info,
                                      GTypeFlags(0));
        // The interface is added straight after registration, before any instance exists.
        const GInterfaceInfo action = {ActionInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
    }
    return type;
}

void DrawnAreaClassInit(gpointer inClass, gpointer)
{
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(inClass), DrawnAreaAccessibleGetType());
}

GType DrawnAreaGetType()
{
    static GType type = 0;
    if (type == 0)
    {
        const GTypeInfo info = {sizeof(DrawnAreaClass),
                                nullptr,
                                nullptr,
                                DrawnAreaClassInit,
                                nullptr,
                                nullptr,
                                sizeof(DrawnArea),
                                0,
                                nullptr,
                                nullptr};
        type = g_type_register_static(GTK_TYPE_DRAWING_AREA, "QuillfinDrawnArea", &info, GTypeFlags(0));
    }
    return type;
}

AtkRole ToAtkRole(EAccessibleRole inRole)
{
    switch (inRole)
    {
    case EAccessibleRole::kPushButton:
        return ATK_ROLE_PUSH_BUTTON;
    case EAccessibleRole::kLink:
        return ATK_ROLE_LINK;
    case EAccessibleRole::kColumnHeader:
        return ATK_ROLE_TABLE_COLUMN_HEADER;
    case EAccessibleRole::kImage:
        return ATK_ROLE_IMAGE;
    case EAccessibleRole::kDefault:
        break;
    }
    return ATK_ROLE_DRAWING_AREA;
}
} // namespace

GtkWidget* DrawnAreaNew()
{
    return GTK_WIDGET(g_object_new(DrawnAreaGetType(), nullptr));
}

// A pane that is no LDrawable counts as one of the default role; without inKeepWidgetRole that
// role becomes ATK_ROLE_DRAWING_AREA.
void ShowDrawnRole(GtkWidget* inWidget, const LPane& inPane, bool inKeepWidgetRole)
{
    const auto* drawable = dynamic_cast<const LDrawable*>(&inPane);
    const EAccessibleRole drawn = drawable ? drawable->GetAccessibleRole() : EAccessibleRole::kDefault;
    if (drawn == EAccessibleRole::kDefault && inKeepWidgetRole)
        return;
    const AtkRole role = ToAtkRole(drawn);
    AtkObject* accessible = gtk_widget_get_accessible(inWidget);
    if (atk_object_get_role(accessible) != role)
        atk_object_set_role(accessible, role);
}

void ClickPaneInMiddle(LPane* inPane)
{
    LWindow* window = inPane ? inPane->GetContainingWindow() : nullptr;
    if (!window)
        return;
    Rect frame;
    inPane->CalcPortFrameRect(frame);
    // A Point is given as v, then h: a frame with top 10, bottom 30, left 100 and right 181 gives
    // v 20 and h 140, the half being dropped.
    const Point middle{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
    UMouseTracking::BeginPress();
    window->ClickInContent(middle, 0, 1);
    // A control the program draws tracks the press until the release: here at
    // once, inside, unless the click closed the window or took the control away.
    auto* control = dynamic_cast<LControl*>(inPane);
    const auto& windows = LWindow::GetWindowList();
    if (control && std::find(windows.begin(), windows.end(), window) != windows.end() &&
        window->FindDeepSubPaneContaining(middle.h, middle.v) == control && control->IsTrackingHotSpot())
        control->EndHotSpotTracking(true);
}
