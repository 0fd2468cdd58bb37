// The program `quillfin` as the desktop application, end to end: on an X server
// and a private session bus of the test's own (RunUnderXvfb.sh with
// dbus-run-session), with HOME in a sandbox. One instance per session takes the
// URLs of a second start; D-Bus calls of the wrong form get an error reply and
// change nothing; the quit action and a termination signal end it cleanly; the
// launcher's progress goes out on the bus; a handed-over URL is grabbed in a
// grabber window, and quitting while it runs asks (keys and clicks through xdotool).

#include "LauncherProgress.h"
#include "ProgressPicture.h"

#include "ChildProcess.h"
#include "QuillfinProgram.h"
#include "SecretServiceHarness.h"
#include "TestSite.h"
#include "TestSupport.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;

namespace
{
constexpr const char* kBusName = "com.varnocksoftware.Quillfin";
constexpr const char* kObjectPath = "/com/varnocksoftware/Quillfin";

// xdotool with the arguments, as a user's keys and clicks on the X server: its
// standard output (the window IDs of a search), or nothing when it failed.
std::optional<std::string> Xdotool(std::vector<std::string> inArguments)
{
    inArguments.insert(inArguments.begin(), "xdotool");
    std::string text;
    if (testing_support::RunChild(inArguments, {.mSearchPath = true}, &text) != 0)
        return std::nullopt;
    return text;
}

// The X windows of that title, oldest first.
std::vector<std::string> WindowsTitled(const std::string& inTitle)
{
    std::vector<std::string> windows;
    const auto found = Xdotool({"search", "--onlyvisible", "--name", "^" + inTitle + "$"});
    for (std::size_t start = 0; found && start < found->size();)
    {
        std::size_t end = found->find('\n', start);
        if (end == std::string::npos)
            end = found->size();
        if (end > start)
            windows.push_back(found->substr(start, end - start));
        start = end + 1;
    }
    return windows;
}

class DesktopEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(bus && std::string(bus).rfind("unix:", 0) == 0)
            << "run under a private session bus (dbus-run-session), never the user's";
        // A GTK critical in the program ends it, and so fails the test.
        ::setenv("G_DEBUG", "gc-friendly,fatal-criticals", 1);
    }

    void SetUp() override
    {
        GError* error = nullptr;
        mBus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        ASSERT_NE(mBus, nullptr) << (error ? error->message : "");
        g_dbus_connection_set_exit_on_close(mBus, FALSE);
    }

    void TearDown() override
    {
        mPrimary.reset();
        testing_support::waitFor([&] { return !NameOwned(); }, 10s);
        if (mBus)
            g_object_unref(mBus);
    }

    bool NameOwned() const { return testing_support::BusNameHasOwner(mBus, kBusName, 5000); }

    // Starts the first Quillfin of the session and waits until it owns its name.
    void StartPrimary()
    {
        const auto folder = mSandbox.Root() / ("primary" + std::to_string(++mStarts));
        std::filesystem::create_directories(folder);
        mPrimary = std::make_unique<testing_support::QuillfinProgram>(std::vector<std::string>{}, folder);
        // Its start-up has run once it says so (its program log is open then).
        ASSERT_TRUE(testing_support::waitFor(
            [&] { return mPrimary->Err().find("Quillfin started up") != std::string::npos; }, 60s))
            << mPrimary->Err();
        ASSERT_TRUE(NameOwned());
    }

    // A second start with the arguments: its exit status and standard error.
    std::pair<int, std::string> SecondStart(const std::vector<std::string>& inArguments)
    {
        const auto folder = mSandbox.Root() / ("second" + std::to_string(++mStarts));
        std::filesystem::create_directories(folder);
        testing_support::QuillfinProgram second(inArguments, folder);
        const int status = second.Wait(60s);
        return {status, second.Err()};
    }

    // Calls a method of the running Quillfin: "" when it answered, else the error.
    std::string Call(const char* inInterface, const char* inMethod, GVariant* inParameters)
    {
        GError* error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_sync(mBus, kBusName, kObjectPath, inInterface, inMethod, inParameters,
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
        if (reply)
            g_variant_unref(reply);
        std::string message = error ? error->message : "";
        if (error)
            g_error_free(error);
        return message;
    }
    std::string Activate(const char* inAction, GVariant* inParameter)
    {
        GVariantBuilder parameters;
        g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
        if (inParameter)
            g_variant_builder_add(&parameters, "v", inParameter);
        return Call("org.gtk.Actions", "Activate",
                    g_variant_new("(sava{sv})", inAction, &parameters, nullptr));
    }

    // The titles of the windows shown on the test's display, as the X server
    // tells them (xdotool, started with an argument list).
    static std::vector<std::string> ShownWindowTitles()
    {
        std::vector<std::string> titles;
        std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "."}).value_or(""));
        for (std::string id; std::getline(ids, id);)
        {
            std::string title = Xdotool({"getwindowname", id}).value_or("");
            while (!title.empty() && title.back() == '\n')
                title.pop_back();
            titles.push_back(title);
        }
        return titles;
    }

    std::string Log() const
    {
        return testing_support::FileText(mSandbox.Home() /
                                         ".local/share/Varnock Software/Quillfin/Quillfin.log");
    }
    // Waits for the text in the program log, answering what the test's own
    // connections and selection are asked meanwhile.
    bool LogHolds(const std::string& inText) const
    {
        return testing_support::waitFor(
            [&]
            {
                while (g_main_context_iteration(nullptr, FALSE))
                {
                }
                return Log().find(inText) != std::string::npos;
            },
            30s);
    }

    testing_support::Sandbox mSandbox;
    GDBusConnection* mBus = nullptr;
    std::unique_ptr<testing_support::QuillfinProgram> mPrimary;
    int mStarts = 0;
};
} // namespace

TEST_F(DesktopEndToEnd, ASecondStartHandsItsURLsToTheRunningOne)
{
    StartPrimary();
    // The start-up opens the first grabber window: none while the program has no grabber window.
    EXPECT_EQ(ShownWindowTitles(), std::vector<std::string>{});
    auto [status, err] = SecondStart({"http://127.0.0.1:8080/docs/page.html"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(LogHolds("Another program asks to grab http://127.0.0.1:8080/\r")) << Log();

    // What the program does not take is refused where it was typed, and never sent.
    std::tie(status, err) = SecondStart({"file:///etc/passwd"});
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("only http, https and ftp URLs are taken"), std::string::npos) << err;

    // No URL: the running one is brought forward; it stays the only one.
    std::tie(status, err) = SecondStart({});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(mPrimary->Wait(0s), -1) << "the first one still runs";
    EXPECT_EQ(Log().find("passwd"), std::string::npos);
}

TEST_F(DesktopEndToEnd, CallsOfTheWrongFormGetAnErrorReplyAndChangeNothing)
{
    StartPrimary();
    const std::string before = Log();
    struct Case
    {
        const char* name;
        std::function<std::string()> call;
        const char* error;
    };
    const Case kCases[] = {
        {"a number for a URL", [&] { return Activate("grab-url", g_variant_new_int32(1)); },
         "Invalid parameter"},
        {"no URL", [&] { return Activate("grab-url", nullptr); }, "Invalid parameter"},
        {"an unknown action", [&] { return Activate("run-script", g_variant_new_string("rm -rf ~")); },
         "Unknown action"},
        {"a parameter to quit", [&] { return Activate("quit", g_variant_new_string("now")); },
         "Invalid parameter"},
        {"files to open",
         [&]
         {
             const char* uris[] = {"file:///etc/passwd", nullptr};
             return Call("org.freedesktop.Application", "Open", g_variant_new("(^asa{sv})", uris, nullptr));
         },
         "does not open files"},
        {"a command line",
         [&]
         {
             GVariantBuilder arguments;
             g_variant_builder_init(&arguments, G_VARIANT_TYPE("aay"));
             g_variant_builder_add(&arguments, "^ay", "--grab");
             return Call("org.gtk.Application", "CommandLine",
                         g_variant_new("(oaaya{sv})", "/x", &arguments, nullptr));
         },
         "command line"},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        const std::string error = test.call();
        EXPECT_NE(error.find(test.error), std::string::npos) << error;
    }
    EXPECT_EQ(Log(), before) << "nothing reached the program";

    // Calls of the right form with data the program does not take are refused in the log.
    EXPECT_EQ(Activate("grab-url", g_variant_new_string("javascript:alert(1)")), "");
    EXPECT_EQ(Activate("download-one-url", g_variant_new_string(std::string(70 * 1024, 'a').c_str())), "");
    EXPECT_TRUE(
        LogHolds("A URL from another program was refused: only http, https and ftp URLs are taken, not "
                 "javascript:."));
    EXPECT_TRUE(LogHolds("A page to download from another program was refused: the text is longer than"));
    // And the program still answers.
    EXPECT_EQ(Activate("grab-url", g_variant_new_string("https://example.org/")), "");
    EXPECT_TRUE(LogHolds("Another program asks to grab https://example.org/\r"));
}

TEST_F(DesktopEndToEnd, TheSelectionActionDownloadsTheSelectedURLs)
{
    // The test selects text as any program on the display would.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkClipboard* selection = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    StartPrimary();
    gtk_clipboard_set_text(selection, "http://127.0.0.1:9/selected.html\njavascript:void(0)\n", -1);
    EXPECT_EQ(Activate("download-one-selection", nullptr), "");
    EXPECT_TRUE(LogHolds("Another program asks to download one page: http://127.0.0.1:9/selected.html\r"))
        << Log();
    EXPECT_TRUE(LogHolds("A page to download from another program was refused: only http, https and ftp URLs "
                         "are taken, not javascript:."));
    // Its window takes the keyboard with its URL selected, and so the selection:
    // the next text is selected once the window is there.
    EXPECT_TRUE(testing_support::waitFor([] { return WindowsTitled("Download One Page").size() == 1; }, 20s));
    // The window's claim on the selection may come a moment after the window: a
    // text selected before it would be taken over.
    EXPECT_TRUE(testing_support::waitFor(
        [selection]
        {
            gchar* text = gtk_clipboard_wait_for_text(selection);
            const bool claimed = text && std::string_view(text) == "http://127.0.0.1:9/selected.html";
            g_free(text);
            return claimed;
        },
        20s));

    // The launcher's action: a second start with --download-selection.
    gtk_clipboard_set_text(selection, "https://example.org/two.html", -1);
    const auto [status, err] = SecondStart({"--download-selection"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(LogHolds("Another program asks to download one page: https://example.org/two.html\r"))
        << Log();
}

TEST_F(DesktopEndToEnd, TheQuitActionAndATerminationEndTheProgramCleanly)
{
    StartPrimary();
    EXPECT_EQ(Activate("quit", nullptr), "");
    EXPECT_EQ(mPrimary->Wait(60s), 0) << mPrimary->Err();
    EXPECT_TRUE(testing_support::waitFor([&] { return !NameOwned(); }, 10s));
    EXPECT_NE(Log().find("Quillfin stopping logging"), std::string::npos) << Log();

    StartPrimary();
    mPrimary->Interrupt();
    EXPECT_EQ(mPrimary->Wait(60s), 0) << mPrimary->Err();
}

TEST_F(DesktopEndToEnd, TheLaunchersProgressGoesOutOnTheSessionBus)
{
    // A connection of its own listens, as a dock does.
    GError* error = nullptr;
    GDBusConnection* dock = g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(dock, nullptr) << (error ? error->message : "");
    struct Seen
    {
        std::string uri;
        double progress = -1;
        bool visible = false;
    };
    std::vector<Seen> seen;
    const guint subscription = g_dbus_connection_signal_subscribe(
        dock, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* inParameters,
           gpointer inSeen)
        {
            Seen entry;
            const gchar* uri = nullptr;
            GVariant* properties = nullptr;
            g_variant_get(inParameters, "(&s@a{sv})", &uri, &properties);
            entry.uri = uri;
            g_variant_lookup(properties, "progress", "d", &entry.progress);
            gboolean visible = FALSE;
            g_variant_lookup(properties, "progress-visible", "b", &visible);
            entry.visible = visible;
            g_variant_unref(properties);
            static_cast<std::vector<Seen>*>(inSeen)->push_back(entry);
        },
        &seen, nullptr);
    const auto waitForSignals = [&](std::size_t inCount)
    {
        return testing_support::waitFor(
            [&]
            {
                while (g_main_context_iteration(nullptr, FALSE))
                {
                }
                return seen.size() >= inCount;
            });
    };

    DrawDockProgress(1, 10, 200); // off until the desktop start turns it on: never sent
    EnableLauncherProgress(mBus);
    DrawDockProgress(1, 50, 200);
    DrawDockProgress(1, 51, 200); // the same whole percent: nothing new
    DrawDockProgressPaused(1, 100, 200);
    RestoreDockTile();
    RestoreDockTile(); // hidden already
    ASSERT_TRUE(waitForSignals(3));
    EnableLauncherProgress(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].uri, "application://com.varnocksoftware.Quillfin.desktop");
    EXPECT_DOUBLE_EQ(seen[0].progress, 0.25);
    EXPECT_TRUE(seen[0].visible);
    EXPECT_DOUBLE_EQ(seen[1].progress, 0.5);
    EXPECT_TRUE(seen[1].visible);
    EXPECT_FALSE(seen[2].visible);

    g_dbus_connection_signal_unsubscribe(dock, subscription);
    g_dbus_connection_close_sync(dock, nullptr, nullptr);
    g_object_unref(dock);
}

TEST_F(DesktopEndToEnd, AHandedOverURLIsGrabbedInAGrabberWindowAndQuittingAsksWhileItRuns)
{
    // A site whose pages take their time, so the grab still runs when the user quits.
    std::string page = "<html><body>";
    for (int i = 0; i < 40; ++i)
        page +=
            "<a href=\"/slow?delay=0.3&amp;body=" + std::to_string(i) + "\">" + std::to_string(i) + "</a> ";
    testing_support::TestSite site(mSandbox.Root() / "site", {{"/", page + "</body></html>"}});
    StartPrimary();
    ASSERT_TRUE(testing_support::waitFor([] { return WindowsTitled("Grabber").size() == 1; }, 20s))
        << "the start-up's grabber window";

    // A second start hands the site over: a grabber window holds it, and Return
    // in its URL field starts the grab.
    auto [status, err] = SecondStart({site.URL("/")});
    ASSERT_EQ(status, 0) << err;
    ASSERT_TRUE(testing_support::waitFor([] { return WindowsTitled("Grabber").size() == 2; }, 20s));
    const std::string window = WindowsTitled("Grabber").back();
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    const auto requests = [&] { return site.Requests().size(); };
    ASSERT_TRUE(testing_support::waitFor([&] { return requests() >= 5; }, 20s)) << Log();
    EXPECT_TRUE(LogHolds(site.URL("/slow?delay=0.3&amp;body=1")));

    // Quitting while the grab runs asks; Cancel keeps the program and the grab going.
    ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
    ASSERT_TRUE(testing_support::waitFor([] { return WindowsTitled("Quit Quillfin").size() == 1; }, 20s));
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowsTitled("Quit Quillfin").front()}));
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(testing_support::waitFor([] { return WindowsTitled("Quit Quillfin").empty(); }, 20s));
    const std::size_t before = requests();
    EXPECT_TRUE(testing_support::waitFor([&] { return requests() > before + 2; }, 20s)) << "the grab goes on";
    EXPECT_EQ(mPrimary->Wait(0s), -1) << "the program still runs";

    // Quit: the grab stops and the program ends.
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
    ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
    ASSERT_TRUE(testing_support::waitFor([] { return WindowsTitled("Quit Quillfin").size() == 1; }, 20s));
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowsTitled("Quit Quillfin").front()}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_EQ(mPrimary->Wait(30s), 0) << mPrimary->Err();
    EXPECT_NE(Log().find("Aborted. Elapsed time = "), std::string::npos) << Log();
    EXPECT_LT(requests(), 40u);
}
