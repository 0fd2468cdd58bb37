/*
 * Keeps the listener's side of the link; LBroadcaster changes its own list first and then calls in
 * here.
 */
#include "LListener.h"

#include "LBroadcaster.h"

#include <algorithm>

LListener::~LListener()
{
    // Detach does not call back, whereas RemoveListener would erase from mBroadcasters during this
    // loop.
    for (LBroadcaster* broadcaster : mBroadcasters)
        broadcaster->Detach(this);
    mBroadcasters.clear();
}

bool LListener::HasBroadcaster(const LBroadcaster* inBroadcaster) const
{
    return std::find(mBroadcasters.begin(), mBroadcasters.end(), inBroadcaster) != mBroadcasters.end();
}

void LListener::AddBroadcaster(LBroadcaster* inBroadcaster)
{
    if (!HasBroadcaster(inBroadcaster))
        mBroadcasters.push_back(inBroadcaster);
}

void LListener::RemoveBroadcaster(LBroadcaster* inBroadcaster)
{
    mBroadcasters.erase(std::remove(mBroadcasters.begin(), mBroadcasters.end(), inBroadcaster),
                        mBroadcasters.end());
}
