#pragma once
// The program's ways to the desktop, which it does not link, so that
// `quillfin --grab` maps none of the desktop's libraries:
// - the desktop application is the program "quillfin-desktop" in the frameworks
//   folder (Frameworks.h, lib/quillfin beside share/quillfin), which a desktop
//   start runs in the program's place;
// - the desktop's services (DesktopServices.h: passwords in the keyring, custom
//   icons) are the library "libquillfin-desktop-services.so" in the same folder,
//   which the terminal grab loads only when the crawl asks for one of them.

#include <string_view>

// The desktop's own option: the selected text is downloaded as a page.
inline constexpr std::string_view kDownloadSelectionOption = "--download-selection";

// True when the arguments are a desktop start (none, URLs and the desktop's own
// options), false when they are the terminal grab's (--grab and its options,
// --help, anything else that begins with '-').
bool IsDesktopStart(int argc, char** argv);

// Runs the desktop application in this process's place with the same arguments
// (and the resource folder this program found, which the desktop program cannot
// find from its own place). Returns only when it cannot be run: says why on
// standard error and returns 2.
int RunDesktopProgram(int argc, char** argv);

// Installs the desktop's services for the rest of the run, loading their library
// the first time a password, or a custom icon for a file that starts like a
// picture, is asked for. A library that cannot
// be loaded answers as a machine without a desktop does (no keyring, no icon) and
// says so once on standard error. The settings object's icons are never loaded:
// a terminal shows none.
void InstallDesktopServicesOnDemand();
