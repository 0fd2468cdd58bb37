#include "DesktopApplication.h"

#include "AppCommands.h"
#include "CQuillfinApp.h"
#include "DesktopProgram.h"
#include "FilePreview.h"
#include "GtkFileIcons.h"
#include "GtkPageSetupDialog.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "LException.h"
#include "LPanePeer.h"
#include "LWindow.h"
#include "LauncherProgress.h"
#include "OutsideInput.h"
#include "SelectedText.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
constexpr int kExitDone = 0;
constexpr int kExitCannotStart = 2;

// The application object once it runs; the actions reach it through this.
CQuillfinApp* gRunning = nullptr;

// Work for the application, run by its loop outside the bus's dispatch (a
// command may run a modal dialog).
void Post(std::function<void(CQuillfinApp&)> inWork)
{
    LApplication::PostToMainThread(
        [work = std::move(inWork)]
        {
            if (gRunning)
                work(*gRunning);
        });
}

std::string StringParameter(GVariant* inParameter)
{
    // The action's type is "s", so the bus has refused anything else already.
    return inParameter && g_variant_is_of_type(inParameter, G_VARIANT_TYPE_STRING)
               ? std::string(g_variant_get_string(inParameter, nullptr))
               : std::string();
}

void GrabURL(GSimpleAction*, GVariant* inParameter, gpointer)
{
    Post([url = StringParameter(inParameter)](CQuillfinApp& app) { app.HandleURLEvent(url.c_str()); });
}

void DownloadOneURL(GSimpleAction*, GVariant* inParameter, gpointer)
{
    Post([text = StringParameter(inParameter)](CQuillfinApp& app) { app.HandleDownloadOneText(text); });
}

void DownloadOneSelection(GSimpleAction*, GVariant*, gpointer)
{
    Post(
        [](CQuillfinApp&)
        {
            RequestSelectedText(
                [](const std::string& inText)
                {
                    if (gRunning)
                        gRunning->HandleDownloadOneText(inText);
                });
        });
}

void Quit(GSimpleAction*, GVariant*, gpointer)
{
    Post([](CQuillfinApp& app) { app.ProcessCommand(cmd_Quit); });
}

void Activate(GApplication*, gpointer)
{
    Post(
        [](CQuillfinApp& app)
        {
            app.HandleOpenApplication();
            // In front of the other programs' windows too, not just of ours.
            if (LWindow* front = LWindow::GetActiveWindow(); front && front->GetPeer())
                gtk_window_present(GTK_WINDOW(front->GetPeer()->GetWidget()));
        });
}

gboolean QuitOnSignal(gpointer)
{
    Post([](CQuillfinApp& app) { app.QuitWithoutAsking(); });
    return G_SOURCE_CONTINUE;
}

void AddAction(GApplication* ioApplication, const char* inName, const GVariantType* inParameterType,
               void (*inHandler)(GSimpleAction*, GVariant*, gpointer))
{
    GSimpleAction* action = g_simple_action_new(inName, inParameterType);
    g_signal_connect(action, "activate", G_CALLBACK(inHandler), nullptr);
    g_action_map_add_action(G_ACTION_MAP(ioApplication), G_ACTION(action));
    g_object_unref(action);
}

// Hands the request to the running Quillfin; the exit status.
int HandOver(GApplication* ioApplication, const SDesktopRequest& inRequest)
{
    int status = kExitDone;
    bool sent = false;
    for (const std::string& text : inRequest.mURLs)
    {
        // Checked here for the user's sake; the running one checks again.
        std::string reason;
        if (!ParseOutsideURL(text, reason))
        {
            std::fprintf(stderr, "quillfin: not grabbed: %s\n", reason.c_str());
            status = kExitCannotStart;
            continue;
        }
        g_action_group_activate_action(G_ACTION_GROUP(ioApplication), "grab-url",
                                       g_variant_new_string(text.c_str()));
        sent = true;
    }
    if (inRequest.mDownloadSelection)
    {
        g_action_group_activate_action(G_ACTION_GROUP(ioApplication), "download-one-selection", nullptr);
        sent = true;
    }
    if (!sent && inRequest.mURLs.empty())
        g_application_activate(ioApplication);
    if (GDBusConnection* connection = g_application_get_dbus_connection(ioApplication))
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    return status;
}

int RunPrimary(GApplication* ioApplication, const SDesktopRequest& inRequest)
{
    // Ctrl-C in the terminal and the session's end quit as the Quit command does, without asking.
    const guint interrupt = g_unix_signal_add(SIGINT, &QuitOnSignal, nullptr);
    const guint terminate = g_unix_signal_add(SIGTERM, &QuitOnSignal, nullptr);
    if (!StartGtkToolkit())
    {
        std::fputs("quillfin: there is no display to show the windows on.\n"
                   "To grab a site from a terminal: quillfin --grab URL (see quillfin --help).\n",
                   stderr);
        g_source_remove(interrupt);
        g_source_remove(terminate);
        return kExitCannotStart;
    }
    InstallGtkPageSetupDialog();
    SetFileIconSource(&ThemeIconPNGForFile);
    g_signal_connect(ioApplication, "activate", G_CALLBACK(&Activate), nullptr);
    EnableLauncherProgress(g_application_get_dbus_connection(ioApplication));

    int status = kExitDone;
    try
    {
        CQuillfinApp app;
        app.MakeMenuBar();
        app.AddHelpMenuItems();
        gRunning = &app;
        // The start's own request, handled after the start-up as a second start's would be.
        for (const std::string& url : inRequest.mURLs)
            Post([url](CQuillfinApp& running) { running.HandleURLEvent(url.c_str()); });
        if (inRequest.mDownloadSelection)
            DownloadOneSelection(nullptr, nullptr, nullptr);
        app.Run();
        gRunning = nullptr;
    }
    catch (const LException& error)
    {
        gRunning = nullptr;
        std::fprintf(stderr, "quillfin: cannot start: %s\n", error.what());
        status = kExitCannotStart;
    }
    EnableLauncherProgress(nullptr);
    g_source_remove(interrupt);
    g_source_remove(terminate);
    StopGtkToolkit();
    return status;
}
} // namespace

SDesktopRequest ParseDesktopArguments(int argc, char** argv)
{
    SDesktopRequest request;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument(argv[i]);
        if (argument == kDownloadSelectionOption)
            request.mDownloadSelection = true;
        else
            request.mURLs.emplace_back(argument);
    }
    return request;
}

int RunDesktopApplication(int argc, char** argv)
{
    const SDesktopRequest request = ParseDesktopArguments(argc, argv);
    g_set_prgname("quillfin");
    GApplication* application = g_application_new(kDesktopApplicationID, G_APPLICATION_DEFAULT_FLAGS);
    AddAction(application, "grab-url", G_VARIANT_TYPE_STRING, &GrabURL);
    AddAction(application, "download-one-url", G_VARIANT_TYPE_STRING, &DownloadOneURL);
    AddAction(application, "download-one-selection", nullptr, &DownloadOneSelection);
    AddAction(application, "quit", nullptr, &Quit);
    // The services that picture a page (to the clipboard, to a file) join these
    // when the web window is part of the program.

    // Without a session bus the registration still succeeds: this start runs on
    // its own, as the only one it knows of.
    GError* error = nullptr;
    int status = kExitDone;
    if (!g_application_register(application, nullptr, &error))
    {
        std::fprintf(stderr, "quillfin: cannot register on the session bus: %s\n",
                     error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        status = kExitCannotStart;
    }
    else if (g_application_get_is_remote(application))
        status = HandOver(application, request);
    else
        status = RunPrimary(application, request);
    g_object_unref(application);
    return status;
}
