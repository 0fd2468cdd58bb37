#include "WebWindowBinding.h"

WindowRef gWebWindow = nullptr;
HIViewRef gWebView = nullptr;

// The web-view plug-in is not part of this build, so the binding answers that it
// is missing: no window is made and no page is loaded.

bool PluginIsLoaded()
{
    return false;
}

HIViewRef PluginCreateWebWindow(const char*, const char*, Boolean, WindowRef*)
{
    return nullptr;
}

void PluginLoadPage(HIViewRef, const char*) {}
