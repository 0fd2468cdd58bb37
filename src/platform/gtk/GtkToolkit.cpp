#include "GtkToolkit.h"

#include "CGtkCaptionPeer.h"
#include "CGtkClipboard.h"
#include "CGtkEventLoopWaiter.h"
#include "CGtkPeerHost.h"
#include "CGtkPushButtonPeer.h"
#include "CGtkViewPeer.h"
#include "CGtkWindowPeer.h"
#include "DragBridge.h"
#include "DrawnPanePeers.h"
#include "LApplication.h"
#include "LCaption.h"
#include "LPushButton.h"
#include "LWindow.h"

#include <gtk/gtk.h>

namespace
{
bool gStarted = false;

CGtkEventLoopWaiter& Waiter()
{
    static CGtkEventLoopWaiter* waiter = new CGtkEventLoopWaiter; // used until the process ends
    return *waiter;
}

CGtkClipboard& DesktopClipboard()
{
    static CGtkClipboard* clipboard = new CGtkClipboard; // used until the process ends
    return *clipboard;
}

void TakeScreenBounds()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    LWindow::SetScreenBounds(MakeRect(area.x, area.y, area.x + area.width, area.y + area.height));
}
} // namespace

bool StartGtkToolkit()
{
    if (gStarted)
        return true;
    if (!gtk_init_check(nullptr, nullptr))
        return false;
    CGtkPeerHost& host = CGtkPeerHost::Get();
    host.UnregisterAll();
    // The more specific classes last: they are tried first.
    host.RegisterPeer<LView, CGtkViewPeer>();
    host.RegisterPeer<LWindow, CGtkWindowPeer>();
    host.RegisterPeer<LCaption, CGtkCaptionPeer>();
    host.RegisterPeer<LPushButton, CGtkPushButtonPeer>();
    RegisterDrawnPanePeers(host);
    LPane::SetObserver(&host);
    LApplication::SetEventLoopWaiter(&Waiter());
    SetClipboardBackend(&DesktopClipboard());
    StartGtkDragBridge();
    TakeScreenBounds();
    gStarted = true;
    return true;
}

void StopGtkToolkit()
{
    if (!gStarted)
        return;
    CGtkPeerHost::Get().Flush();
    StopGtkDragBridge();
    SetClipboardBackend(nullptr);
    LPane::SetObserver(nullptr);
    LApplication::SetEventLoopWaiter(nullptr);
    gStarted = false;
}

bool GtkToolkitStarted()
{
    return gStarted;
}

OSStatus CaptureWindowToPNG(LWindow* inWindow, const std::string& inPath)
{
    if (!gStarted || !inWindow)
        return paramErr;
    CGtkPeerHost::Get().Flush();
    auto* peer = dynamic_cast<CGtkWindowPeer*>(inWindow->GetPeer());
    if (!peer || !gtk_widget_get_mapped(peer->GetWidget()))
        return paramErr;
    GtkWidget* window = peer->GetWidget();
    const int width = gtk_widget_get_allocated_width(window);
    const int height = gtk_widget_get_allocated_height(window);
    if (width <= 1 || height <= 1)
        return paramErr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, inPath.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? OSStatus(noErr) : OSStatus(ioErr);
}
