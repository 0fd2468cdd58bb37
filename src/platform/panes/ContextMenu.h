#pragma once
// Context menus: the menu a pane shows for the secondary mouse button or the
// keyboard's menu key (Shift+F10). The pane gives the items, each with the
// command it stands for and whether it applies now; the toolkit shows them at
// the pointer (or at the pane's top left for the keyboard) and hands the chosen
// item's command to the pane's callback. A menu can only be shown while the
// input event that asked for it is being handled; without the toolkit, or
// outside such an event, nothing is shown.

#include "MacTypes.h"
#include "PaneTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class LPane;

// A pane that has a context menu derives from this too. The toolkit asks the
// pane under the pointer (or the target, for the keyboard), then its
// superviews, until one shows a menu.
class CContextMenuHost
{
public:
    virtual ~CContextMenuHost() = default;
    // inWherePort: the secondary button's port point; none for the keyboard.
    // True when the pane showed a menu.
    virtual bool ContextMenuRequested(std::optional<Point> inWherePort) = 0;
};

struct SContextMenuItem
{
    std::string title; // program text
    MessageT command = 0;
    bool enabled = true;
};

// Called with the chosen item's command; never when the menu is dismissed.
using ContextMenuChosen = std::function<void(MessageT inCommand)>;
using ContextMenuPresenter =
    std::function<bool(LPane& inPane, std::optional<Point> inWherePort,
                       const std::vector<SContextMenuItem>& inItems, ContextMenuChosen inChosen)>;

// Installs the toolkit's presenter; returns the one it replaces.
ContextMenuPresenter SetContextMenuPresenter(ContextMenuPresenter inPresenter);
// Shows the menu for the pane; inWherePort is the click's port point, none for
// the keyboard. True when a menu was shown.
bool ShowContextMenu(LPane& inPane, std::optional<Point> inWherePort,
                     const std::vector<SContextMenuItem>& inItems, ContextMenuChosen inChosen);
