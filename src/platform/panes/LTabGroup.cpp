/*
 * Moves the target among a commander's subcommanders on Tab and Shift-Tab. A Tab that finds no
 * taker, or comes with Command, Option or Control, goes on to LCommander like other keys.
 */
#include "LTabGroup.h"

#include "LPane.h"

#include <algorithm>

LTabGroup::LTabGroup(LCommander* inSuper) : LCommander(inSuper) {}

LTabGroup::LTabGroup(LStream*) {}

Boolean LTabGroup::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 character = UInt8(inKeyEvent.message & charCodeMask);
    if (character == char_Tab && !(inKeyEvent.modifiers & (cmdKey | optionKey | controlKey)))
        return RotateTarget((inKeyEvent.modifiers & shiftKey) != 0) || LCommander::HandleKeyPress(inKeyEvent);
    return LCommander::HandleKeyPress(inKeyEvent);
}

Boolean LTabGroup::RotateTarget(Boolean inBackward)
{
    const std::vector<LCommander*> subs = GetSubCommanders();
    if (subs.empty())
        return false;
    // The field on the way to the target, else the start of the list.
    const auto current = std::find(subs.begin(), subs.end(), GetLatentSub());
    const std::size_t count = subs.size();
    // With no current field, the start is chosen so that the first step lands on an end: of 3
    // fields, forward goes from 2 to 0, backward from 0 to 2.
    std::size_t index =
        current == subs.end() ? (inBackward ? 0 : count - 1) : std::size_t(current - subs.begin());
    // As many steps as fields, so the current field itself is tried last.
    for (std::size_t step = 0; step < count; ++step)
    {
        index = inBackward ? (index + count - 1) % count : (index + 1) % count;
        LCommander* candidate = subs[index];
        // Only a field that shows and takes input may become the target.
        if (auto* pane = dynamic_cast<LPane*>(candidate); pane && (!pane->IsVisible() || !pane->IsEnabled()))
            continue;
        if (SwitchTarget(candidate))
            return true;
    }
    return false;
}
