#pragma once
// The configuration popup of the grabber windows: the configuration names, a
// separator, "Default", a separator and "Configurations...", which opens the
// configurations window through the application's command 'Cnfg' (the item is
// enabled only while the commander chain enables that command).

#include "MacTypes.h"

#include <string>
#include <string_view>

class LCommander;
class LPopupButton;

namespace configuration_menu
{
inline constexpr const char* kConfigurationsItem = "Configurations...";

// Fills the empty menu: every item goes in at the top, in the order
// "Configurations...", "-", "Default", "-", then each configuration file's name
// in listing order, so the finished menu reads, from the top, the names in the
// reverse of that order, a separator, "Default", a separator and
// "Configurations...". inCommander (may be null) answers whether 'Cnfg' is enabled.
void Build(LPopupButton& ioPopup, LCommander* inCommander);
// Makes the last item whose text matches the name (ignoring the case of ASCII
// letters) the current one; the separators and "Configurations..." never match.
// False, the current item unchanged, when none matches.
bool Select(LPopupButton& ioPopup, std::string_view inName);
// The current item's text; empty when none is current.
std::string CurrentName(const LPopupButton& inPopup);
// Empties and fills the menu again and selects the configuration that was
// current; "Default" when that one is gone.
void Rebuild(LPopupButton& ioPopup, LCommander* inCommander);
// "Default", then, when the preference "Default Configuration" names one that is
// in the menu, that one.
void SelectDefault(LPopupButton& ioPopup);
// True for the item that opens the configurations window (the last).
bool IsConfigurationsItem(const LPopupButton& inPopup, SInt32 inItem);
} // namespace configuration_menu
