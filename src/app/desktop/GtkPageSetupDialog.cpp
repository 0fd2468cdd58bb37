/*
 * Lends the program GTK's own page-setup dialog. RunDialog turns the program's page setup into GTK
 * objects, runs the dialog modally, and copies paper and orientation back only if the user
 * accepted. InstallGtkPageSetupDialog registers it as a callback, so the header names no GTK type.
 */
#include "GtkPageSetupDialog.h"

#include "PageSetup.h"

#include <gtk/gtk.h>

namespace
{
bool RunDialog(SPageSetup& ioSetup)
{
    GtkPageSetup* current = gtk_page_setup_new();
    // An empty name leaves the new setup on GTK's default paper.
    if (!ioSetup.mPaperName.empty())
    {
        GtkPaperSize* paper = gtk_paper_size_new(ioSetup.mPaperName.c_str());
        gtk_page_setup_set_paper_size(current, paper);
        gtk_paper_size_free(paper);
    }
    gtk_page_setup_set_orientation(current, ioSetup.mOrientation == SPageSetup::kLandscape
                                                ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                : GTK_PAGE_ORIENTATION_PORTRAIT);
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_scale(settings, ioSetup.mScale);
    // Runs its own modal loop; the cooperative threads wait meanwhile, as in every modal loop.
    GtkPageSetup* chosen = gtk_print_run_page_setup_dialog(nullptr, current, settings);
    // GTK answers a cancelled dialog with the setup it was given.
    const bool accepted = chosen && chosen != current;
    if (accepted)
    {
        // The setup owns this paper size, so it is not freed here, and its name must be read
        // before chosen is released.
        GtkPaperSize* paper = gtk_page_setup_get_paper_size(chosen);
        ioSetup.mPaperName = paper ? gtk_paper_size_get_name(paper) : "";
        // Both landscape directions become kLandscape; reverse portrait becomes kPortrait.
        ioSetup.mOrientation =
            gtk_page_setup_get_orientation(chosen) == GTK_PAGE_ORIENTATION_LANDSCAPE ||
                    gtk_page_setup_get_orientation(chosen) == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE
                ? SPageSetup::kLandscape
                : SPageSetup::kPortrait;
    }
    // After a cancel this is a second reference to current, so both unrefs are needed.
    if (chosen)
        g_object_unref(chosen);
    g_object_unref(current);
    g_object_unref(settings);
    return accepted;
}
} // namespace

void InstallGtkPageSetupDialog()
{
    SetPageSetupDialog(&RunDialog);
}
