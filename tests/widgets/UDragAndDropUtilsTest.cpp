// Where a drag ended and how: the trash, the option key, the sender's window.

#include "UDragAndDropUtils.h"

#include "Events.h"
#include "Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// Owns one drag reference for its scope, so each table case starts from a new drag and nothing set
// by an earlier case carries over. Don't copy it, since both copies would dispose the same
// reference.
struct Drag
{
    DragReference ref = nullptr;
    Drag() { NewDrag(&ref); }
    ~Drag() { DisposeDrag(ref); }
};
} // namespace

TEST(DragAndDropUtils, OnlyTheDesktopTrashCountsAsTheTrash)
{
    // The expected paths are built from the folder lookup, so the cases hold wherever the trash
    // lies.
    const std::string trash = FolderPath(kTrashFolderType);
    // The trash and its "files" folder match, with or without a trailing slash or as a URL;
    // "files/sub" is one level too deep, and a bare "Trash" is no match.
    const struct
    {
        std::string location;
        bool inTrash;
    } cases[] = {
        {"", false},
        {trash, true},
        {trash + "/files", true},
        {trash + "/files/", true},
        {trash + "/files/sub", false},
        {"trash:///", true},
        {"file://" + trash, true},
        {"Trash", false},
        {std::filesystem::path(trash).parent_path().string(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        Drag drag;
        SetDropLocation(drag.ref, c.location);
        EXPECT_EQ(DroppedInTrash(drag.ref), c.inTrash);
    }
    // Needs an environment where the trash folder doesn't exist beforehand.
    EXPECT_FALSE(std::filesystem::exists(trash)) << "the trash is never made";
    EXPECT_FALSE(DroppedInTrash(nullptr));
}

TEST(DragAndDropUtils, TheOptionKeyCountsAtMouseDownOrUpAndTheSenderWindowByAttribute)
{
    const struct
    {
        SInt16 now, down, up;
        bool option;
    } cases[] = {
        {optionKey, 0, 0, false}, // down only now: not looked at
        {0, optionKey, 0, true},
        {0, 0, optionKey, true},
        {0, shiftKey, cmdKey, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.now) + " " + std::to_string(c.down) + " " + std::to_string(c.up));
        Drag drag;
        SetDragModifiers(drag.ref, c.now, c.down, c.up);
        EXPECT_EQ(DragHasOptionKey(drag.ref), c.option);
    }
    Drag drag;
    // Being inside the sending application isn't enough; only the window's own bit counts.
    SetDragAttributes(drag.ref, kDragInsideSenderApplication | kDragHasLeftSenderWindow);
    EXPECT_FALSE(DragIsInsideSenderWindow(drag.ref));
    SetDragAttributes(drag.ref, kDragInsideSenderWindow);
    EXPECT_TRUE(DragIsInsideSenderWindow(drag.ref));
}
