/*
 * Shows the current LMenuBar as a GtkMenuBar and sends the user's choices back to it. Update
 * rebuilds the widgets when the menus or their pattern of separators differ from what was last
 * built, then refreshes texts, marks, icons and enabling in place. mShown ties each widget to its
 * menu and item index, with index 0 for a title, and the other methods look items up there.
 * Opening a submenu brings the model's command status up to date before the refresh. Help tags
 * wait for the tag delay, with a one-shot timer that asks again.
 */
#include "CGtkMenuBar.h"

#include "LMenuBar.h"
#include "TextEncoding.h"
#include "WindowEvents.h"

#include <algorithm>
#include <cctype>
#include <string>

CGtkMenuBar::CGtkMenuBar()
{
    // A new widget's reference is floating; sinking it gives this object a reference of its own,
    // so the bar lives whether or not a window holds it.
    mBar = GTK_WIDGET(g_object_ref_sink(gtk_menu_bar_new()));
}

CGtkMenuBar::~CGtkMenuBar()
{
    // The timer's callback holds a bare pointer to this object, so it must not outlive it.
    if (mTooltipSource)
        g_source_remove(mTooltipSource);
    gtk_widget_destroy(mBar);
    g_object_unref(mBar);
}

void CGtkMenuBar::Update()
{
    LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
    std::vector<const LMenu*> menus;
    // One flag for each item, true for a separator: item, separator, item gives false, true,
    // false. The length shows added or removed items too, while a changed text needs no rebuild
    // because Refresh sets it.
    std::vector<std::vector<bool>> makeUp;
    if (bar)
        for (const LMenu* menu : bar->GetMenus())
        {
            menus.push_back(menu);
            std::vector<bool> items;
            for (const LMenu::SItem& item : menu->GetItems())
                items.push_back(item.IsSeparator());
            makeUp.push_back(std::move(items));
        }
    if (menus != mMenus || makeUp != mMakeUp)
    {
        mMenus = std::move(menus);
        mMakeUp = std::move(makeUp);
        Rebuild();
    }
    Refresh();
    gtk_widget_set_visible(mBar, !mMenus.empty());
}

void CGtkMenuBar::Rebuild()
{
    mShown.clear();
    // The items are about to be destroyed, so neither mTagItem nor a pending timer may still lead
    // to one.
    mTagItem = nullptr;
    if (mTooltipSource)
    {
        g_source_remove(mTooltipSource);
        mTooltipSource = 0;
    }
    // The list is a copy of the container's, so destroying the children while walking it is fine;
    // the list itself must be freed.
    GList* children = gtk_container_get_children(GTK_CONTAINER(mBar));
    for (GList* child = children; child; child = child->next)
        gtk_widget_destroy(GTK_WIDGET(child->data));
    g_list_free(children);
    LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
    if (!bar)
        return;
    for (LMenu* menu : bar->GetMenus())
    {
        // The empty label creates the child that gtk_bin_get_child finds below; Refresh fills in
        // the title.
        GtkWidget* title = gtk_menu_item_new_with_label("");
        GtkWidget* submenu = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), submenu);
        g_signal_connect(submenu, "show", G_CALLBACK(&CGtkMenuBar::MenuShown), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(mBar), title);
        mShown.push_back(SShown{menu, 0, title, nullptr, nullptr, gtk_bin_get_child(GTK_BIN(title))});
        // The model's item calls count from 1 and the vector from 0. A separator uses up an index
        // but gets no entry in mShown, so the item after a separator at 2 is still 3.
        for (short index = 1; index <= menu->CountItems(); ++index)
        {
            if (menu->GetItems()[std::size_t(index - 1)].IsSeparator())
            {
                gtk_menu_shell_append(GTK_MENU_SHELL(submenu), gtk_separator_menu_item_new());
                continue;
            }
            GtkWidget* item = gtk_menu_item_new();
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
            GtkWidget* mark = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
            GtkWidget* icon = gtk_image_new();
            GtkWidget* label = gtk_label_new(nullptr);
            gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
            gtk_widget_set_hexpand(label, TRUE);
            gtk_box_pack_start(GTK_BOX(box), mark, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(box), icon, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
            // A key of 0 means no shortcut; 's' shows as "Ctrl+S". This is a plain label and
            // registers no accelerator with GTK. The cast is there because toupper is undefined
            // for negative values.
            if (const char key = menu->GetItemCommandKey(index))
            {
                const std::string shortcut =
                    std::string("Ctrl+") + char(std::toupper(static_cast<unsigned char>(key)));
                GtkWidget* accelerator = gtk_label_new(shortcut.c_str());
                gtk_style_context_add_class(gtk_widget_get_style_context(accelerator), "dim-label");
                gtk_box_pack_end(GTK_BOX(box), accelerator, FALSE, FALSE, 0);
            }
            gtk_container_add(GTK_CONTAINER(item), box);
            g_signal_connect(item, "activate", G_CALLBACK(&CGtkMenuBar::Activate), this);
            // GTK does not emit query-tooltip for a widget without this flag.
            gtk_widget_set_has_tooltip(item, TRUE);
            g_signal_connect(item, "query-tooltip", G_CALLBACK(&CGtkMenuBar::QueryTooltip), this);
            gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
            mShown.push_back(SShown{menu, index, item, mark, icon, label});
        }
    }
    // This shows the empty icons too, so Refresh has to run afterwards to hide them in menus
    // without icons.
    gtk_widget_show_all(mBar);
}

void CGtkMenuBar::Refresh()
{
    LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
    if (!bar)
        return;
    const auto& menus = bar->GetMenus();
    // In a menu where some items have icons, the others keep the icon's place, so
    // the texts line up.
    const auto hasIcons = [](const LMenu* inMenu)
    {
        for (const LMenu::SItem& item : inMenu->GetItems())
            if (!item.iconPath.empty())
                return true;
        return false;
    };
    // MenuShown comes here without a rebuild, so mShown may lag behind the model. Each menu
    // pointer is looked up among the current menus before it is followed.
    for (const SShown& shown : mShown)
    {
        // A menu that went is shown no more (the next update rebuilds the bar).
        if (std::find(menus.begin(), menus.end(), shown.menu) == menus.end())
            continue;
        if (shown.index == 0)
        {
            gtk_menu_item_set_label(GTK_MENU_ITEM(shown.item),
                                    ProgramTextToUTF8(shown.menu->GetTitle()).c_str());
            gtk_widget_set_sensitive(shown.item, shown.menu->IsEnabled());
            continue;
        }
        gtk_label_set_text(GTK_LABEL(shown.label),
                           ProgramTextToUTF8(shown.menu->GetItemText(shown.index)).c_str());
        gtk_widget_set_sensitive(shown.item, shown.menu->IsItemEnabled(shown.index));
        // The mark's place is kept, so marked and unmarked items line up.
        gtk_widget_set_opacity(shown.mark, shown.menu->GetItemMark(shown.index) != noMark ? 1.0 : 0.0);
        const std::string icon = shown.menu->GetItemIcon(shown.index);
        if (icon.empty())
            gtk_image_clear(GTK_IMAGE(shown.icon));
        else if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(icon.c_str(), 16, 16, nullptr))
        {
            gtk_image_set_from_pixbuf(GTK_IMAGE(shown.icon), pixbuf);
            g_object_unref(pixbuf);
        }
        gtk_widget_set_size_request(shown.icon, 16, 16);
        gtk_widget_set_visible(shown.icon, !icon.empty() || hasIcons(shown.menu));
    }
}

// Index 0 finds a menu's title. A separator or an unknown menu gives null, and a returned widget
// lasts until the next rebuild.
GtkWidget* CGtkMenuBar::FindItem(const LMenu* inMenu, short inIndex) const
{
    for (const SShown& shown : mShown)
        if (shown.menu == inMenu && shown.index == inIndex)
            return shown.item;
    return nullptr;
}

void CGtkMenuBar::MenuShown(GtkWidget*, gpointer inBar)
{
    auto* self = static_cast<CGtkMenuBar*>(inBar);
    // The order matters: Refresh copies the enabling and marks that this call brings up to date.
    if (LMenuBar* bar = LMenuBar::GetCurrentMenuBar())
        bar->UpdateCommandStatus();
    self->Refresh();
}

void CGtkMenuBar::Activate(GtkMenuItem* inItem, gpointer inBar)
{
    auto* self = static_cast<CGtkMenuBar*>(inBar);
    LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
    if (!bar)
        return;
    for (const SShown& shown : self->mShown)
        if (shown.item == GTK_WIDGET(inItem) && shown.index > 0)
        {
            // A copy: the command may rebuild this bar.
            LMenu* menu = shown.menu;
            const short index = shown.index;
            // Return straight after this: if the command rebuilt the bar, mShown was cleared and
            // the loop can't go on.
            bar->ChooseItem(menu, index);
            return;
        }
}

gboolean CGtkMenuBar::QueryTooltip(GtkWidget* inItem, gint, gint, gboolean, GtkTooltip* inTooltip,
                                   gpointer inBar)
{
    auto* self = static_cast<CGtkMenuBar*>(inBar);
    std::string help;
    for (const SShown& shown : self->mShown)
        if (shown.item == inItem && shown.index > 0)
        {
            help = shown.menu->GetItemHelp(shown.index);
            break;
        }
    if (help.empty())
    {
        // Forgetting the item makes the delay start afresh when the pointer comes back to an item
        // with help.
        self->mTagItem = nullptr;
        return FALSE;
    }
    // GTK's own hover delay has passed; the tag delay counts from when the
    // pointer came onto this item.
    const auto now = MonotonicClock::now();
    if (inItem != self->mTagItem)
    {
        self->mTagItem = inItem;
        self->mTagSince = now;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - self->mTagSince).count();
    if (waited < HMGetTagDelay())
    {
        // With a delay of 1000 ms and 400 waited, the timer is set for 600. A pending timer is
        // kept when the pointer moves to another item; the query it triggers then starts a new one
        // for the time still left.
        if (!self->mTooltipSource)
            self->mTooltipSource =
                g_timeout_add(guint(HMGetTagDelay() - waited), &CGtkMenuBar::RetriggerTooltip, self);
        return FALSE;
    }
    gtk_tooltip_set_text(inTooltip, ProgramTextToUTF8(help).c_str());
    return TRUE;
}

gboolean CGtkMenuBar::RetriggerTooltip(gpointer inBar)
{
    auto* self = static_cast<CGtkMenuBar*>(inBar);
    // The source ends with this call, so its id is cleared first: the next query may start a new
    // timer, and the destructor must not remove a spent id.
    self->mTooltipSource = 0;
    // Null when the pointer has since moved to an item without help, or the bar was rebuilt.
    if (self->mTagItem)
        gtk_widget_trigger_tooltip_query(self->mTagItem);
    return G_SOURCE_REMOVE;
}
