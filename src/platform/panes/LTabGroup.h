#pragma once
// The class library's tab group: a commander over the fields described after it
// (the reanimator makes them its subcommanders). Tab makes the next field that can
// take the target the target, Shift-Tab the previous one, wrapping around.

#include "LCommander.h"
#include "PaneTypes.h"

class LStream;

class LTabGroup : public LCommander
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("tabg");

    explicit LTabGroup(LCommander* inSuper = nullptr);
    // Holds no data.
    explicit LTabGroup(LStream* inStream);

    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    // Moves the target to the next (or previous) field; false when none can take it.
    Boolean RotateTarget(Boolean inBackward);
};
