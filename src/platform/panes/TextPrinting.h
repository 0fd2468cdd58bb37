#pragma once
// Printing a text (a window's log): the toolkit shows its print dialog and
// prints the text in pages, or in tests the print script answers as the user
// would. Without either, nothing can be printed.

#include "MacTypes.h"

#include <functional>
#include <string>

class LWindow;

struct SPrintRequest
{
    std::string title;         // the job's name, and the heading of each page
    std::string text;          // program text; CR or LF ends a line
    LWindow* window = nullptr; // the window the dialog belongs to (may be null)
};

// noErr once printed, userCanceledErr when the user cancelled, else the error.
using TextPrinter = std::function<OSStatus(const SPrintRequest& inRequest)>;
// Installs the printer (the toolkit's, or a test's script); returns the one it replaces.
TextPrinter SetTextPrinter(TextPrinter inPrinter);
// What the printer answers; unimpErr when none is installed.
OSStatus PrintText(const SPrintRequest& inRequest);
