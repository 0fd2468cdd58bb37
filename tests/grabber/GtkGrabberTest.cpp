// The grabber windows on an X server of their own (cmake/RunUnderXvfb.sh), in
// the program's own event loop: each form drawn with its controls, a grab typed,
// pressed and watched in the GTK widgets to its end, paused and resumed, a URL
// dragged onto the field through XDND, and the windows captured to PNG (in the
// build's test folder) to look at. Any GTK critical or warning fails the test
// that logged it (the shared GtkFixture's watch).

#include "CDirtyText.h"
#include "CGtkMenuBar.h"
#include "CGtkPeerHost.h"
#include "CGtkWindowPeer.h"
#include "CQuillfinApp.h"
#include "GtkTextPrinter.h"
#include "GtkToolkit.h"
#include "LPanePeer.h"
#include "LProgressBar.h"

#include "ChildProcess.h"
#include "GrabberWindowFixture.h"
#include "GtkTestFixture.h"
#include "SystemLibraryLeaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
using namespace std::chrono_literals;

namespace
{
// Exposes the start-up, which attaches the idle pump that drains the windows.
class TestApp : public CQuillfinApp
{
public:
    using CQuillfinApp::StartUp;
};

// The shared GTK fixture's toolkit, log watch, loop and layout waits, run by
// the grabber fixture's test (which owns the sandbox, the site and the windows).
class GtkSide : public testing_support::GtkFixture
{
public:
    using GtkFixture::SetUpTestSuite;
    void SetUp() override
    {
        GtkFixture::SetUp();
        // The program's application object in place of the fixture's plain one.
        auto app = std::make_unique<TestApp>();
        mQuillfin = app.get();
        mApp = std::move(app);
    }
    using GtkFixture::Capture;
    using GtkFixture::CapturePicture;
    using GtkFixture::RunUntil;
    using GtkFixture::TearDown;
    using GtkFixture::WaitUntilLaidOut;
    void TestBody() override {}

    TestApp* mQuillfin = nullptr; // owned by mApp
};

class GtkGrabbers : public testing_support::GrabberWindowFixture
{
protected:
    static void SetUpTestSuite() { GtkSide::SetUpTestSuite(); }

    void SetUp() override
    {
        GrabberWindowFixture::SetUp();
        mGtk.SetUp();
        mApp = mGtk.mQuillfin;
        mApp->StartUp();
        // The tests open the windows they look at: the start-up's goes.
        CQuickerGrabber::CloseAll();
        UseGrabberDescriptions(); // the application installed the program's alone
        Serve({
            {"/", R"(<html><body><a href="a.html">a</a> <a href="b.html">b</a></body></html>)"},
            {"/a.html", "<html><body>a</body></html>"},
            {"/b.html", "<html><body>b</body></html>"},
        });
        SaveDownloadConfiguration("Site", DownloadFolder());
    }

    void TearDown() override
    {
        GrabberWindowFixture::TearDown();
        // The application deletes the settings object it finds; this one is the test's.
        gAppGlobals = nullptr;
        mApp = nullptr;
        mGtk.TearDown(); // fails the test on GTK's warnings and criticals
        gAppGlobals = mSettings.Get();
    }

    bool Loop(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout = 60s)
    {
        return mGtk.RunUntil(inDone, inTimeout);
    }

    static GtkWidget* Widget(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        LPane* pane = inWindow->FindPaneByID(inID);
        return pane && pane->GetPeer() ? pane->GetPeer()->GetWidget() : nullptr;
    }
    static bool Mapped(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        GtkWidget* widget = Widget(inWindow, inID);
        return widget && gtk_widget_get_mapped(widget);
    }
    static bool Sensitive(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        GtkWidget* widget = Widget(inWindow, inID);
        return widget && gtk_widget_is_sensitive(widget);
    }
    static std::string ButtonLabel(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        GtkWidget* widget = Widget(inWindow, inID);
        const char* label = widget ? gtk_button_get_label(GTK_BUTTON(widget)) : nullptr;
        return label ? label : "";
    }
    static std::string LabelText(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        GtkWidget* widget = Widget(inWindow, inID);
        return widget && GTK_IS_LABEL(widget) ? gtk_label_get_text(GTK_LABEL(widget)) : "";
    }
    static std::string EntryText(CQuickerGrabber* inWindow)
    {
        GtkWidget* widget = Widget(inWindow, FOUR_CHAR_CODE("URL "));
        return widget ? gtk_entry_get_text(GTK_ENTRY(widget)) : "";
    }
    // The popup's combo box: the texts of its rows and the active one.
    static std::vector<std::string> ComboRows(CQuickerGrabber* inWindow, PaneIDT inID, std::string& outActive)
    {
        std::vector<std::string> rows;
        GtkWidget* box = Widget(inWindow, inID);
        if (!box)
            return rows;
        GtkWidget* combo = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(box));
        for (GList* child = children; child; child = child->next)
            if (GTK_IS_COMBO_BOX(child->data))
                combo = GTK_WIDGET(child->data);
        g_list_free(children);
        if (!combo)
            return rows;
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
        GtkTreeIter iter;
        for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter))
        {
            gchar* text = nullptr;
            gtk_tree_model_get(model, &iter, 0, &text, -1);
            rows.emplace_back(text ? text : "");
            g_free(text);
        }
        gchar* active = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
        outActive = active ? active : "";
        g_free(active);
        return rows;
    }
    static std::string LogViewText(CQuickerGrabber* inWindow)
    {
        GtkWidget* scrolled = Widget(inWindow, FOUR_CHAR_CODE("Text"));
        if (!scrolled)
            return "";
        GtkWidget* view = gtk_bin_get_child(GTK_BIN(scrolled));
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        std::string copy = text ? text : "";
        g_free(text);
        return copy;
    }

    CQuickerGrabber* Show(ResIDT inResID)
    {
        CQuickerGrabber* window = Open(inResID, mApp);
        EXPECT_TRUE(Loop(
            [&]
            { return Mapped(window, FOUR_CHAR_CODE("URL ")) && Mapped(window, FOUR_CHAR_CODE("GRAB")); }));
        return window;
    }

    // How far below the captured picture's top the window's content begins: the
    // window's menu bar is above it.
    static int ContentTop(LWindow* inWindow)
    {
        auto* peer = dynamic_cast<CGtkWindowPeer*>(inWindow->GetPeer());
        return peer && peer->GetMenuBar() ? gtk_widget_get_allocated_height(peer->GetMenuBar()->GetWidget())
                                          : 0;
    }

    // The window's picture, once GTK has laid out and painted what changed last.
    std::unique_ptr<testing_support::CapturedPicture> Take(LWindow* inWindow, const std::string& inName)
    {
        return mGtk.CapturePicture(inWindow, std::string(QUILLFIN_TEST_OUTPUT_DIR) + "/" + inName + ".png");
    }

    GtkSide mGtk;
    TestApp* mApp = nullptr; // the application of mGtk, while a test runs
};
} // namespace

TEST_F(GtkGrabbers, EachFormIsDrawnWithItsControlsReady)
{
    const struct
    {
        ResIDT id;
        const char* name;
        bool logView;
        bool media;
    } forms[] = {
        {PPob_StandardGrabber, "grabber-standard", true, false},
        {PPob_QuickGrabber, "grabber-quick", false, false},
        {PPob_MediaGrabber, "grabber-media", false, true},
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.name);
        CQuickerGrabber* window = Show(form.id);
        GtkWidget* field = Widget(window, FOUR_CHAR_CODE("URL "));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(gtk_widget_is_sensitive(field));
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(field))), field)
            << "typing goes to the URL field";

        std::string active;
        EXPECT_EQ(ComboRows(window, FOUR_CHAR_CODE("MENU"), active),
                  (std::vector<std::string>{"Site", "-", "Default", "-", "Configurations..."}));
        EXPECT_EQ(active, "Default");
        EXPECT_EQ(ComboRows(window, FOUR_CHAR_CODE("Rcnt"), active),
                  (std::vector<std::string>{"No Recent Items"}));
        EXPECT_EQ(ButtonLabel(window, FOUR_CHAR_CODE("GRAB")), "Grab");
        EXPECT_TRUE(Sensitive(window, FOUR_CHAR_CODE("GRAB")));
        EXPECT_FALSE(Mapped(window, FOUR_CHAR_CODE("PAUS")));
        EXPECT_FALSE(Mapped(window, FOUR_CHAR_CODE("SPIN")));
        EXPECT_FALSE(Sensitive(window, FOUR_CHAR_CODE("Bwse")));
        EXPECT_TRUE(Sensitive(window, FOUR_CHAR_CODE("Down")));
        EXPECT_EQ(Mapped(window, FOUR_CHAR_CODE("Text")), form.logView);
        EXPECT_EQ(Mapped(window, FOUR_CHAR_CODE("IMAG")), form.media);
        // The picture views show the program's picture before a grab.
        auto capture = Take(window, form.name);
        LPane* picture = window->FindPaneByID(form.media ? FOUR_CHAR_CODE("IMAG") : FOUR_CHAR_CODE("PrIM"));
        ASSERT_NE(picture, nullptr);
        Rect frame;
        picture->CalcPortFrameRect(frame);
        const int top = ContentTop(window);
        EXPECT_GT(capture->Coloured(frame.left, frame.top + top, frame.right, frame.bottom + top), 200);
        delete window;
    }
}

TEST_F(GtkGrabbers, AGrabTypedAndPressedIsWatchedToItsEnd)
{
    CQuickerGrabber* window = Show(PPob_StandardGrabber);
    // Typed into the GTK entry, chosen in the combo box, pressed on the button.
    gtk_entry_set_text(GTK_ENTRY(Widget(window, FOUR_CHAR_CODE("URL "))), URL("/").c_str());
    ASSERT_TRUE(Loop([&] { return Text(window, FOUR_CHAR_CODE("URL ")) == URL("/"); }));
    Choose(window, FOUR_CHAR_CODE("MENU"), "Site");
    gtk_button_clicked(GTK_BUTTON(Widget(window, FOUR_CHAR_CODE("GRAB"))));
    // Looked at before the loop runs again: so small a site is grabbed within a pass or two.
    CGtkPeerHost::Get().Flush();
    EXPECT_EQ(ButtonLabel(window, FOUR_CHAR_CODE("GRAB")), "Stop");
    EXPECT_FALSE(Sensitive(window, FOUR_CHAR_CODE("URL ")));

    ASSERT_TRUE(Loop(
        [&] { return LabelText(window, FOUR_CHAR_CODE("Mess")).rfind("Done. Elapsed time = ", 0) == 0; }))
        << LabelText(window, FOUR_CHAR_CODE("Mess"));
    EXPECT_TRUE(Loop([&] { return ButtonLabel(window, FOUR_CHAR_CODE("GRAB")) == "Done"; }));
    EXPECT_FALSE(Mapped(window, FOUR_CHAR_CODE("SPIN")));
    EXPECT_TRUE(Sensitive(window, FOUR_CHAR_CODE("Bwse")));
    EXPECT_NE(LogViewText(window).find("URL: " + URL("/a.html")), std::string::npos) << LogViewText(window);
    EXPECT_NE(LogViewText(window).find("Done. Elapsed time = "), std::string::npos);
    auto capture = Take(window, "grabber-done");
    const int top = ContentTop(window);
    EXPECT_GT(capture->Dark(16, 142 + top, 400, 162 + top), 30) << "the status line is drawn";

    // "Done" closes the window.
    gtk_button_clicked(GTK_BUTTON(Widget(window, FOUR_CHAR_CODE("GRAB"))));
    EXPECT_TRUE(Loop([&] { return !gQuickerGrabbers.Contains(window); }));
}

TEST_F(GtkGrabbers, AGrabMidCrawlShowsItsProgressAndPausesAndResumes)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 40; ++i)
        page +=
            "<a href=\"/slow?delay=0.2&amp;body=" + std::to_string(i) + "\">" + std::to_string(i) + "</a> ";
    Serve({{"/slow-site/", page + "</body></html>"}});
    CQuickerGrabber* window = Show(PPob_StandardGrabber);
    window->SetStartURLAndConfiguration(URL("/slow-site/").c_str(), "Site");
    gtk_button_clicked(GTK_BUTTON(Widget(window, FOUR_CHAR_CODE("GRAB"))));
    auto* bar = PaneOf<LProgressBar>(window, FOUR_CHAR_CODE("Prog"));
    ASSERT_TRUE(Loop([&] { return Mapped(window, FOUR_CHAR_CODE("Prog")) && bar->GetValue() >= 5; }));
    EXPECT_TRUE(Mapped(window, FOUR_CHAR_CODE("SPIN")));
    EXPECT_EQ(LabelText(window, FOUR_CHAR_CODE("Lvel")), "Level: 1") << "the start page's links";
    const double fraction =
        gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(Widget(window, FOUR_CHAR_CODE("Prog"))));
    EXPECT_GT(fraction, 0.0);
    EXPECT_LT(fraction, 1.0);
    Take(window, "grabber-mid-crawl");

    gtk_button_clicked(GTK_BUTTON(Widget(window, FOUR_CHAR_CODE("PAUS"))));
    EXPECT_TRUE(Loop([&] { return ButtonLabel(window, FOUR_CHAR_CODE("PAUS")) == "Resume"; }));
    EXPECT_EQ(LabelText(window, FOUR_CHAR_CODE("Mess")), "Grabber paused.");
    gtk_button_clicked(GTK_BUTTON(Widget(window, FOUR_CHAR_CODE("PAUS"))));
    EXPECT_TRUE(Loop([&] { return ButtonLabel(window, FOUR_CHAR_CODE("PAUS")) == "Pause"; }));

    gtk_button_clicked(GTK_BUTTON(Widget(window, FOUR_CHAR_CODE("GRAB"))));
    ASSERT_TRUE(Loop(
        [&] { return LabelText(window, FOUR_CHAR_CODE("Mess")).rfind("Aborted. Elapsed time = ", 0) == 0; }));
    EXPECT_EQ(ButtonLabel(window, FOUR_CHAR_CODE("GRAB")), "Done");
    EXPECT_FALSE(Sensitive(window, FOUR_CHAR_CODE("GRAB")));
}

namespace
{
// Another program's window that drags a link (LinkDragSource.cpp), as a
// browser's does: started at a place of the screen, gone with this object.
class LinkSource
{
public:
    LinkSource(const std::string& inURL, int inX, int inY)
        : mChild({LINK_DRAG_SOURCE, inURL, std::to_string(inX), std::to_string(inY)},
                 {.mStdin = testing_support::ChildStream::Pipe(),
                  .mStdout = testing_support::ChildStream::Pipe()})
    {
    }
    // True once its window is on the screen.
    bool WaitUntilReady() { return mChild.ReadLine(30s) == "ready"; }

private:
    testing_support::ChildProcess mChild; // ends when its input closes
};

bool RunXdotool(std::vector<std::string> inArguments)
{
    inArguments.insert(inArguments.begin(), "xdotool");
    return testing_support::RunChild(inArguments, {.mSearchPath = true}) == 0;
}
} // namespace

TEST_F(GtkGrabbers, ALinkDroppedOnTheFieldBecomesItsText)
{
    CQuickerGrabber* window = Show(PPob_QuickGrabber);
    const gint sourceX = 900;
    const gint sourceY = 600;
    LinkSource source(URL("/b.html"), sourceX, sourceY);
    ASSERT_TRUE(source.WaitUntilReady());
    // The field's place on the screen: its toplevel's origin and where GTK put it in there.
    GtkWidget* field = Widget(window, FOUR_CHAR_CODE("URL "));
    ASSERT_TRUE(Loop([&] { return gtk_widget_get_allocated_height(field) > 10; }));
    Loop([] { return false; }, 300ms); // the window settles where it goes
    GtkWidget* toplevel = gtk_widget_get_toplevel(field);
    gint fieldX = 0;
    gint fieldY = 0;
    gdk_window_get_origin(gtk_widget_get_window(toplevel), &fieldX, &fieldY);
    gint inX = 0;
    gint inY = 0;
    gtk_widget_translate_coordinates(field, toplevel, 40, gtk_widget_get_allocated_height(field) / 2, &inX,
                                     &inY);
    fieldX += inX;
    fieldY += inY;
    // Each step of the drag runs once the program has caught up with the last.
    const auto step = [&](std::vector<std::string> inCommand)
    {
        EXPECT_TRUE(RunXdotool(std::move(inCommand)));
        Loop([] { return false; }, 80ms);
    };
    step({"mousemove", "--sync", std::to_string(sourceX + 60), std::to_string(sourceY + 40)});
    step({"mousedown", "1"});
    for (int i = 1; i <= 8; ++i)
        step({"mousemove", "--sync", std::to_string(sourceX + 60 + (fieldX - sourceX - 60) * i / 8),
              std::to_string(sourceY + 40 + (fieldY - sourceY - 40) * i / 8)});
    step({"mousemove", "--sync", std::to_string(fieldX + 2), std::to_string(fieldY)});
    step({"mouseup", "1"});
    EXPECT_TRUE(Loop([&] { return Text(window, FOUR_CHAR_CODE("URL ")) == URL("/b.html"); }, 20s))
        << Text(window, FOUR_CHAR_CODE("URL "));
    EXPECT_TRUE(Loop([&] { return EntryText(window) == URL("/b.html"); }));

    // Return in the field starts the grab of the dropped URL.
    Choose(window, FOUR_CHAR_CODE("MENU"), "Site");
    EventRecord key;
    key.what = keyDown;
    key.message = char_Return;
    PaneOf<CDDTextField>(window, FOUR_CHAR_CODE("URL "))->ProcessKeyPress(key);
    EXPECT_EQ(window->GetState(), CQuickerGrabber::kRunning);
    EXPECT_TRUE(Loop([&] { return ButtonLabel(window, FOUR_CHAR_CODE("GRAB")) == "Done"; }));
}

TEST_F(GtkGrabbers, TheSecondClassShowsItsCountersAndPrintsItsLogInPages)
{
    CGrabber* window = OpenGrabber(mApp);
    LPane* clock = window->FindPaneByID(FOUR_CHAR_CODE("TIME"));
    ASSERT_TRUE(
        Loop([&] { return clock->GetPeer() && gtk_widget_get_mapped(clock->GetPeer()->GetWidget()); }));
    // The clock's caption shows the time of day on the screen.
    ASSERT_TRUE(Loop(
        [&]
        {
            const char* text = gtk_label_get_text(GTK_LABEL(clock->GetPeer()->GetWidget()));
            return text && *text;
        },
        5s));
    for (int line = 0; line < 300; ++line)
        window->Log(("Line " + std::to_string(line) + " of the log").c_str());
    window->LogDownloadError("http://example.com/missing could not be grabbed");
    {
        auto capture = Take(window, "grabber-classic");
        ASSERT_NE(capture->Get(), nullptr);
        const int top = ContentTop(window);
        EXPECT_GT(capture->Dark(16, 144 + top, 300, 250 + top), 100) << "the counters' labels are drawn";
    }

    // GTK's print operation lays the log out in pages, each headed by the title.
    SPrintRequest request;
    request.title = window->GetDescriptorText();
    request.text = PaneOf<CDirtyText>(window, FOUR_CHAR_CODE("Text"))->GetText();
    request.window = window;
    const std::string pdf = std::string(QUILLFIN_TEST_OUTPUT_DIR) + "/grabber-log.pdf";
    std::filesystem::remove(pdf);
    ASSERT_EQ(ExportTextToPDF(request, pdf), noErr);
    std::ifstream file(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    int pages = 0;
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_GE(pages, 3) << "301 lines take several pages";
    delete window;
}
