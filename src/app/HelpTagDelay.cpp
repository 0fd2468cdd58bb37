#include "HelpTagDelay.h"

#include "Preferences.h"
#include "WindowEvents.h"

#include <algorithm>

SInt32 TagDelayFromPreferences()
{
    const SInt64 seconds = GetNumberPreference(kPrefTagDelay, 2, 0);
    // A delay past the 32-bit range of milliseconds, or below 0, is held at its end.
    return SInt32(std::clamp<SInt64>(seconds * 1000, 0, INT32_MAX));
}

void ApplyTagDelayPreference()
{
    HMSetTagDelay(TagDelayFromPreferences());
}
