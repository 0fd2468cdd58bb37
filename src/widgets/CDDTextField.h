#pragma once
// The program's one-line edit field (the grabber windows' URL field, the search
// field, the name dialogs), registered as 'CDDT'. It tells its listeners of every
// key before handling it (message 814 with a pointer to the 16-bit character
// code), so a window can act on Return at once; its selected text can be dragged
// out (dropped on the trash, it is removed), and a dropped text or folder (as its
// POSIX path) becomes its whole text.

#include "LDragAndDrop.h"
#include "LEditText.h"

// Broadcast with each key before the field handles it.
inline constexpr MessageT msg_FieldKeyPress = 814;

class CDDTextField : public LEditText, public LDragAndDrop
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("CDDT");

    explicit CDDTextField(LStream* inStream);
    CDDTextField(const SPaneInfo& inPaneInfo, LCommander* inSuper, std::string inText,
                 MessageT inMessage = msg_Nothing, SInt16 inMaxChars = 255);

    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;

    // Takes a text, or a folder of the file system (never a plain file), while
    // the field shows and is enabled.
    Boolean AcceptsDragItem(DragReference inDrag, ItemReference inItem) override;
    // The item's text, or the folder's path, becomes the whole text and the
    // field's listeners hear of it; a text longer than the field takes is refused
    // whole (never cut).
    void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                         Rect& ioItemBounds) override;

protected:
    // With the mouse moved before its release, in the selection of the target
    // field: drags the selected text out; else the field's own click.
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;

private:
    // The folder a 'hfs ' item names, or empty when it names none.
    static std::string FolderOfItem(DragReference inDrag, ItemReference inItem);
};
