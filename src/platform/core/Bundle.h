#pragma once
// Where the program's shipped resources are: the share/quillfin folder of the
// install tree (<prefix>/share/quillfin), which the build tree copies so that
// tests and the uninstalled program find the same files.
//
// The folder is the first that exists of: $QUILLFIN_SHARE_DIR, the build tree's
// share/quillfin, share/quillfin next to the running program's bin folder, and
// the configured install prefix's share/quillfin.

#include "CFBase.h"

#include <string>
#include <string_view>

// The resource folder, or empty when none of the places exists.
std::string BundleResourceFolder();
// The path of the resource file inName + "." + inExtension (just inName for an
// empty extension) in the resource folder, or empty when there is no such file.
std::string FindBundleResource(std::string_view inName, std::string_view inExtension = {});

// The information dictionary: Info.plist of the resource folder (identifier, name,
// versions). Kept for the rest of the run, so the caller does not release it;
// null when there is no resource folder or its Info.plist cannot be read.
CFDictionaryRef BundleInfoDictionary();
// The bundle's identifier from the information dictionary, else the identifier the
// program was built with (the name of its preferences domain either way).
std::string BundleIdentifierText();
