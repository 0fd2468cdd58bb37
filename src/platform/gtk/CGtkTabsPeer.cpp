#include "CGtkTabsPeer.h"

#include "LTabsControl.h"
#include "TextEncoding.h"

CGtkTabsPeer::CGtkTabsPeer(LTabsControl* inTabs) : LPanePeer(inTabs)
{
    GtkWidget* notebook = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
    g_signal_connect(notebook, "switch-page", G_CALLBACK(&CGtkTabsPeer::SwitchPage), this);
    SetWidget(notebook);
}

void CGtkTabsPeer::UpdateSelf(UInt32 inChanges)
{
    auto* tabs = static_cast<LTabsControl*>(mPane);
    GtkNotebook* notebook = GTK_NOTEBOOK(mWidget);
    if (inChanges & kPaneTextChanged)
    {
        while (gtk_notebook_get_n_pages(notebook) > 0)
            gtk_notebook_remove_page(notebook, -1);
        for (const std::string& title : tabs->GetTabTitles())
        {
            GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            gtk_widget_show(page);
            gtk_notebook_append_page(notebook, page, gtk_label_new(ProgramTextToUTF8(title).c_str()));
        }
    }
    if (inChanges & (kPaneValueChanged | kPaneTextChanged))
        gtk_notebook_set_current_page(notebook, tabs->GetValue() - 1);
}

void CGtkTabsPeer::SwitchPage(GtkNotebook*, GtkWidget*, guint inIndex, gpointer inPeer)
{
    auto* peer = static_cast<CGtkTabsPeer*>(inPeer);
    if (peer->IsUpdating() || !peer->mPane)
        return;
    static_cast<LTabsControl*>(peer->mPane)->SetValue(SInt32(inIndex) + 1);
}
