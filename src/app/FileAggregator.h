#pragma once
// The file aggregator: it tidies a folder of downloaded files by moving the items
// directly in it into subfolders named by their extension ('grGA'), or by the
// year and then the day of their last modification ('gGA1'). Each command asks
// for the folder, asks to be sure, shows a progress window while it works on the
// main thread, and says when it is done.
//
// Moves never replace an existing item (a name already taken gets " - ", a UUID
// and its extension, or the item stays, as each pass says); they never follow a
// symbolic link: a subfolder of the wanted name that is a link, or not a folder,
// takes nothing, and a link among the items is moved as the link itself. An item
// that cannot be moved stays where it was, and the final message says which.

#include "MacTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The commands. Main thread.
void AggregateByExtension();
void AggregateByModificationDate();

// The choose-folder dialog with the message; the chosen folder's path (UTF-8), or
// none when cancelled.
std::optional<std::string> ChooseFolderToAggregate(const char* inMessage);

// Moves (with inCopy, copies: files only) the item into the folder, under its
// own name or, when the folder holds that name already, its name without the
// extension, " - ", a new UUID and the extension. Its comment goes with it.
// True when done, also when the item is in the folder already. Paths are UTF-8.
bool MoveItemToFolder(const std::string& inItemPath, const std::string& inFolderPath, bool inCopy);

namespace file_aggregator
{
// What a pass did.
struct SResult
{
    int mMoved = 0;
    std::vector<std::string> mNotMoved; // the items that stayed, by name
};

// The passes on a folder (UTF-8 path), without dialogs. inProgress, when given,
// is called now and then with the name of the item being moved.
SResult ByExtension(const std::string& inFolder,
                    const std::function<void(const std::string&)>& inProgress = {});
SResult ByModificationDate(const std::string& inFolder,
                           const std::function<void(const std::string&)>& inProgress = {});

// The folder names of a modification time (seconds since 1970) in the user's
// locale: "%Y" and "%b %d, %Y".
std::string YearText(SInt64 inUnixTime);
std::string DayText(SInt64 inUnixTime);
} // namespace file_aggregator
