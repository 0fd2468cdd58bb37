#pragma once
// The class library's menu: an ID, a title and items counted from 1. An item has
// a text (program text; "-" alone is a separator line), the command it sends, a
// command-key character, an enabled state, a mark (a check mark or none) and an
// icon (a picture file). Menus belong to the menu bar or to a popup button; the
// toolkit shows them (a GtkMenuBar per window, a combo box) and reads them again
// when their revision changes.

#include "MacTypes.h"
#include "PaneTypes.h"

#include <functional>
#include <string>
#include <vector>

class LMenu;
class LPane;
using MenuRef = LMenu*;
using MenuItemIndex = UInt16;

inline constexpr UInt16 noMark = 0;
inline constexpr UInt16 checkMark = 0x12;

class LMenu
{
public:
    struct SItem
    {
        std::string text;
        CommandT command = 0;
        char commandKey = 0;
        bool enabled = true;
        UInt16 mark = noMark;
        std::string iconPath;
        bool IsSeparator() const { return text == "-"; }
    };

    LMenu(ResIDT inMenuID, std::string inTitle);
    virtual ~LMenu() = default;
    LMenu(const LMenu&) = delete;
    LMenu& operator=(const LMenu&) = delete;

    // A popup button's menu tells its button of every change (the button's
    // widget shows the menu).
    void SetOwnerPane(LPane* inPane) { mOwner = inPane; }

    ResIDT GetMenuID() const { return mMenuID; }
    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(std::string inTitle);
    Boolean IsEnabled() const { return mEnabled; }
    void SetEnabled(Boolean inEnabled);

    SInt16 CountItems() const { return SInt16(mItems.size()); }
    const std::vector<SItem>& GetItems() const { return mItems; }
    // Inserts after item inAfter (0: first; past the end: last); the new item's index.
    SInt16 InsertItem(std::string inText, CommandT inCommand, SInt16 inAfter, char inCommandKey = 0);
    SInt16 AppendItem(std::string inText, CommandT inCommand = 0, char inCommandKey = 0);
    void RemoveItem(SInt16 inIndex);
    void RemoveAllItems();

    // Item accessors: an index outside 1..count gives nothing and changes nothing.
    std::string GetItemText(SInt16 inIndex) const;
    void SetItemText(SInt16 inIndex, std::string inText);
    CommandT GetCommand(SInt16 inIndex) const;
    void SetCommand(SInt16 inIndex, CommandT inCommand);
    // The first item sending the command, 0 when none.
    SInt16 IndexFromCommand(CommandT inCommand) const;
    Boolean IsItemEnabled(SInt16 inIndex) const;
    void EnableItem(SInt16 inIndex);
    void DisableItem(SInt16 inIndex);
    UInt16 GetItemMark(SInt16 inIndex) const;
    void SetItemMark(SInt16 inIndex, UInt16 inMark);
    std::string GetItemIcon(SInt16 inIndex) const;
    void SetItemIcon(SInt16 inIndex, std::string inIconPath);
    char GetItemCommandKey(SInt16 inIndex) const;

    // The help tag of an item, asked each time the pointer rests on it (so the
    // text may change with the program's state); "" for none. The provider is
    // the menu's owner's (the application installs one on its menus).
    using ItemHelpProvider = std::function<std::string(const LMenu& inMenu, SInt16 inIndex)>;
    void SetItemHelpProvider(ItemHelpProvider inProvider) { mItemHelp = std::move(inProvider); }
    std::string GetItemHelp(SInt16 inIndex) const
    {
        return mItemHelp ? mItemHelp(*this, inIndex) : std::string();
    }

    // Goes up with every change; the toolkit rebuilds what it shows when it moved.
    UInt64 GetRevision() const { return mRevision; }
    // Goes up with every change of any menu (and of the menu bar).
    static UInt64 GetChangeCount() { return sChanges; }
    static void NoteChange();
    // Told of every change of any menu (the toolkit shows the menu bar anew).
    static void SetChangeHook(std::function<void()> inHook);

private:
    SItem* Item(SInt16 inIndex);
    const SItem* Item(SInt16 inIndex) const;
    void Touch();

    ResIDT mMenuID;
    std::string mTitle;
    bool mEnabled = true;
    std::vector<SItem> mItems;
    UInt64 mRevision = 1;
    LPane* mOwner = nullptr;
    ItemHelpProvider mItemHelp;
    static inline UInt64 sChanges = 1;
};

// The platform's menu calls over LMenu (items from 1); a null menu does nothing.
UInt16 CountMenuItems(MenuRef inMenu);
void AppendMenuItemText(MenuRef inMenu, ConstStr255Param inText);
void InsertMenuItemText(MenuRef inMenu, ConstStr255Param inText, MenuItemIndex inAfter);
void DeleteMenuItem(MenuRef inMenu, MenuItemIndex inItem);
void DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirst, UInt32 inCount);
void GetMenuItemText(MenuRef inMenu, MenuItemIndex inItem, Str255 outText);
void SetMenuItemText(MenuRef inMenu, MenuItemIndex inItem, ConstStr255Param inText);
void EnableMenuItem(MenuRef inMenu, MenuItemIndex inItem);
void DisableMenuItem(MenuRef inMenu, MenuItemIndex inItem);
Boolean IsMenuItemEnabled(MenuRef inMenu, MenuItemIndex inItem);
void CheckMenuItem(MenuRef inMenu, MenuItemIndex inItem, Boolean inChecked);
void SetItemMark(MenuRef inMenu, MenuItemIndex inItem, UInt16 inMark);
void GetItemMark(MenuRef inMenu, MenuItemIndex inItem, UInt16* outMark);
OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, CommandT inCommand);
OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, CommandT* outCommand);
