/*
 * Fills the shared table of bookmark actions with lambdas that open the application's windows and
 * help page. The grabber action picks a window description from the command, creates the window,
 * fills it in and then shows it.
 */
#include "BookmarksBinding.h"

#include "AppCommands.h"
#include "BookmarkActions.h"
#include "ConfigurationWindows.h"
#include "GrabberWindows.h"
#include "HelpBook.h"
#include "LWindow.h"
#include "SearchWindows.h"
#include "UReanimator.h"
#include "WindowResources.h"

// The lambdas outlive this call and hold inApp as a bare pointer, so it must remain valid while
// bookmarks can be opened.
void InstallBookmarkActions(LCommander* inApp)
{
    SBookmarkActions& actions = BookmarkActions();
    actions.mOpenGrabber =
        [inApp](SInt32 inCommand, const std::string& inURL, const std::string& inConfiguration)
    {
        ResIDT resID = PPob_StandardGrabber;
        if (inCommand == cmd_GrabBookmarkQuickly || inCommand == cmd_DownloadOneBookmark)
            resID = PPob_QuickGrabber;
        else if (inCommand == cmd_GrabBookmarkMedia)
            resID = PPob_MediaGrabber;
        // A missing description ends the action quietly here, before CreateWindowOrThrow could
        // raise an exception for it.
        if (!UReanimator::FindDescription(resID).has_value())
            return;
        LWindow* window = CreateWindowOrThrow<LWindow>(resID, inApp, "DoBookmarkCommand");
        SetStartURLAndConfiguration(window, inURL.c_str(), inConfiguration.c_str());
        // This command shares the quick grabber with cmd_GrabBookmarkQuickly; the one-page setting
        // is what sets the two apart.
        if (inCommand == cmd_DownloadOneBookmark)
            SetDownloadOnePage(window);
        window->Show();
        window->Select();
    };
    actions.mOpenSearch = [](const std::string& inURL, const std::string& inConfiguration)
    { OpenSearchWindowForURL(inURL.c_str(), inConfiguration.c_str()); };
    actions.mEditConfiguration = [inApp](const std::string& inConfiguration)
    { ShowEditConfigurationWindow(nullptr, inConfiguration, inApp); };
    actions.mOpenHelp = [] { OpenHelpPage("BookmarksWindow.html"); };
}
