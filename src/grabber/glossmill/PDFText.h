#pragma once
// The text of every page of a PDF file, through poppler-glib (loaded on the
// first PDF), in UTF-8.

#include <string>

// False when poppler cannot open the file (damaged, encrypted with a password)
// or cannot be loaded.
bool ReadPDFText(const std::string& inPath, std::string& outText);
