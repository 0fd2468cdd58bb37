#pragma once
// Loadable code by name: the program's own shared libraries (the web-view
// plug-in) in its frameworks folder, <prefix>/lib/quillfin beside the
// <prefix>/share/quillfin resource folder (the build tree has the same layout).
// A loaded library stays loaded for the rest of the run.

#include "CoreFoundation.h"

#include <string>

struct LoadedFramework;
using CFBundleRef = LoadedFramework*;

// The bundle cannot be made or its code cannot be loaded.
inline constexpr OSStatus kFrameworkLoadErr = -4960;

// The frameworks folder, or "" when the resource folder is unknown.
std::string FrameworksFolder();

// Loads the library of that file name from the frameworks folder. Returns noErr
// with the library, or fnfErr when the folder is unknown, else kFrameworkLoadErr
// (no such library, a name that is not a plain file name, or code that does not
// load); outBundle is then null. Loading a library again gives the same object.
OSStatus LoadFramework(CFStringRef inName, CFBundleRef* outBundle);
// The address of a function the library exports, or null.
void* CFBundleGetFunctionPointerForName(CFBundleRef inBundle, CFStringRef inName);
