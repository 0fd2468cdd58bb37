// The configuration windows on GTK (cmake/RunUnderXvfb.sh), driven through
// their widgets: a configuration edited on two tabs, saved with the close
// question's button on screen and opened again showing what was saved; the
// hosts sheet as a modal dialog of its editor alone; the configurations
// window's commands with their name dialogs answered on screen; a realm row
// dragged with the real mouse (moved, and copied with Alt held); a filter list
// typed and saved; the Form panel's Load and Parse and Test against the test
// server, the answer's file named in GTK's own save dialog. A GTK warning or
// critical fails the test that logged it (the shared GTK fixture).

#include "AppCommands.h"
#include "CConfigurationTable.h"
#include "CConfigurationsWindow.h"
#include "CEditConfigurationWindow.h"
#include "CFilterListsPanel.h"
#include "CGeneralPanel.h"
#include "CGtkPeerHost.h"
#include "CHostsTable.h"
#include "CHostsWindow.h"
#include "CInputItemsPanel.h"
#include "CInputItemsTable.h"
#include "CMiscPanel.h"
#include "CQuillfinApp.h"
#include "CRealmList.h"
#include "CRealmsPanel.h"
#include "CRealmsTable.h"
#include "ConfigurationFiles.h"
#include "ConfigurationWindows.h"
#include "GtkToolkit.h"
#include "LPanePeer.h"
#include "LTabsControl.h"
#include "LWindow.h"
#include "StandardAlert.h"

#include "GtkTestFixture.h"
#include "HttpTestServer.h"
#include "TestSupport.h"
#include "XInput.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{
using G = CGeneralPanel;
using testing_support::XInput;

class TestApp : public CQuillfinApp
{
public:
    using CQuillfinApp::StartUp;
};

using testing_support::ButtonLabelled;
using testing_support::ShownWindowTitled;
using testing_support::WidgetsOfType;

// What a screen reader reads of a drawn table: its rows' first cells.
std::vector<std::string> AccessibleRows(LPane* inTable)
{
    std::vector<std::string> rows;
    LPanePeer* peer = inTable ? inTable->GetPeer() : nullptr;
    AtkObject* table = peer ? gtk_widget_get_accessible(peer->GetAccessibleWidget()) : nullptr;
    if (!table || !ATK_IS_TABLE(table))
        return rows;
    for (gint row = 0; row < atk_table_get_n_rows(ATK_TABLE(table)); ++row)
        if (AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, 0))
        {
            rows.emplace_back(atk_object_get_name(cell) ? atk_object_get_name(cell) : "");
            g_object_unref(cell);
        }
    return rows;
}

// What the user does in a dialog GTK shows: once the window of that title is on
// screen, from inside the dialog's own loop, the steps run on its widgets.
void WhenShown(const std::string& inTitle, std::function<void(GtkWidget* inDialog)> inSteps)
{
    struct SAnswer
    {
        std::string title;
        std::function<void(GtkWidget*)> steps;
    };
    g_timeout_add(
        20,
        [](gpointer inAnswer) -> gboolean
        {
            auto* answer = static_cast<SAnswer*>(inAnswer);
            GtkWidget* dialog = ShownWindowTitled(answer->title);
            if (!dialog)
                return G_SOURCE_CONTINUE;
            answer->steps(dialog);
            delete answer;
            return G_SOURCE_REMOVE;
        },
        new SAnswer{inTitle, std::move(inSteps)});
}

void ClickOnScreen(GtkWidget* inWindow, const std::string& inButton)
{
    GtkWidget* button = ButtonLabelled(inWindow, inButton);
    ASSERT_NE(button, nullptr) << inButton;
    EXPECT_TRUE(gtk_widget_get_mapped(button) && gtk_widget_is_sensitive(button)) << inButton;
    gtk_button_clicked(GTK_BUTTON(button));
}

// Types the name into the dialog's field and clicks its OK button.
void NameOnScreen(const std::string& inTitle, const std::string& inName, const std::string& inOK)
{
    WhenShown(inTitle,
              [inName, inOK](GtkWidget* inDialog)
              {
                  const std::vector<GtkWidget*> entries = WidgetsOfType(inDialog, GTK_TYPE_ENTRY);
                  ASSERT_EQ(entries.size(), 1u);
                  gtk_entry_set_text(GTK_ENTRY(entries[0]), inName.c_str());
                  ClickOnScreen(inDialog, inOK);
              });
}

// GTK's file chooser, once it is up: the folder set, then its own button
// pressed (from a source of the loop, as the chooser runs a loop of its own).
void SaveIntoOnScreen(const std::string& inFolder)
{
    auto* folder = new std::string(inFolder);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer inFolder) -> gboolean
        {
            const std::string& wanted = *static_cast<std::string*>(inFolder);
            GtkWidget* dialog = nullptr;
            GList* windows = gtk_window_list_toplevels();
            for (GList* window = windows; window && !dialog; window = window->next)
                if (GTK_IS_FILE_CHOOSER_DIALOG(window->data) &&
                    gtk_widget_get_mapped(GTK_WIDGET(window->data)))
                    dialog = GTK_WIDGET(window->data);
            g_list_free(windows);
            if (!dialog)
                return G_SOURCE_CONTINUE;
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            gchar* now = gtk_file_chooser_get_current_folder(chooser);
            const bool there = now && wanted == now;
            g_free(now);
            if (!there)
            {
                gtk_file_chooser_set_current_folder(chooser, wanted.c_str());
                return G_SOURCE_CONTINUE;
            }
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
            return G_SOURCE_REMOVE;
        },
        folder, [](gpointer inFolder) { delete static_cast<std::string*>(inFolder); });
}

// An item of a popup chosen on its combo box (0 the first), as a user does.
void ChooseOnScreen(LPane* inPopup, gint inIndex)
{
    const std::vector<GtkWidget*> combos = WidgetsOfType(
        inPopup && inPopup->GetPeer() ? inPopup->GetPeer()->GetWidget() : nullptr, GTK_TYPE_COMBO_BOX);
    ASSERT_EQ(combos.size(), 1u);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combos[0]), inIndex);
}

// xdotool's "mousemove" to a point of a pane (its own coordinates), on the screen:
// through the pane's own widget, wherever the toolkit placed it.
std::vector<std::string> MoveTo(LPane* inPane, Point inLocal)
{
    Rect frame{};
    inPane->CalcLocalFrameRect(frame);
    GtkWidget* widget = inPane->GetPeer()->GetWidget();
    gint x = 0;
    gint y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    if (!gtk_widget_get_has_window(widget))
    {
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        x += allocation.x;
        y += allocation.y;
    }
    x += inLocal.h - frame.left;
    y += inLocal.v - frame.top;
    return {"mousemove", "--sync", std::to_string(x), std::to_string(y)};
}

// A point in the first cell of a table's row, inDown pixels below the row's middle.
Point InRow(LTable* inTable, TableIndexT inRow, SInt16 inDown = 0)
{
    Rect cell{};
    inTable->GetLocalCellRect(STableCell(inRow, 1), cell);
    return Point{SInt16((cell.top + cell.bottom) / 2 + inDown), SInt16(cell.left + 40)};
}

class EditorOnGtk : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        // The program's own application, started as the program starts it.
        mApp.reset();
        auto app = std::make_unique<TestApp>();
        app->SetSleepTime(1);
        app->StartUp();
        mApp = std::move(app);
        // What the start-up opened is not part of these tests.
        for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
            delete window;
    }

    void TearDown() override
    {
        // A sheet goes with the window it belongs to.
        for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
            if (!window->GetSheetParent())
                delete window;
        GtkFixture::TearDown();
    }

    bool Shown(LPane* inPane)
    {
        return RunUntil([inPane] { return Mapped(inPane); });
    }
    // The tab chosen on the notebook, as a user does; true once its panel is in.
    bool ChooseTab(CEditConfigurationWindow* inEditor, SInt32 inTab)
    {
        LPane* tabs = inEditor->FindPaneByID(CEditConfigurationWindow::kTabsID);
        if (!RunUntil([&] { return Mapped(tabs) && GTK_IS_NOTEBOOK(Widget(tabs)); }))
            return false;
        gtk_notebook_set_current_page(GTK_NOTEBOOK(Widget(tabs)), inTab - 1);
        return RunUntil([&] { return inEditor->GetInstalledPanelID() == ResIDT(2100 + inTab); });
    }
    // The editor's close box pressed.
    static void PressCloseBox(LWindow* inWindow)
    {
        GdkEvent* close = gdk_event_new(GDK_DELETE);
        close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(Widget(inWindow))));
        gtk_main_do_event(close);
        gdk_event_free(close);
    }
    static std::string EntryText(LPane* inField)
    {
        GtkWidget* entry = Widget(inField);
        return entry && GTK_IS_ENTRY(entry) ? gtk_entry_get_text(GTK_ENTRY(entry)) : "(no entry)";
    }
    static bool CheckedOnScreen(LPane* inBox)
    {
        return Widget(inBox) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(inBox)));
    }
    static bool SensitiveOnScreen(LPane* inPane)
    {
        return Widget(inPane) && gtk_widget_is_sensitive(Widget(inPane));
    }

    // Clicks the button once GTK shows it enabled.
    void ClickWhenReady(GtkWidget* inWindow, const std::string& inButton)
    {
        ASSERT_TRUE(RunUntil(
            [&]
            {
                GtkWidget* button = ButtonLabelled(inWindow, inButton);
                return button && gtk_widget_get_mapped(button) && gtk_widget_is_sensitive(button);
            }))
            << inButton;
        ClickOnScreen(inWindow, inButton);
    }

    testing_support::Sandbox mSandbox; // a home of each test's own, made before the application
};

TEST_F(EditorOnGtk, AConfigurationEditedOnTwoTabsIsSavedAndShownAgain)
{
    CEditConfigurationWindow* editor = ShowEditConfigurationWindow(nullptr, "Widgets", mApp.get());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Shown(editor->FindPaneByID(G::kDirectoryDepth)));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Widget(editor))), "Widgets");
    // The notebook tells its control where each tab is, for the tabs' help tags.
    auto* tabs = editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID);
    ASSERT_TRUE(RunUntil([&] { return tabs->GetTabFrames().size() == 7; }));
    for (SInt32 tab = 1; tab <= 7; ++tab)
    {
        const Rect frame = tabs->GetTabFrames()[std::size_t(tab - 1)];
        EXPECT_EQ(tabs->FindTabAt(
                      Point{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)}),
                  tab);
    }

    // Typed into the entry, and a step of the link depth's up arrow.
    gtk_entry_set_text(GTK_ENTRY(Widget(editor->FindPaneByID(G::kDirectoryDepth))), "7");
    const std::vector<GtkWidget*> arrows = WidgetsOfType(Widget(editor->FindPaneByID(102)), GTK_TYPE_BUTTON);
    ASSERT_EQ(arrows.size(), 2u);
    gtk_button_clicked(GTK_BUTTON(arrows[0]));
    ASSERT_TRUE(RunUntil([&] { return EntryText(editor->FindPaneByID(G::kLinkDepth)) == "100"; }));
    // A box, and the boxes that follow another one going grey.
    gtk_button_clicked(GTK_BUTTON(Widget(editor->FindPaneByID(G::kRemoveJavaScript))));
    gtk_button_clicked(GTK_BUTTON(Widget(editor->FindPaneByID(G::kRemapURLs))));
    ASSERT_TRUE(RunUntil([&] { return !SensitiveOnScreen(editor->FindPaneByID(G::kExtensionFromMIME)); }));
    EXPECT_FALSE(SensitiveOnScreen(editor->FindPaneByID(G::kAlwaysUseExtension)));
    EXPECT_FALSE(CheckedOnScreen(editor->FindPaneByID(G::kAlwaysUseExtension)));

    // The Logging tab, chosen on the notebook.
    gtk_notebook_set_current_page(
        GTK_NOTEBOOK(Widget(editor->FindPaneByID(CEditConfigurationWindow::kTabsID))), 5);
    ASSERT_TRUE(RunUntil([&] { return editor->GetInstalledPanelID() == 2106; }));
    LPane* agent = editor->FindPaneByID(CMiscPanel::kUserAgent);
    ASSERT_TRUE(Shown(agent));
    gtk_entry_set_text(GTK_ENTRY(Widget(agent)), "Agent/2");

    // The close box asks; Save on screen.
    WhenShown("Save Changes?",
              [](GtkWidget* inDialog)
              {
                  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(inDialog)));
                  ClickOnScreen(inDialog, "Save");
              });
    GdkEvent* close = gdk_event_new(GDK_DELETE);
    close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(Widget(editor))));
    gtk_main_do_event(close);
    gdk_event_free(close);
    ASSERT_TRUE(RunUntil([] { return LWindow::GetWindowList().empty(); }));

    const CConfiguration saved = []
    {
        CConfiguration configuration;
        LoadNamedConfiguration(configuration, "Widgets");
        return configuration;
    }();
    EXPECT_EQ(saved.directoryDepth, 7);
    EXPECT_EQ(saved.linkDepth, 100);
    EXPECT_TRUE(saved.removeJavaScript);
    EXPECT_FALSE(saved.remapURLs);
    EXPECT_STREQ(saved.misc.userAgent.c_str(), "Agent/2");

    // Opened again: on the tab shown last, with what was saved.
    editor = ShowEditConfigurationWindow(nullptr, "Widgets", mApp.get());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Shown(editor->FindPaneByID(CMiscPanel::kUserAgent)));
    EXPECT_EQ(EntryText(editor->FindPaneByID(CMiscPanel::kUserAgent)), "Agent/2");
    gtk_notebook_set_current_page(
        GTK_NOTEBOOK(Widget(editor->FindPaneByID(CEditConfigurationWindow::kTabsID))), 0);
    ASSERT_TRUE(Shown(editor->FindPaneByID(G::kDirectoryDepth)));
    EXPECT_EQ(EntryText(editor->FindPaneByID(G::kDirectoryDepth)), "7");
    EXPECT_EQ(EntryText(editor->FindPaneByID(G::kLinkDepth)), "100");
    EXPECT_TRUE(CheckedOnScreen(editor->FindPaneByID(G::kRemoveJavaScript)));
    EXPECT_FALSE(CheckedOnScreen(editor->FindPaneByID(G::kRemapURLs)));

    // The picture of the window, to look at, once GTK has laid out the last changes.
    const char* root = std::getenv("QUILLFIN_TEST_ROOT");
    const std::string picture = std::string(root && *root ? root : "/tmp") + "/editor-general.png";
    ASSERT_EQ(Capture(editor, picture), noErr);
    // The panel is drawn, not covered by the tab control's page: the picture
    // shows the field's border within its place.
    GtkWidget* field = Widget(editor->FindPaneByID(G::kDirectoryDepth));
    gint x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(field, Widget(editor), 0, 0, &x, &y));
    GdkPixbuf* shot = gdk_pixbuf_new_from_file(picture.c_str(), nullptr);
    ASSERT_NE(shot, nullptr);
    GdkPixbuf* place = gdk_pixbuf_new_subpixbuf(shot, x, y, gtk_widget_get_allocated_width(field),
                                                gtk_widget_get_allocated_height(field));
    const guchar* pixels = gdk_pixbuf_read_pixels(place);
    const int stride = gdk_pixbuf_get_rowstride(place), channels = gdk_pixbuf_get_n_channels(place);
    int differing = 0;
    for (int row = 0; row < gdk_pixbuf_get_height(place); ++row)
        for (int column = 0; column < gdk_pixbuf_get_width(place); ++column)
            if (std::memcmp(pixels + row * stride + column * channels, pixels, 3) != 0)
                ++differing;
    EXPECT_GT(differing, 20) << "the field is not drawn in " << picture;
    g_object_unref(place);
    g_object_unref(shot);
}

TEST_F(EditorOnGtk, TheHostsSheetIsModalForItsEditorAlone)
{
    CEditConfigurationWindow* editor = ShowEditConfigurationWindow(nullptr, "Sheet", mApp.get());
    ASSERT_NE(editor, nullptr);
    LPane* hosts = editor->FindPaneByID(G::kHosts);
    ASSERT_TRUE(Shown(hosts));
    EXPECT_FALSE(SensitiveOnScreen(hosts));
    gtk_button_clicked(GTK_BUTTON(Widget(editor->FindPaneByID(G::kGrabOffsite))));
    ASSERT_TRUE(RunUntil([&] { return SensitiveOnScreen(hosts); }));
    gtk_button_clicked(GTK_BUTTON(Widget(hosts)));
    CHostsWindow* sheet = editor->GetHostsSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Shown(sheet));

    GtkWindow* sheetWindow = GTK_WINDOW(Widget(sheet));
    EXPECT_EQ(gtk_window_get_transient_for(sheetWindow), GTK_WINDOW(Widget(editor)));
    EXPECT_TRUE(gtk_window_get_modal(sheetWindow));
    // Modal within the editor's own window group, not over every window.
    EXPECT_EQ(gtk_window_get_group(sheetWindow), gtk_window_get_group(GTK_WINDOW(Widget(editor))));
    EXPECT_NE(gtk_window_get_group(sheetWindow), gtk_window_get_group(nullptr));

    ClickWhenReady(Widget(sheet), "Add");
    ClickWhenReady(Widget(sheet), "Add");
    ASSERT_TRUE(RunUntil([&] { return AccessibleRows(sheet->GetTable()).size() == 2; }));
    EXPECT_EQ(AccessibleRows(sheet->GetTable()), (std::vector<std::string>{"????", "????"}));
    EXPECT_FALSE(gtk_widget_is_sensitive(ButtonLabelled(Widget(sheet), "Delete")));
    sheet->GetTable()->SelectRow(2);
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_is_sensitive(ButtonLabelled(Widget(sheet), "Delete")); }));
    ClickWhenReady(Widget(sheet), "Delete");
    ASSERT_TRUE(RunUntil([&] { return AccessibleRows(sheet->GetTable()).size() == 1; }));

    // The editor's close box does nothing while its sheet is up.
    editor->AttemptClose();
    EXPECT_TRUE(gtk_widget_get_mapped(Widget(editor)));
    ClickWhenReady(Widget(sheet), "Done");
    ASSERT_TRUE(RunUntil(
        [&] {
            return editor->GetHostsSheet() == nullptr &&
                   ShownWindowTitled("Allowed Offsite Hosts") == nullptr;
        }));
    EXPECT_EQ(editor->GetEdited().offsiteHostCount, 1);
}

TEST_F(EditorOnGtk, TheConfigurationsWindowsCommandsAreAnsweredOnScreen)
{
    mApp->ProcessCommand(cmd_Configurations);
    auto* window = dynamic_cast<CConfigurationsWindow*>(LWindow::GetActiveWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Shown(window->GetTable()));
    GtkWidget* shown = Widget(window);

    NameOnScreen("New Configuration", "First", "Create");
    ClickWhenReady(shown, "New...");
    NameOnScreen("Duplicate Configuration", "Second", "Duplicate");
    ClickWhenReady(shown, "Duplicate...");
    ASSERT_TRUE(RunUntil([&] { return AccessibleRows(window->GetTable()).size() == 2; }, 3s))
        << testing::PrintToString(AccessibleRows(window->GetTable())) << " "
        << window->GetTable()->CountAccessibleRows();
    EXPECT_EQ(AccessibleRows(window->GetTable()), (std::vector<std::string>{"First", "Second"}));

    NameOnScreen("Rename Configuration", "Third", "Rename");
    ClickWhenReady(shown, "Rename...");
    ASSERT_TRUE(RunUntil(
        [&] {
            return AccessibleRows(window->GetTable()) == std::vector<std::string>{"First", "Third"};
        }));
    EXPECT_TRUE(ConfigurationFileExists("Third"));
    EXPECT_FALSE(ConfigurationFileExists("Second"));

    ClickWhenReady(shown, "Delete");
    ASSERT_TRUE(
        RunUntil([&] { return AccessibleRows(window->GetTable()) == std::vector<std::string>{"First"}; }));
    EXPECT_FALSE(ConfigurationFileExists("Third"));
    // Nothing selected now: the buttons that act on a selection are grey.
    ASSERT_TRUE(RunUntil([&] { return !gtk_widget_is_sensitive(ButtonLabelled(shown, "Edit...")); }));

    // Edit opens the editor and the window goes.
    window->GetTable()->SelectCell(STableCell{1, 1});
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_is_sensitive(ButtonLabelled(shown, "Edit...")); }));
    ClickWhenReady(shown, "Edit...");
    ASSERT_TRUE(RunUntil(
        []
        { return ShownWindowTitled("First") != nullptr && ShownWindowTitled("Configurations") == nullptr; }));
}

TEST_F(EditorOnGtk, ARealmRowDraggedWithTheMouseMovesAndWithAltHeldCopies)
{
    CEditConfigurationWindow* editor = ShowEditConfigurationWindow(nullptr, "Drags", mApp.get());
    ASSERT_NE(editor, nullptr);
    for (const char* realm : {"a", "b", "c"})
        editor->GetEdited().siteLogin.realmList.Append(
            CRealm{realm, (std::string(realm) + "-user").c_str(), (std::string(realm) + "-secret").c_str()});
    ASSERT_TRUE(ChooseTab(editor, 2));
    CRealmsTable* table = static_cast<CRealmsPanel*>(editor->GetInstalledPanel())->GetTable();
    ASSERT_TRUE(Shown(table));
    ASSERT_TRUE(RunUntil([&] { return AccessibleRows(table) == std::vector<std::string>{"a", "b", "c"}; }));
    ASSERT_TRUE(RunUntil([&] { return AllocatedWidth(table) > 100; }));
    ASSERT_TRUE(WaitUntilLaidOut(editor));
    bool dragBegan = false;
    const gulong began = g_signal_connect_swapped(
        Widget(editor), "drag-begin", G_CALLBACK(+[](bool* inBegan) { *inBegan = true; }), &dragBegan);
    Rect row3{};
    table->GetLocalCellRect(STableCell(3, 1), row3);
    const SInt16 belowRow3 = SInt16((row3.bottom - row3.top) / 2 - 3); // the boundary after row 3
    // While a step waits, the pointer stirs a pixel as a hand does: the drag
    // hears of the pointer only when it moves.
    const std::vector<std::vector<std::string>> nudgeInRow2{MoveTo(table, InRow(table, 2, 5)),
                                                            MoveTo(table, InRow(table, 2, 6))};
    const std::vector<std::vector<std::string>> nudgeBelowRow3{
        MoveTo(table, InRow(table, 3, belowRow3)), MoveTo(table, InRow(table, 3, SInt16(belowRow3 + 1)))};

    // Row 2 dragged below row 3: moved there.
    {
        XInput input({
            {MoveTo(table, InRow(table, 2)), nullptr},
            {{"mousedown", "1"}, nullptr},
            {MoveTo(table, InRow(table, 2, 6)), [&] { return table->GetSelectedRow() == 2; }},
            {MoveTo(table, InRow(table, 2)), nullptr},
            {MoveTo(table, InRow(table, 3, belowRow3)), [&] { return dragBegan; }, nudgeInRow2},
            {MoveTo(table, InRow(table, 3, SInt16(belowRow3 + 1))), nullptr},
            {{"mouseup", "1"}, [&] { return table->GetDropRow() == 3; }, nudgeBelowRow3},
        });
        ASSERT_TRUE(RunUntil([&] { return input.Done(); }, 60s) && !input.Failed())
            << input.Failure() << "; drag began " << dragBegan << ", row " << table->GetSelectedRow()
            << ", drop row " << table->GetDropRow();
    }
    ASSERT_TRUE(RunUntil(
        [&] {
            return AccessibleRows(table) == std::vector<std::string>{"a", "c", "b"};
        }))
        << testing::PrintToString(AccessibleRows(table));
    EXPECT_EQ(table->GetRow(3), (CRealmsTable::Row{"b", "b-user", "b-secret"}));

    // Row 1 dragged below row 3 with Alt held: a copy, its password with it.
    dragBegan = false;
    {
        XInput input({
            {{"keydown", "alt"}, nullptr},
            {MoveTo(table, InRow(table, 1)), nullptr},
            {{"mousedown", "1"}, nullptr},
            {MoveTo(table, InRow(table, 1, 6)), [&] { return table->GetSelectedRow() == 1; }},
            {MoveTo(table, InRow(table, 2)), nullptr},
            {MoveTo(table, InRow(table, 3, belowRow3)), [&] { return dragBegan; }, nudgeInRow2},
            {MoveTo(table, InRow(table, 3, SInt16(belowRow3 + 1))), nullptr},
            {{"mouseup", "1"}, [&] { return table->GetDropRow() == 3; }, nudgeBelowRow3},
            {{"keyup", "alt"}, nullptr},
        });
        ASSERT_TRUE(RunUntil([&] { return input.Done(); }, 60s) && !input.Failed())
            << input.Failure() << "; drag began " << dragBegan << ", row " << table->GetSelectedRow()
            << ", drop row " << table->GetDropRow();
    }
    g_signal_handler_disconnect(Widget(editor), began);
    ASSERT_TRUE(RunUntil(
        [&] {
            return AccessibleRows(table) == std::vector<std::string>{"a", "c", "b", "a"};
        }))
        << testing::PrintToString(AccessibleRows(table));
    EXPECT_EQ(table->GetRow(4), (CRealmsTable::Row{"a", "a-user", "a-secret"}));
    EXPECT_EQ(table->GetSelectedRow(), 4u);
    EXPECT_EQ(table->GetDropRow(), -1);
    const char* root = std::getenv("QUILLFIN_TEST_ROOT");
    EXPECT_EQ(Capture(editor, std::string(root && *root ? root : "/tmp") + "/editor-realm-drags.png"), noErr);
}

TEST_F(EditorOnGtk, AFilterListTypedIntoItsFieldIsSaved)
{
    CEditConfigurationWindow* editor = ShowEditConfigurationWindow(nullptr, "Lists", mApp.get());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ChooseTab(editor, 3)); // Negative filters, the grab set
    LPane* names = editor->FindPaneByID(1);
    ASSERT_TRUE(Shown(names));
    gtk_entry_set_text(GTK_ENTRY(Widget(names)), "draft private");
    // The crawl set chosen on the popup: what was typed is kept for the grab set.
    LPane* sets = editor->FindPaneByID(CFilterListsPanel::kSetPopup);
    ChooseOnScreen(sets, 1);
    ASSERT_TRUE(RunUntil([&] { return sets->GetValue() == 2; }));
    ASSERT_TRUE(RunUntil([&] { return EntryText(names).empty(); })) << EntryText(names);
    gtk_entry_set_text(GTK_ENTRY(Widget(editor->FindPaneByID(4))), ".tmp");

    WhenShown("Save Changes?", [](GtkWidget* inDialog) { ClickOnScreen(inDialog, "Save"); });
    PressCloseBox(editor);
    ASSERT_TRUE(RunUntil([] { return LWindow::GetWindowList().empty(); }));
    CConfiguration saved;
    ASSERT_EQ(LoadNamedConfiguration(saved, "Lists"), noErr);
    std::vector<std::string> grab;
    for (const CFixedString256& word : saved.grabFilters.filenameDoesNotContain)
        grab.emplace_back(word.c_str());
    EXPECT_EQ(grab, (std::vector<std::string>{"draft", "private"}));
    std::vector<std::string> crawl;
    for (const CFixedString256& word : saved.crawlFilters.suffixIsNot)
        crawl.emplace_back(word.c_str());
    EXPECT_EQ(crawl, (std::vector<std::string>{".tmp"}));
}

TEST_F(EditorOnGtk, TheFormPanelLoadsAndParsesAPageAndTestsTheFormOnScreen)
{
    const fs::path site = mSandbox.Root() / "site";
    fs::create_directories(site);
    std::ofstream(site / "two.html") << "<form action=\"/first\"><input name=\"skip\"></form>"
                                        "<form action=\"/echo\"><input name=\"q\" value=\"a b\">"
                                        "<input name=\"lang\" value=\"en\"></form>";
    testing_support::HttpTestServer server(site);
    testing_support::XdgOpenStandIn opener(mSandbox.Root());
    const fs::path folder = mSandbox.Root() / "answers";
    fs::create_directories(folder);

    CEditConfigurationWindow* editor = ShowEditConfigurationWindow(nullptr, "Form", mApp.get());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ChooseTab(editor, 7));
    using P = CInputItemsPanel;
    LPane* formURL = editor->FindPaneByID(P::kFormURL);
    LPane* warning = editor->FindPaneByID(P::kWarning);
    ASSERT_TRUE(Shown(formURL));
    EXPECT_FALSE(Mapped(warning));
    CInputItemsTable* table = static_cast<P*>(editor->GetInstalledPanel())->GetTable();

    gtk_entry_set_text(GTK_ENTRY(Widget(formURL)), server.URL("/two.html").c_str());
    ClickWhenReady(Widget(editor), "Load and Parse");
    ASSERT_TRUE(RunUntil(
        [&] {
            return AccessibleRows(table) == std::vector<std::string>{"q", "lang"};
        }))
        << testing::PrintToString(AccessibleRows(table));
    EXPECT_TRUE(
        RunUntil([&] { return EntryText(editor->FindPaneByID(P::kActionURL)) == server.URL("/echo"); }))
        << EntryText(editor->FindPaneByID(P::kActionURL));
    ASSERT_TRUE(RunUntil([&] { return Mapped(warning); }));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Widget(warning))),
                 "The page holds several forms: these are the items of the last one.");
    const char* root = std::getenv("QUILLFIN_TEST_ROOT");
    EXPECT_EQ(Capture(editor, std::string(root && *root ? root : "/tmp") + "/editor-form.png"), noErr);

    // Test by GET: the answer named in GTK's save dialog, then opened.
    ChooseOnScreen(editor->FindPaneByID(P::kMethod), 1);
    ASSERT_TRUE(RunUntil([&] { return editor->FindPaneByID(P::kMethod)->GetValue() == P::kGETItem; }));
    server.ResetStats();
    SaveIntoOnScreen(folder.string());
    ClickWhenReady(Widget(editor), "Test...");
    const fs::path saved = folder / "Test Submission.html";
    EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", saved.string()}));
    std::ifstream in(saved, std::ios::binary);
    std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(answer.rfind("GET /echo?q=a+b&lang=en HTTP/1.1\r\n", 0), 0u) << answer;
    EXPECT_NE(server.RequestLog().find("GET /echo?q=a+b&lang=en\n"), std::string::npos)
        << server.RequestLog();
    delete editor;
}
} // namespace
