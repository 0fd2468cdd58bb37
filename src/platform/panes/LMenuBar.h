#pragma once
// The class library's menu bar: the program's menus in order, and the link from
// their items to the commanders. An item's command goes to the target commander;
// before menus are shown (and when a commander asked for it with
// LCommander::SetUpdateCommandStatus) every item with a command asks the target
// chain whether it is enabled, marked and how it is named (UpdateCommandStatus).
// Linux has no global menu bar: the toolkit shows this one in each window.

#include "LMenu.h"

#include <vector>

class LMenuBar
{
public:
    // Becomes the current menu bar.
    LMenuBar();
    // Deletes its menus; there is no current menu bar any more.
    ~LMenuBar();
    LMenuBar(const LMenuBar&) = delete;
    LMenuBar& operator=(const LMenuBar&) = delete;

    static LMenuBar* GetCurrentMenuBar() { return sCurrent; }

    // Takes the menu (owned) before the menu inBeforeID (0 or unknown: at the end).
    void InstallMenu(LMenu* inMenu, ResIDT inBeforeID = 0);
    // Takes the menu out; the caller owns it again.
    void RemoveMenu(LMenu* inMenu);
    LMenu* FetchMenu(ResIDT inMenuID) const;
    const std::vector<LMenu*>& GetMenus() const { return mMenus; }

    // The menu and item that send the command; false when none does.
    Boolean FindMenuItem(CommandT inCommand, LMenu*& outMenu, SInt16& outItem) const;
    // The command of the item whose command key is the character (letters either
    // case); 0 when none.
    CommandT FindKeyCommand(char inCharacter) const;
    // Every item with a command takes the status the target chain gives it.
    void UpdateCommandStatus();
    // The item's command to the target, when its status allows it; true when obeyed.
    Boolean ChooseItem(LMenu* inMenu, SInt16 inItem);

    // Goes up when menus come or go, or any menu changes.
    UInt64 GetRevision() const { return LMenu::GetChangeCount(); }

private:
    std::vector<LMenu*> mMenus;
    static LMenuBar* sCurrent;
};
