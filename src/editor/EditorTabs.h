#pragma once
// The configuration editor's tabs: each tab installs the panel of its layout
// (2100 + the tab's number) and names the help page and the tab's help text.
// The panels' classes are registered with the class registry; a tab whose
// layout is not shipped shows an empty panel.

#include "MacTypes.h"
#include "PaneTypes.h"

struct SEditorTab
{
    const char* title;
    const char* helpPage; // in the help book
    const char* helpText; // the tab's help tag
};

inline constexpr SInt32 kEditorTabCount = 7;
inline constexpr ResIDT kEditorPanelLayoutBase = 2100;
inline constexpr SInt32 kGeneralTab = 1;
inline constexpr SInt32 kLoggingTab = 6;
// The editor's own help page, and the help text of no tab.
inline constexpr const char* kEditorHelpPage = "ConfigurationEditorWindow.html";
inline constexpr const char* kNoTabHelpText = "Uh oh!";

// The tab of that number (1 to kEditorTabCount); null for any other.
const SEditorTab* FindEditorTab(SInt32 inTab);
// The layout of the tab's panel.
inline ResIDT PanelLayoutOfTab(SInt32 inTab)
{
    return ResIDT(kEditorPanelLayoutBase + inTab);
}
