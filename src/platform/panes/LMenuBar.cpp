/*
 * Owns the installed menus and links their items to the target commander. A command key is looked
 * up to give a command, and a chosen item has its status refreshed from the target before its
 * command is sent. Changes to the list of menus go through LMenu::NoteChange, so they share one
 * count and hook with changes inside a menu.
 */
#include "LMenuBar.h"

#include "LCommander.h"

#include <algorithm>
#include <cctype>

LMenuBar* LMenuBar::sCurrent = nullptr;

LMenuBar::LMenuBar()
{
    sCurrent = this;
    LMenu::NoteChange();
}

LMenuBar::~LMenuBar()
{
    for (LMenu* menu : mMenus)
        delete menu;
    // A newer menu bar may be current by now, so only this one's own entry is cleared.
    if (sCurrent == this)
        sCurrent = nullptr;
    LMenu::NoteChange();
}

void LMenuBar::InstallMenu(LMenu* inMenu, ResIDT inBeforeID)
{
    // A menu listed twice would be deleted twice by the destructor.
    if (!inMenu || std::find(mMenus.begin(), mMenus.end(), inMenu) != mMenus.end())
        return;
    auto before =
        std::find_if(mMenus.begin(), mMenus.end(),
                     [&](LMenu* menu) { return inBeforeID != 0 && menu->GetMenuID() == inBeforeID; });
    mMenus.insert(before, inMenu);
    LMenu::NoteChange();
}

void LMenuBar::RemoveMenu(LMenu* inMenu)
{
    if (std::erase(mMenus, inMenu) > 0)
        LMenu::NoteChange();
}

LMenu* LMenuBar::FetchMenu(ResIDT inMenuID) const
{
    for (LMenu* menu : mMenus)
        if (menu->GetMenuID() == inMenuID)
            return menu;
    return nullptr;
}

Boolean LMenuBar::FindMenuItem(CommandT inCommand, LMenu*& outMenu, SInt16& outItem) const
{
    for (LMenu* menu : mMenus)
        if (const SInt16 item = menu->IndexFromCommand(inCommand))
        {
            outMenu = menu;
            outItem = item;
            return true;
        }
    outMenu = nullptr;
    outItem = 0;
    return false;
}

CommandT LMenuBar::FindKeyCommand(char inCharacter) const
{
    // The cast matters because tolower is undefined for negative char values other than EOF.
    const int wanted = std::tolower(static_cast<unsigned char>(inCharacter));
    for (LMenu* menu : mMenus)
        for (SInt16 item = 1; item <= menu->CountItems(); ++item)
        {
            // The first item with the key wins, whether enabled or not; key 0 means the item has
            // none.
            const char key = menu->GetItemCommandKey(item);
            if (key != 0 && std::tolower(static_cast<unsigned char>(key)) == wanted)
                return menu->GetCommand(item);
        }
    return 0;
}

void LMenuBar::UpdateCommandStatus()
{
    // Cleared before the loop, so a request made while the target answers is not wiped out
    // afterwards.
    LCommander::SetUpdateCommandStatus(false);
    LCommander* target = LCommander::GetTarget();
    for (LMenu* menu : mMenus)
        for (SInt16 item = 1; item <= menu->CountItems(); ++item)
        {
            const CommandT command = menu->GetCommand(item);
            if (command == 0)
                continue;
            // Reset for each item. With no target these defaults stand, and each item with a
            // command is disabled.
            Boolean enabled = false;
            Boolean usesMark = false;
            UInt16 mark = noMark;
            Str255 name = {0};
            if (target)
                target->ProcessCommandStatus(command, enabled, usesMark, mark, name);
            if (enabled)
                menu->EnableItem(item);
            else
                menu->DisableItem(item);
            if (usesMark)
                menu->SetItemMark(item, mark);
            if (name[0] != 0)
                menu->SetItemText(item, PStringToText(name));
        }
}

Boolean LMenuBar::ChooseItem(LMenu* inMenu, SInt16 inItem)
{
    if (!inMenu || std::find(mMenus.begin(), mMenus.end(), inMenu) == mMenus.end())
        return false;
    const CommandT command = inMenu->GetCommand(inItem);
    LCommander* target = LCommander::GetTarget();
    if (command == 0 || !target)
        return false;
    // The stored status may be out of date, so it is refreshed before the enabled test.
    UpdateCommandStatus();
    if (!inMenu->IsItemEnabled(inItem))
        return false;
    return target->ProcessCommand(command);
}
