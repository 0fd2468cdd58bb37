#pragma once
// The term extractor's answer: a property-list dictionary of term (string) to
// count (number), written as "index-1965.dat" in a folder.

#include "CTermCounter.h"

#include <string>

inline constexpr char kTermsFileName[] = "index-1965.dat";

// Writes the terms as an XML property list to inFolder/index-1965.dat, replacing
// any earlier one in one step (a new file beside it, renamed over it; a link of
// that name is replaced, never followed). The file is the user's alone (0600).
bool WriteTermsFile(const CTermCounter& inTerms, const std::string& inFolder);
