#pragma once
// The save chooser: GTK's file chooser in its save form, with the request's
// popups (a format, a quality) in a row below the files. Picking an item tells
// the request's onChoice, whose answer may rename the file being typed. GTK asks
// before an existing file is replaced. Main thread; runs its own nested loop.

#include "FileChooser.h"

#include <optional>
#include <string>

// The chosen path, or nothing when cancelled.
std::optional<std::string> RunGtkSaveChooser(const SFileChooserRequest& inRequest);
