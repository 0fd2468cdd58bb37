/*
 * Runs the checker script as a child process and turns its end into a status and report text.
 */
#include "CheckLinks.h"

#include "ChildProcess.h"
#include "FileText.h"

namespace testing_support
{
int CheckSavedLinks(const std::filesystem::path& inChecker, const std::filesystem::path& inFolder,
                    const std::filesystem::path& inReport, std::string* ioReport)
{
    const int status =
        RunChild({"/usr/bin/python3", inChecker.string(), inFolder.string(), "--show", "100", "--jobs", "1"},
                 {.mStdout = ChildStream::File(inReport), .mStderr = ChildStream::SameAsStdout()});
    if (ioReport)
        *ioReport = FileText(inReport);
    // An end by signal, such as 128 + 9 = 137, becomes -1 too.
    return status >= 128 ? -1 : status;
}
} // namespace testing_support
