#pragma once
// The help tags and icons of the menu items: the tag texts keyed by menu ID and
// item number, and the icons the start-up sets on the Grab, Bookmarks and Tools
// menus' items.

#include "PaneTypes.h"

class LMenuBar;

// The menus whose items carry help tags (the start-up installs the tag provider on these).
inline constexpr ResIDT kMenusWithHelpTags[] = {128, 129, 130, 131, 132, 137};

// The tag text of the item (program text); null when it has none.
const char* MenuItemHelpText(ResIDT inMenuID, SInt16 inItem);

// Sets the icons of the menu items from the settings object's icons (nothing
// without a settings object; an icon it lacks is left out).
void SetMenuItemIcons(LMenuBar& ioMenuBar);
