#pragma once
// GtkFixture: the fixture of the test programs that open windows (made with
// quillfin_add_gtk_test, run under cmake/RunUnderXvfb.sh on an X server of
// their own). Derive the test's fixture from it:
//
//   class AboutBoxWindow : public testing_support::GtkFixture {};
//   TEST_F(AboutBoxWindow, ShowsTheVersion)
//   {
//       LWindow* window = Keep(LWindow::CreateWindow(kAboutBox, mApp.get()));
//       ASSERT_TRUE(ShowLaidOut(window));
//       EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Widget(window->FindPaneByID(2)))), "Quillfin 0.1");
//       EXPECT_EQ(Capture(window, outputFolder + "/about-box.png"), noErr);
//   }
//
// What it gives:
// - The toolkit started once per program (a suite fails at once without a
//   display) and the captures' font pinned to DejaVu Sans 10.
// - Per test: mApp, an LApplication whose every loop pass gives the cooperative
//   threads their turn (as the idle pump does), sleeping one tick at the most.
//   TearDown closes the windows handed to Keep, then the application, then
//   brings the peers up to date; a fixture with windows of its own closes them
//   in its TearDown before it calls GtkFixture::TearDown.
// - GTK, GDK, GLib and Pango warnings and criticals fail the test that logged
//   them, each named in the failure (TearDown); a test that means to provoke one
//   takes it out with TakeGtkProblems. Outside this fixture a critical ends the
//   program (RunUnderXvfb.sh sets G_DEBUG=fatal-criticals).
// - RunUntil(condition): passes of the real loop (waiting in GLib's main
//   context) until the condition holds, false after the time-out. No sleeps.
// - WaitUntilLaidOut(window): mapped, sized and painted after the last change
//   of its panes, so a capture never meets a widget still waiting for its size;
//   Capture waits for that, then writes the window's picture to a PNG file;
//   CapturePicture reads it back as a CapturedPicture, to look at its pixels.
// - Beside it, lookups of what GTK shows (testing_support::WidgetsOfType,
//   ShownWindowTitled, ShownFileChooser, ButtonLabelled).

#include "GtkToolkit.h"
#include "LApplication.h"
#include "LPanePeer.h"
#include "LWindow.h"
#include "MacTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace testing_support
{
class CapturedPicture;

class GtkFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Passes of the application's loop until inDone holds; false when it did
    // not within inTimeout.
    bool RunUntil(const std::function<bool()>& inDone,
                  std::chrono::milliseconds inTimeout = std::chrono::seconds(30));

    // The window is closed by TearDown. Returns it.
    LWindow* Keep(LWindow* inWindow);
    // Shows the window and waits until it is laid out (WaitUntilLaidOut).
    bool ShowLaidOut(LWindow* inWindow, std::chrono::milliseconds inTimeout = std::chrono::seconds(30));
    // The panes' changes brought to the widgets, then the window mapped, sized
    // and painted with nothing left to lay out; false after inTimeout.
    bool WaitUntilLaidOut(LWindow* inWindow, std::chrono::milliseconds inTimeout = std::chrono::seconds(30));
    // The window's picture in a PNG file, once it is laid out (paramErr when it
    // never is, as for a hidden window).
    OSStatus Capture(LWindow* inWindow, const std::string& inPath);
    // Capture, then the picture read back from the file (a test failure when either fails).
    std::unique_ptr<CapturedPicture> CapturePicture(LWindow* inWindow, const std::string& inPath);

    // The warnings and criticals logged since the test began (or the last
    // call), taken out so that they fail nothing.
    static std::vector<std::string> TakeGtkProblems();

    // The pane's widget, null before it has one.
    static GtkWidget* Widget(LPane* inPane)
    {
        return inPane && inPane->GetPeer() ? inPane->GetPeer()->GetWidget() : nullptr;
    }
    static bool Mapped(LPane* inPane) { return Widget(inPane) && gtk_widget_get_mapped(Widget(inPane)); }
    static int AllocatedWidth(LPane* inPane)
    {
        return Widget(inPane) ? gtk_widget_get_allocated_width(Widget(inPane)) : 0;
    }

    std::unique_ptr<LApplication> mApp;
    std::vector<std::unique_ptr<LWindow>> mWindows; // closed by TearDown
};

// A captured picture read back: its pixels, and how many of a rectangle's
// (left and top inside, right and bottom outside) are dark (text) or coloured
// (a picture rather than the theme's greys). A picture that could not be read
// has no pixels: At gives "", the counts 0.
class CapturedPicture
{
public:
    explicit CapturedPicture(const std::string& inPath);
    ~CapturedPicture();
    CapturedPicture(const CapturedPicture&) = delete;
    CapturedPicture& operator=(const CapturedPicture&) = delete;

    GdkPixbuf* Get() const { return mPicture; }
    // "r,g,b" of a pixel.
    std::string At(int inX, int inY) const;
    int Dark(int inLeft, int inTop, int inRight, int inBottom) const;
    int Coloured(int inLeft, int inTop, int inRight, int inBottom) const;

private:
    int Count(int inLeft, int inTop, int inRight, int inBottom, bool (*inTakes)(const guchar*)) const;
    GdkPixbuf* mPicture = nullptr;
};

// Lookups of what GTK shows, for the fixture's tests and their helpers.
// Every widget of the type under inRoot (inRoot too), in the order of the tree.
std::vector<GtkWidget*> WidgetsOfType(GtkWidget* inRoot, GType inType);
// The mapped toplevel window of that title (the last one when several are); null when none.
GtkWidget* ShownWindowTitled(const std::string& inTitle);
// The mapped file chooser dialog; null when none is on screen.
GtkWidget* ShownFileChooser();
// The button under inWindow that reads inLabel; null when none does.
GtkWidget* ButtonLabelled(GtkWidget* inWindow, const std::string& inLabel);
} // namespace testing_support
