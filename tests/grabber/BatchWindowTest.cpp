// The batch window on GTK (cmake/RunUnderXvfb.sh): a list imported from a
// pattern and a dropped text, sorted, a run against the test server with the
// progress in the rows, the filter and login sheets, and the list kept from one
// window to the next. What GTK shows (labels, the list's accessible cells) is
// checked, not only the models.

#include "CBatchDownloadWindow.h"
#include "CBatchListView.h"
#include "CGtkWindowPeer.h"
#include "CHeadingTable.h"
#include "DragManager.h"
#include "LDragAndDrop.h"
#include "LEditText.h"
#include "LInPlaceEditField.h"
#include "LPushButton.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "URegistrar.h"
#include "WindowResources.h"

#include "GtkTestFixture.h"
#include "HttpTestServer.h"
#include "ProgramWindowsOnGtk.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atk/atk.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// Reads the text GTK shows on a label or a button. Any other widget, a null one, or a button
// without a label gives an empty string, so a missing pane shows up as a failed comparison.
std::string LabelText(GtkWidget* inWidget)
{
    if (inWidget && GTK_IS_LABEL(inWidget))
        return gtk_label_get_text(GTK_LABEL(inWidget));
    if (inWidget && GTK_IS_BUTTON(inWidget) && gtk_button_get_label(GTK_BUTTON(inWidget)))
        return gtk_button_get_label(GTK_BUTTON(inWidget));
    return {};
}

class BatchWindow : public testing_support::ProgramWindowsOnGtk
{
protected:
    void SetUp() override
    {
        // The base class goes first, since opening a window needs the application object it holds.
        ProgramWindowsOnGtk::SetUp();
        mSite = mSandbox.Root() / "site";
        mFolder = mSandbox.Root() / "downloads";
        fs::create_directories(mSite);
        fs::create_directories(mFolder);
        for (int i = 1; i <= 3; ++i)
            std::ofstream(mSite / ("f" + std::to_string(i) + ".txt")) << "file " << i;
        mServer = std::make_unique<testing_support::HttpTestServer>(mSite);
    }
    void TearDown() override
    {
        // The scripts capture local variables of the tests by reference, so none may stay
        // installed once its test has returned.
        SetModalScript(nullptr);
        if (CBatchDownloadWindow* window = CBatchDownloadWindow::Get())
        {
            CBatchDownloadWindow::CloseForQuit();
            (void)window;
        }
        GtkFixture::TearDown();
    }
    CBatchDownloadWindow* OpenWindow()
    {
        // This returns a pointer, so it can use EXPECT but not ASSERT, which needs a void
        // function. The wait gives the panes their places before a test asks for cell positions,
        // and the folder is set so that runs write into the sandbox.
        CBatchDownloadWindow* window = CBatchDownloadWindow::Open(mApp.get());
        EXPECT_TRUE(WaitUntilLaidOut(window));
        window->SetFolder(mFolder.string(), false);
        return window;
    }
    // The texts of the list's cells as assistive technology reads them (ATK).
    static std::vector<std::string> AtkColumn(CBatchListView* inList, int inColumn)
    {
        // Columns count from 0 here, while the list itself counts them from 1: the URL is column 1
        // in these calls and column 2 in a table cell or a sort. The result has one text per row
        // in the order shown, or none when the list has no accessible table.
        std::vector<std::string> texts;
        AtkObject* table =
            inList->GetPeer() ? gtk_widget_get_accessible(inList->GetPeer()->GetAccessibleWidget()) : nullptr;
        if (!table || !ATK_IS_TABLE(table))
            return texts;
        const int rows = atk_table_get_n_rows(ATK_TABLE(table));
        for (int row = 0; row < rows; ++row)
        {
            AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, inColumn);
            // A cell without a name gives an empty string, which keeps the vector's index equal to
            // the row. atk_table_ref_at returns a reference that the caller has to release; the
            // table's accessible object belongs to its widget and is not released.
            texts.emplace_back(cell && atk_object_get_name(cell) ? atk_object_get_name(cell) : "");
            if (cell)
                g_object_unref(cell);
        }
        return texts;
    }
    // Drops text on the list as a drag from another program would. The point lies 30 down and 40
    // right of the list's top left corner, and is turned from port to global coordinates because
    // DropAt takes a place on the screen. The result is checked with EXPECT so that the drag is
    // disposed of even when the drop fails.
    static void Drop(CBatchDownloadWindow* inWindow, const std::string& inText)
    {
        DragReference drag = nullptr;
        NewDrag(&drag);
        AddDragItemFlavor(drag, 1, kDragFlavorTypeText, inText.data(), SInt64(inText.size()), 0);
        Rect frame;
        inWindow->GetListView()->CalcPortFrameRect(frame);
        Point point{SInt16(frame.top + 30), SInt16(frame.left + 40)};
        inWindow->GetListView()->PortToGlobalPoint(point);
        EXPECT_EQ(LDragAndDrop::DropAt(drag, inWindow, point), noErr);
        DisposeDrag(drag);
    }

    // Keys pressed on the window, to the widget that has the focus.
    static void Press(LWindow* inWindow, guint inKey)
    {
        // GDK sends the key through the display server and moves the pointer to the given point.
        // The effect comes with a later event, so callers wait for it with RunUntil. Press and
        // release go together, or the key would stay down for the next step.
        GdkWindow* window = gtk_widget_get_window(Widget(inWindow));
        ASSERT_TRUE(gdk_test_simulate_key(window, 10, 10, inKey, GdkModifierType(0), GDK_KEY_PRESS));
        ASSERT_TRUE(gdk_test_simulate_key(window, 10, 10, inKey, GdkModifierType(0), GDK_KEY_RELEASE));
    }
    // The secondary button pressed through the X server over the entry's URL cell
    // (released by ReleaseSecondary once the menu has been answered).
    static void PressSecondary(CBatchDownloadWindow* inWindow, std::size_t inEntry)
    {
        CBatchListView* list = inWindow->GetListView();
        Rect cell;
        // The entry is looked up by row, since sorting can move it. The point is halfway down the
        // cell and 20 in from its left edge: a cell from 40 to 56 is pressed at 48.
        ASSERT_TRUE(list->GetLocalCellRect(STableCell{list->RowOfEntry(inEntry), 2}, cell));
        Point where{SInt16((cell.top + cell.bottom) / 2), SInt16(cell.left + 20)};
        list->LocalToPortPoint(where);
        auto* peer = static_cast<CGtkWindowPeer*>(inWindow->GetPeer());
        // A GtkLayout holds its content in a separate bin window; the port coordinates are used
        // there as they are.
        GdkWindow* content = gtk_layout_get_bin_window(GTK_LAYOUT(peer->GetContent()));
        ASSERT_TRUE(
            gdk_test_simulate_button(content, where.h, where.v, 3, GdkModifierType(0), GDK_BUTTON_PRESS));
    }
    static void ReleaseSecondary(CBatchDownloadWindow* inWindow)
    {
        auto* peer = static_cast<CGtkWindowPeer*>(inWindow->GetPeer());
        GdkWindow* content = gtk_layout_get_bin_window(GTK_LAYOUT(peer->GetContent()));
        gint x = 0, y = 0;
        // gdk_test_simulate_button moves the pointer to the point it is given, so the button is
        // released wherever the pointer already is, not back over the cell.
        gdk_window_get_device_position(
            content, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())), &x, &y,
            nullptr);
        ASSERT_TRUE(gdk_test_simulate_button(content, x, y, 3, GdkModifierType(0), GDK_BUTTON_RELEASE));
    }
    // The context menu on the screen, or null.
    static GtkMenu* ShownMenu()
    {
        GtkMenu* found = nullptr;
        // GTK puts a popped-up menu in a toplevel window of its own, so it is found as the child
        // of a toplevel. Menus that exist but are hidden are not mapped and do not count. The list
        // is freed, but the widgets in it are not owned here.
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* at = toplevels; at && !found; at = at->next)
        {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(at->data));
            if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child))
                found = GTK_MENU(child);
        }
        g_list_free(toplevels);
        return found;
    }
    // A snapshot of one item. The texts are copies and outlast the menu; the widget is borrowed
    // and is good only while the menu exists.
    struct SMenuItem
    {
        std::string label;
        std::string accessibleName;
        bool enabled;
        GtkWidget* widget;
    };
    static std::vector<SMenuItem> MenuItems(GtkMenu* inMenu)
    {
        std::vector<SMenuItem> items;
        // The items come in menu order, which the tests compare as well. Only the list is freed,
        // not the widgets.
        GList* children = gtk_container_get_children(GTK_CONTAINER(inMenu));
        for (GList* at = children; at; at = at->next)
        {
            GtkWidget* item = GTK_WIDGET(at->data);
            const char* name = atk_object_get_name(gtk_widget_get_accessible(item));
            items.push_back({gtk_menu_item_get_label(GTK_MENU_ITEM(item)), name ? name : "",
                             bool(gtk_widget_get_sensitive(item)), item});
        }
        g_list_free(children);
        return items;
    }

    // Declared before the server, which serves a folder inside it and so has to be destroyed
    // first.
    testing_support::Sandbox mSandbox;
    fs::path mSite;
    fs::path mFolder;
    std::unique_ptr<testing_support::HttpTestServer> mServer;
};
} // namespace

TEST_F(BatchWindow, ImportsSortsAndDownloadsWithProgressInTheRows)
{
    // Set before the window opens, so that the column with the file names is there from the start.
    SetPreference("true", kPrefBDDisplayDownloadFilename);
    CBatchDownloadWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    CBatchListView* list = window->GetListView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LabelText(Widget(window->FindPaneByID(CBatchDownloadWindow::kCountID))), "0 Items");
    EXPECT_FALSE(gtk_widget_get_sensitive(Widget(window->FindPaneByID(CBatchDownloadWindow::kExportID))));

    // A pattern adds its URLs last first; a dropped text adds each line as it is.
    window->ImportPattern(mServer->URL("/f[1-3].txt"));
    // With clearing turned off, the two dropped lines join the three URLs of the pattern, which
    // makes the 5 entries checked next.
    SetPreference("false", kPrefClearBatchOnImport);
    Drop(window, "http://B.example/b.html\r\nhttp://a.example/a.html\n");
    ASSERT_EQ(window->GetList().Count(), 5u);
    // The pattern runs from 1 to 3 but is stored backwards, so entries 0, 1 and 2 are f3, f2 and
    // f1. The drop follows in its own order, with the capital in the host kept.
    EXPECT_EQ(window->GetList().At(0).mURL, mServer->URL("/f3.txt"));
    EXPECT_EQ(window->GetList().At(2).mURL, mServer->URL("/f1.txt"));
    EXPECT_EQ(window->GetList().At(3).mURL, "http://B.example/b.html");
    // The model changes at once but the label only when the window is next updated, hence the
    // wait.
    ASSERT_TRUE(RunUntil(
        [&]
        { return LabelText(Widget(window->FindPaneByID(CBatchDownloadWindow::kCountID))) == "5 Items"; }));
    EXPECT_TRUE(gtk_widget_get_sensitive(Widget(window->FindPaneByID(CBatchDownloadWindow::kExportID))));

    // Sorting by URL ignores case; the names column names each file.
    window->FindPaneByIDAs<CHeadingTable>(CBatchDownloadWindow::kHeadingID)->SetValue(2);
    ASSERT_TRUE(RunUntil([&] { return AtkColumn(list, 1).size() == 5; }));
    const std::vector<std::string> urls = AtkColumn(list, 1);
    EXPECT_EQ(urls[0], mServer->URL("/f1.txt"));
    // Comparing character codes would put "B" (66) before "a" (97); ignoring case puts a.example
    // first. The stored entries keep their order: a.example is still entry 4, though its row now
    // comes before that of entry 3.
    EXPECT_EQ(urls[3], "http://a.example/a.html");
    EXPECT_EQ(urls[4], "http://B.example/b.html");
    EXPECT_EQ(AtkColumn(list, 2)[3], "a.html");

    // The two example rows go; the run downloads the three files.
    list->SelectEntries({3, 4});
    window->ListenToMessage(CBatchDownloadWindow::cmd_Delete, nullptr);
    ASSERT_EQ(window->GetList().Count(), 3u);
    window->StartOrStopDownload();
    // This wait means something only if the window is already busy when StartOrStopDownload
    // returns. The same call stops a run that is under way, so the second one further down must
    // come after the first has ended.
    ASSERT_TRUE(RunUntil([&] { return !window->IsBusy(); }, 20s));
    // The cells are drawn after the run has ended, so the progress column is waited for; the codes
    // beside it are then read without a wait.
    ASSERT_TRUE(RunUntil([&] { return AtkColumn(list, 5) == std::vector<std::string>(3, "100%"); }));
    EXPECT_EQ(AtkColumn(list, 4), std::vector<std::string>(3, "200"));
    // Looks the widget up at each call, so the waits below see the current text and a failure
    // prints the last one.
    const auto label = [&](PaneIDT inID) { return LabelText(Widget(window->FindPaneByID(inID))); };
    EXPECT_TRUE(RunUntil([&] { return label(CBatchDownloadWindow::kCountID) == "3/3 (100%)"; }, 5s))
        << label(CBatchDownloadWindow::kCountID);
    EXPECT_TRUE(RunUntil([&] { return label(CBatchDownloadWindow::kStatusID) == "3 files saved."; }, 5s))
        << label(CBatchDownloadWindow::kStatusID);
    EXPECT_EQ(label(CBatchDownloadWindow::kDownloadID), "Download");
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(fs::exists(mFolder / ("f" + std::to_string(i) + ".txt")));
    EXPECT_EQ(Capture(window, (mSandbox.Root() / "batch.png").string()), noErr);

    // A second run finds every name taken and saves nothing.
    window->StartOrStopDownload();
    ASSERT_TRUE(RunUntil([&] { return !window->IsBusy(); }, 20s));
    // The files of the first run are still in the folder. Each entry is skipped without a fetch
    // and its code goes from 200 to 0.
    EXPECT_EQ(AtkColumn(list, 4), std::vector<std::string>(3, "0"));
    EXPECT_EQ(window->GetStatus(), "0 files saved, 3 skipped (already there).");
}

TEST_F(BatchWindow, TheListAndItsNamesSurviveTheWindow)
{
    CBatchDownloadWindow* window = OpenWindow();
    window->AddDroppedText("http://x.example/1\nhttp://x.example/2\n");
    // The name is stored under the URL and not under a row number, so it has to be found again by
    // URL when the list comes back.
    window->GetList().Names()["http://x.example/2"] = "Second";
    CBatchDownloadWindow::CloseForQuit();
    // Shows that the old window is really gone, so what follows is read from a new window and not
    // from the one just filled.
    ASSERT_EQ(CBatchDownloadWindow::Get(), nullptr);

    window = OpenWindow();
    ASSERT_EQ(window->GetList().Count(), 2u);
    // An entry without a name of its own shows an empty cell.
    EXPECT_EQ(AtkColumn(window->GetListView(), 6), (std::vector<std::string>{"", "Second"}));
    EXPECT_EQ(LabelText(Widget(window->FindPaneByID(CBatchDownloadWindow::kCountID))), "2 Items");
}

TEST_F(BatchWindow, TheFilterSheetSetsTheFilterAndTheLoginSheetTheLogin)
{
    CBatchDownloadWindow* window = OpenWindow();
    std::vector<std::string> titles;
    // The script stands in for the user and has to be in place before the commands, which show
    // their sheets modally: the results are read as soon as ListenToMessage returns. One script
    // serves both sheets. The title is added first, so the count is 1 in the filter sheet, which
    // gets the extensions, and 2 in the login sheet, which gets "ann".
    SetModalScript(
        [&](LWindow* inSheet)
        {
            titles.push_back(inSheet->GetDescriptorText());
            auto* field = inSheet->FindPaneByIDAs<LEditText>(1);
            ASSERT_NE(field, nullptr);
            field->SetDescriptorText(titles.size() == 1 ? "jpg  png" : "ann");
            inSheet->FindPaneByIDAs<LPushButton>(FOUR_CHAR_CODE("ok  "))
                ->SimulateHotSpotClick(kControlButtonPart);
        });
    window->ListenToMessage(CBatchDownloadWindow::cmd_ExtensionFilter, nullptr);
    // The text is kept as typed, with both spaces, while matching splits it into extensions and
    // ignores case: "a.PNG" passes, "a.gif" does not.
    EXPECT_EQ(window->GetFilters().GetExtensionText(), "jpg  png");
    EXPECT_TRUE(window->PassesFilters("http://h/a.PNG"));
    EXPECT_FALSE(window->PassesFilters("http://h/a.gif"));

    window->ListenToMessage(CBatchDownloadWindow::cmd_Login, nullptr);
    EXPECT_EQ(window->GetLoginUser(), "ann");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Extension Filter");
    EXPECT_EQ(titles[1], "Batch Download Login");
    // The preference comes back as an array that the caller owns and frees with delete[]. It is
    // checked for null first, because comparing and freeing assume a stored value.
    char* stored = GetPreference(kPrefBatchDownloadLoginUsername);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored, "ann");
    delete[] stored;
}

TEST_F(BatchWindow, TenThousandURLsImportAndShowEveryRow)
{
    CBatchDownloadWindow* window = OpenWindow();
    std::string text;
    // The hosts repeat after 97 entries, so file97.html is on host0 again. The order by name
    // therefore differs from the order by URL, and the sort below cannot pass by comparing whole
    // URLs.
    for (int i = 0; i < 10'000; ++i)
        text += "http://host" + std::to_string(i % 97) + ".example/dir/file" + std::to_string(i) + ".html\n";
    const auto start = std::chrono::steady_clock::now();
    window->ImportPlainText(text);
    ASSERT_TRUE(WaitUntilLaidOut(window));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
    std::printf("10,000 URLs imported and drawn in %.2f s\n", seconds);
    EXPECT_EQ(window->GetList().Count(), 10'000u);
    EXPECT_EQ(LabelText(Widget(window->FindPaneByID(CBatchDownloadWindow::kCountID))), "10000 Items");
    AtkObject* table = gtk_widget_get_accessible(window->GetListView()->GetPeer()->GetAccessibleWidget());
    // The accessible table has a row for each entry and none for the heading.
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(table)), 10'000);
    // Sorting the whole list by name.
    const auto sortStart = std::chrono::steady_clock::now();
    // Column 3 in the list's own count is the file name, the one AtkColumn reads as 2.
    window->GetListView()->SetSort(3, true);
    ASSERT_TRUE(WaitUntilLaidOut(window));
    std::printf("sorted by name and drawn in %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sortStart).count());
    // Rows count from 1 and entries from 0, so the first row holds entry 0.
    EXPECT_EQ(window->GetListView()->EntryOfRow(1), 0u) << "file0.html sorts first";
    // This also holds when character codes are compared: after "file1", the "." (46) comes before
    // the "0" (48).
    EXPECT_EQ(window->GetListView()->EntryOfRow(2), 1u) << "file1.html before file10.html";
}

TEST_F(BatchWindow, AURLIsEditedInPlaceAndCheckedLikeAnImportedOne)
{
    SetPreference("true", kPrefBDDisplayLastModified);
    CBatchDownloadWindow* window = OpenWindow();
    CBatchListView* list = window->GetListView();
    window->AddDroppedText("http://x.example/1\nhttp://x.example/2\nhttp://x.example/3\n");
    // Gives the entry a date before its URL is edited, to see that the edit leaves it in place.
    window->GetList().SetDate(1, "2024-03-05 10:20:30 +0000");
    std::vector<std::string> alerts;
    // Answers each alert with OK and keeps its message. An alert is modal and would otherwise wait
    // for a user who is not there.
    SetModalScript(
        [&](LWindow* inModal)
        {
            alerts.push_back(inModal->FindPaneByID(kAlertMessageID)->GetDescriptorText());
            inModal->FindPaneByIDAs<LControl>(kAlertStdAlertOKButton)
                ->SimulateHotSpotClick(kControlButtonPart);
        });
    // Return on the selected row opens its URL in a field over the cell; typed
    // text and Return store it, the login taken out, the date and place kept.
    const auto edit = [&](const std::string& inText, guint inEndKey)
    {
        // The keys go to the widget with the focus, so the list is made the target before Return
        // is pressed. An ASSERT that fails in here leaves only this lambda, not the test.
        list->SelectEntries({1});
        LCommander::SwitchTarget(list);
        Press(window, GDK_KEY_Return);
        ASSERT_TRUE(RunUntil([&] { return list->GetEditField() != nullptr; }, std::chrono::seconds(10)));
        LInPlaceEditField* field = list->GetEditField();
        // The field exists before it is on the screen with the focus. A key sent too early would
        // go to another widget and the edit would never end.
        ASSERT_TRUE(RunUntil([&] { return Mapped(field) && gtk_widget_is_focus(Widget(field)); }));
        EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(Widget(field))), AtkColumn(list, 1)[1]);
        // Replaces the whole text, so the old URL does not have to be selected first.
        gtk_entry_set_text(GTK_ENTRY(Widget(field)), inText.c_str());
        Press(window, inEndKey);
        // The field closes after an accepted, a refused and a dropped edit alike, so one wait
        // serves all three uses.
        ASSERT_TRUE(RunUntil([&] { return list->GetEditField() == nullptr; }));
    };
    // Covers three rules at once: the spaces around the URL go, "ann:pw@" is cut out, and the rest
    // is stored as typed.
    edit("  https://ann:pw@y.example/new.html ", GDK_KEY_Return);
    EXPECT_EQ(window->GetList().At(1).mURL, "https://y.example/new.html");
    EXPECT_EQ(window->GetList().At(1).mDate, "2024-03-05 10:20:30 +0000");
    EXPECT_EQ(
        AtkColumn(list, 1),
        (std::vector<std::string>{"http://x.example/1", "https://y.example/new.html", "http://x.example/3"}));
    EXPECT_NE(AtkColumn(list, 3)[1], "");
    EXPECT_EQ(window->GetStatus(),
              "The user name and password were taken out of the URL: give them in the login sheet.");
    // Taking out the login is told in the status line only; an alert is kept for a URL that is
    // refused.
    EXPECT_TRUE(alerts.empty());

    // A scheme a run does not fetch is refused in words; Escape drops an edit.
    edit("javascript:alert(1)", GDK_KEY_Return);
    EXPECT_EQ(alerts, std::vector<std::string>{"The URL was not changed."});
    edit("http://z.example/", GDK_KEY_Escape);
    // Checked after both edits: neither the refused scheme nor the text dropped with Escape
    // replaced the URL stored by the first one.
    EXPECT_EQ(window->GetList().At(1).mURL, "https://y.example/new.html");
    EXPECT_EQ(window->GetList().Count(), 3u);
    EXPECT_EQ(Capture(window, (mSandbox.Root() / "edited.png").string()), noErr);
}

TEST_F(BatchWindow, TheContextMenuActsOnTheSelectionWithWhatApplies)
{
    CBatchDownloadWindow* window = OpenWindow();
    CBatchListView* list = window->GetListView();
    window->AddDroppedText("http://x.example/1\nhttp://x.example/2\nhttp://x.example/3\n");
    ASSERT_TRUE(WaitUntilLaidOut(window));
    // Returns a pointer, so it cannot use ASSERT; callers check for null before they touch the
    // menu.
    const auto menuFor = [&](std::size_t inEntry)
    {
        PressSecondary(window, inEntry);
        EXPECT_TRUE(RunUntil([] { return ShownMenu() != nullptr; }, std::chrono::seconds(10)));
        return ShownMenu();
    };
    // Activating the item closes the menu. The loop may still go on, as it compares only copied
    // labels. The button pressed by menuFor is released afterwards, or it would still be down at
    // the next press. A label that is not in the menu leaves it open, and the wait then fails.
    const auto choose = [&](GtkMenu* inMenu, const std::string& inLabel)
    {
        for (const SMenuItem& item : MenuItems(inMenu))
            if (item.label == inLabel)
                gtk_menu_shell_activate_item(GTK_MENU_SHELL(inMenu), item.widget, TRUE);
        ReleaseSecondary(window);
        EXPECT_TRUE(RunUntil([] { return ShownMenu() == nullptr; }));
    };
    // Puts the labels and their state into one list, with "(off)" after an item that cannot be
    // chosen, so a single comparison covers order, text and state. It also checks that assistive
    // technology reads the same text as is shown.
    const auto enabled = [](GtkMenu* inMenu)
    {
        std::vector<std::string> shown;
        for (const SMenuItem& item : MenuItems(inMenu))
        {
            EXPECT_EQ(item.accessibleName, item.label);
            shown.push_back(item.label + (item.enabled ? "" : " (off)"));
        }
        return shown;
    };

    // The row under the pointer becomes the selection; every item applies to it.
    GtkMenu* menu = menuFor(2);
    ASSERT_NE(menu, nullptr);
    // Nothing was selected beforehand, so this selection comes from the press itself.
    EXPECT_EQ(list->GetSelectedEntries(), std::vector<std::size_t>{2});
    EXPECT_EQ(enabled(menu),
              (std::vector<std::string>{"Open in Browser", "Edit URL", "Download Selected", "Delete"}));
    choose(menu, "Delete");
    EXPECT_EQ(AtkColumn(list, 1), (std::vector<std::string>{"http://x.example/1", "http://x.example/2"}));

    // Over a selection of two rows it stays; one URL at a time is edited.
    list->SelectEntries({0, 1});
    menu = menuFor(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(list->GetSelectedEntries(), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(enabled(menu),
              (std::vector<std::string>{"Open in Browser", "Edit URL (off)", "Download Selected", "Delete"}));
    // Closes the menu without a choice. The checks that follow show that this neither opened a
    // field nor deleted an entry.
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    ReleaseSecondary(window);
    ASSERT_TRUE(RunUntil([] { return ShownMenu() == nullptr; }));
    EXPECT_EQ(list->GetEditField(), nullptr);
    EXPECT_EQ(window->GetList().Count(), 2u);

    // Edit URL opens the field over the one row's URL.
    list->SelectEntries({0});
    menu = menuFor(0);
    ASSERT_NE(menu, nullptr);
    choose(menu, "Edit URL");
    ASSERT_NE(list->GetEditField(), nullptr);
    // The field starts with the entry's present URL, ready to be changed.
    EXPECT_EQ(list->GetEditField()->GetDescriptorText(), "http://x.example/1");
    // Ends the edit so that the list can take the keyboard again for the next step.
    list->FinishEditing(false);

    // Shift+F10 shows the same menu from the keyboard.
    LCommander::SwitchTarget(list);
    GdkWindow* gdkWindow = gtk_widget_get_window(Widget(window));
    // Press sends keys without modifiers, so the key with Shift is sent directly, again as a press
    // and a release.
    ASSERT_TRUE(gdk_test_simulate_key(gdkWindow, 10, 10, GDK_KEY_F10, GDK_SHIFT_MASK, GDK_KEY_PRESS));
    ASSERT_TRUE(gdk_test_simulate_key(gdkWindow, 10, 10, GDK_KEY_F10, GDK_SHIFT_MASK, GDK_KEY_RELEASE));
    ASSERT_TRUE(RunUntil([] { return ShownMenu() != nullptr; }, std::chrono::seconds(10)));
    // Entry 0 is still the one selected row, so Edit URL is on, as it was with the pointer. No
    // button is down this time and cancelling is enough.
    EXPECT_EQ(enabled(ShownMenu()),
              (std::vector<std::string>{"Open in Browser", "Edit URL", "Download Selected", "Delete"}));
    gtk_menu_shell_cancel(GTK_MENU_SHELL(ShownMenu()));
    EXPECT_TRUE(RunUntil([] { return ShownMenu() == nullptr; }));
    EXPECT_EQ(window->GetList().Count(), 2u);
}
