#pragma once
// The window descriptions the program opens by ID, and where it finds them: the
// build turns resources/windows/*.txt into share/quillfin/windows/<ID>.desc (see
// cmake/WindowDescriptions.py), and the reanimator reads them from there.

#include "PaneTypes.h"

#include <string>

enum : ResIDT
{
    PPob_ConfigurationsWindow = 129,
    PPob_ChooseConfigurationDialog = 130,
    PPob_QuitConfirmation = 139, // items msg_OK (quit) and msg_Cancel
    PPob_SearchWindow = 140,
    PPob_QuickLookWindow = 160,
    PPob_AggregatorProgress = 162,
    PPob_CheckingForSoftwareWindow = 170, // the software update's windows (SoftwareUpdateWindows.h)
    PPob_DownloadUpdateWindow = 171,
    PPob_UpdateAvailableWindow = 172,
    PPob_UpToDateWindow = 173,
    PPob_UpdateCheckFailedWindow = 174,
    PPob_DownloadUpdateResultWindow = 175,
    PPob_UpdateWindow = 201,
    PPob_MessageEditor = 202,
    PPob_PreferencesWindow = 400,
    PPob_AboutBox = 1000,
    PPob_BookmarksWindow = 1002,
    PPob_Printout = 1100,
    PPob_ConfigurationEditor = 2100,
    PPob_StandardGrabber = 2108,
    PPob_QuickGrabber = 2110,
    PPob_MediaGrabber = 2111,
    PPob_EditorSaveChanges = 2121,
    PPob_PromptDialog = 3000, // the text prompt (PromptDialog.h)
};

// The path of description inResID in the resource folder; empty when there is none.
std::string FindWindowDescriptionPath(ResIDT inResID);
// Points the reanimator at the resource folder's descriptions.
void InstallWindowResources();
