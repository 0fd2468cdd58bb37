#pragma once
// The desktop services library (DesktopProgram.h): its file name and the one
// name it exports, which the program looks up by name; it never links the library.

class CDesktopServices;

inline constexpr const char* kDesktopServicesLibraryName = "libquillfin-desktop-services.so";

// CDesktopServices* QuillfinDesktopServices(): the keyring and the custom icons
// (InstallDesktopServices.h), the library's own object for the rest of the run.
inline constexpr const char* kDesktopServicesFunctionName = "QuillfinDesktopServices";
using DesktopServicesFunction = CDesktopServices* (*)();
