#pragma once
// The grab's progress on the desktop's launcher (the dock's icon of the
// program): the com.canonical.Unity.LauncherEntry signal on the session bus,
// which GNOME's and KDE's docks read. It stands where the Mac drew into the dock
// tile. Off until the desktop start turns it on with its bus connection, so the
// terminal grab and the tests send nothing. Any thread may call these.

#include "MacTypes.h"

#include <string>

// GIO's connection, as <gio/gio.h> declares it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): GIO's own name for it, not one we made up.
typedef struct _GDBusConnection GDBusConnection;

// The launcher entry the signals name: the program's desktop file.
inline constexpr const char* kLauncherAppURI = "application://com.varnocksoftware.Quillfin.desktop";
// The object path the signals come from.
inline constexpr const char* kLauncherObjectPath = "/com/varnocksoftware/Quillfin/LauncherEntry";

// Sends from now on over inConnection (held until turned off); null turns it off.
void EnableLauncherProgress(GDBusConnection* inConnection);

// Shows done / total (0 to 1) on the launcher; a total of 0 or less shows an
// empty bar. Repeats of the same whole percentage send nothing.
void ShowLauncherProgress(SInt64 inDone, SInt64 inTotal);
// Takes the progress off the launcher.
void HideLauncherProgress();
