/*
 * Gives menu commands and menus compile-time integers, usable as case labels. Commands share one
 * value space, split by magnitude: 1 to 27, then 10001 to 10012, then four printable characters
 * packed into one integer, far larger than either. A new command needs a value unused in all three
 * groups, or two menu items become indistinguishable to the code that handles them. Menu
 * identifiers form a separate space with their own type.
 */
#pragma once
// The commands of the application's menus: the class library's small numbers,
// the program's numbers and its four-character codes. The menu descriptions in
// resources/menus name the same numbers and codes.

#include "MacTypes.h"
#include "PaneTypes.h"

// ---- the class library's commands
inline constexpr CommandT cmd_About = 1;
inline constexpr CommandT cmd_Close = 4;
inline constexpr CommandT cmd_PageSetup = 8;
inline constexpr CommandT cmd_Print = 9;
inline constexpr CommandT cmd_Quit = 10;
inline constexpr CommandT cmd_Undo = 11;
inline constexpr CommandT cmd_Cut = 12;
inline constexpr CommandT cmd_Copy = 13;
inline constexpr CommandT cmd_Paste = 14;
inline constexpr CommandT cmd_Clear = 15;
inline constexpr CommandT cmd_SelectAll = 16;
// Not the same value as cmd_ShowPreferences, whose code is "pref": a handler that tests for one
// does not catch the other.
inline constexpr CommandT cmd_Preferences = 27;

// ---- the program's numbers
inline constexpr CommandT cmd_NewBookmarkFolder = 10001;
inline constexpr CommandT cmd_NewBookmark = 10002;
inline constexpr CommandT cmd_GrabBookmark = 10003;
inline constexpr CommandT cmd_GrabBookmarkQuickly = 10004;
inline constexpr CommandT cmd_DownloadOneBookmark = 10005;
inline constexpr CommandT cmd_SearchBookmark = 10006;
inline constexpr CommandT cmd_ViewBookmark = 10007;
inline constexpr CommandT cmd_ChooseBookmarkConfiguration = 10008;
inline constexpr CommandT cmd_ShowBookmarks = 10009;
inline constexpr CommandT cmd_GrabBookmarkMedia = 10010;
// 10011 has no constant here, so the numbers are not dense: a table indexed by value minus 10001
// would have a hole at index 10.
inline constexpr CommandT cmd_ExportBookmarks = 10012;

// ---- the application's four-character commands
inline constexpr CommandT cmd_ShowLogFile = FOUR_CHAR_CODE("CONS");
inline constexpr CommandT cmd_Configurations = FOUR_CHAR_CODE("Cnfg");
inline constexpr CommandT cmd_DownloadOneBrowserURL = FOUR_CHAR_CODE("D1BC");
inline constexpr CommandT cmd_GrabBrowserURLQuickly = FOUR_CHAR_CODE("GRBC");
// Differs from cmd_GrabBrowserURLQuickly in the case of the last letter alone: C is 0x43, c is
// 0x63. Folding case, here or in a menu description, would turn one command into the other.
inline constexpr CommandT cmd_GrabBrowserURL = FOUR_CHAR_CODE("GRBc");
inline constexpr CommandT cmd_GrabBrowserURLMedia = FOUR_CHAR_CODE("IMAG");
inline constexpr CommandT cmd_GrabMedia = FOUR_CHAR_CODE("DPCT");
inline constexpr CommandT cmd_DownloadOne = FOUR_CHAR_CODE("Done");
inline constexpr CommandT cmd_GrabQuickly = FOUR_CHAR_CODE("GrbQ");
inline constexpr CommandT cmd_Grab = FOUR_CHAR_CODE("Grab");
inline constexpr CommandT cmd_Batch = FOUR_CHAR_CODE("btch");
inline constexpr CommandT cmd_BatchImageSearch = FOUR_CHAR_CODE("Goog");
inline constexpr CommandT cmd_BatchBrowserHistory = FOUR_CHAR_CODE("Shst");
inline constexpr CommandT cmd_BatchBrowserURL = FOUR_CHAR_CODE("BBrw");
inline constexpr CommandT cmd_OpenURL = FOUR_CHAR_CODE("oUrl");
inline constexpr CommandT cmd_ImageURL = FOUR_CHAR_CODE("IMGU");
// Shares its first three characters with cmd_ImageURL (IMGU), so the fourth alone tells them
// apart.
inline constexpr CommandT cmd_ImageWebWindow = FOUR_CHAR_CODE("IMGc");
inline constexpr CommandT cmd_ImageBrowserURL = FOUR_CHAR_CODE("Icrt");
inline constexpr CommandT cmd_ImageBrowserURLToClipboard = FOUR_CHAR_CODE("Iclp");
inline constexpr CommandT cmd_Search = FOUR_CHAR_CODE("SRch");
inline constexpr CommandT cmd_Update = FOUR_CHAR_CODE("Upda");
inline constexpr CommandT cmd_AggregateByDate = FOUR_CHAR_CODE("gGA1");
inline constexpr CommandT cmd_AggregateByExtension = FOUR_CHAR_CODE("grGA");
inline constexpr CommandT cmd_ShowPreferences = FOUR_CHAR_CODE("pref");
inline constexpr CommandT cmd_Zoom = FOUR_CHAR_CODE("zoom");

// ---- the Help menu's
inline constexpr CommandT cmd_HelpBook = FOUR_CHAR_CODE("ahlp");
inline constexpr CommandT cmd_Tour = FOUR_CHAR_CODE("Tour");
inline constexpr CommandT cmd_StorePage = FOUR_CHAR_CODE("MAS1");
inline constexpr CommandT cmd_WebSite = FOUR_CHAR_CODE("WEB1");
inline constexpr CommandT cmd_MailSupport = FOUR_CHAR_CODE("MAIL");
inline constexpr CommandT cmd_ReadMe = FOUR_CHAR_CODE("RdMe");

// ---- the menus
inline constexpr ResIDT kApplicationMenuID = 128;
inline constexpr ResIDT kGrabMenuID = 129;
inline constexpr ResIDT kEditMenuID = 130;
inline constexpr ResIDT kBookmarksMenuID = 131;
inline constexpr ResIDT kToolsMenuID = 132;
// The identifiers jump from 132 to 137: a loop from the first menu to the last would also ask for
// 133 to 136, which have no constant here.
inline constexpr ResIDT kWebMenuID = 137;
inline constexpr ResIDT kWindowMenuID = 138;
inline constexpr ResIDT kHelpMenuID = 139;
