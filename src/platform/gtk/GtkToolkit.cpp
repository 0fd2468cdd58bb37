/*
 * Connects the class library to GTK: it registers which peer class serves which kind of pane, then
 * installs the hooks for events, clipboard, drags, text measuring, file choosing and context
 * menus. From then on the peer host is the panes' observer, and the library reaches GTK through
 * the hooks. StartGtkToolkit and StopGtkToolkit are a pair guarded by gStarted, so a repeated call
 * to either does nothing. CaptureWindowToPNG depends on a started toolkit and on a window that is
 * already mapped.
 */
#include "GtkToolkit.h"

#include "CGtkCaptionPeer.h"
#include "CGtkClipboard.h"
#include "CGtkDrawnControlPeer.h"
#include "CGtkEditTextPeer.h"
#include "CGtkEventLoopWaiter.h"
#include "CGtkImagePeer.h"
#include "CGtkLittleArrowsPeer.h"
#include "CGtkPeerHost.h"
#include "CGtkPopupPeer.h"
#include "CGtkProgressPeer.h"
#include "CGtkPushButtonPeer.h"
#include "CGtkStaticTextPeer.h"
#include "CGtkTabsPeer.h"
#include "CGtkTextViewPeer.h"
#include "CGtkToggleButtonPeer.h"
#include "CGtkViewPeer.h"
#include "CGtkWindowPeer.h"
#include "DragBridge.h"
#include "DrawnPanePeers.h"
#include "FileChooser.h"
#include "GtkContextMenu.h"
#include "GtkSaveChooser.h"
#include "LApplication.h"
#include "LBevelButton.h"
#include "LCanvas.h"
#include "LCaption.h"
#include "LChasingArrows.h"
#include "LCheckBox.h"
#include "LEditText.h"
#include "LIconPane.h"
#include "LLittleArrows.h"
#include "LMenu.h"
#include "LPicture.h"
#include "LPopupButton.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "LRadioButton.h"
#include "LStaticText.h"
#include "LTabsControl.h"
#include "LTextEditView.h"
#include "LWindow.h"
#include "PangoTextMeasure.h"
#include "StandardAlert.h"
#include "TextEncoding.h"

#include <optional>
#include <string>

#include <gtk/gtk.h>

namespace
{
bool gStarted = false;

CGtkEventLoopWaiter& Waiter()
{
    // Made at the first call and kept by pointer, so no destructor runs at exit.
    static CGtkEventLoopWaiter* waiter = new CGtkEventLoopWaiter; // used until the process ends
    return *waiter;
}

CGtkClipboard& DesktopClipboard()
{
    static CGtkClipboard* clipboard = new CGtkClipboard; // used until the process ends
    return *clipboard;
}

// A display may name no primary monitor; the first one then stands in. Without a display or
// monitor the bounds stay as they were. The work area leaves out desktop panels.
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
    // Origin and size become edges: a 1920 by 1053 area at 0, 27 gives 0, 27, 1920, 1080.
    LWindow::SetScreenBounds(MakeRect(area.x, area.y, area.x + area.width, area.y + area.height));
}

// The file chooser: GTK's dialog, run in its own nested loop (the cooperative
// threads wait meanwhile, as in every modal loop).
std::optional<std::string> RunGtkFileChooser(const SFileChooserRequest& inRequest)
{
    const bool folder = inRequest.kind == SFileChooserRequest::kChooseFolder;
    const bool save = inRequest.kind == SFileChooserRequest::kSaveFile;
    const std::string title = !inRequest.title.empty() ? ProgramTextToUTF8(inRequest.title)
                              : folder                 ? "Choose a Folder"
                              : save                   ? "Save As"
                                                       : "Choose a File";
    const GtkFileChooserAction action = folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                        : save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                    folder ? "_Choose"
                                    : save ? "_Save"
                                           : "_Open",
                                    GTK_RESPONSE_ACCEPT, nullptr);
    // Declared out here so the rows last until the dialog is destroyed: its popups' signals point
    // into them.
    std::unique_ptr<CGtkSaveChoices> choices;
    if (save)
    {
        choices = AddSaveChoices(GTK_FILE_CHOOSER(dialog), inRequest);
        // GTK asks before an existing file is replaced, and stays in the dialog if the user
        // declines.
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        if (!inRequest.defaultName.empty())
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog),
                                              ProgramTextToUTF8(inRequest.defaultName).c_str());
    }
    if (!inRequest.extensions.empty())
    {
        GtkFileFilter* filter = gtk_file_filter_new();
        // The extension brings its own dot: .txt gives the pattern *.txt.
        for (const std::string& extension : inRequest.extensions)
            gtk_file_filter_add_pattern(filter, ("*" + extension).c_str());
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    }
    if (!save && !inRequest.folder.empty()) // the save chooser's choices set it
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), inRequest.folder.c_str());
    std::optional<std::string> chosen;
    // A choice without a local path gives a null name and so the same empty result as cancelling.
    // The path is kept in the file system's encoding, not turned into program text.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT)
        if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)))
        {
            chosen = path;
            g_free(path);
        }
    gtk_widget_destroy(dialog);
    return chosen;
}
} // namespace

// False means that GTK could not be initialised, for instance without a display; nothing has been
// installed then, and a later call tries again.
bool StartGtkToolkit()
{
    if (gStarted)
        return true;
    if (!gtk_init_check(nullptr, nullptr))
        return false;
    CGtkPeerHost& host = CGtkPeerHost::Get();
    // Stopping leaves the registrations in place, so without this a restart would add them a
    // second time.
    host.UnregisterAll();
    // The more specific classes last: they are tried first.
    host.RegisterPeer<LView, CGtkViewPeer>();
    host.RegisterPeer<LWindow, CGtkWindowPeer>();
    host.RegisterPeer<LCaption, CGtkCaptionPeer>();
    host.RegisterPeer<LPushButton, CGtkPushButtonPeer>();
    host.RegisterPeer<LCheckBox, CGtkToggleButtonPeer>();
    host.RegisterPeer<LRadioButton, CGtkToggleButtonPeer>();
    // One class serves both behaviours, so the object decides here and not its type.
    host.RegisterPeer(
        [](LPane* inPane) -> LPanePeer*
        {
            auto* bevel = dynamic_cast<LBevelButton*>(inPane);
            if (!bevel)
                return nullptr;
            // The cast gives both arms of the conditional one common type.
            return bevel->IsPushButton() ? static_cast<LPanePeer*>(new CGtkPushButtonPeer(bevel))
                                         : new CGtkToggleButtonPeer(bevel);
        });
    host.RegisterPeer<LLittleArrows, CGtkLittleArrowsPeer>();
    host.RegisterPeer<LStaticText, CGtkStaticTextPeer>();
    host.RegisterPeer<LIconPane, CGtkImagePeer>();
    host.RegisterPeer<LPicture, CGtkImagePeer>();
    host.RegisterPeer<LProgressBar, CGtkProgressPeer>();
    host.RegisterPeer<LChasingArrows, CGtkProgressPeer>();
    host.RegisterPeer<LPopupButton, CGtkPopupPeer>();
    host.RegisterPeer<LTabsControl, CGtkTabsPeer>();
    host.RegisterPeer<LEditText, CGtkEditTextPeer>();
    host.RegisterPeer<LTextEditView, CGtkTextViewPeer>();
    // Last, so tried first: whatever draws itself; a control that does, outside
    // a drawn view (which takes the clicks of what it holds), takes its own clicks.
    RegisterDrawnPanePeers(host);
    // A control without a superview also passes, as the cast of a null pointer gives null. One
    // inside a drawn view gets null here and is left to the peers registered earlier.
    host.RegisterPeer(
        [](LPane* inPane) -> LPanePeer*
        {
            auto* control = dynamic_cast<LControl*>(inPane);
            if (!control || !dynamic_cast<LDrawable*>(inPane) ||
                dynamic_cast<LDrawable*>(inPane->GetSuperView()))
                return nullptr;
            return new CGtkDrawnControlPeer(control);
        });
    // The hooks come after the registrations, so the host knows its peers before it observes the
    // panes.
    LPane::SetObserver(&host);
    LApplication::SetEventLoopWaiter(&Waiter());
    SetClipboardBackend(&DesktopClipboard());
    StartGtkDragBridge();
    TakeScreenBounds();
    SetTextMeasure(&PangoTextMeasure);
    SetModalWindowsShown(true);
    SetBeepHandler([](SInt16) { gdk_display_beep(gdk_display_get_default()); });
    SetFileChooser(&RunGtkFileChooser);
    SetContextMenuPresenter(&ShowGtkContextMenu);
    // A change of the menus shows in every window's menu bar.
    LMenu::SetChangeHook(
        []
        {
            for (LWindow* window : LWindow::GetWindowList())
                window->Changed(kPaneMenuChanged);
        });
    gStarted = true;
    return true;
}

void StopGtkToolkit()
{
    if (!gStarted)
        return;
    // Flushed first, while the hooks are still in place. The waiter and the clipboard object are
    // only detached below and serve again at the next start.
    CGtkPeerHost::Get().Flush();
    StopGtkDragBridge();
    SetClipboardBackend(nullptr);
    LPane::SetObserver(nullptr);
    LApplication::SetEventLoopWaiter(nullptr);
    SetTextMeasure(nullptr);
    SetModalWindowsShown(false);
    SetBeepHandler(nullptr);
    SetFileChooser(nullptr);
    SetContextMenuPresenter(nullptr);
    LMenu::SetChangeHook(nullptr);
    gStarted = false;
}

bool GtkToolkitStarted()
{
    return gStarted;
}

// paramErr covers a toolkit not started and a window that is missing, unmapped or not yet given a
// size; ioErr is a failed write.
OSStatus CaptureWindowToPNG(LWindow* inWindow, const std::string& inPath)
{
    if (!gStarted || !inWindow)
        return paramErr;
    CGtkPeerHost::Get().Flush();
    auto* peer = dynamic_cast<CGtkWindowPeer*>(inWindow->GetPeer());
    if (!peer || !gtk_widget_get_mapped(peer->GetWidget()))
        return paramErr;
    GtkWidget* window = peer->GetWidget();
    // A change just brought to the widgets may wait for its layout: drawing
    // before it would draw the old one (and GTK refuses).
    gtk_container_check_resize(GTK_CONTAINER(window));
    const int width = gtk_widget_get_allocated_width(window);
    const int height = gtk_widget_get_allocated_height(window);
    // A widget GTK has not laid out yet reports 1 by 1.
    if (width <= 1 || height <= 1)
        return paramErr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    // The status also carries an error the surface has had since its creation.
    const cairo_status_t status = cairo_surface_write_to_png(surface, inPath.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? OSStatus(noErr) : OSStatus(ioErr);
}
