/*
 * Runs GTK windows inside tests and fails a test during which GLib logged a warning or worse.
 * SetUpTestSuite installs a log writer that fills gProblems; SetUp empties that list and TearDown
 * turns its entries into failures. Each test has its own application object, whose loop RunUntil
 * advances event by event. WaitUntilLaidOut uses it to wait for painted frames, and Capture writes
 * a PNG only after that. The remaining functions search widget trees and examine the pixels of a
 * captured picture.
 */
#include "GtkTestFixture.h"

#include "CGtkPeerHost.h"
#include "LAttachment.h"
#include "ThreadManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace testing_support
{
namespace
{
// Gives the cooperative threads their turn on each pass, as the idle pump does.
class ThreadTurns : public LAttachment
{
public:
    ThreadTurns() : LAttachment(msg_Event) {}

protected:
    void ExecuteSelf(MessageT, void*) override { YieldToAnyThread(); }
};

// GLib calls the log writer on whichever thread logs, so the list needs a lock.
std::mutex gProblemsMutex;
std::vector<std::string> gProblems; // guarded by gProblemsMutex

const char* LevelName(GLogLevelFlags inLevel)
{
    // The level is a set of bits that can carry flags such as G_LOG_FLAG_FATAL, so each bit is
    // tested instead of comparing the whole value.
    if (inLevel & G_LOG_LEVEL_ERROR)
        return "ERROR";
    if (inLevel & G_LOG_LEVEL_CRITICAL)
        return "CRITICAL";
    return "WARNING";
}

// Every message still goes to the default writer (standard error); a warning,
// critical or error is kept too, for the test that is running to fail on.
GLogWriterOutput WatchLog(GLogLevelFlags inLevel, const GLogField* inFields, gsize inCount, gpointer inData)
{
    if (inLevel & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
    {
        std::string domain = "(no domain)";
        std::string message;
        for (gsize i = 0; i < inCount; ++i)
        {
            // Called for the two keys below only, as another field's value need not be text. A
            // negative length marks a null-terminated string; otherwise the length counts the
            // bytes and no terminator is promised.
            const auto text = [&]
            {
                return inFields[i].length < 0 ? std::string(static_cast<const char*>(inFields[i].value))
                                              : std::string(static_cast<const char*>(inFields[i].value),
                                                            std::size_t(inFields[i].length));
            };
            if (std::strcmp(inFields[i].key, "GLIB_DOMAIN") == 0)
                domain = text();
            else if (std::strcmp(inFields[i].key, "MESSAGE") == 0)
                message = text();
        }
        const std::lock_guard lock(gProblemsMutex);
        // Gives, for example, "Gtk-CRITICAL: " and the message. The lock ends with this block, so
        // the default writer runs without it.
        gProblems.push_back(domain + "-" + LevelName(inLevel) + ": " + message);
    }
    return g_log_writer_default(inLevel, inFields, inCount, inData);
}

void WatchLogOnce()
{
    static std::once_flag once;
    // GLib accepts a writer function once per program, while this is reached for each test suite.
    std::call_once(once,
                   []
                   {
                       g_log_set_writer_func(WatchLog, nullptr, nullptr);
                       // A critical fails the test that logged it, named, instead of
                       // ending the whole program (G_DEBUG=fatal-criticals).
                       g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK));
                   });
}
} // namespace

void GtkFixture::SetUpTestSuite()
{
    // Comes before the toolkit starts, so its first messages pass through the writer as well.
    WatchLogOnce();
    ASSERT_TRUE(StartGtkToolkit()) << "no display: run under cmake/RunUnderXvfb.sh";
    // Pinned so captures look the same on every machine.
    g_object_set(gtk_settings_get_default(), "gtk-font-name", "DejaVu Sans 10", nullptr);
}

void GtkFixture::SetUp()
{
    TakeGtkProblems(); // what an earlier suite's set-up logged belongs to no test
    mApp = std::make_unique<LApplication>();
    mApp->SetSleepTime(1);
    mApp->AddAttachment(new ThreadTurns);
}

void GtkFixture::TearDown()
{
    // Windows go before the application object. The problems are taken last, so what the closing
    // and the flush log still counts against this test.
    mWindows.clear();
    mApp.reset();
    CGtkPeerHost::Get().Flush();
    for (const std::string& problem : TakeGtkProblems())
        ADD_FAILURE() << "logged during the test: " << problem;
}

bool GtkFixture::RunUntil(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + inTimeout;
    // The condition is tested before the clock, so one that already holds succeeds even with no
    // time left. The clock is read between events, so a slow event can overrun the deadline.
    while (!inDone())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        mApp->ProcessNextEvent();
    }
    return true;
}

LWindow* GtkFixture::Keep(LWindow* inWindow)
{
    mWindows.emplace_back(inWindow);
    return inWindow;
}

bool GtkFixture::ShowLaidOut(LWindow* inWindow, std::chrono::milliseconds inTimeout)
{
    if (!inWindow)
        return false;
    inWindow->Show();
    return WaitUntilLaidOut(inWindow, inTimeout);
}

bool GtkFixture::WaitUntilLaidOut(LWindow* inWindow, std::chrono::milliseconds inTimeout)
{
    // A hidden window would not get mapped, so the answer comes at once instead of after the whole
    // time-out.
    if (!inWindow || !inWindow->IsVisible())
        return false;
    // All the waits below share this deadline: of 5 seconds, 3 spent on mapping leave 2 for the
    // frames.
    const auto deadline = std::chrono::steady_clock::now() + inTimeout;
    const auto left = [&]
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                     std::chrono::steady_clock::now());
    };
    CGtkPeerHost::Get().Flush();
    // GTK gives a widget a 1 by 1 allocation until its first layout, so a width above 1 shows that
    // a real one has taken place.
    if (!RunUntil([&] { return Mapped(inWindow) && AllocatedWidth(inWindow) > 1; }, left()))
        return false;
    GtkWidget* window = Widget(inWindow);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    if (!clock)
        return false;
    // Two frames painted after the last change: GTK lays a window out in a
    // frame's layout phase, before its paint, and a change the first frame's
    // passes brought to the widgets is laid out by the second.
    int painted = 0;
    const gulong handler = g_signal_connect_swapped(clock, "after-paint",
                                                    G_CALLBACK(+[](int* ioCount) { ++*ioCount; }), &painted);
    bool done = true;
    for (int frame = 1; frame <= 2 && done; ++frame)
    {
        CGtkPeerHost::Get().Flush();
        // Without a requested redraw an unchanged window might paint no frame, and the count would
        // stand still.
        gtk_widget_queue_draw(window);
        done = RunUntil([&] { return painted >= frame; }, left());
    }
    // The handler writes to painted, a local variable, so it must not outlive this call; a
    // timed-out wait comes through here too.
    g_signal_handler_disconnect(clock, handler);
    return done;
}

OSStatus GtkFixture::Capture(LWindow* inWindow, const std::string& inPath)
{
    if (!WaitUntilLaidOut(inWindow))
        return paramErr;
    return CaptureWindowToPNG(inWindow, inPath);
}

std::unique_ptr<CapturedPicture> GtkFixture::CapturePicture(LWindow* inWindow, const std::string& inPath)
{
    EXPECT_EQ(Capture(inWindow, inPath), noErr) << inPath;
    // The result is never null, even after a failed capture: it then holds no picture, At gives ""
    // and the counts give 0.
    auto picture = std::make_unique<CapturedPicture>(inPath);
    EXPECT_NE(picture->Get(), nullptr) << inPath;
    return picture;
}

std::vector<std::string> GtkFixture::TakeGtkProblems()
{
    const std::lock_guard lock(gProblemsMutex);
    std::vector<std::string> taken;
    // Swapping under the lock hands over and empties the list in one step, so a message logged
    // meanwhile lands in this batch or the next.
    taken.swap(gProblems);
    return taken;
}
// Walks the tree depth first with its own stack, each parent before its children and inRoot
// included: a root holding A (with A1 inside) and B is visited as root, A, A1, B. A null root
// gives an empty list.
std::vector<GtkWidget*> WidgetsOfType(GtkWidget* inRoot, GType inType)
{
    std::vector<GtkWidget*> found;
    std::vector<GtkWidget*> pending{inRoot};
    while (!pending.empty())
    {
        GtkWidget* widget = pending.back();
        pending.pop_back();
        if (!widget)
            continue;
        // Derived types match as well, so GTK_TYPE_BUTTON also finds toggle buttons. A match is
        // still searched for further ones inside it.
        if (G_TYPE_CHECK_INSTANCE_TYPE(widget, inType))
            found.push_back(widget);
        if (!GTK_IS_CONTAINER(widget))
            continue;
        // Pushed last child first, so the first child is looked at next.
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = g_list_last(children); child; child = child->prev)
            pending.push_back(GTK_WIDGET(child->data));
        // Only the list belongs to the caller; the widgets in it stay their container's.
        g_list_free(children);
    }
    return found;
}

namespace
{
// The last mapped toplevel that inWanted takes; null when none.
GtkWidget* LastShownToplevel(const std::function<bool(GtkWidget*)>& inWanted)
{
    GtkWidget* shown = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* each = toplevels; each; each = each->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(each->data)) && inWanted(GTK_WIDGET(each->data)))
            shown = GTK_WIDGET(each->data);
    g_list_free(toplevels);
    return shown;
}
} // namespace

GtkWidget* ShownWindowTitled(const std::string& inTitle)
{
    return LastShownToplevel(
        [&](GtkWidget* inWindow)
        {
            // Null for a window without a title, which must not reach the comparison.
            const char* title = gtk_window_get_title(GTK_WINDOW(inWindow));
            return title && inTitle == title;
        });
}

GtkWidget* ShownFileChooser()
{
    return LastShownToplevel([](GtkWidget* inWindow) { return GTK_IS_FILE_CHOOSER_DIALOG(inWindow); });
}

GtkWidget* ButtonLabelled(GtkWidget* inWindow, const std::string& inLabel)
{
    // The match is exact and takes the first button in tree order. A label set with a mnemonic
    // keeps its underscore: "_Open" is not found as "Open".
    for (GtkWidget* button : WidgetsOfType(inWindow, GTK_TYPE_BUTTON))
        if (const char* label = gtk_button_get_label(GTK_BUTTON(button)); label && inLabel == label)
            return button;
    return nullptr;
}
CapturedPicture::CapturedPicture(const std::string& inPath)
    : mPicture(gdk_pixbuf_new_from_file(inPath.c_str(), nullptr))
{
}

CapturedPicture::~CapturedPicture()
{
    if (mPicture)
        g_object_unref(mPicture);
}

std::string CapturedPicture::At(int inX, int inY) const
{
    if (!mPicture || inX < 0 || inY < 0 || inX >= gdk_pixbuf_get_width(mPicture) ||
        inY >= gdk_pixbuf_get_height(mPicture))
        return "";
    // Rows can be padded, so the row step is the rowstride, not width times channels: 5 pixels of
    // 3 bytes take 15 bytes but may be 16 apart, which puts pixel (2, 1) at 16 + 6 = 22.
    const guchar* pixel = gdk_pixbuf_get_pixels(mPicture) + inY * gdk_pixbuf_get_rowstride(mPicture) +
                          inX * gdk_pixbuf_get_n_channels(mPicture);
    return std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]);
}

int CapturedPicture::Count(int inLeft, int inTop, int inRight, int inBottom,
                           bool (*inTakes)(const guchar*)) const
{
    if (!mPicture)
        return 0;
    // The rectangle is clipped to the picture, and its right and bottom edges are left out: from
    // (-5, 0) to (10, 2) in a picture 8 wide and at least 2 high, 8 * 2 = 16 pixels are tested. A
    // reversed rectangle counts 0.
    const int right = std::min(inRight, gdk_pixbuf_get_width(mPicture));
    const int bottom = std::min(inBottom, gdk_pixbuf_get_height(mPicture));
    int count = 0;
    for (int y = std::max(inTop, 0); y < bottom; ++y)
        for (int x = std::max(inLeft, 0); x < right; ++x)
            count += inTakes(gdk_pixbuf_get_pixels(mPicture) + y * gdk_pixbuf_get_rowstride(mPicture) +
                             x * gdk_pixbuf_get_n_channels(mPicture));
    return count;
}

int CapturedPicture::Dark(int inLeft, int inTop, int inRight, int inBottom) const
{
    // The three channels must average below 100: (99, 100, 100) counts and (100, 100, 100) does
    // not, while pure red with its sum of 255 does.
    return Count(inLeft, inTop, inRight, inBottom,
                 [](const guchar* inPixel) { return inPixel[0] + inPixel[1] + inPixel[2] < 3 * 100; });
}

int CapturedPicture::Coloured(int inLeft, int inTop, int inRight, int inBottom) const
{
    // Judges the distance between the strongest and weakest channel, whatever the brightness: any
    // grey has 0, (200, 140, 140) has exactly 60 and is left out, (200, 139, 140) has 61 and
    // counts.
    return Count(inLeft, inTop, inRight, inBottom,
                 [](const guchar* inPixel)
                 {
                     return std::max({inPixel[0], inPixel[1], inPixel[2]}) -
                                std::min({inPixel[0], inPixel[1], inPixel[2]}) >
                            60;
                 });
}
} // namespace testing_support
