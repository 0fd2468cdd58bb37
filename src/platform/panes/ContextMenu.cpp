/*
 * Keeps one process-wide presenter that SetContextMenuPresenter swaps and ShowContextMenu calls,
 * so panes can ask for a menu without depending on the toolkit.
 */
#include "ContextMenu.h"

namespace
{
ContextMenuPresenter& Presenter()
{
    static ContextMenuPresenter presenter;
    return presenter;
}
} // namespace

ContextMenuPresenter SetContextMenuPresenter(ContextMenuPresenter inPresenter)
{
    ContextMenuPresenter old = std::move(Presenter());
    Presenter() = std::move(inPresenter);
    return old;
}

bool ShowContextMenu(LPane& inPane, std::optional<Point> inWherePort,
                     const std::vector<SContextMenuItem>& inItems, ContextMenuChosen inChosen)
{
    // Held as a copy, so a presenter that installs another while running is not destroyed under
    // itself.
    const ContextMenuPresenter presenter = Presenter();
    if (!presenter || inItems.empty())
        return false;
    return presenter(inPane, inWherePort, inItems, std::move(inChosen));
}
