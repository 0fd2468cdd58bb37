// The GTK peers on an X server of their own (cmake/RunUnderXvfb.sh): windows
// built from descriptions show their panes' texts, changes made on cooperative
// threads reach the widgets once per pass, input on the widgets reaches the
// models, and a window can be captured to PNG.

#include "CGtkPeerHost.h"
#include "CGtkWindowPeer.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "LAttachment.h"
#include "LCaption.h"
#include "LDialogBox.h"
#include "LListener.h"
#include "LPanePeer.h"
#include "LPushButton.h"
#include "LWindow.h"
#include "StDialogHandler.h"
#include "ThreadManager.h"

#include "GtkTestFixture.h"
#include "PaneTestSupport.h"
#include "SystemLibraryLeaks.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

using namespace std::chrono_literals;

namespace
{
constexpr ResIDT kTestWindow = 1;
constexpr ResIDT kTestDialog = 2;

using testing_support::KeepClick;
using testing_support::Listener;

// A size-allocate handler keeping each size given.
void KeepSize(GtkWidget*, GdkRectangle* inAllocation, gpointer inSizes)
{
    static_cast<std::vector<std::pair<int, int>>*>(inSizes)->emplace_back(inAllocation->width,
                                                                          inAllocation->height);
}

class GtkPeers : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
    }

    void TearDown() override
    {
        mWindow.reset();
        GtkFixture::TearDown();
    }

    void OpenTestWindow()
    {
        mWindow.reset(LWindow::CreateWindow(kTestWindow, mApp.get()));
        ASSERT_NE(mWindow, nullptr);
        mWindow->Show();
        // Shown and laid out: the button bound to the corner has its size.
        ASSERT_TRUE(RunUntil([&] { return Mapped(mWindow.get()) && AllocatedWidth(Pane(2)) == 80; }));
    }

    LPane* Pane(PaneIDT inID) { return mWindow->FindPaneByID(inID); }
    static std::string LabelText(LPane* inPane)
    {
        GtkWidget* widget = Widget(inPane);
        return widget && GTK_IS_LABEL(widget) ? gtk_label_get_text(GTK_LABEL(widget)) : "";
    }

    // A real click (through the X server) at a point of the window's content.
    void ClickAt(SInt16 inH, SInt16 inV)
    {
        auto* peer = static_cast<CGtkWindowPeer*>(mWindow->GetPeer());
        GdkWindow* content = gtk_layout_get_bin_window(GTK_LAYOUT(peer->GetContent()));
        ASSERT_TRUE(gdk_test_simulate_button(content, inH, inV, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
        ASSERT_TRUE(gdk_test_simulate_button(content, inH, inV, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
    }

    std::unique_ptr<LWindow> mWindow;
};
} // namespace

TEST_F(GtkPeers, AWindowFromADescriptionShowsItsPanesWithTheModelsTexts)
{
    OpenTestWindow();
    GtkWidget* window = Widget(mWindow.get());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Pane test");
    gint width = 0;
    gint height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);

    EXPECT_EQ(LabelText(Pane(1)), "Hello");
    EXPECT_EQ(LabelText(Pane(321)), "Deep");
    ASSERT_TRUE(GTK_IS_BUTTON(Widget(Pane(2))));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Widget(Pane(2)))), "OK");
    EXPECT_FALSE(gtk_widget_get_visible(Widget(Pane(5)))) << "the hidden caption";

    // Each widget sits at its pane's place in its view, at its pane's size.
    GtkAllocation button;
    gtk_widget_get_allocation(Widget(Pane(2)), &button);
    EXPECT_EQ(button.x, 300);
    EXPECT_EQ(button.y, 260);
    EXPECT_EQ(button.width, 80);
    EXPECT_EQ(button.height, 28);
    GtkAllocation deep;
    gtk_widget_get_allocation(Widget(Pane(321)), &deep);
    EXPECT_EQ(deep.x, 5) << "inside its view's layout";
    EXPECT_EQ(gtk_widget_get_parent(Widget(Pane(321))), Widget(Pane(32)));

    // A change of the model shows at the next pass.
    Pane(1)->SetDescriptorText("Changed");
    Pane(2)->Disable();
    EXPECT_TRUE(RunUntil([&] { return LabelText(Pane(1)) == "Changed"; }));
    EXPECT_FALSE(gtk_widget_get_sensitive(Widget(Pane(2))));

    // A window that goes takes its widgets with it.
    GtkWidget* gone = window;
    g_object_add_weak_pointer(G_OBJECT(gone), reinterpret_cast<gpointer*>(&gone));
    mWindow.reset();
    EXPECT_TRUE(RunUntil([&] { return gone == nullptr; }));
}

TEST_F(GtkPeers, ALayoutPassSizesTheOtherWidgetsOnlyToTheirFrames)
{
    OpenTestWindow();
    // A new caption text lays the window out again; the button beside it keeps
    // its pane's size throughout (sized to the theme's size first, a text view
    // would lay out all its lines twice at each pass).
    std::vector<std::pair<int, int>> sizes;
    const gulong handler = g_signal_connect(Widget(Pane(2)), "size-allocate", G_CALLBACK(&KeepSize), &sizes);
    for (const char* text : {"A much longer caption than before", "Short"})
    {
        Pane(1)->SetDescriptorText(text);
        ASSERT_TRUE(RunUntil([&] { return LabelText(Pane(1)) == text; }));
        RunUntil([] { return false; }, 200ms);
    }
    g_signal_handler_disconnect(Widget(Pane(2)), handler);
    for (const auto& [width, height] : sizes)
    {
        EXPECT_EQ(width, 80);
        EXPECT_EQ(height, 28);
    }
}

TEST_F(GtkPeers, ChangesACooperativeThreadMakesReachTheWidgetOncePerPass)
{
    OpenTestWindow();
    LPane* caption = Pane(1);
    const UInt64 updatesBefore = caption->GetPeer()->GetUpdateCount();
    std::atomic<bool> done = false;
    (new testing_support::FunctionThread(
         [&]
         {
             // A crawl setting its status a thousand times within one turn.
             for (int i = 1; i <= 1000; ++i)
                 caption->SetDescriptorText("Item " + std::to_string(i));
             done = true;
         }))
        ->Resume();
    ASSERT_TRUE(RunUntil([&] { return done && LabelText(caption) == "Item 1000"; }));
    const UInt64 updates = caption->GetPeer()->GetUpdateCount() - updatesBefore;
    EXPECT_GE(updates, 1u);
    EXPECT_LE(updates, 2u) << "coalesced, not one update per change";
}

TEST_F(GtkPeers, ClicksOnTheWidgetsReachTheModel)
{
    OpenTestWindow();
    Listener listener;
    dynamic_cast<LPushButton*>(Pane(2))->AddListener(&listener);
    ClickAt(340, 274);
    EXPECT_TRUE(RunUntil([&] { return !listener.mHeard.empty(); }));
    EXPECT_EQ(listener.mHeard, (std::vector<MessageT>{900}));

    // A pane without a widget of its own gets its clicks through the window.
    auto* keep = new KeepClick;
    Pane(1)->AddAttachment(keep);
    ClickAt(20, 15);
    EXPECT_TRUE(RunUntil([&] { return keep->mClicks == 1; }));
}

TEST_F(GtkPeers, AModalDialogAnswersAKeyInItsNestedLoop)
{
    StDialogHandler handler(kTestDialog, mApp.get());
    LWindow* dialog = handler.GetDialog();
    ASSERT_NE(dialog, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!Mapped(dialog) && std::chrono::steady_clock::now() < deadline)
        handler.DoDialog();
    ASSERT_TRUE(Mapped(dialog));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(Widget(dialog))));
    GdkWindow* gdkWindow = gtk_widget_get_window(Widget(dialog));
    ASSERT_TRUE(gdk_test_simulate_key(gdkWindow, 10, 10, GDK_KEY_Return, GdkModifierType(0), GDK_KEY_PRESS));
    EXPECT_EQ(handler.WaitForAnswer({msg_OK, msg_Cancel}, 30000ms), msg_OK);
}

TEST_F(GtkPeers, CapturesAWindowToPNG)
{
    OpenTestWindow();
    const std::string path = std::string(QUILLFIN_TEST_OUTPUT_DIR) + "/gtk-peer-window.png";
    std::filesystem::remove(path);
    ASSERT_EQ(Capture(mWindow.get(), path), noErr);
    GError* error = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), &error);
    ASSERT_NE(picture, nullptr) << (error ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(picture), 400);
    EXPECT_EQ(gdk_pixbuf_get_height(picture), 300);
    // The button's face differs from the window's background.
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const guchar* background = pixels + 150 * stride + 390 * channels;
    const guchar* edge = pixels + 261 * stride + 301 * channels;
    EXPECT_NE(std::vector<guchar>(background, background + 3), std::vector<guchar>(edge, edge + 3));
    g_object_unref(picture);

    LWindow hidden(SWindowInfo{});
    EXPECT_EQ(CaptureWindowToPNG(&hidden, path), paramErr);
}

TEST_F(GtkPeers, AGtkCriticalOrWarningIsKeptForTheTestToFailOn)
{
    gtk_label_set_text(nullptr, "no label"); // a misuse GTK answers with a critical
    g_log("Gtk", G_LOG_LEVEL_WARNING, "a warning of GTK's");
    const std::vector<std::string> problems = TakeGtkProblems();
    ASSERT_EQ(problems.size(), 2u) << testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind("Gtk-CRITICAL: gtk_label_set_text: assertion", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1], "Gtk-WARNING: a warning of GTK's");
}
