#pragma once
// Runs the saved-link checker (check_links.py) over a download folder: every
// href, src, srcset, url() and refresh of the saved pages must lead to a file on
// disk. The checker's report comes back in ioReport for the failure message.

#include <filesystem>
#include <string>

namespace testing_support
{
// The checker's exit status (0: every link resolves; -1: it could not run).
// inReport is a file the checker writes its report into; ioReport gets its text.
int CheckSavedLinks(const std::filesystem::path& inChecker, const std::filesystem::path& inFolder,
                    const std::filesystem::path& inReport, std::string* ioReport = nullptr);
} // namespace testing_support
