#include "GrabberWindows.h"

#include "CQuickerGrabber.h"
#include "CQuickerGrabberList.h"
#include "LWindow.h"

#include <vector>

namespace
{
CQuickerGrabber* Grabber(LWindow* inWindow)
{
    return dynamic_cast<CQuickerGrabber*>(inWindow);
}
} // namespace

// The window's URL field and configuration popup take these once the grabber
// window is built from its description; until then a grabber is no window and
// these steps have nothing to work on.
void SelectDefaultConfiguration(LWindow*) {}

void SetStartURLAndConfiguration(LWindow*, const char*, const char*) {}

void SetDownloadOnePage(LWindow* inWindow)
{
    if (CQuickerGrabber* grabber = Grabber(inWindow))
        grabber->SetDownloadOnePage(true);
}

bool AnyGrabberBusy()
{
    bool busy = false;
    gQuickerGrabbers.Walk(
        [&](CQuickerGrabber* window)
        {
            const CQuickerGrabber::EState state = window->GetState();
            busy = busy || state == CQuickerGrabber::kRunning || state == CQuickerGrabber::kPaused;
        });
    return busy;
}

void CloseAllGrabberWindows()
{
    // Grabber windows are panes of the window list: each is deleted with its crawl
    // stopped and waited for by its own destructor.
    for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
        if (Grabber(window))
            delete window;
}
