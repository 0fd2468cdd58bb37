#pragma once
// What the application does to the grabber windows it opens and at quit, kept in
// one place: the windows themselves (the quick grabber window class, its list)
// say how each step is done.

#include "PaneTypes.h"

class LWindow;

// Gives the grabber windows what they open of the application's (the help pages).
void LinkGrabberWindows();

// Selects the default configuration in the window's configuration popup.
void SelectDefaultConfiguration(LWindow* inWindow);
// Puts the start URL into the window and selects the configuration by name.
void SetStartURLAndConfiguration(LWindow* inWindow, const char* inURL, const char* inConfiguration);
// Makes the window download one page with what it needs.
void SetDownloadOnePage(LWindow* inWindow);

// True when any grabber window's grab runs or is paused.
bool AnyGrabberBusy();
// Deletes every grabber window; each stops its crawl and waits for its thread.
void CloseAllGrabberWindows();
