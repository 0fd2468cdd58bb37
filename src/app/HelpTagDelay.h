#pragma once
// The help tags' delay, from the preference "Tag Delay" (whole seconds as decimal
// text; a text that is not a number counts as 0; 2 seconds when absent).

#include "MacTypes.h"

// The delay the preference asks for, in milliseconds.
SInt32 TagDelayFromPreferences();
// Sets every window's help-tag delay from the preference (the start-up does this).
void ApplyTagDelayPreference();
