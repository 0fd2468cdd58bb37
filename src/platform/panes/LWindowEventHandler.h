#pragma once
// A handler of one kind of window event, installed in a window until it is
// removed, destroyed, or the window goes (whichever comes first). Handlers of a
// kind run newest first; one that returns eventNotHandledErr passes the event on
// to the next, and after the last the window's own handling runs.

#include "MacTypes.h"
#include "WindowEvents.h"

#include <functional>

class LWindow;

class LWindowEventHandler
{
public:
    using Handler = std::function<OSStatus(SWindowEvent& ioEvent)>;

    LWindowEventHandler() = default;
    ~LWindowEventHandler() { Remove(); }
    LWindowEventHandler(const LWindowEventHandler&) = delete;
    LWindowEventHandler& operator=(const LWindowEventHandler&) = delete;

    // Installs the handler for events of inKind in inWindow (removing any earlier
    // installation of this holder first).
    void Install(LWindow* inWindow, UInt32 inKind, Handler inHandler);
    // Takes the handler out; nothing when it is not installed.
    void Remove();
    bool IsInstalled() const { return mWindow != nullptr; }
    LWindow* GetWindow() const { return mWindow; }
    UInt32 GetKind() const { return mKind; }

private:
    friend class LWindow;
    OSStatus Call(SWindowEvent& ioEvent) { return mHandler(ioEvent); }

    LWindow* mWindow = nullptr;
    UInt32 mKind = 0;
    Handler mHandler;
};
