#pragma once
// The "Grabbed Files" folder of the application-support folder: the default
// download and log folder of every new configuration.

#include "MacTypes.h"

// Finds the folder, making it when missing, and keeps its reference and path in
// the settings object (mGrabbedFilesFolder, mGrabbedFilesPath). Returns the OS
// error; paramErr while there is no settings object.
OSErr FindOrCreateGrabbedFilesFolder();
