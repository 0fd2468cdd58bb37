/*
 * Holds the help-tag delay in one atomic value, with negative settings raised to zero.
 */
#include "WindowEvents.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<SInt32> gTagDelay = 500;
} // namespace

void HMSetTagDelay(SInt32 inMilliseconds)
{
    gTagDelay = std::max<SInt32>(0, inMilliseconds);
}

SInt32 HMGetTagDelay()
{
    return gTagDelay;
}
