/*
 * Holds one chooser for the whole program, which SetFileChooser swaps and RunFileChooser asks.
 */
#include "FileChooser.h"

namespace
{
FileChooser& Chooser()
{
    static FileChooser chooser;
    return chooser;
}
} // namespace

FileChooser SetFileChooser(FileChooser inChooser)
{
    FileChooser old = std::move(Chooser());
    Chooser() = std::move(inChooser);
    return old;
}

std::optional<std::string> RunFileChooser(const SFileChooserRequest& inRequest)
{
    // A copy, so the function being run survives if the chooser is replaced during its own call.
    const FileChooser chooser = Chooser();
    if (!chooser)
        return std::nullopt;
    std::optional<std::string> chosen = chooser(inRequest);
    if (chosen && (chosen->empty() || chosen->front() != '/'))
        return std::nullopt;
    return chosen;
}
