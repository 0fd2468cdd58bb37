/*
 * Keeps the window's mEventHandlers list and this object's mWindow in step, so that a handler sits
 * in at most one window's list.
 */
#include "LWindowEventHandler.h"

#include "LWindow.h"

#include <algorithm>

void LWindowEventHandler::Install(LWindow* inWindow, UInt32 inKind, Handler inHandler)
{
    Remove();
    if (!inWindow)
        return;
    mWindow = inWindow;
    mKind = inKind;
    mHandler = std::move(inHandler);
    inWindow->mEventHandlers.push_back(this);
}

void LWindowEventHandler::Remove()
{
    if (!mWindow)
        return;
    std::erase(mWindow->mEventHandlers, this);
    mWindow = nullptr;
}
