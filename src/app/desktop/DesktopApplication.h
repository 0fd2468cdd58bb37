#pragma once
// The desktop application's start: `quillfin` with no arguments, or with URLs.
//
// One Quillfin runs per user session: the program registers on the session bus
// as com.varnocksoftware.Quillfin (GApplication). A start while it runs hands its
// request to the running one and ends: each URL as the URL event (a grabber
// window for the URL's site), no URL as open-application (the front window comes
// forward). The running one also takes these D-Bus actions (org.gtk.Actions, the
// desktop file's actions use them):
//   grab-url (s)              the URL event
//   download-one-url (s)      the service that downloads one page: one URL per line
//   download-one-selection    the same for the desktop's selected text
//   quit                      quits as the Quit command does
// Whatever the call carries is checked as outside input (OutsideInput.h); a call
// of the wrong form gets an error reply and changes nothing.

#include <string>
#include <vector>

// The application's ID on the session bus (also its desktop file's name).
inline constexpr const char* kDesktopApplicationID = "com.varnocksoftware.Quillfin";

// What a start asks for.
struct SDesktopRequest
{
    std::vector<std::string> mURLs;
    bool mDownloadSelection = false; // --download-selection
};

// The start's request from its arguments (IsDesktopStart in DesktopLibrary.h
// tells a desktop start from the terminal grab's).
SDesktopRequest ParseDesktopArguments(int argc, char** argv);

// Runs the desktop application, or hands the request to the one that runs; the
// program's exit status.
int RunDesktopApplication(int argc, char** argv);
