#pragma once
// Makes a window resize live: while the user drags its size, the panes are laid
// out and drawn at every step instead of once at the end. It runs once, when its
// host window has been built (the finish-create message, 817) or at once when it
// is made for a window: a resizable window gets handlers for its bounds-changed
// and closed events and the live-resize attribute. A window without a size box
// is left as it was. The handlers go when the window closes or when the
// attachment is destroyed, whichever comes first.

#include "LAttachment.h"
#include "LWindowEventHandler.h"
#include "PaneTypes.h"

class LStream;
class LWindow;

class CLiveResizeAttachment : public LAttachment
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("RSiz");

    // Runs at once for inWindow; the window then adds the attachment to itself.
    explicit CLiveResizeAttachment(LWindow* inWindow);
    // From a description: the message is the finish-create message whatever the
    // description says.
    explicit CLiveResizeAttachment(LStream* inStream);
    ~CLiveResizeAttachment() override;

    LWindow* GetWindow() const { return mWindow; }
    bool IsInstalled() const { return mBoundsChangedHandler.IsInstalled(); }

protected:
    // For msg_FinishCreate, with the window as parameter.
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    OSStatus BoundsChanged(SWindowEvent& ioEvent);
    OSStatus Closed(SWindowEvent& ioEvent);

    LWindow* mWindow = nullptr;
    LWindowEventHandler mBoundsChangedHandler;
    LWindowEventHandler mClosedHandler;
};
