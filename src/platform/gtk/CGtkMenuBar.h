#pragma once
// A window's GtkMenuBar built from the program's menu bar (LMenuBar): one menu per
// model menu, each item with its mark, icon, title and command key. Before a menu
// opens its items take their status from the target chain; choosing an item
// sends its command (LMenuBar::ChooseItem). Changes of the items' status are
// shown in place; changes of the menus' make-up rebuild the bar. An item whose
// menu has a help provider shows its help tag as a tooltip, after the tag delay.

#include "TickClock.h"

#include <gtk/gtk.h>

#include <vector>

class LMenu;

class CGtkMenuBar
{
public:
    CGtkMenuBar();
    ~CGtkMenuBar();
    CGtkMenuBar(const CGtkMenuBar&) = delete;
    CGtkMenuBar& operator=(const CGtkMenuBar&) = delete;

    GtkWidget* GetWidget() const { return mBar; }
    // Shows the current menu bar's state (rebuilding when its make-up changed);
    // the bar hides when there is no menu bar.
    void Update();
    // The GTK item of a model item; null when not shown.
    GtkWidget* FindItem(const LMenu* inMenu, short inIndex) const;

private:
    struct SShown
    {
        LMenu* menu = nullptr;
        short index = 0; // 0 for the menu's own title item
        GtkWidget* item = nullptr;
        GtkWidget* mark = nullptr;
        GtkWidget* icon = nullptr;
        GtkWidget* label = nullptr;
    };

    void Rebuild();
    void Refresh();
    static void Activate(GtkMenuItem* inItem, gpointer inBar);
    static void MenuShown(GtkWidget* inMenu, gpointer inBar);
    static gboolean QueryTooltip(GtkWidget* inItem, gint inX, gint inY, gboolean inKeyboard,
                                 GtkTooltip* inTooltip, gpointer inBar);
    static gboolean RetriggerTooltip(gpointer inBar);

    GtkWidget* mBar = nullptr;
    std::vector<SShown> mShown;
    std::vector<std::vector<bool>> mMakeUp; // per menu, per item: a separator or not
    std::vector<const LMenu*> mMenus;
    // The item whose help tag is waited for, since when, and the wait's source.
    GtkWidget* mTagItem = nullptr;
    MonotonicClock::time_point mTagSince;
    guint mTooltipSource = 0;
};
