/*
 * Fills and reads a popup menu in which configuration names and fixed items share one list, so
 * selection works by item text and not by position. Rebuild remembers the current text, empties
 * the menu, calls Build and selects that text again; SelectDefault picks the item a preference
 * names.
 */
#include "ConfigurationMenu.h"

#include "AsciiText.h"
#include "CFixedStringList.h"
#include "ConfigurationFiles.h"
#include "ControlUtilities.h"
#include "GrabberPanes.h"
#include "LCommander.h"
#include "LPopupButton.h"
#include "Preferences.h"

#include <memory>
#include <vector>

namespace configuration_menu
{
namespace
{
bool CommandEnabled(LCommander* inCommander, CommandT inCommand)
{
    if (!inCommander)
        return false;
    Boolean enabled = false;
    Boolean usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    inCommander->ProcessCommandStatus(inCommand, enabled, usesMark, mark, name);
    return enabled;
}
} // namespace

void Build(LPopupButton& ioPopup, LCommander* inCommander)
{
    LMenu* menu = ioPopup.GetMenu();
    std::vector<std::string> top = {kConfigurationsItem, "-", kDefaultConfigurationName, "-"};
    CFixedStringList names;
    if (ListConfigurationNames(names) == noErr)
        for (const CFixedString256& name : names)
            if (name.c_str()[0] != '.' && !IsDefaultConfigurationName(name.c_str()))
                top.emplace_back(name.c_str());
    // Each item goes in before the first, pushing earlier ones down: files A and B give B, A, "-",
    // "Default", "-", "Configurations...".
    for (const std::string& item : top)
        menu->InsertItem(item, 0, 0);
    // The item inserted first is now the last one, so CountItems() is the number of
    // "Configurations...".
    if (!CommandEnabled(inCommander, grabber_panes::cmd_Configurations))
        menu->DisableItem(menu->CountItems());
    UpdatePopupRange(&ioPopup);
}

bool IsConfigurationsItem(const LPopupButton& inPopup, SInt32 inItem)
{
    // Position and text must both match, so a configuration file of the same name higher up stays
    // an ordinary choice.
    const LMenu* menu = inPopup.GetMenu();
    return inItem > 0 && inItem == menu->CountItems() &&
           menu->GetItemText(SInt16(inItem)) == kConfigurationsItem;
}

bool Select(LPopupButton& ioPopup, std::string_view inName)
{
    const LMenu* menu = ioPopup.GetMenu();
    SInt16 found = 0;
    for (SInt16 item = 1; item <= menu->CountItems(); ++item)
    {
        const std::string text = menu->GetItemText(item);
        if (text == "-" || IsConfigurationsItem(ioPopup, item))
            continue;
        if (EqualsNoCase(text, inName))
            found = item;
    }
    if (found)
        ioPopup.SetCurrentMenuItem(found);
    return found != 0;
}

std::string CurrentName(const LPopupButton& inPopup)
{
    return inPopup.GetMenu()->GetItemText(inPopup.GetCurrentMenuItem());
}

void Rebuild(LPopupButton& ioPopup, LCommander* inCommander)
{
    // Read before the menu is emptied. When "Configurations..." itself was current, Select refuses
    // it and "Default" is chosen.
    const std::string current = CurrentName(ioPopup);
    ioPopup.GetMenu()->RemoveAllItems();
    UpdatePopupRange(&ioPopup);
    Build(ioPopup, inCommander);
    if (current.empty() || !Select(ioPopup, current))
        Select(ioPopup, kDefaultConfigurationName);
}

void SelectDefault(LPopupButton& ioPopup)
{
    // Selected first, because a failed Select leaves the current item as it was: a preference
    // naming a deleted configuration then ends at "Default".
    Select(ioPopup, kDefaultConfigurationName);
    if (std::unique_ptr<char[]> name{GetPreference(kPrefDefaultConfiguration)}; name && *name.get())
        Select(ioPopup, name.get());
}
} // namespace configuration_menu
