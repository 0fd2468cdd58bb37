// The update window and the preferences window on an X server of their own
// (cmake/RunUnderXvfb.sh): a walk started with the Start button and its log
// drawn, and the preferences' tabs, a switch and a field edited through their
// widgets and read back from the stored settings. Every GTK warning or critical
// fails the test.

#include "CPreferencesWindow.h"
#include "CUpdateIteratorWindow.h"
#include "FileReferences.h"
#include "GtkTestFixture.h"
#include "LPushButton.h"
#include "LTabsControl.h"
#include "LTextEditView.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "WindowResources.h"

#include "FileText.h"
#include "HttpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtk/gtk.h>

namespace fs = std::filesystem;

namespace
{
// The fixture makes the program's window classes and resources known before a test body runs, and
// gives each test a sandbox for its files. Tests drive the GTK widgets behind the panes directly
// and then wait with RunUntil, since the effect of a click or a page change may come later.
class GtkUpdateAndPreferences : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so that GTK is set up before classes and window resources
        // are registered. Both registrations must be done before a window is created from its
        // resource.
        GtkFixture::SetUp();
        RegisterClasses();
        InstallWindowResources();
    }

    // Reads the whole text, from a text view that is either the pane's own widget or the child of
    // a one-child container. Any other widget gives a marker text, so that a failed search prints
    // what went wrong.
    static std::string TextOf(LTextEditView* inView)
    {
        GtkWidget* widget = Widget(inView);
        GtkWidget* textView = widget && GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
        if (!textView || !GTK_IS_TEXT_VIEW(textView))
            return "(no text view)";
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(textView));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        std::string result = text ? text : "";
        // The buffer hands out a newly allocated copy, which the caller has to free; g_free
        // accepts null.
        g_free(text);
        return result;
    }

    testing_support::Sandbox mSandbox;
};
} // namespace

TEST_F(GtkUpdateAndPreferences, TheUpdateWindowWalksAFolderFromItsStartButton)
{
    testing_support::HttpTestServer server;
    const fs::path folder = mSandbox.Root() / "saved";
    fs::create_directories(folder);
    std::ofstream(folder / "page.html") << "old";
    const std::string url = server.URL("/respond?status=200&body=fresh");
    // The page's address goes into its Finder comment before the walk. "old" in the file and
    // "fresh" from the server differ, so the last check can tell a real download from an untouched
    // file.
    ASSERT_EQ(SetFinderComment(FSRef{(folder / "page.html").string()}, url.c_str()), noErr);

    std::unique_ptr<CUpdateIteratorWindow> window(CreateWindowOrThrow<CUpdateIteratorWindow>(
        CUpdateIteratorWindow::kResourceID, nullptr, "GtkUpdateAndPreferencesTest"));
    ASSERT_TRUE(ShowLaidOut(window.get()));
    auto* start = window->FindPaneByIDAs<LPushButton>(CUpdateIteratorWindow::kStartButtonID);
    EXPECT_FALSE(gtk_widget_get_sensitive(Widget(start)));
    window->SetFolder(folder.string());
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_sensitive(Widget(start)); }));
    gtk_button_clicked(GTK_BUTTON(Widget(start)));
    auto* log = window->FindPaneByIDAs<LTextEditView>(CUpdateIteratorWindow::kLogID);
    // The file is read only after the log says "Done.", because the walk goes on after the click
    // returns.
    ASSERT_TRUE(RunUntil([&] { return TextOf(log).find("Done.") != std::string::npos; }));
    EXPECT_NE(TextOf(log).find("saving..."), std::string::npos) << TextOf(log);
    EXPECT_EQ(testing_support::FileText(folder / "page.html"), "fresh");
}

TEST_F(GtkUpdateAndPreferences, ThePreferencesAreEditedThroughTheirWidgets)
{
    CPreferencesWindow* window = OpenPreferencesWindow();
    ASSERT_TRUE(ShowLaidOut(window));
    auto* tabs = window->FindPaneByIDAs<LTabsControl>(CPreferencesWindow::kTabControlID);
    GtkWidget* notebook = Widget(tabs);
    ASSERT_TRUE(notebook && GTK_IS_NOTEBOOK(notebook));
    // Notebook pages count from 0 and the window's tabs from 1, so page 6 is tab 7.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 6);
    ASSERT_TRUE(RunUntil([&] { return window->GetCurrentTab() == 7; }));
    LPane* server = window->FindPaneByID(1017);
    // The field's widget is used only once its tab is really on screen.
    ASSERT_TRUE(RunUntil([&] { return Mapped(server); }));
    gtk_entry_set_text(GTK_ENTRY(Widget(server)), "mail.example.org");

    gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 0);
    LPane* redirect = window->FindPaneByID(1029);
    ASSERT_TRUE(RunUntil([&] { return Mapped(redirect); }));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget(redirect)), TRUE);
    // The switch has to reach the stored settings while the window is still open.
    ASSERT_TRUE(RunUntil([&] { return GetSwitchPreference("AutoRedirect", ESwitchRule::TrueRule); }));

    // The server name and the last pane are read back after the window is gone, so they may be
    // stored as late as its destruction. Page 0 was shown last, hence the expected "1".
    delete window;
    std::unique_ptr<char[]> stored(GetPreference("Mail Server"));
    ASSERT_TRUE(stored);
    EXPECT_STREQ(stored.get(), "mail.example.org");
    std::unique_ptr<char[]> tab(GetPreference("Last Preference Pane"));
    ASSERT_TRUE(tab);
    EXPECT_STREQ(tab.get(), "1");
}
