/*
 * Turns a close request into a click on Cancel and refuses it; cleanup hides the window before
 * scheduling its deletion.
 */
#include "CMessageWindow.h"

#include "LControl.h"

CMessageWindow::CMessageWindow(LStream* inStream) : LWindow(inStream) {}

void CMessageWindow::ScheduleCleanup()
{
    Hide();
    CCleanupObject::ScheduleCleanup();
}

Boolean CMessageWindow::AllowClose()
{
    if (auto* cancel = FindPaneByIDAs<LControl>(kCancelID))
        cancel->SimulateHotSpotClick(kControlButtonPart);
    return false;
}
