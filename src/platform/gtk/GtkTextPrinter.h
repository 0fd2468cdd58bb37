#pragma once
// Printing a text with GTK (TextPrinting.h): the text laid out with Pango over
// the page's width, as many pages as it takes, each headed by the title and its
// number. Main thread only.

#include "TextPrinting.h"

#include <string>

// GTK's print dialog, over the request's window; what the user chose decides.
// The toolkit installs it as the program's printer.
OSStatus PrintTextWithGtkDialog(const SPrintRequest& inRequest);
// The same pages into a PDF file, without a dialog.
OSStatus ExportTextToPDF(const SPrintRequest& inRequest, const std::string& inPath);
