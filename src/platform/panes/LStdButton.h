#pragma once
// The class library's standard button: a push button under its own class ID
// ('pbut'), described and drawn as a push button.

#include "LPushButton.h"

class LStdButton : public LPushButton
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("pbut");

    using LPushButton::LPushButton;
};
