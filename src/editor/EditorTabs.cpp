/*
 * Holds the fixed texts of the editor's tabs and finds them by tab number.
 */
#include "EditorTabs.h"

namespace
{
// The position is the tab number less one, so kLoggingTab (6) must find its texts at index 5.
// PanelLayoutOfTab counts from the same number: moving an entry here without its layout would pair
// a panel with another tab's help.
constexpr SEditorTab kTabs[kEditorTabCount] = {
    {"General", "GeneralPanel.html",
     "Set download folder, specify index filename, delay, timeout and control post-processing of downloaded "
     "files."},
    {"Authentication", "AuthenticationPanel.html", "Enter site-wide and realm specific login information."},
    {"Negative filters", "NegativeFiltersPanel.html",
     "Specify negative criteria to control which resources are grabbed, crawled and saved."},
    {"Positive filters", "PositiveFiltersPanel.html",
     "Specify positive criteria to control which resources are grabbed, crawled and saved."},
    {"Other filters", "OtherFiltersPanel.html",
     "Specify resource size, date, and content filtering. Specify a shell script to execute after each "
     "grab."},
    {"Logging", "LoggingPanel.html",
     "Turn on logging, site map generation and spoofing (i.e. specify a user-agent.)"},
    {"Form", "FormPanel.html",
     "Specify a form and its input values. Quillfin will start its crawl by submitting the input values to "
     "the "
     "forms action URL."},
};
} // namespace

const SEditorTab* FindEditorTab(SInt32 inTab)
{
    // Checked before indexing, as tab 0 would give index -1. The last tab, 7, reads index 6.
    if (inTab < 1 || inTab > kEditorTabCount)
        return nullptr;
    return &kTabs[inTab - 1];
}
