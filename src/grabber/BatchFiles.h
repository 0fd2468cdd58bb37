#pragma once
// Saving one batch download into the chosen folder. Every file is created
// relative to the folder's descriptor, under a name that SafeFileName made, with
// O_CREAT|O_EXCL|O_NOFOLLOW: no name and no planted link can write outside the
// folder or over a file that is already there. The body goes into a temporary
// entry that is renamed to its name only once whole, so a failed or cancelled
// download leaves nothing behind. Files get the umask's mode.

#include "PosixIO.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace batch_files
{
// The folder opened for the files of a run; not valid when it cannot be opened.
CFileDescriptor OpenFolder(const std::string& inPath);

// Something (a file, a folder, a link) has that name in the folder. An empty
// name counts as existing.
bool NameExists(int inFolder, const std::string& inName);

// The name made unique: its base, " - ", a new UUID and its extension.
std::string UniqueName(const std::string& inName);

enum class EOutcome
{
    kSaved,
    kExists, // the name was taken (and duplicates are not renamed): nothing written
    kFailed, // the file could not be written: mError says why
};

struct SResult
{
    EOutcome mOutcome = EOutcome::kFailed;
    std::string mName; // the name saved under
    int mError = 0;    // errno of a failure
};

// Writes the bytes that inWrite hands over (it calls its argument with each block
// and returns false when a block could not be read) as the file inName. With
// inRenameDuplicates a taken name becomes a unique one; else the file is not
// written. The source URL goes into the file's attributes (a file system without
// them still keeps the file); the modification time is set when given.
SResult SaveFile(int inFolder, const std::string& inName, bool inRenameDuplicates,
                 const std::function<bool(const std::function<bool(const char*, std::size_t)>&)>& inWrite,
                 const std::string& inSourceURL, std::optional<std::time_t> inModified = std::nullopt);
} // namespace batch_files
