// The controls' GTK peers on an X server of their own: each family shows its
// model's state, changes of the model reach the widget, and input on the widget
// (a click, typing, a popup item, a tab, a menu item or its command key) reaches
// the model.

#include "CGtkMenuBar.h"
#include "CGtkPeerHost.h"
#include "CGtkWindowPeer.h"
#include "CoreFoundation.h"
#include "FileChooser.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "LChasingArrows.h"
#include "LCheckBox.h"
#include "LEditText.h"
#include "LLittleArrows.h"
#include "LMenu.h"
#include "LMenuBar.h"
#include "LMultiPanelView.h"
#include "LPanePeer.h"
#include "LPopupButton.h"
#include "LProgressBar.h"
#include "LRadioButton.h"
#include "LTabsControl.h"
#include "LWindow.h"
#include "ThreadManager.h"

#include "StandardAlert.h"

#include "GtkTestFixture.h"
#include "PaneTestSupport.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

using namespace std::chrono_literals;

namespace
{
constexpr ResIDT kControlWindow = 4;
constexpr CommandT kTestCommand = 5000;

// Runs inStep on GTK's loop every few milliseconds until it answers true: what a
// user does in a modal loop that the test cannot leave.
void WhileModal(std::function<bool()> inStep)
{
    auto* step = new std::function<bool()>(std::move(inStep));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 10,
        [](gpointer inData) -> gboolean
        { return (*static_cast<std::function<bool()>*>(inData))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE; },
        step, [](gpointer inData) { delete static_cast<std::function<bool()>*>(inData); });
}

using testing_support::ShownFileChooser;

// The target of the menu tests: takes one command and counts it.
class CommandTaker : public LCommander
{
public:
    using LCommander::LCommander;
    int mObeyed = 0;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override
    {
        if (inCommand != kTestCommand)
            return LCommander::ObeyCommand(inCommand, ioParam);
        ++mObeyed;
        return true;
    }
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override
    {
        if (inCommand == kTestCommand)
            outEnabled = true;
        else
            LCommander::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
    }
};

class GtkControlPeers : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
        mWindow.reset(LWindow::CreateWindow(kControlWindow, mApp.get()));
        ASSERT_NE(mWindow, nullptr);
        mWindow->Show();
        ASSERT_TRUE(
            RunUntil([&] { return Widget(mWindow.get()) && gtk_widget_get_mapped(Widget(Pane(19))); }));
    }

    void TearDown() override
    {
        mWindow.reset();
        GtkFixture::TearDown();
    }

    LPane* Pane(PaneIDT inID) { return mWindow->FindPaneByID(inID); }
    template <class T> T* PaneAs(PaneIDT inID) { return dynamic_cast<T*>(Pane(inID)); }
    // The first widget of a type at or inside inWidget.
    static GtkWidget* Find(GtkWidget* inWidget, GType inType)
    {
        if (!inWidget || G_TYPE_CHECK_INSTANCE_TYPE(inWidget, inType))
            return inWidget;
        if (!GTK_IS_CONTAINER(inWidget))
            return nullptr;
        GtkWidget* found = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(inWidget));
        for (GList* child = children; child && !found; child = child->next)
            found = Find(GTK_WIDGET(child->data), inType);
        g_list_free(children);
        return found;
    }
    static bool Active(LPane* inPane)
    {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(inPane)));
    }

    // A real click (through the X server) at a point of the window's content.
    void ClickAt(SInt16 inH, SInt16 inV)
    {
        auto* peer = static_cast<CGtkWindowPeer*>(mWindow->GetPeer());
        GdkWindow* content = gtk_layout_get_bin_window(GTK_LAYOUT(peer->GetContent()));
        ASSERT_TRUE(gdk_test_simulate_button(content, inH, inV, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
        ASSERT_TRUE(gdk_test_simulate_button(content, inH, inV, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
    }

    void TypeKeys(guint inKeyval, GdkModifierType inModifiers = GdkModifierType(0))
    {
        GdkWindow* window = gtk_widget_get_window(Widget(mWindow.get()));
        ASSERT_TRUE(gdk_test_simulate_key(window, 10, 10, inKeyval, inModifiers, GDK_KEY_PRESS));
        ASSERT_TRUE(gdk_test_simulate_key(window, 10, 10, inKeyval, inModifiers, GDK_KEY_RELEASE));
    }

    std::unique_ptr<LWindow> mWindow;
};
} // namespace

TEST_F(GtkControlPeers, EachFamilyShowsItsModelsState)
{
    EXPECT_TRUE(GTK_IS_CHECK_BUTTON(Widget(Pane(1))));
    EXPECT_TRUE(Active(Pane(1)));
    EXPECT_TRUE(GTK_IS_TOGGLE_BUTTON(Widget(Pane(2))));
    EXPECT_FALSE(Active(Pane(2)));
    ASSERT_TRUE(GTK_IS_RADIO_BUTTON(Widget(Pane(31))));
    EXPECT_TRUE(Active(Pane(31)));
    EXPECT_FALSE(Active(Pane(32)));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Widget(Pane(32)))), "Two");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Widget(Pane(5)))), "Static text");
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(Widget(Pane(8)))), 0.25);
    EXPECT_TRUE(GTK_IS_SPINNER(Widget(Pane(10))));
    GtkWidget* combo = Find(Widget(Pane(11)), GTK_TYPE_COMBO_BOX);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 1);
    GtkWidget* name = Widget(Pane(13));
    ASSERT_TRUE(GTK_IS_ENTRY(name));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(name)), "abc");
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(Widget(Pane(15))))) << "the password form";
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(Widget(Pane(17)))), 2);
    GtkWidget* icon = Find(Widget(Pane(6)), GTK_TYPE_IMAGE);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(icon)), GTK_IMAGE_PIXBUF) << "the icon's picture file";

    // Changes of the models reach the widgets at the next pass.
    PaneAs<LControl>(1)->SetValue(0);
    PaneAs<LControl>(32)->SetValue(1);
    PaneAs<LProgressBar>(8)->SetValue(120);
    PaneAs<LPopupButton>(11)->SetValue(4);
    PaneAs<LEditText>(13)->SetText("xyz");
    PaneAs<LPopupButton>(11)->GetMenu()->AppendItem("Archives");
    EXPECT_TRUE(RunUntil([&] { return !Active(Pane(1)); }));
    EXPECT_TRUE(RunUntil([&] { return Active(Pane(32)) && !Active(Pane(31)); }));
    EXPECT_TRUE(
        RunUntil([&] { return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(Widget(Pane(8)))) == 1.0; }));
    EXPECT_TRUE(RunUntil([&] { return gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) == 3; }));
    EXPECT_TRUE(RunUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(name))) == "xyz"; }));
    GtkTreeModel* items = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    EXPECT_TRUE(RunUntil([&] { return gtk_tree_model_iter_n_children(items, nullptr) == 5; }));
}

// A started busy indicator turns in a few steps a second: drawn at every frame
// (the theme's animation) it would wake the loop, and take the main thread's
// turn from a crawl, some sixty times a second. Stopped, it is drawn no more.
TEST_F(GtkControlPeers, TheBusyIndicatorTurnsInStepsAndStopsWhenStopped)
{
    auto* arrows = PaneAs<LChasingArrows>(10);
    ASSERT_NE(arrows, nullptr);
    GtkWidget* spinner = Widget(arrows);
    ASSERT_TRUE(Mapped(arrows));
    arrows->Start();
    ASSERT_TRUE(RunUntil(
        [&]
        {
            gboolean active = FALSE;
            g_object_get(spinner, "active", &active, nullptr);
            return active == TRUE;
        }));
    int draws = 0;
    const gulong counter = g_signal_connect(spinner, "draw",
                                            G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer inDraws) -> gboolean
                                                       {
                                                           ++*static_cast<int*>(inDraws);
                                                           return FALSE;
                                                       }),
                                            &draws);
    RunUntil([] { return false; }, 1s);
    // Eight steps, and the window's other redraws (each draws the whole window):
    // well under the sixty frames a second of the theme's animation.
    EXPECT_LE(draws, 40) << "a few steps a second, not one a frame";
    // A loaded machine (or a sanitizer build) may draw fewer in that second; it
    // still turns on.
    EXPECT_TRUE(RunUntil([&] { return draws >= 4; }, 3s)) << "it turns while started";

    arrows->Stop();
    ASSERT_TRUE(RunUntil(
        [&]
        {
            gboolean active = TRUE;
            g_object_get(spinner, "active", &active, nullptr);
            return active == FALSE;
        }));
    RunUntil([] { return false; }, 100ms);
    draws = 0;
    RunUntil([] { return false; }, 500ms);
    EXPECT_EQ(draws, 0) << "stopped, it is not drawn again";
    g_signal_handler_disconnect(spinner, counter);
}

TEST_F(GtkControlPeers, InputOnTheWidgetsReachesTheModels)
{
    // A click on the check box and on a radio button.
    ClickAt(20, 20);
    EXPECT_TRUE(RunUntil([&] { return Pane(1)->GetValue() == 0; }));
    ClickAt(120, 50);
    EXPECT_TRUE(RunUntil([&] { return Pane(32)->GetValue() == 1 && Pane(31)->GetValue() == 0; }));

    // The little arrows step by their increment.
    GtkWidget* up = Find(Widget(Pane(4)), GTK_TYPE_BUTTON);
    ASSERT_NE(up, nullptr);
    gtk_button_clicked(GTK_BUTTON(up));
    EXPECT_EQ(Pane(4)->GetValue(), 7);

    // A popup item chosen; the separator is refused and the widget goes back.
    GtkWidget* combo = Find(Widget(Pane(11)), GTK_TYPE_COMBO_BOX);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 3);
    EXPECT_EQ(Pane(11)->GetValue(), 4);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 2);
    EXPECT_EQ(Pane(11)->GetValue(), 4);
    EXPECT_TRUE(RunUntil([&] { return gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) == 3; }));

    // A tab chosen shows its panel.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(Widget(Pane(17))), 1);
    EXPECT_EQ(Pane(17)->GetValue(), 2);
    EXPECT_TRUE(PaneAs<LMultiPanelView>(18)->GetPanel(2)->IsVisible());
    EXPECT_TRUE(RunUntil([&] { return gtk_widget_get_visible(Widget(Pane(1821))); }));

    // Keys typed into the numeric field go through its key filter; the entry
    // shows what the field kept.
    auto* number = PaneAs<LEditText>(14);
    LCommander::SwitchTarget(number);
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(Widget(number)); }));
    number->SetSelection(2, 2);
    ASSERT_TRUE(RunUntil([&] { return gtk_editable_get_position(GTK_EDITABLE(Widget(number))) == 2; }));
    TypeKeys(GDK_KEY_7);
    TypeKeys(GDK_KEY_x);
    TypeKeys(GDK_KEY_BackSpace);
    TypeKeys(GDK_KEY_5);
    EXPECT_TRUE(RunUntil([&] { return number->GetText() == "425"; })) << number->GetText();
    EXPECT_TRUE(
        RunUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(Widget(number)))) == "425"; }));
}

// While a cooperative thread is always ready (a crawl), the loop's wait gives
// it a long slice; a click must still reach the model at once, not at the
// slice's end.
TEST_F(GtkControlPeers, InputEndsTheSliceOfABusyThreadAtOnce)
{
    mApp->SetThreadSlice(1s);
    std::atomic<bool> quit = false;
    std::atomic<int> turns = 0;
    (new testing_support::FunctionThread(
         [&]
         {
             while (!quit)
             {
                 ++turns;
                 YieldToAnyThread();
             }
         }))
        ->Resume();
    RunUntil([] { return false; }, 100ms);
    ASSERT_EQ(Pane(1)->GetValue(), 1);
    const auto clicked = std::chrono::steady_clock::now();
    ClickAt(20, 20);
    EXPECT_TRUE(RunUntil([&] { return Pane(1)->GetValue() == 0; }, 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, 250ms) << "the click did not wait for the slice";
    EXPECT_GT(turns, 0);
    quit = true;
    EXPECT_TRUE(YieldUntil([] { return !AnyThreadReady(); }, 5s));
    mApp->SetThreadSlice(0ms);
}

TEST_F(GtkControlPeers, TheMenuBarShowsTheMenusAndSendsTheirCommands)
{
    auto* menuBar = new LMenuBar;
    std::unique_ptr<LMenuBar> owner(menuBar);
    auto* menu = new LMenu(128, "Tools");
    menu->AppendItem("Do it", kTestCommand, 'j');
    menu->AppendItem("-");
    menu->AppendItem("Never", kTestCommand + 1);
    menuBar->InstallMenu(menu);
    CommandTaker taker(mWindow.get());
    LCommander::SwitchTarget(&taker);

    CGtkMenuBar* shown = static_cast<CGtkWindowPeer*>(mWindow->GetPeer())->GetMenuBar();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(RunUntil([&] { return shown->FindItem(menu, 1) != nullptr; }));
    EXPECT_TRUE(gtk_widget_get_visible(shown->GetWidget()));
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(shown->FindItem(menu, 0))), "Tools");

    // A retitled item shows its new title; the content keeps its size under the bar.
    menu->SetItemText(1, "Do it now");
    GtkWidget* label = Find(shown->FindItem(menu, 1), GTK_TYPE_LABEL);
    EXPECT_TRUE(RunUntil([&] { return std::string(gtk_label_get_text(GTK_LABEL(label))) == "Do it now"; }));
    auto* peer = static_cast<CGtkWindowPeer*>(mWindow->GetPeer());
    EXPECT_TRUE(RunUntil([&] { return gtk_widget_get_allocated_height(peer->GetContent()) == 420; }));

    gtk_menu_item_activate(GTK_MENU_ITEM(shown->FindItem(menu, 1)));
    EXPECT_EQ(taker.mObeyed, 1);
    // The disabled item sends nothing.
    gtk_menu_item_activate(GTK_MENU_ITEM(shown->FindItem(menu, 3)));
    EXPECT_EQ(taker.mObeyed, 1);
    // The command key sends the item's command.
    TypeKeys(GDK_KEY_j, GDK_CONTROL_MASK);
    EXPECT_TRUE(RunUntil([&] { return taker.mObeyed == 2; }));

    // Without a menu bar the bar hides.
    owner.reset();
    EXPECT_TRUE(RunUntil([&] { return !gtk_widget_get_visible(shown->GetWidget()); }));
    LCommander::SwitchTarget(mWindow.get());
}

TEST_F(GtkControlPeers, AnAlertAndTheFileChooserAreAnsweredOnScreen)
{
    // The alert shows as a modal window; its Cancel button answers it.
    WhileModal(
        []
        {
            for (LWindow* window : LWindow::GetWindowList())
                if (window->FindPaneByID(kAlertMessageID))
                {
                    LPane* cancel = window->FindPaneByID(kAlertStdAlertCancelButton);
                    GtkWidget* button = Widget(cancel);
                    if (!button || !gtk_widget_get_mapped(button))
                        return false;
                    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(Widget(window))));
                    gtk_button_clicked(GTK_BUTTON(button));
                    return true;
                }
            return false;
        });
    AlertStdCFStringAlertParamRec params;
    params.showCancel = true;
    SInt16 item = 0;
    EXPECT_EQ(RunStandardAlert(
                  CreateStandardAlert(kAlertCautionAlert, CFSTR("Stop the crawl?"), nullptr, &params), &item),
              noErr);
    EXPECT_EQ(item, kAlertStdAlertCancelButton);

    // GTK's chooser picks a folder, or is cancelled.
    const std::string folder = std::filesystem::temp_directory_path().string();
    WhileModal(
        [folder, set = false]() mutable
        {
            GtkWidget* dialog = ShownFileChooser();
            if (!dialog)
                return false;
            if (!set)
                set = gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
            gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
            const bool ready = chosen && folder == chosen;
            g_free(chosen);
            if (ready)
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
            return ready;
        });
    EXPECT_EQ(RunFileChooser(SFileChooserRequest{SFileChooserRequest::kChooseFolder, "Save Into", {}}),
              folder);
    WhileModal(
        []
        {
            GtkWidget* dialog = ShownFileChooser();
            if (dialog)
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return dialog != nullptr;
        });
    EXPECT_EQ(RunFileChooser(SFileChooserRequest{SFileChooserRequest::kChooseFile, "", {".txt"}}),
              std::nullopt);
}
