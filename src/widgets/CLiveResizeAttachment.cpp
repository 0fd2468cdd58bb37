#include "CLiveResizeAttachment.h"

#include "LWindow.h"

CLiveResizeAttachment::CLiveResizeAttachment(LWindow* inWindow) : LAttachment(msg_FinishCreate, true)
{
    Execute(msg_FinishCreate, static_cast<LPane*>(inWindow));
}

CLiveResizeAttachment::CLiveResizeAttachment(LStream* inStream) : LAttachment(inStream)
{
    SetMessage(msg_FinishCreate);
}

CLiveResizeAttachment::~CLiveResizeAttachment() = default; // the holders remove what is still installed

void CLiveResizeAttachment::ExecuteSelf(MessageT, void* ioParam)
{
    mWindow = dynamic_cast<LWindow*>(static_cast<LPane*>(ioParam));
    // Linux window managers always report the size as it changes (the platform's
    // menu-layout condition holds).
    if (!mWindow || !mWindow->HasAttribute(windAttr_Resizable))
        return;
    mBoundsChangedHandler.Install(mWindow, kEventWindowBoundsChanged,
                                  [this](SWindowEvent& ioEvent) { return BoundsChanged(ioEvent); });
    mClosedHandler.Install(mWindow, kEventWindowClosed,
                           [this](SWindowEvent& ioEvent) { return Closed(ioEvent); });
    mWindow->SetAttribute(windAttr_LiveResize);
}

OSStatus CLiveResizeAttachment::BoundsChanged(SWindowEvent& ioEvent)
{
    if ((ioEvent.attributes & kWindowBoundsChangeSizeChanged) == 0)
        return noErr; // a move: nothing to lay out
    if (!mWindow)
        return noErr;
    mWindow->DoSetBounds(ioEvent.currentBounds);
    mWindow->Refresh();
    mWindow->UpdatePort();
    return noErr;
}

OSStatus CLiveResizeAttachment::Closed(SWindowEvent&)
{
    mBoundsChangedHandler.Remove();
    mClosedHandler.Remove();
    return eventNotHandledErr; // the next handler (and the window) go on with the event
}
