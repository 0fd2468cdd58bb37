#pragma once
// Plugs GTK 3 into the pane layer: the event loop waits in GLib's main context
// (CGtkEventLoopWaiter), panes get GTK peers (CGtkPeerHost) for windows, views,
// captions, push buttons and the panes that draw themselves, drags and the
// clipboard become the desktop's (DragBridge.h, CGtkClipboard), and the screen's
// work area becomes the windows' screen. Main thread only.

#include "MacTypes.h"

#include <string>

class LWindow;

// Starts GTK (gtk_init_check) and plugs it in; false, and nothing plugged in,
// when there is no display.
bool StartGtkToolkit();
// Unplugs it again (panes are shown no more, the loop keeps its own wait). Windows
// still open keep their widgets until they go.
void StopGtkToolkit();
bool GtkToolkitStarted();

// Draws the window's content as it is on the screen into a PNG file: noErr, or
// paramErr when the window has no widget or is not shown and laid out yet, ioErr
// when the file cannot be written. Brings pending changes to the widgets first.
OSStatus CaptureWindowToPNG(LWindow* inWindow, const std::string& inPath);
