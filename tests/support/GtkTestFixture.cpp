#include "GtkTestFixture.h"

#include "CGtkPeerHost.h"
#include "LAttachment.h"
#include "ThreadManager.h"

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

std::mutex gProblemsMutex;
std::vector<std::string> gProblems; // guarded by gProblemsMutex

const char* LevelName(GLogLevelFlags inLevel)
{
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
        gProblems.push_back(domain + "-" + LevelName(inLevel) + ": " + message);
    }
    return g_log_writer_default(inLevel, inFields, inCount, inData);
}

void WatchLogOnce()
{
    static std::once_flag once;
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
    mWindows.clear();
    mApp.reset();
    CGtkPeerHost::Get().Flush();
    for (const std::string& problem : TakeGtkProblems())
        ADD_FAILURE() << "logged during the test: " << problem;
}

bool GtkFixture::RunUntil(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + inTimeout;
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
    if (!inWindow || !inWindow->IsVisible())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + inTimeout;
    const auto left = [&]
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                     std::chrono::steady_clock::now());
    };
    CGtkPeerHost::Get().Flush();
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
        gtk_widget_queue_draw(window);
        done = RunUntil([&] { return painted >= frame; }, left());
    }
    g_signal_handler_disconnect(clock, handler);
    return done;
}

OSStatus GtkFixture::Capture(LWindow* inWindow, const std::string& inPath)
{
    if (!WaitUntilLaidOut(inWindow))
        return paramErr;
    return CaptureWindowToPNG(inWindow, inPath);
}

std::vector<std::string> GtkFixture::TakeGtkProblems()
{
    const std::lock_guard lock(gProblemsMutex);
    std::vector<std::string> taken;
    taken.swap(gProblems);
    return taken;
}
} // namespace testing_support
