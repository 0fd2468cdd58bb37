#pragma once
// The help pages and the Help menu's places. The help book is local HTML in the
// resource folder's "help" folder, one page per window, opened with the
// desktop's web browser; the read-me is "ReadMe.html" beside it. The maker's
// pages (the tour, the store page, the web site) and its support address are
// settings of the bundle's information dictionary, empty unless the build sets
// them: an empty one leaves its menu item disabled. Everything is opened through
// the desktop's opener with an argument list, never a shell.

#include "MacTypes.h"

#include <string>
#include <string_view>

// The help book's first page.
inline constexpr const char* kHelpBookIndex = "index.html";

// The path of the help book's page ("GrabberWindow.html"); empty when no such
// page is shipped. Names holding '/' or beginning with '.' are no pages.
std::string HelpPagePath(std::string_view inPage);
// Opens the help book at the page, or at its first page when that page is not
// shipped: noErr, fnfErr without a help book, else the opener's error.
OSErr OpenHelpPage(std::string_view inPage);

// The keys of the information dictionary that hold the Help menu's addresses.
inline constexpr const char* kInfoTourURL = "QuillfinTourURL";
inline constexpr const char* kInfoStoreURL = "QuillfinStoreURL";
inline constexpr const char* kInfoWebSiteURL = "QuillfinWebSiteURL";
inline constexpr const char* kInfoSupportAddress = "QuillfinSupportAddress";

// What a Help-menu command opens: a URL ("mailto:" and the address for the
// support item) or a file path; empty when there is nothing to open (the item is
// disabled then), and for commands that are not the Help menu's.
std::string HelpCommandTarget(CommandT inCommand);
// Opens it: noErr, paramErr when there is nothing to open, else the opener's error.
OSErr ObeyHelpCommand(CommandT inCommand);
