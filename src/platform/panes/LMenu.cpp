/*
 * Keeps a menu's items and state, and makes changes known to whoever shows the menu. A setter
 * stores the new value and then calls Touch, which raises the menu's revision and passes through
 * NoteChange to the shared count and hook, and then to the owner pane. The free functions at the
 * end put the platform's menu calls on top of these methods, adding null checks and narrowing
 * their unsigned indexes to SInt16.
 */
#include "LMenu.h"

#include "LPane.h"

#include <algorithm>

LMenu::LMenu(ResIDT inMenuID, std::string inTitle) : mMenuID(inMenuID), mTitle(std::move(inTitle)) {}

namespace
{
// A static inside a function is built at first use, so the hook can be reached even while other
// files' statics are still being set up.
std::function<void()>& ChangeHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

// Counts before it calls the hook, so a hook that reads GetChangeCount sees the new number.
// LMenuBar calls this too when its list of menus changes.
void LMenu::NoteChange()
{
    ++sChanges;
    if (ChangeHook())
        ChangeHook()();
}

void LMenu::SetChangeHook(std::function<void()> inHook)
{
    // There is one hook at a time: a new one replaces the last, and an empty one ends the calls.
    ChangeHook() = std::move(inHook);
}

// Call this after the new value is stored, since the hook and the owner may read the menu at once.
// The owner is a plain pointer, so the pane must outlive the menu's changes or be cleared with
// SetOwnerPane.
void LMenu::Touch()
{
    ++mRevision;
    NoteChange();
    if (mOwner)
        mOwner->Changed(kPaneValueChanged);
}

void LMenu::SetTitle(std::string inTitle)
{
    if (inTitle == mTitle)
        return;
    mTitle = std::move(inTitle);
    Touch();
}

void LMenu::SetEnabled(Boolean inEnabled)
{
    if (inEnabled == mEnabled)
        return;
    mEnabled = inEnabled;
    Touch();
}

// With 3 items, index 3 gives mItems[2], while 0 and 4 give null. The pointer holds only until
// items are inserted or removed, so fetch it anew for each use.
LMenu::SItem* LMenu::Item(SInt16 inIndex)
{
    return inIndex >= 1 && inIndex <= CountItems() ? &mItems[std::size_t(inIndex - 1)] : nullptr;
}

const LMenu::SItem* LMenu::Item(SInt16 inIndex) const
{
    return inIndex >= 1 && inIndex <= CountItems() ? &mItems[std::size_t(inIndex - 1)] : nullptr;
}

SInt16 LMenu::InsertItem(std::string inText, CommandT inCommand, SInt16 inAfter, char inCommandKey)
{
    // In a menu of 4 items, -3 becomes 0 (new item 1) and 99 becomes 4 (new item 5).
    const SInt16 after = std::clamp<SInt16>(inAfter, 0, CountItems());
    SItem item;
    item.text = std::move(inText);
    // 255 bytes is the most a Str255 can hold after its length byte.
    item.text.resize(std::min<std::size_t>(item.text.size(), 255));
    item.command = inCommand;
    item.commandKey = inCommandKey;
    mItems.insert(mItems.begin() + after, std::move(item));
    Touch();
    return SInt16(after + 1);
}

SInt16 LMenu::AppendItem(std::string inText, CommandT inCommand, char inCommandKey)
{
    return InsertItem(std::move(inText), inCommand, CountItems(), inCommandKey);
}

void LMenu::RemoveItem(SInt16 inIndex)
{
    if (!Item(inIndex))
        return;
    mItems.erase(mItems.begin() + (inIndex - 1));
    Touch();
}

void LMenu::RemoveAllItems()
{
    if (mItems.empty())
        return;
    mItems.clear();
    Touch();
}

std::string LMenu::GetItemText(SInt16 inIndex) const
{
    const SItem* item = Item(inIndex);
    return item ? item->text : std::string();
}

void LMenu::SetItemText(SInt16 inIndex, std::string inText)
{
    SItem* item = Item(inIndex);
    // Cut before the comparison, so a long text that matches the stored one once cut does not
    // count as a change.
    inText.resize(std::min<std::size_t>(inText.size(), 255));
    if (!item || item->text == inText)
        return;
    item->text = std::move(inText);
    Touch();
}

CommandT LMenu::GetCommand(SInt16 inIndex) const
{
    const SItem* item = Item(inIndex);
    return item ? item->command : 0;
}

void LMenu::SetCommand(SInt16 inIndex, CommandT inCommand)
{
    if (SItem* item = Item(inIndex); item && item->command != inCommand)
    {
        item->command = inCommand;
        Touch();
    }
}

SInt16 LMenu::IndexFromCommand(CommandT inCommand) const
{
    // Items that send nothing hold command 0, so a search for 0 must not match them.
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].command == inCommand && inCommand != 0)
            return SInt16(i + 1);
    return 0;
}

Boolean LMenu::IsItemEnabled(SInt16 inIndex) const
{
    const SItem* item = Item(inIndex);
    // A separator is never enabled here, whatever its flag says.
    return item && item->enabled && !item->IsSeparator();
}

void LMenu::EnableItem(SInt16 inIndex)
{
    // Only a real change is announced: LMenuBar::UpdateCommandStatus sets the state of its command
    // items on each pass, and would otherwise raise the revision each time.
    if (SItem* item = Item(inIndex); item && !item->enabled)
    {
        item->enabled = true;
        Touch();
    }
}

void LMenu::DisableItem(SInt16 inIndex)
{
    if (SItem* item = Item(inIndex); item && item->enabled)
    {
        item->enabled = false;
        Touch();
    }
}

UInt16 LMenu::GetItemMark(SInt16 inIndex) const
{
    const SItem* item = Item(inIndex);
    return item ? item->mark : noMark;
}

void LMenu::SetItemMark(SInt16 inIndex, UInt16 inMark)
{
    if (SItem* item = Item(inIndex); item && item->mark != inMark)
    {
        item->mark = inMark;
        Touch();
    }
}

std::string LMenu::GetItemIcon(SInt16 inIndex) const
{
    const SItem* item = Item(inIndex);
    return item ? item->iconPath : std::string();
}

void LMenu::SetItemIcon(SInt16 inIndex, std::string inIconPath)
{
    if (SItem* item = Item(inIndex); item && item->iconPath != inIconPath)
    {
        item->iconPath = std::move(inIconPath);
        Touch();
    }
}

char LMenu::GetItemCommandKey(SInt16 inIndex) const
{
    const SItem* item = Item(inIndex);
    return item ? item->commandKey : '\0';
}

UInt16 CountMenuItems(MenuRef inMenu)
{
    return inMenu ? UInt16(inMenu->CountItems()) : 0;
}

void AppendMenuItemText(MenuRef inMenu, ConstStr255Param inText)
{
    if (inMenu)
        inMenu->AppendItem(PStringToText(inText));
}

void InsertMenuItemText(MenuRef inMenu, ConstStr255Param inText, MenuItemIndex inAfter)
{
    // Capped before narrowing: 40000 would turn negative as an SInt16 and put the item first
    // instead of last.
    if (inMenu)
        inMenu->InsertItem(PStringToText(inText), 0, SInt16(std::min<MenuItemIndex>(inAfter, 32767)));
}

void DeleteMenuItem(MenuRef inMenu, MenuItemIndex inItem)
{
    if (inMenu)
        inMenu->RemoveItem(SInt16(inItem));
}

void DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirst, UInt32 inCount)
{
    // Each removal moves the next item into place inFirst, so the index stays the same. With 5
    // items, first 4 and count 10 remove two items and stop.
    for (UInt32 i = 0; inMenu && i < inCount && inFirst <= inMenu->CountItems(); ++i)
        inMenu->RemoveItem(SInt16(inFirst));
}

void GetMenuItemText(MenuRef inMenu, MenuItemIndex inItem, Str255 outText)
{
    TextToPString(inMenu ? inMenu->GetItemText(SInt16(inItem)) : std::string(), outText);
}

void SetMenuItemText(MenuRef inMenu, MenuItemIndex inItem, ConstStr255Param inText)
{
    if (inMenu)
        inMenu->SetItemText(SInt16(inItem), PStringToText(inText));
}

void EnableMenuItem(MenuRef inMenu, MenuItemIndex inItem)
{
    if (!inMenu)
        return;
    // Item 0 stands for the whole menu in this call, in DisableMenuItem and in IsMenuItemEnabled.
    if (inItem == 0)
        inMenu->SetEnabled(true);
    else
        inMenu->EnableItem(SInt16(inItem));
}

void DisableMenuItem(MenuRef inMenu, MenuItemIndex inItem)
{
    if (!inMenu)
        return;
    if (inItem == 0)
        inMenu->SetEnabled(false);
    else
        inMenu->DisableItem(SInt16(inItem));
}

Boolean IsMenuItemEnabled(MenuRef inMenu, MenuItemIndex inItem)
{
    if (!inMenu)
        return false;
    return inItem == 0 ? inMenu->IsEnabled() : inMenu->IsItemEnabled(SInt16(inItem));
}

void CheckMenuItem(MenuRef inMenu, MenuItemIndex inItem, Boolean inChecked)
{
    SetItemMark(inMenu, inItem, inChecked ? checkMark : noMark);
}

void SetItemMark(MenuRef inMenu, MenuItemIndex inItem, UInt16 inMark)
{
    if (inMenu)
        inMenu->SetItemMark(SInt16(inItem), inMark);
}

void GetItemMark(MenuRef inMenu, MenuItemIndex inItem, UInt16* outMark)
{
    if (outMark)
        *outMark = inMenu ? inMenu->GetItemMark(SInt16(inItem)) : noMark;
}

OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, CommandT inCommand)
{
    // The index is checked here because SetCommand ignores a bad one without telling the caller.
    if (!inMenu || inItem < 1 || inItem > inMenu->CountItems())
        return paramErr;
    inMenu->SetCommand(SInt16(inItem), inCommand);
    return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, CommandT* outCommand)
{
    if (!inMenu || !outCommand || inItem < 1 || inItem > inMenu->CountItems())
        return paramErr;
    *outCommand = inMenu->GetCommand(SInt16(inItem));
    return noErr;
}
