/*
 * Answers yes-or-no questions about a drag from its drop location, its modifier keys and its
 * attributes; a query that fails becomes false, so callers handle no error codes.
 */
#include "UDragAndDropUtils.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "Events.h"
#include "FSRef.h"
#include "Folders.h"

namespace
{
bool SameFolder(const std::string& inA, const std::string& inB)
{
    if (NormalizePath(inA) == NormalizePath(inB))
        return true;
    // The same folder reached through a link.
    std::error_code error;
    return std::filesystem::equivalent(inA, inB, error) && !error;
}
} // namespace

Boolean DroppedInTrash(DragReference inDrag)
{
    std::string location;
    if (GetDropLocation(inDrag, location) != noErr || location.empty())
        return false;
    if (location.starts_with("trash:"))
        return true;
    if (location.starts_with("file://"))
        location.erase(0, 7);
    if (location.empty() || location[0] != '/')
        return false;
    const std::string trash = FolderPath(kTrashFolderType);
    // The comparison takes in the two folders themselves, not a folder deeper inside them.
    return SameFolder(location, trash) || SameFolder(location, JoinPath(trash, "files"));
}

Boolean DragHasOptionKey(DragReference inDrag)
{
    SInt16 down = 0;
    SInt16 up = 0;
    if (GetDragModifiers(inDrag, nullptr, &down, &up) != noErr)
        return false;
    return ((down | up) & optionKey) != 0;
}

Boolean DragIsInsideSenderWindow(DragReference inDrag)
{
    DragAttributes attributes = 0;
    return GetDragAttributes(inDrag, &attributes) == noErr && (attributes & kDragInsideSenderWindow) != 0;
}
