#pragma once
// For the pane-model tests: the classes their descriptions name, registered, and
// the reanimator pointed at the descriptions the build made of tests/platform/windows.

#include "Events.h"
#include "LAttachment.h"
#include "LCaption.h"
#include "LDialogBox.h"
#include "LListener.h"
#include "LPlaceHolder.h"
#include "LPushButton.h"
#include "LView.h"
#include "LWindow.h"
#include "UControlRegistry.h"
#include "UReanimator.h"
#include "URegistrar.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support
{
inline std::optional<std::vector<UInt8>> ReadDescriptionFile(const std::string& inFolder, ResIDT inResID)
{
    std::ifstream file(inFolder + "/" + std::to_string(inResID) + ".desc", std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::vector<UInt8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Registers the pane layer's classes and reads descriptions from inFolder.
inline void UsePaneTestDescriptions(const std::string& inFolder)
{
    URegistrar::UnregisterAll();
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LDialogBox>();
    URegistrar::RegisterClass_<LView>();
    URegistrar::RegisterClass_<LPlaceHolder>();
    URegistrar::RegisterClass_<LCaption>();
    URegistrar::RegisterClass_<LPushButton>();
    UControlRegistry::RegisterClasses();
    UReanimator::SetDescriptionLookup([inFolder](ResIDT inResID)
                                      { return ReadDescriptionFile(inFolder, inResID); });
}

// Keeps the messages it hears, in order.
struct Listener : LListener
{
    std::vector<MessageT> mHeard;
    void ListenToMessage(MessageT inMessage, void*) override { mHeard.push_back(inMessage); }
};

// Counts the clicks that reach its pane and keeps where the last one was, in
// the pane's local coordinates; the pane's own click handling still runs.
class KeepClick : public LAttachment
{
public:
    int mClicks = 0;
    Point mWhereLocal;
    KeepClick() : LAttachment(msg_Click, false) {}

protected:
    void ExecuteSelf(MessageT, void* ioParam) override
    {
        ++mClicks;
        mWhereLocal = static_cast<SMouseDownEvent*>(ioParam)->whereLocal;
    }
};

// A key press as the event queue hands it over.
inline EventRecord Key(UInt8 inChar, UInt16 inModifiers = 0)
{
    EventRecord event;
    event.what = keyDown;
    event.message = inChar;
    event.modifiers = inModifiers;
    return event;
}
} // namespace testing_support
