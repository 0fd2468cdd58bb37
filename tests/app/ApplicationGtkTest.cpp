// The application on GTK (cmake/RunUnderXvfb.sh): its windows show the menu bar
// with each item's state, choosing an item on screen runs its command, help
// tags show as tooltips, and the quit dialog is answered with its buttons on
// screen. A GTK warning or critical fails the test that logged it (GtkFixture).

#include "AppCommands.h"
#include "CAppGlobals.h"
#include "CGtkMenuBar.h"
#include "CGtkPeerHost.h"
#include "CGtkWindowPeer.h"
#include "CQuillfinApp.h"
#include "GtkToolkit.h"
#include "LPanePeer.h"
#include "LWindow.h"
#include "StandardAlert.h"
#include "UReanimator.h"
#include "WindowEvents.h"
#include "WindowResources.h"

#include "GtkTestFixture.h"
#include "SystemLibraryLeaks.h"
#include "TestSupport.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

using namespace std::chrono_literals;

namespace
{
class TestApp : public CQuillfinApp
{
public:
    using CQuillfinApp::StartUp;
    bool AnyGrabBusy() const override { return mBusy; }
    bool mBusy = false;
};

std::string MenuItemLabel(GtkWidget* inItem)
{
    return gtk_menu_item_get_label(GTK_MENU_ITEM(inItem)) ? gtk_menu_item_get_label(GTK_MENU_ITEM(inItem))
                                                          : "";
}

std::vector<std::string> LabelsIn(GtkWidget* inWindow)
{
    std::vector<std::string> texts;
    for (GtkWidget* label : testing_support::WidgetsOfType(inWindow, GTK_TYPE_LABEL))
        texts.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
    return texts;
}

class ApplicationOnGtk : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        // The program's application object in place of the fixture's plain one.
        auto app = std::make_unique<TestApp>();
        mQuillfin = app.get();
        mApp = std::move(app);
        // The About box, the quit dialog and the grabber windows only: as if no other
        // window were part of the program yet.
        UReanimator::SetDescriptionLookup(
            [](ResIDT inResID) -> std::optional<std::vector<UInt8>>
            {
                if (inResID != PPob_AboutBox && inResID != PPob_QuitConfirmation &&
                    inResID != PPob_StandardGrabber && inResID != PPob_QuickGrabber &&
                    inResID != PPob_MediaGrabber)
                    return std::nullopt;
                std::ifstream file(FindWindowDescriptionPath(inResID), std::ios::binary);
                return std::vector<UInt8>(std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>());
            });
        mQuillfin->MakeMenuBar();
        mQuillfin->AddHelpMenuItems();
        mQuillfin->StartUp();
    }

    void TearDown() override
    {
        SetModalScript(nullptr);
        GtkFixture::TearDown();
    }

    // Opens the About box through its command and waits until GTK shows it laid out.
    LWindow* OpenAboutBox()
    {
        mQuillfin->ProcessCommand(cmd_About);
        LWindow* box = LWindow::GetActiveWindow();
        EXPECT_TRUE(box && WaitUntilLaidOut(box));
        return box;
    }

    // A click on the widget, through the X server, as the user's.
    static void ClickOn(GtkWidget* inWidget)
    {
        GtkAllocation area;
        gtk_widget_get_allocation(inWidget, &area);
        GdkWindow* window = gtk_widget_get_window(inWidget);
        ASSERT_TRUE(gdk_test_simulate_button(window, area.x + area.width / 2, area.y + area.height / 2, 1,
                                             GdkModifierType(0), GDK_BUTTON_PRESS));
        ASSERT_TRUE(gdk_test_simulate_button(window, area.x + area.width / 2, area.y + area.height / 2, 1,
                                             GdkModifierType(0), GDK_BUTTON_RELEASE));
    }

    testing_support::Sandbox mSandbox;
    TestApp* mQuillfin = nullptr; // owned by mApp
};
} // namespace

TEST_F(ApplicationOnGtk, WindowsShowTheMenuBarAndItsItemsRunTheirCommands)
{
    testing_support::XdgOpenStandIn opener(mSandbox.Root());
    LWindow* box = OpenAboutBox();
    ASSERT_NE(box, nullptr);
    auto* peer = dynamic_cast<CGtkWindowPeer*>(box->GetPeer());
    ASSERT_NE(peer, nullptr);
    ASSERT_NE(peer->GetMenuBar(), nullptr);
    GtkWidget* bar = peer->GetMenuBar()->GetWidget();
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(bar); }));

    std::vector<std::string> titles;
    GList* menus = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* menu = menus; menu; menu = menu->next)
        titles.push_back(MenuItemLabel(GTK_WIDGET(menu->data)));
    g_list_free(menus);
    EXPECT_EQ(titles, (std::vector<std::string>{"Quillfin", "Edit", "Grab", "Bookmarks", "Tools", "Web",
                                                "Window", "Help"}));

    // Opening a menu on screen brings its items' state up to date: the grabber
    // window is part of the program, so its command is on; the log is there.
    LMenuBar* model = mQuillfin->GetMenuBar();
    LMenu* grab = model->FetchMenu(kGrabMenuID);
    LMenu* tools = model->FetchMenu(kToolsMenuID);
    LMenu* windows = model->FetchMenu(kWindowMenuID);
    GtkWidget* grabTitle = peer->GetMenuBar()->FindItem(grab, 0);
    ASSERT_NE(grabTitle, nullptr);
    ClickOn(grabTitle);
    GtkWidget* grabItem = peer->GetMenuBar()->FindItem(grab, grab->IndexFromCommand(cmd_Grab));
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(grabItem); }));
    EXPECT_TRUE(gtk_widget_get_sensitive(grabItem));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar));
    ClickOn(peer->GetMenuBar()->FindItem(tools, 0));
    GtkWidget* logItem = peer->GetMenuBar()->FindItem(tools, tools->IndexFromCommand(cmd_ShowLogFile));
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(logItem); }));
    EXPECT_TRUE(gtk_widget_get_sensitive(logItem));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar));

    // Choosing items on screen runs their commands.
    gtk_menu_item_activate(GTK_MENU_ITEM(logItem));
    auto arguments = opener.WaitForArguments();
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_TRUE(arguments[1].ends_with("/Quillfin.log")) << arguments[1];

    LMenu* help = model->FetchMenu(kHelpMenuID);
    gtk_menu_item_activate(GTK_MENU_ITEM(peer->GetMenuBar()->FindItem(help, 1)));
    arguments = opener.WaitForArguments();
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_TRUE(arguments[1].ends_with("/help/index.html")) << arguments[1];

    // The Window menu lists the start-up's grabber window and the About box, and
    // brings the About box forward.
    ASSERT_TRUE(
        RunUntil([&] { return windows->CountItems() == 4 && peer->GetMenuBar()->FindItem(windows, 4); }));
    SInt16 aboutItem = 0;
    for (SInt16 item = 3; item <= 4; ++item)
        if (LabelsIn(peer->GetMenuBar()->FindItem(windows, item)).front() == "About Quillfin")
            aboutItem = item;
    ASSERT_NE(aboutItem, 0);
    gtk_menu_item_activate(GTK_MENU_ITEM(peer->GetMenuBar()->FindItem(windows, aboutItem)));
    EXPECT_EQ(LWindow::GetActiveWindow(), box);

    // Help tags show on menu items while they are on, after the tag delay.
    GtkTooltip* tooltip = GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
    const auto queryTooltip = [&](GtkWidget* inItem)
    {
        gboolean shown = FALSE;
        g_signal_emit_by_name(inItem, "query-tooltip", 1, 1, FALSE, tooltip, &shown);
        return shown == TRUE;
    };
    HMSetTagDelay(0);
    gAppGlobals->mDisplayHelpTags = true;
    EXPECT_TRUE(queryTooltip(grabItem));
    EXPECT_FALSE(queryTooltip(logItem)) << "an item without a tag shows none";
    gAppGlobals->mDisplayHelpTags = false;
    EXPECT_FALSE(queryTooltip(grabItem));
    g_object_unref(tooltip);

    // The captured window holds the menu bar above the content.
    const std::string png = (mSandbox.Root() / "about.png").string();
    ASSERT_EQ(Capture(box, png), noErr);
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
    ASSERT_NE(picture, nullptr);
    Rect bounds;
    box->GetGlobalBounds(bounds);
    EXPECT_EQ(gdk_pixbuf_get_height(picture), RectHeight(bounds) + gtk_widget_get_allocated_height(bar));
    g_object_unref(picture);
}

TEST_F(ApplicationOnGtk, TheQuitDialogIsAnsweredWithItsButtonsOnScreen)
{
    mQuillfin->mBusy = true;
    // Clicks the dialog's button once GTK shows it, from inside the dialog's own loop.
    std::vector<std::string> shownTexts;
    const auto answerOnScreen = [&](const char* inButton)
    {
        struct Answer
        {
            const char* button;
            std::vector<std::string>* texts;
        };
        g_timeout_add(
            20,
            [](gpointer inAnswer) -> gboolean
            {
                auto* answer = static_cast<Answer*>(inAnswer);
                GtkWidget* dialog = testing_support::ShownWindowTitled("Quit Quillfin");
                GtkWidget* button =
                    dialog ? testing_support::ButtonLabelled(dialog, answer->button) : nullptr;
                if (!button || !gtk_widget_get_mapped(button))
                    return G_SOURCE_CONTINUE;
                *answer->texts = LabelsIn(dialog);
                EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
                gtk_button_clicked(GTK_BUTTON(button));
                delete answer;
                return G_SOURCE_REMOVE;
            },
            new Answer{inButton, &shownTexts});
    };

    answerOnScreen("Cancel");
    mQuillfin->ProcessCommand(cmd_Quit);
    EXPECT_EQ(mQuillfin->GetState(), LApplication::EState::kStarting) << "Cancel keeps the program running";
    EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), "Some grabs are still running."),
              shownTexts.end())
        << testing::PrintToString(shownTexts);
    EXPECT_TRUE(RunUntil([] { return testing_support::ShownWindowTitled("Quit Quillfin") == nullptr; }));

    answerOnScreen("Quit");
    mQuillfin->ProcessCommand(cmd_Quit);
    EXPECT_EQ(mQuillfin->GetState(), LApplication::EState::kQuitting);
}
