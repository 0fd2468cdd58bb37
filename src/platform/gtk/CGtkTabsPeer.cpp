#include "CGtkTabsPeer.h"

#include "LTabsControl.h"
#include "TextEncoding.h"

#include <vector>

CGtkTabsPeer::CGtkTabsPeer(LTabsControl* inTabs) : LPanePeer(inTabs)
{
    GtkWidget* notebook = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
    g_signal_connect(notebook, "switch-page", G_CALLBACK(&CGtkTabsPeer::SwitchPage), this);
    g_signal_connect_after(notebook, "size-allocate", G_CALLBACK(&CGtkTabsPeer::Allocated), this);
    // The panes shown on a tab are the window's own, placed over the tab
    // control, and GTK draws the control's page over them: the page is clear,
    // so they show through it.
    static GtkCssProvider* const sClearPage = []
    {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, "notebook > stack { background: none; }", -1, nullptr);
        return provider;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(notebook), GTK_STYLE_PROVIDER(sClearPage),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    SetWidget(notebook);
}

CGtkTabsPeer::~CGtkTabsPeer()
{
    mGoing = true;
    if (mWidget)
        RemovePages();
}

void CGtkTabsPeer::RemovePages()
{
    // A removed page's accessible, told it is gone, reads its state from its
    // tab, which the notebook no longer has (a GTK critical), unless the
    // notebook shows no tabs meanwhile.
    GtkNotebook* notebook = GTK_NOTEBOOK(mWidget);
    gtk_notebook_set_show_tabs(notebook, FALSE);
    while (gtk_notebook_get_n_pages(notebook) > 0)
        gtk_notebook_remove_page(notebook, -1);
}

void CGtkTabsPeer::UpdateSelf(UInt32 inChanges)
{
    auto* tabs = static_cast<LTabsControl*>(mPane);
    GtkNotebook* notebook = GTK_NOTEBOOK(mWidget);
    if (inChanges & kPaneTextChanged)
    {
        RemovePages();
        for (const std::string& title : tabs->GetTabTitles())
        {
            GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            gtk_widget_show(page);
            gtk_notebook_append_page(notebook, page, gtk_label_new(ProgramTextToUTF8(title).c_str()));
        }
        gtk_notebook_set_show_tabs(notebook, TRUE);
    }
    if (inChanges & (kPaneValueChanged | kPaneTextChanged))
        gtk_notebook_set_current_page(notebook, tabs->GetValue() - 1);
}

void CGtkTabsPeer::SwitchPage(GtkNotebook*, GtkWidget*, guint inIndex, gpointer inPeer)
{
    auto* peer = static_cast<CGtkTabsPeer*>(inPeer);
    if (peer->IsUpdating() || !peer->mPane || peer->mGoing)
        return;
    static_cast<LTabsControl*>(peer->mPane)->SetValue(SInt32(inIndex) + 1);
}

void CGtkTabsPeer::Allocated(GtkWidget* inNotebook, GdkRectangle*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkTabsPeer*>(inPeer);
    // Not while the pages are made again or the notebook goes.
    if (!peer->mPane || peer->IsUpdating() || peer->mGoing || gtk_widget_in_destruction(inNotebook))
        return;
    auto* tabs = static_cast<LTabsControl*>(peer->mPane);
    Rect frame;
    tabs->CalcPortFrameRect(frame);
    // The tab's padding around its label belongs to the tab.
    constexpr gint kPadding = 6;
    GtkNotebook* notebook = GTK_NOTEBOOK(inNotebook);
    std::vector<Rect> frames;
    for (gint i = 0; i < gtk_notebook_get_n_pages(notebook); ++i)
    {
        GtkWidget* page = gtk_notebook_get_nth_page(notebook, i);
        GtkWidget* label = page && gtk_notebook_page_num(notebook, page) == i
                               ? gtk_notebook_get_tab_label(notebook, page)
                               : nullptr;
        gint x = 0;
        gint y = 0;
        if (!label || !gtk_widget_get_mapped(label) ||
            !gtk_widget_translate_coordinates(label, inNotebook, 0, 0, &x, &y))
        {
            frames.push_back(Rect{});
            continue;
        }
        const gint left = frame.left + x - 2 * kPadding;
        const gint top = frame.top + y - kPadding;
        frames.push_back(MakeRect(left, top, left + gtk_widget_get_allocated_width(label) + 4 * kPadding,
                                  top + gtk_widget_get_allocated_height(label) + 2 * kPadding));
    }
    tabs->SetTabFrames(std::move(frames));
}
