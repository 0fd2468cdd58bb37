#pragma once
// The parts of the term exchange that tests drive directly.

#include "CoreFoundation.h"
#include "FSRef.h"

#include <chrono>
#include <string>

namespace file_terms_detail
{
// How long one extraction may run before the extractor is killed.
inline constexpr std::chrono::milliseconds kExtractionTimeLimit{60'000};

// The extractor program: glossmill in the program's private folder
// (<prefix>/lib/quillfin, the build tree's lib/quillfin while uninstalled).
std::string TermExtractorPath();

// ExtractFileTerms with a given extractor program and time limit. The program is
// started with the file's path as its only argument and TMPDIR set to a new
// private folder, in which it leaves "index-1965.dat"; the folder is removed
// afterwards. Only a program that exits with status 0 in time gives terms.
CFDictionaryRef ExtractFileTermsWith(const std::string& inExtractor, const FSRef& inFile,
                                     std::chrono::milliseconds inTimeLimit);
} // namespace file_terms_detail
