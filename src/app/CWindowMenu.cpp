/*
 * Keeps a menu of the visible regular windows below a zoom item and a separator. Idle time calls
 * Update, which rebuilds the items only when the windows or their titles have changed. Each item's
 * command is computed from its position, and WindowOfCommand turns it back into a window.
 */
#include "CWindowMenu.h"

#include "AppCommands.h"
#include "LMenu.h"
#include "LWindow.h"

#include <algorithm>

namespace
{
CommandT ItemCommand(SInt16 inItem)
{
    // The menu ID fills the upper 16 bits and the item the lower; item 4 gives -(ID * 65536 + 4).
    return -((SInt32(kWindowMenuID) << 16) | inItem);
}
} // namespace

CWindowMenu::CWindowMenu(LMenu* inMenu) : mMenu(inMenu)
{
    mMenu->RemoveAllItems();
    mMenu->AppendItem("Zoom", cmd_Zoom);
    mMenu->AppendItem("-");
    Update();
    StartRepeating();
}

std::vector<LWindow*> CWindowMenu::ListedWindows()
{
    std::vector<LWindow*> listed;
    for (LWindow* window : LWindow::GetWindowList())
        if (window->IsVisible() && window->HasAttribute(windAttr_Regular) &&
            !window->HasAttribute(windAttr_Modal))
            listed.push_back(window);
    return listed;
}

void CWindowMenu::Update()
{
    std::vector<LWindow*> windows = ListedWindows();
    std::vector<std::string> titles;
    for (LWindow* window : windows)
    {
        std::string title = window->GetDescriptorText();
        titles.push_back(title.empty() || title == "-" ? "Untitled" : title);
    }
    if (windows == mWindows && titles == mTitles)
        return;
    mWindows = std::move(windows);
    mTitles = std::move(titles);
    // Removing from the end keeps the fixed items and their numbers.
    while (mMenu->CountItems() >= kFirstWindowItem)
        mMenu->RemoveItem(mMenu->CountItems());
    for (std::size_t i = 0; i < mTitles.size(); ++i)
        mMenu->AppendItem(mTitles[i], ItemCommand(SInt16(kFirstWindowItem + i)));
}

LWindow* CWindowMenu::WindowOfCommand(CommandT inCommand) const
{
    for (std::size_t i = 0; i < mWindows.size(); ++i)
        if (ItemCommand(SInt16(kFirstWindowItem + i)) == inCommand)
        {
            const auto& all = LWindow::GetWindowList();
            LWindow* window = mWindows[i];
            // A window may have been deleted since the last Update, so its pointer is only
            // compared with the living ones before it is returned.
            return std::find(all.begin(), all.end(), window) != all.end() ? window : nullptr;
        }
    return nullptr;
}

CommandT CWindowMenu::CommandOfWindow(const LWindow* inWindow) const
{
    for (std::size_t i = 0; i < mWindows.size(); ++i)
        if (mWindows[i] == inWindow)
            return ItemCommand(SInt16(kFirstWindowItem + i));
    return 0;
}

void CWindowMenu::SpendTime(const EventRecord&)
{
    Update();
}
