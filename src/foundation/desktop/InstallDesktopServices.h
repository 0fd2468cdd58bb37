#pragma once
// The desktop's own services (DesktopServices.h): passwords in the user's keyring
// (Keychain.h, libsecret), custom icons in the desktop's thumbnail cache
// (CustomIcons.h) and the settings object's icons from the shipped pictures.
// A program with a desktop installs them once at start, before it builds the
// settings object, so that the settings object and the crawl reach them.

class CDesktopServices;

// The desktop's services themselves, for a program that installs them its own way.
CDesktopServices& DesktopServicesOnDesktop();

// Installs the desktop's services for the rest of the run; calling it again
// changes nothing.
void InstallDesktopServices();
