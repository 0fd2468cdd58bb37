#pragma once
// The pane IDs and messages of the grabber windows' descriptions, which both
// window classes share where they name the same control. A button's message is
// its pane ID unless said otherwise.

#include "PaneTypes.h"

namespace grabber_panes
{
// ---- both classes
inline constexpr PaneIDT kConfigurationPopup = FOUR_CHAR_CODE("MENU");
inline constexpr PaneIDT kRecentPopup = FOUR_CHAR_CODE("Rcnt");
inline constexpr PaneIDT kStayCheckBox = FOUR_CHAR_CODE("Stay");
inline constexpr PaneIDT kBusyIndicator = FOUR_CHAR_CODE("SPIN");
inline constexpr PaneIDT kRevealButton = FOUR_CHAR_CODE("Down");
inline constexpr PaneIDT kBrowseButton = FOUR_CHAR_CODE("Bwse");
inline constexpr PaneIDT kSearchButton = FOUR_CHAR_CODE("Srch");
inline constexpr PaneIDT kSiteMapButton = FOUR_CHAR_CODE("SMAP");
inline constexpr PaneIDT kEditButton = FOUR_CHAR_CODE("EDIT");
inline constexpr PaneIDT kBrowserButton = FOUR_CHAR_CODE("cWeb");
inline constexpr PaneIDT kHelpButton = FOUR_CHAR_CODE("HELP");
inline constexpr PaneIDT kLogView = FOUR_CHAR_CODE("Text");

// ---- the quick grabber windows
inline constexpr PaneIDT kURLField = FOUR_CHAR_CODE("URL ");
inline constexpr PaneIDT kStartButton = FOUR_CHAR_CODE("GRAB");
inline constexpr PaneIDT kPauseButton = FOUR_CHAR_CODE("PAUS");
inline constexpr PaneIDT kActivityCaption = FOUR_CHAR_CODE("Task");
inline constexpr PaneIDT kStatusCaption = FOUR_CHAR_CODE("Mess");
inline constexpr PaneIDT kTransferCaption = FOUR_CHAR_CODE("Byte");
inline constexpr PaneIDT kCurrentCaption = FOUR_CHAR_CODE("Crnt");
inline constexpr PaneIDT kProgressBar = FOUR_CHAR_CODE("Prog");
inline constexpr PaneIDT kLevelCaption = FOUR_CHAR_CODE("Lvel");
inline constexpr PaneIDT kMediaView = FOUR_CHAR_CODE("IMAG");
inline constexpr PaneIDT kProgressView = FOUR_CHAR_CODE("PrIM");
inline constexpr PaneIDT kLevelsPopup = FOUR_CHAR_CODE("ONLY");
inline constexpr PaneIDT kMediaPopup = FOUR_CHAR_CODE("MDIA");
inline constexpr PaneIDT kFlattenCheckBox = FOUR_CHAR_CODE("FLAT");
inline constexpr PaneIDT kPreviewsCheckBox = FOUR_CHAR_CODE("SLDE");

// The start button's messages as its role changes.
inline constexpr MessageT msg_Grab = FOUR_CHAR_CODE("GRAB");
inline constexpr MessageT msg_Stop = FOUR_CHAR_CODE("STOP");
inline constexpr MessageT msg_Done = FOUR_CHAR_CODE("DONE");
inline constexpr MessageT msg_Pause = FOUR_CHAR_CODE("PAUS");
// Sent to every grabber window when the configurations may have changed.
inline constexpr MessageT msg_UpdateConfigurations = FOUR_CHAR_CODE("UPDT");
// The class library's commands the windows answer.
inline constexpr CommandT cmd_Close = 4;
inline constexpr CommandT cmd_Print = 9;
// The application's command that opens the configurations window.
inline constexpr CommandT cmd_Configurations = FOUR_CHAR_CODE("Cnfg");

// ---- the second class ('GRAB')
inline constexpr PaneIDT kGrabberURLField = FOUR_CHAR_CODE("Url ");
inline constexpr PaneIDT kGrabberStartButton = FOUR_CHAR_CODE("Star");  // message 900
inline constexpr PaneIDT kGrabberCancelButton = FOUR_CHAR_CODE("CNCL"); // message 901
inline constexpr PaneIDT kSkipButton = FOUR_CHAR_CODE("SKIP");
inline constexpr PaneIDT kGrabberActivity = FOUR_CHAR_CODE("TASK");
inline constexpr PaneIDT kClockCaption = FOUR_CHAR_CODE("TIME");
inline constexpr PaneIDT kStartTimeCaption = FOUR_CHAR_CODE("STIM");
inline constexpr PaneIDT kFinishTimeCaption = FOUR_CHAR_CODE("FTIM");

// ---- the dialogs
inline constexpr ResIDT PPob_CloseRunningGrabber = 2128; // items 900 (close) and 901 (cancel)
inline constexpr ResIDT PPob_UnusableStartURL = 2129;    // item 900 (OK)
} // namespace grabber_panes
