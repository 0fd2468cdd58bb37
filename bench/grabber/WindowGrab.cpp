// quillfin-window-grab: `quillfin --grab URL` done in the standard grabber window
// instead of on the terminal, on the display it is given (bench/grabber/
// window-grab.sh gives it an X server of its own), so bench/site/run.py can
// time a crawl with the window open against the terminal grab on the same site.
// The application starts as the desktop one does (its event loop, the idle pump,
// the first grabber window); the URL goes into that window with the default
// configuration and Grab is pressed; the program ends when the crawl has. With
// QUILLFIN_WINDOW=quick the quick grabber window (without a log) is used. Other
// arguments are ignored. Exit status 0 when the grab ended by itself, 1 when it
// did not, 2 when it could not start.

#include "CQuickerGrabber.h"
#include "CQuillfinApp.h"
#include "GrabberWindows.h"
#include "GtkToolkit.h"
#include "LControl.h"
#include "LWindow.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
class WindowGrabApp : public CQuillfinApp
{
public:
    using CQuillfinApp::StartUp;
};
} // namespace

int main(int argc, char** argv)
{
    std::string url;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--grab")
            url = argv[i + 1];
    if (url.empty())
    {
        std::fputs("Usage: quillfin-window-grab --grab URL\n", stderr);
        return 2;
    }
    if (!StartGtkToolkit())
    {
        std::fputs("quillfin-window-grab: no display\n", stderr);
        return 2;
    }
    int status = 2;
    {
        WindowGrabApp app;
        app.MakeMenuBar();
        app.StartUp();
        CQuickerGrabber* window = nullptr;
        for (LWindow* listed : LWindow::GetWindowList())
            if (auto* grabber = dynamic_cast<CQuickerGrabber*>(listed))
                window = grabber;
        // QUILLFIN_WINDOW=quick: the quick grabber window (no log) instead.
        if (const char* form = std::getenv("QUILLFIN_WINDOW"); form && std::string(form) == "quick")
        {
            CloseAllGrabberWindows();
            window = dynamic_cast<CQuickerGrabber*>(app.ShowQuickerGrabber(false, false));
        }
        auto* start = window ? window->FindPaneByIDAs<LControl>(FOUR_CHAR_CODE("GRAB")) : nullptr;
        if (start)
        {
            const auto began = std::chrono::steady_clock::now();
            SetStartURLAndConfiguration(window, url.c_str(), "Default");
            start->SimulateHotSpotClick(kControlButtonPart);
            while (window->IsCrawlThreadRunning())
                app.ProcessNextEvent();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            const std::string final = window->FindPaneByID(FOUR_CHAR_CODE("Mess"))->GetDescriptorText();
            std::printf("%s\nGrabbed in the window in %.1f seconds\n", final.c_str(), seconds);
            status = window->WasAbortedByUser() ? 1 : 0;
        }
        CloseAllGrabberWindows();
    }
    StopGtkToolkit();
    return status;
}
