#pragma once
// The application's binding to the web-view plug-in: the one web window, which
// shows pages and previews grabbed pages. The plug-in is loaded on first use;
// without it there is no web window and pages are not shown.

#include "MacTypes.h"

struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*;
struct OpaqueHIViewRef;
using HIViewRef = OpaqueHIViewRef*;

// The web window (null until it is first made) and its web view, kept for the run.
extern WindowRef gWebWindow;
extern HIViewRef gWebView;

// Makes the web window from its resource and embeds the plug-in's web view,
// writing the window to outWindow; returns the view. Null when the plug-in or
// its export is missing.
HIViewRef PluginCreateWebWindow(const char* inNibName, const char* inWindowName, Boolean inShow,
                                WindowRef* outWindow);
// Shows the web window titled with the URL and loads the page ("http://" is put
// before a text without a scheme). Nothing before the plug-in has been loaded.
void PluginLoadPage(HIViewRef inView, const char* inURL);
// True once the plug-in has been loaded.
bool PluginIsLoaded();
