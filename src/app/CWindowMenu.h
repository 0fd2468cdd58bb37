#pragma once
// The Window menu: "Zoom", then one item per shown window of the program (the
// front one checked), kept in step with the window list on every pass of the
// event loop. An item's command is a number of its own (below 0), which the
// application hands back here.

#include "LPeriodical.h"
#include "MacTypes.h"
#include "PaneTypes.h"

#include <string>
#include <vector>

class LMenu;
class LWindow;

class CWindowMenu : public LPeriodical
{
public:
    // Fills inMenu (owned by the menu bar) and keeps it up to date.
    explicit CWindowMenu(LMenu* inMenu);

    // Brings the menu up to date now.
    void Update();
    // The window an item's command stands for; null for other commands or a
    // window that went.
    LWindow* WindowOfCommand(CommandT inCommand) const;
    // The command of the window's item; 0 when it has none.
    CommandT CommandOfWindow(const LWindow* inWindow) const;

    void SpendTime(const EventRecord& inEvent) override;

    // The windows the menu lists: shown regular windows, in the window list's order.
    static std::vector<LWindow*> ListedWindows();

private:
    // The item that lists the first window (after "Zoom" and a separator).
    static constexpr SInt16 kFirstWindowItem = 3;

    LMenu* mMenu;
    std::vector<LWindow*> mWindows;
    std::vector<std::string> mTitles;
};
