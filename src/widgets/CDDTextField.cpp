#include "CDDTextField.h"

#include "LDragTask.h"
#include "TextEncoding.h"
#include "UDragAndDropUtils.h"

#include <sys/stat.h>

namespace
{
// The whole data of a flavour; nothing when it cannot be read.
bool ReadFlavor(DragReference inDrag, ItemReference inItem, FlavorType inType, std::string& outData)
{
    SInt64 size = 0;
    if (GetFlavorDataSize(inDrag, inItem, inType, &size) != noErr || size < 0)
        return false;
    outData.assign(std::size_t(size), '\0');
    return GetFlavorData(inDrag, inItem, inType, outData.data(), &size, 0) == noErr &&
           size == SInt64(outData.size());
}
} // namespace

CDDTextField::CDDTextField(LStream* inStream) : LEditText(inStream), LDragAndDrop(this) {}

CDDTextField::CDDTextField(const SPaneInfo& inPaneInfo, LCommander* inSuper, std::string inText,
                           MessageT inMessage, SInt16 inMaxChars)
    : LEditText(inPaneInfo, inSuper, std::move(inText), 0, inMessage, inMaxChars), LDragAndDrop(this)
{
}

Boolean CDDTextField::HandleKeyPress(const EventRecord& inKeyEvent)
{
    SInt16 character = SInt16(inKeyEvent.message & charCodeMask);
    BroadcastMessage(msg_FieldKeyPress, &character);
    return LEditText::HandleKeyPress(inKeyEvent);
}

void CDDTextField::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    const Rect selection = CalcSelectionRect();
    if (!inMouseDown.movedBeforeRelease || !IsTarget() || EmptyRect(selection) ||
        !PtInRect(inMouseDown.whereLocal, selection))
    {
        LEditText::ClickSelf(inMouseDown);
        return;
    }
    // The outline is the selection's rectangle on the screen.
    const Rect outline = LocalToGlobalRect(selection);
    const std::string text = GetSelectedText();
    LDragTask drag(inMouseDown.macEvent, outline, 1, kDragFlavorTypeText, text.data(), SInt64(text.size()),
                   0);
    drag.SetSourcePane(this);
    drag.DoDrag();
    // Dropped on the trash: the dragged text goes, as a cut would take it.
    if (DroppedInTrash(drag.GetDragReference()))
    {
        ClearSelection();
        Refresh();
    }
}

std::string CDDTextField::FolderOfItem(DragReference inDrag, ItemReference inItem)
{
    std::string path;
    if (!ReadFlavor(inDrag, inItem, kDragFlavorTypeHFS, path) || path.empty() || path[0] != '/')
        return {};
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    return path;
}

Boolean CDDTextField::AcceptsDragItem(DragReference inDrag, ItemReference inItem)
{
    if (!IsVisible() || !IsEnabled())
        return false;
    FlavorFlags flags = 0;
    if (GetFlavorFlags(inDrag, inItem, kDragFlavorTypeText, &flags) == noErr)
        return true;
    return !FolderOfItem(inDrag, inItem).empty();
}

void CDDTextField::ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                                   Rect&)
{
    if (inAttributes & kDragHasLeftSenderWindow)
        HideDropHilite(inDrag);
    FlavorFlags flags = 0;
    std::string text;
    if (GetFlavorFlags(inDrag, inItem, kDragFlavorTypeText, &flags) == noErr)
    {
        if (!ReadFlavor(inDrag, inItem, kDragFlavorTypeText, text))
            text.clear();
    }
    else if (const std::string folder = FolderOfItem(inDrag, inItem); !folder.empty())
    {
        // The path in the program's text (MacRoman where it can be, else UTF-8).
        text = UTF8ToProgramText(folder);
    }
    // A text the field cannot hold whole is not taken: a URL or path is never cut.
    if (!text.empty() && text.size() <= std::size_t(GetMaxChars()))
    {
        SetText(text);
        UserChangedText();
    }
    Refresh();
}
